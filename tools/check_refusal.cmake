# Runs PROGRAM with ARGS (one space-separated string) and checks that it refuses cleanly: exit status STATUS
# (a crash or a signal is no refusal) and a line on stderr matching the regular expression MESSAGE.
separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: exit status '${status}', expected ${STATUS}; stderr: ${err}")
endif()
if(NOT err MATCHES "${MESSAGE}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: stderr '${err}' does not match '${MESSAGE}'")
endif()
