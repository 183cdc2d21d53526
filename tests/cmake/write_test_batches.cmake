# Run after a test program's build (see test_batches.cmake): lists the
# program's tests and writes the ctest file of its batches, one per suite.
# -D ARGUMENTS=<file setting PROGRAM, RUNNER, PREFIX, SUFFIX, FILTER, COSTS,
# SECONDS_PER_TEST, PROPERTIES, WORKING_DIRECTORY and OUTPUT>
cmake_minimum_required(VERSION 3.22)
include(${ARGUMENTS})

set(_filter_argument)
if(FILTER)
  set(_filter_argument "--gtest_filter=${FILTER}")
endif()
execute_process(COMMAND ${PROGRAM} --gtest_list_tests ${_filter_argument}
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result
  TIMEOUT 60)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${_result}):\n${_listing}\n${_errors}")
endif()

# "Suite." lines, then "  Test" lines; parameterised tests carry a comment
# ("  # GetParam() = ...") that may hold any character, so it goes first.
string(REGEX REPLACE "[ \t]+#[^\n]*" "" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites)
set(_suite)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ ].*)\\.$")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
    string(MAKE_C_IDENTIFIER "${_suite}" _key)
    set(_tests_${_key})
  elseif(_line MATCHES "^  +([^ ]+)$" AND _suite)
    # A disabled test runs only when another test runs it as a child.
    set(_test "${CMAKE_MATCH_1}")
    if(NOT _suite MATCHES "(^|/)DISABLED_" AND NOT _test MATCHES "^DISABLED_")
      list(APPEND _tests_${_key} "${_suite}.${_test}")
    endif()
  elseif(NOT _line STREQUAL "")
    message(FATAL_ERROR "${PROGRAM}: unexpected line in the test list: ${_line}")
  endif()
endforeach()

set(_properties_text)
foreach(_item IN LISTS PROPERTIES)
  string(APPEND _properties_text " [==[${_item}]==]")
endforeach()

set(_content "# Written by write_test_batches.cmake after the build of ${PROGRAM}.\n")
foreach(_suite IN LISTS _suites)
  string(MAKE_C_IDENTIFIER "${_suite}" _key)
  set(_tests ${_tests_${_key}})
  if(NOT _tests)
    continue()
  endif()
  set(_cost 0)
  list(LENGTH _tests _count)
  foreach(_test IN LISTS _tests)
    set(_seconds 2)
    foreach(_entry IN LISTS COSTS)
      string(REGEX REPLACE "=[0-9]+$" "" _pattern "${_entry}")
      string(REGEX REPLACE "^.*=" "" _figure "${_entry}")
      if(_test MATCHES "${_pattern}")
        set(_seconds ${_figure})
        break()
      endif()
    endforeach()
    math(EXPR _cost "${_cost} + ${_seconds}")
  endforeach()
  # The runner stops the program at its limit and says what did not run;
  # ctest's own limit, a minute later, is only a backstop.
  math(EXPR _limit "300 + ${SECONDS_PER_TEST} * ${_count}")
  math(EXPR _timeout "${_limit} + 60")
  set(_test_arguments)
  foreach(_test IN LISTS _tests)
    string(APPEND _test_arguments " [==[${_test}]==]")
  endforeach()
  set(_name "${PREFIX}:${_suite}${SUFFIX}")
  # Skipped only by the program's exit code (77: every test skipped),
  # never by what its output holds.
  string(APPEND _content
    "add_test([==[${_name}]==] [==[${RUNNER}]==] ${_limit} [==[${PROGRAM}]==]${_test_arguments})\n"
    "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " TIMEOUT ${_timeout} COST ${_cost} SKIP_RETURN_CODE 77${_properties_text})\n")
endforeach()
file(WRITE "${OUTPUT}" "${_content}")
