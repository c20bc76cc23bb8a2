# Runs the find-selection scenario on a table of 3,000 parcels written afresh into FOLDER:
# record k is named "P" and the four digits of k * 37 mod 3000, so that the names sort far
# from the row ids. Run with cmake -P and:
#   PROGRAM  the tessaly executable   SCRIPT  the scenario   DATA  the build's sample data
#   FOLDER   the folder for the table
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
set(mif "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\n")
string(APPEND mif "CoordSys Earth Projection 1, 104\nColumns 2\n  Name Char(8)\n  Area Integer\nData\n\n")
set(mid "")
foreach(k RANGE 1 3000)
  math(EXPR key "${k} * 37 % 3000")
  math(EXPR lon "100 + ${k} % 60")
  math(EXPR lat "10 + ${k} / 60")
  set(name "${key}")
  string(LENGTH "${name}" digits)
  while(digits LESS 4)
    string(PREPEND name "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  string(APPEND mif "Point ${lon}.5 -${lat}.5\n")
  string(APPEND mid "\"P${name}\",${k}\n")
endforeach()
file(WRITE "${FOLDER}/Parcels.mif" "${mif}")
file(WRITE "${FOLDER}/Parcels.mid" "${mid}")
execute_process(COMMAND "${PROGRAM}" mapinfo "${DATA}/sample.wor" "${FOLDER}/Parcels.mif"
                        --script "${SCRIPT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
