# Runs PROGRAM with ARGS (one space-separated string) and checks that it refuses cleanly: exit status STATUS
# (a crash or a signal is no refusal) and a line on stderr matching the regular expression MESSAGE. ENV
# (`cmake -E env` arguments: --unset=NAME, NAME=VALUE) changes the environment it runs in; ONE_LINE asks that
# stderr be that one line and nothing else.
separate_arguments(args UNIX_COMMAND "${ARGS}")
set(command ${PROGRAM} ${args})
if(ENV)
  separate_arguments(env UNIX_COMMAND "${ENV}")
  set(command ${CMAKE_COMMAND} -E env ${env} ${command})
endif()
execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: exit status '${status}', expected ${STATUS}; stderr: ${err}")
endif()
if(NOT err MATCHES "${MESSAGE}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: stderr '${err}' does not match '${MESSAGE}'")
endif()
if(ONE_LINE)
  string(REGEX MATCHALL "\n" line_ends "${err}")
  list(LENGTH line_ends lines)
  if(NOT lines EQUAL 1 OR NOT err MATCHES "\n$")
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: stderr '${err}' is not one line")
  endif()
endif()
