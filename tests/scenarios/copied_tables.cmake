# Copies the files of sample tables into a folder of their own, made afresh, so that a scenario
# may write into them. Run with cmake -P and:
#   FROM    the sample data folder        TO  the folder to make
#   TABLES  the tables' names, separated by commas
file(REMOVE_RECURSE "${TO}")
file(MAKE_DIRECTORY "${TO}")
string(REPLACE "," ";" TABLES "${TABLES}")
foreach(table IN LISTS TABLES)
  file(GLOB files "${FROM}/${table}.*")
  if(NOT files)
    message(FATAL_ERROR "no table ${table} in ${FROM}")
  endif()
  file(COPY ${files} DESTINATION "${TO}")
endforeach()
