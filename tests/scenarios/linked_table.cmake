# Runs the linked table scenario on a copy of the sample table States in FOLDER/real, opened
# through FOLDER/links, a folder of links to its files (links/States.tab -> ../real/States.tab
# ...). After the session the links must still be links to the real files, and neither folder
# may hold a hidden file (a write's leftover). Run with cmake -P and:
#   PROGRAM  the tessaly executable   SCRIPT  the scenario   DATA  the build's sample data
#   FOLDER   the folder for the copy
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/real" "${FOLDER}/links")
foreach(ext tab dat map id)
  file(COPY_FILE "${DATA}/States.${ext}" "${FOLDER}/real/States.${ext}")
  file(CREATE_LINK "../real/States.${ext}" "${FOLDER}/links/States.${ext}" SYMBOLIC)
endforeach()
execute_process(COMMAND "${PROGRAM}" mapinfo "${FOLDER}/links/States.tab" --script "${SCRIPT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
foreach(ext tab dat map id)
  file(READ_SYMLINK "${FOLDER}/links/States.${ext}" target)
  if(NOT target STREQUAL "../real/States.${ext}")
    message(FATAL_ERROR "links/States.${ext} is no longer the link to real/States.${ext}")
  endif()
endforeach()
foreach(sub real links)
  file(GLOB left LIST_DIRECTORIES true "${FOLDER}/${sub}/.*")
  if(left)
    message(FATAL_ERROR "left beside the table: ${left}")
  endif()
endforeach()
