# Runs the scenario linked_through_folder on a copy of the sample table States in
# FOLDER/proj/real, opened as FOLDER/work/cur/States.tab, where work/cur is a link to
# ../proj/links and proj/links holds links to the table's files (States.tab ->
# ../real/States.tab ...). FOLDER/work/real holds another copy of States. After the session the
# edit and the key are in proj/real and work/real is byte for byte as it was. Run with
# cmake -P and:
#   PROGRAM  the tessaly executable   SCRIPT  the scenario   DATA  the build's sample data
#   FOLDER   the folder for the copies
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/proj/real" "${FOLDER}/proj/links" "${FOLDER}/work/real")
foreach(ext tab dat map id)
  file(COPY_FILE "${DATA}/States.${ext}" "${FOLDER}/proj/real/States.${ext}")
  file(COPY_FILE "${DATA}/States.${ext}" "${FOLDER}/work/real/States.${ext}")
  file(CREATE_LINK "../real/States.${ext}" "${FOLDER}/proj/links/States.${ext}" SYMBOLIC)
  file(SHA256 "${FOLDER}/work/real/States.${ext}" before_${ext})
endforeach()
file(CREATE_LINK "../proj/links" "${FOLDER}/work/cur" SYMBOLIC)
execute_process(COMMAND "${PROGRAM}" mapinfo "${FOLDER}/work/cur/States.tab" --script "${SCRIPT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session ended with status ${status}")
endif()
foreach(ext tab dat map id)
  file(SHA256 "${FOLDER}/work/real/States.${ext}" after)
  if(NOT after STREQUAL before_${ext})
    message(FATAL_ERROR "work/real/States.${ext} was written")
  endif()
endforeach()
file(STRINGS "${FOLDER}/proj/real/States.tab" key REGEX "Owner")
if(NOT key)
  message(FATAL_ERROR "proj/real/States.tab does not hold the key")
endif()
file(STRINGS "${FOLDER}/proj/real/States.dat" renamed REGEX "Renamed")
if(NOT renamed)
  message(FATAL_ERROR "proj/real/States.dat does not hold the edit")
endif()
