# Runs a scenario on a table of another program's, written afresh into FOLDER: Latin.mif names
# no charset and its .mid holds "Zoë café" in Windows-1252 bytes. Run with cmake -P and:
#   PROGRAM  the tessaly executable   SCRIPT  the scenario   DATA  the build's sample data
#   FOLDER   the folder for the table
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
string(ASCII 235 e_diaeresis)
string(ASCII 233 e_acute)
file(WRITE "${FOLDER}/Latin.mif"
     "Version 300\nDelimiter \",\"\nColumns 2\n  Word Char(12)\n  N Integer\nData\n\nnone\nnone\n")
file(WRITE "${FOLDER}/Latin.mid" "\"Zo${e_diaeresis} caf${e_acute}\",1\n\"plain\",2\n")
execute_process(COMMAND "${PROGRAM}" mapinfo "${DATA}/sample.wor" "${FOLDER}/Latin.mif"
                        --script "${SCRIPT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
