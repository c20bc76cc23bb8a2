# Runs a scenario on a workspace written in Windows-1252, as MapInfo writes one that declares
# "!Charset WindowsLatin1": it opens States from the folder "Données" and titles its map
# "États". Run with cmake -P and:
#   PROGRAM  the tessaly or tessalyx executable   SCRIPT  the scenario
#   DATA     the build's sample data              FOLDER  the folder for the workspace, made afresh
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/Données")
foreach(ext tab dat map id)
  file(COPY_FILE "${DATA}/States.${ext}" "${FOLDER}/Données/States.${ext}")
endforeach()
string(ASCII 201 capital_e_acute)
string(ASCII 233 e_acute)
file(WRITE "${FOLDER}/latin1.wor"
     "!Workspace\r\n!Version 1500\r\n!Charset WindowsLatin1\r\n"
     "Open Table \"Donn${e_acute}es/States\" As States Interactive\r\n"
     "Map From States\r\n"
     "Set Window FrontWindow() Title \"${capital_e_acute}tats\"\r\n")
execute_process(COMMAND "${PROGRAM}" mapinfo --workspace "${FOLDER}/latin1.wor"
                        --script "${SCRIPT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
