# Test programs run by ctest one GoogleTest suite per process.
#
# A test program's start costs about a second under the sanitizers (the
# runtime registers every global, the dynamic loader relocates Qt and its
# engine, the leak check scans the heap at exit), as much as many tests take
# themselves; a process per suite pays it once for the suite's tests. Each
# test still runs with its own fixture, and a failing test is named in the
# batch's output.
#
# tulk_add_test_batches(<target> NAME <name> [FILTER <gtest filter>]
#                       [COSTS <test regex>=<seconds>...]
#                       [PROPERTIES <ctest property> <value>...])
# Every build of <target> (alone or with the rest, and again when these
# arguments change) lists its tests that FILTER selects, disabled ones left
# out (another test runs those as a child), and writes one ctest test per
# suite among them, named "<prefix>:<suite>" with ":<name>" added unless
# <name> is "shared" (<prefix>: the target's name without "_tests"), with the
# PROPERTIES given. A batch runs through run_test_batch.sh, which fails it
# when it did not run every test it names (a crash, a hang, a test gone)
# and names those; it is skipped only when the program says so by its exit
# code (every test skipped, tests/support/test_program_end.h). Its time
# limit is 300 s and 30 s more per test (150 s under ThreadSanitizer, which
# runs several times slower). Its COST (the order in which a first run
# starts the tests, longest first) is the sum of its tests' seconds: those of
# the first COSTS entry whose regex matches the test's full name, 2 otherwise.

set(_tulk_test_batches_script ${CMAKE_CURRENT_LIST_DIR}/write_test_batches.cmake)
set(_tulk_test_batch_runner ${CMAKE_CURRENT_LIST_DIR}/run_test_batch.sh)

function(tulk_add_test_batches target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;FILTER" "COSTS;PROPERTIES")
  set(_base ${CMAKE_CURRENT_BINARY_DIR}/${target}_${arg_NAME})
  string(REGEX REPLACE "_tests$" "" _prefix ${target})
  set(_seconds_per_test 30)
  if(TULK_SANITIZE MATCHES "thread")
    set(_seconds_per_test 150)
  endif()
  set(_suffix "")
  if(NOT arg_NAME STREQUAL "shared")
    set(_suffix ":${arg_NAME}")
  endif()
  # Arguments reach the script through a file: lists and filters would not
  # survive a command line unchanged.
  set(_arguments "set(PROGRAM [==[$<TARGET_FILE:${target}>]==])\n")
  string(APPEND _arguments
    "set(RUNNER [==[${_tulk_test_batch_runner}]==])\n"
    "set(PREFIX [==[${_prefix}]==])\n"
    "set(SUFFIX [==[${_suffix}]==])\n"
    "set(FILTER [==[${arg_FILTER}]==])\n"
    "set(COSTS [==[${arg_COSTS}]==])\n"
    "set(SECONDS_PER_TEST ${_seconds_per_test})\n"
    "set(PROPERTIES [==[${arg_PROPERTIES}]==])\n"
    "set(WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(OUTPUT [==[${_base}_batches.cmake]==])\n")
  file(GENERATE OUTPUT ${_base}_batch_arguments.cmake CONTENT "${_arguments}")
  # Part of the program's own build, so that building it alone lists what
  # it holds now; a change of the arguments or of the script links it again.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D ARGUMENTS=${_base}_batch_arguments.cmake
      -P ${_tulk_test_batches_script}
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${_base}_batch_arguments.cmake ${_tulk_test_batches_script})
  # A list older than its program (its writing failed) would run tests that
  # are no longer there and miss new ones: that fails instead.
  set(_program "[==[$<TARGET_FILE:${target}>]==]")
  set(_list "[==[${_base}_batches.cmake]==]")
  file(GENERATE OUTPUT ${_base}_include.cmake CONTENT
    "if(NOT EXISTS ${_list})
  add_test([==[${target}_${arg_NAME}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
elseif(NOT ${_list} IS_NEWER_THAN ${_program})
  add_test([==[${target}_${arg_NAME}_LIST_OUT_OF_DATE]==] [==[${target}_LIST_OUT_OF_DATE]==])
else()
  include(${_list})
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_base}_include.cmake)
endfunction()
