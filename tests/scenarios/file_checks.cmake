# Checks the scenario scripts run on the files a session leaves (included by them).

# Fails unless the file is readable by the user alone.
function(require_private file)
  execute_process(COMMAND stat -c %a "${file}" OUTPUT_VARIABLE mode
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT mode STREQUAL "600")
    message(FATAL_ERROR "${file} has mode ${mode}, not 600")
  endif()
endfunction()
