# Runs the shading scenario on a copy of the sample table Provinces in a folder of its own (the
# shaded copy is written beside it), made afresh. Run with cmake -P and:
#   PROGRAM  the tessaly executable   SCRIPT  the scenario   DATA  the build's sample data
#   FOLDER   the folder for the copy  SHOTS   the screenshot folder
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
foreach(ext tab dat map id)
  file(COPY "${DATA}/Provinces.${ext}" DESTINATION "${FOLDER}")
endforeach()
execute_process(COMMAND "${PROGRAM}" mapinfo "${FOLDER}/Provinces.tab" --script "${SCRIPT}"
                        --screenshot "${SHOTS}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
if(NOT EXISTS "${FOLDER}/Provinces_shaded.tab")
  message(FATAL_ERROR "no shaded copy beside Provinces in ${FOLDER}")
endif()
