# Runs the Cyrillic workspace scenario: a workspace written in Windows-1251, as MapInfo writes
# one that declares "!Charset WindowsCyrillic", in the build's data folder under cyrillic/ with
# the table it opens (States copied as "Области"). The scenario shows it in the workspace
# view, edits a line in Cyrillic, steps through it and saves it: the file must then hold the
# edit in Windows-1251 and every other byte as it was. Run with cmake -P and:
#   PROGRAM  the tessaly executable   SCRIPT  the scenario   DATA  the build's data folder
set(folder "${DATA}/cyrillic")
file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}")
foreach(ext tab dat map id)
  file(COPY_FILE "${DATA}/States.${ext}" "${folder}/Области.${ext}")
endforeach()

# A text written as UTF-8, then turned into Windows-1251 bytes.
function(write_cp1251 file text)
  file(WRITE "${file}.utf8" "${text}")
  execute_process(COMMAND iconv -f UTF-8 -t CP1251 INPUT_FILE "${file}.utf8"
                  OUTPUT_FILE "${file}" RESULT_VARIABLE status)
  file(REMOVE "${file}.utf8")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "iconv could not write ${file}")
  endif()
endfunction()

set(head "!Workspace\r\n!Version 1500\r\n!Charset WindowsCyrillic\r\n")
set(tail "Open Table \"Области\" As Oblasti Interactive\r\n"
         "Map From Oblasti\r\n"
         "Set Window FrontWindow() Title \"Карта областей\"\r\n")
string(CONCAT tail ${tail})
write_cp1251("${folder}/Karta.wor" "${head}' Области и реки \r\n${tail}")
write_cp1251("${DATA}/cyrillic.expected" "${head}' Области и реки и озёра\r\n${tail}")
file(SHA256 "${DATA}/cyrillic.expected" expected_hash)

execute_process(COMMAND "${PROGRAM}" mapinfo --script "${SCRIPT}" RESULT_VARIABLE status)
file(SHA256 "${folder}/Karta.wor" saved_hash)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
if(NOT saved_hash STREQUAL expected_hash)
  message(FATAL_ERROR "the save of ${folder}/Karta.wor did not write the edit in Windows-1251")
endif()
