# Included by ctest after the test programs' discovered tests (their lists
# are <program>_shared): the tests that take longest, by name, get a cost,
# so that a first run, which has no timings of its own yet, starts them
# first. The figures are seconds on a two-processor machine under the
# sanitizers; only their order matters.
set(_long_tests
  "^GooglePlayServiceTest\\.SigningInAgainOpensTheStoreWhateverHoldsTheEarlierSession$=45"
  "^Scales/ScrolledPageDisplayTest\\.=30"
  "^Modes/PlayerModesTest\\.=22"
  "^SeekByClickTest\\.=22"
)
get_cmake_property(_variables VARIABLES)
foreach(_variable IN LISTS _variables)
  if(NOT _variable MATCHES "_tests_shared$")
    continue()
  endif()
  foreach(_test IN LISTS ${_variable})
    foreach(_long IN LISTS _long_tests)
      string(REGEX REPLACE "=[0-9]+$" "" _pattern "${_long}")
      string(REGEX REPLACE "^.*=" "" _cost "${_long}")
      if(_test MATCHES "${_pattern}")
        set_tests_properties("${_test}" PROPERTIES COST ${_cost})
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
