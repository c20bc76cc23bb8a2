# Runs the workspace-view scenario on the sample data. Run with cmake -P and:
#   PROGRAM  the tessaly executable   SCRIPT  the scenario
#   DATA     the build's data folder  SOURCE  the project's data folder
# The scenario saves the catalog tree's Regional.wor, which is put back from the sources
# however the run ends; data/long/Long.wor, a workspace of 2,500 lines ending in a blank with a
# line of 300 characters and two lines whose first 256 characters agree, as MapInfo writes
# them, is written first. The scenario edits its line 2, deletes the first of the two alike
# lines and saves it: every other byte must stay as it was.
file(MAKE_DIRECTORY "${DATA}/long")
string(REPEAT "x" 300 wide)
string(REPEAT "y" 256 alike)
set(lines "!Workspace\r\n")
foreach(i RANGE 2 2500)
  if(i EQUAL 3)
    string(APPEND lines "' ${wide}\r\n")
  elseif(i EQUAL 4)
    string(APPEND lines "' ${alike} first\r\n")
  elseif(i EQUAL 5)
    string(APPEND lines "' ${alike} second\r\n")
  else()
    string(APPEND lines "' line ${i} \r\n")
  endif()
endforeach()
file(WRITE "${DATA}/long/Long.wor" "${lines}")
string(REPLACE "' line 2 \r\n" "' line 20\r\n" expected "${lines}")
string(REPLACE "' ${alike} first\r\n" "" expected "${expected}")
# Compared by their hashes: file(READ) would drop the line ends' CR.
file(WRITE "${DATA}/long/Long.expected" "${expected}")
file(SHA256 "${DATA}/long/Long.expected" expected_hash)
execute_process(COMMAND "${PROGRAM}" mapinfo --script "${SCRIPT}" RESULT_VARIABLE status)
file(COPY_FILE "${SOURCE}/catalog/Regional.wor" "${DATA}/catalog/Regional.wor")
file(SHA256 "${DATA}/long/Long.wor" saved_hash)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
if(NOT saved_hash STREQUAL expected_hash)
  message(FATAL_ERROR "the save of ${DATA}/long/Long.wor did not keep every line it left alone")
endif()
