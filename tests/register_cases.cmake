# Writes the CTest tests of one gtest executable, run after each link (cmake -P, CONFIG=<file of settings>).
# A process per case costs a start and every per-process set-up, and most cases take milliseconds: the
# quick cases run whole, in SHARDS processes of about equal counts (label `unit`), and only the slow cases
# (their full names match SLOW; seconds each, label `slow`) keep a process of their own, so that CTest runs
# them beside each other. A shard names its failing case in CTest's own line: each of its cases is one of
# its FAIL_REGULAR_EXPRESSION patterns, the line gtest prints when that case fails, and CTest shows the
# first that matches ("***Failed  Error regular expression found in output. Regex=[\[  FAILED  \]
# Suite\.Case[ ,]]"); the others that failed are in gtest's summary at the end of the shard's output.
# Settings: EXECUTABLE, NAME, SLOW (a regular expression, empty for none), SHARDS, WORKING_DIRECTORY, OUTPUT
# (the file CTest includes).
include(${CONFIG})

# The line gtest prints when a case fails, "[  FAILED  ] Suite.Case (12 ms)" (", where GetParam() = ..."
# after a parameterised one), as a regular expression; empty for a name it could not be sure of.
function(failure_pattern case out)
  set(${out} "" PARENT_SCOPE)
  if(case MATCHES "^[A-Za-z0-9_./]+$")
    string(REPLACE "." "\\." escaped "${case}")
    set(${out} "\\[  FAILED  \\] ${escaped}[ ,]" PARENT_SCOPE)
  endif()
endfunction()

# 1. The cases, as the executable lists them ("Suite." lines, then "  Case" lines; "  # ..." comments for
#    parameters, dropped).
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()
# Brackets and semicolons would change how CMake splits the list; no case name holds one.
string(REPLACE "[" "<" listing "${listing}")
string(REPLACE "]" ">" listing "${listing}")
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(slow_cases "")
set(quick_cases "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ #]+)" AND suite)
    set(case "${suite}.${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_1 MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    if(NOT SLOW STREQUAL "" AND case MATCHES "${SLOW}")
      list(APPEND slow_cases "${case}")
    else()
      list(APPEND quick_cases "${case}")
    endif()
  endif()
endforeach()

# 2. The tests: each slow case alone, started first (COST); the quick ones in shards, case i in shard
#    i mod SHARDS.
set(text "")
foreach(case IN LISTS slow_cases)
  string(APPEND text "add_test([==[${case}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${case}]==])\n"
         "set_tests_properties([==[${case}]==] PROPERTIES LABELS slow COST 100 "
         "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
endforeach()
list(LENGTH quick_cases quick_count)
if(quick_count LESS SHARDS)
  set(SHARDS ${quick_count})
endif()
if(SHARDS GREATER 0)
  math(EXPR last "${SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(filter "")
    set(failures "")
    set(index 0)
    foreach(case IN LISTS quick_cases)
      math(EXPR place "${index} % ${SHARDS}")
      if(place EQUAL shard)
        string(APPEND filter ":${case}")
        failure_pattern("${case}" pattern)
        if(pattern)
          list(APPEND failures "${pattern}")
        endif()
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
    string(SUBSTRING "${filter}" 1 -1 filter)
    if(SHARDS EQUAL 1)
      set(test "${NAME}")
    else()
      math(EXPR number "${shard} + 1")
      set(test "${NAME}.${number}of${SHARDS}")
    endif()
    string(APPEND text "add_test([==[${test}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
           "set_tests_properties([==[${test}]==] PROPERTIES LABELS unit COST 10 "
           "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] FAIL_REGULAR_EXPRESSION [==[${failures}]==])\n")
  endforeach()
endif()
# A SLOW pattern that matches no case (a renamed test) is a failing test of its own.
if(NOT SLOW STREQUAL "" AND NOT slow_cases)
  string(APPEND text "add_test(${NAME}_slow_pattern_matches_no_case \"${CMAKE_COMMAND}\" -E false)\n"
         "set_tests_properties(${NAME}_slow_pattern_matches_no_case PROPERTIES LABELS unit)\n")
endif()
file(WRITE "${OUTPUT}" "${text}")
