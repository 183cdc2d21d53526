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
# After each build of <target> (or a change of these arguments), lists its
# tests that FILTER selects, and adds one ctest test per suite among them,
# named "<prefix>:<suite>" with ":<name>" added unless <name> is "shared"
# (<prefix>: the target's name without "_tests"), with the PROPERTIES given.
# Its timeout is 300 s and 30 s more per test (150 s under ThreadSanitizer,
# which runs several times slower). Its COST (the order in which a first run
# starts the tests, longest first) is the sum of its tests' seconds: those of
# the first COSTS entry whose regex matches the test's full name, 2 otherwise.

set(_tulk_test_batches_script ${CMAKE_CURRENT_LIST_DIR}/write_test_batches.cmake)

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
    "set(PREFIX [==[${_prefix}]==])\n"
    "set(SUFFIX [==[${_suffix}]==])\n"
    "set(FILTER [==[${arg_FILTER}]==])\n"
    "set(COSTS [==[${arg_COSTS}]==])\n"
    "set(SECONDS_PER_TEST ${_seconds_per_test})\n"
    "set(PROPERTIES [==[${arg_PROPERTIES}]==])\n"
    "set(WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(OUTPUT [==[${_base}_batches.cmake]==])\n")
  file(GENERATE OUTPUT ${_base}_batch_arguments.cmake CONTENT "${_arguments}")
  # Written again when the program or the arguments change.
  add_custom_command(OUTPUT ${_base}_batches.cmake
    COMMAND ${CMAKE_COMMAND} -D ARGUMENTS=${_base}_batch_arguments.cmake
      -P ${_tulk_test_batches_script}
    DEPENDS ${target} ${_base}_batch_arguments.cmake ${_tulk_test_batches_script}
    VERBATIM)
  add_custom_target(${target}_${arg_NAME}_batches ALL DEPENDS ${_base}_batches.cmake)
  file(WRITE ${_base}_include.cmake
    "if(EXISTS [==[${_base}_batches.cmake]==])\n"
    "  include([==[${_base}_batches.cmake]==])\n"
    "else()\n"
    "  add_test([==[${target}_${arg_NAME}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_base}_include.cmake)
endfunction()
