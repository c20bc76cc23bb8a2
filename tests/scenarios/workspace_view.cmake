# Runs the workspace-view scenario on the sample data. Run with cmake -P and:
#   PROGRAM  the tessaly executable   SCRIPT  the scenario
#   DATA     the build's data folder  SOURCE  the project's data folder
# The scenario saves the catalog tree's Regional.wor, which is put back from the sources
# however the run ends; data/long/Long.wor, a workspace of 2,500 lines, is written first.
file(MAKE_DIRECTORY "${DATA}/long")
set(lines "!Workspace\r\n")
foreach(i RANGE 2 2500)
  string(APPEND lines "' line ${i}\r\n")
endforeach()
file(WRITE "${DATA}/long/Long.wor" "${lines}")
file(SHA256 "${DATA}/long/Long.wor" long_before)
execute_process(COMMAND "${PROGRAM}" mapinfo --script "${SCRIPT}" RESULT_VARIABLE status)
file(COPY_FILE "${SOURCE}/catalog/Regional.wor" "${DATA}/catalog/Regional.wor")
file(SHA256 "${DATA}/long/Long.wor" long_after)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
if(NOT long_before STREQUAL long_after)
  message(FATAL_ERROR "the refused save changed ${DATA}/long/Long.wor")
endif()
