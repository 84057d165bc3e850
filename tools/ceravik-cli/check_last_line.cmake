# Runs PROGRAM with ARGS (one space-separated string) and checks that the last line of its stdout is EXPECTED
# and its exit status 0.
separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${ARGS} exited with ${status}: ${err}")
endif()
string(REGEX REPLACE "\n$" "" out "${out}")
string(REGEX MATCH "[^\n]*$" last "${out}")
if(NOT last STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: last line '${last}', expected '${EXPECTED}'")
endif()
