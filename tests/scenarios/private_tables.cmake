# Runs the private tables scenario on a copy of the sample table Provinces whose files only
# their owner may read (0600), in a folder of its own; after the session, its new index and its
# shaded copy must be 0600 too. Run with cmake -P and:
#   PROGRAM  the tessaly executable   SCRIPT  the scenario   DATA  the build's sample data
#   FOLDER   the folder for the copy
include("${CMAKE_CURRENT_LIST_DIR}/file_checks.cmake")
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
foreach(ext tab dat map id)
  file(COPY "${DATA}/Provinces.${ext}" DESTINATION "${FOLDER}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
endforeach()
execute_process(COMMAND "${PROGRAM}" mapinfo "${FOLDER}/Provinces.tab" --script "${SCRIPT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
foreach(file Provinces.ind Provinces_shaded.tab Provinces_shaded.dat Provinces_shaded.map
             Provinces_shaded.id)
  if(NOT EXISTS "${FOLDER}/${file}")
    message(FATAL_ERROR "no ${file} in ${FOLDER}")
  endif()
  require_private("${FOLDER}/${file}")
endforeach()
