# Runs a scenario in a program folder named on the command line, made afresh, and checks the
# files the session leaves there. Run with cmake -P and:
#   PROGRAM  the tessaly or tessalyx executable   SCRIPT  the scenario
#   FOLDER   the program folder                   LEAVES  the files the session must leave,
#                                                         separated by commas
#   SHOTS    a screenshot folder (optional)       HOST    mapinfo (the default) or mapx
#   CLEAN_LOG  the session's log must be empty: no step logged an error
#   FILES    tables or a workspace the session opens (optional), separated by commas
#   DOCKED_TESSALYX  seeds the folder with TessalyX's preferences set docked: its records are
#                    100 bytes, and record 2 (docked) holds True, -1 as a 16-bit integer
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
if(DOCKED_TESSALYX)
  execute_process(COMMAND sh -c "head -c 100 /dev/zero; printf '\\377\\377'"
                  OUTPUT_FILE "${FOLDER}/Orvane.prf" RESULT_VARIABLE seeded)
  if(NOT seeded EQUAL 0)
    message(FATAL_ERROR "cannot write ${FOLDER}/Orvane.prf")
  endif()
endif()
if(NOT HOST)
  set(HOST mapinfo)
endif()
string(REPLACE "," ";" FILES "${FILES}")
set(command "${PROGRAM}" ${HOST} ${FILES} --script "${SCRIPT}" --program-folder "${FOLDER}")
if(SHOTS)
  list(APPEND command --screenshot "${SHOTS}")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
string(REPLACE "," ";" LEAVES "${LEAVES}")
foreach(file IN LISTS LEAVES)
  if(NOT EXISTS "${FOLDER}/${file}")
    message(FATAL_ERROR "the session left no ${file} in ${FOLDER}")
  endif()
endforeach()
if(CLEAN_LOG)
  file(READ "${FOLDER}/Orvane.log" log)
  if(NOT log STREQUAL "")
    message(FATAL_ERROR "the session logged:\n${log}")
  endif()
endif()
