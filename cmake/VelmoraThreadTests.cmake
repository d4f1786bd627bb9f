# SPDX-License-Identifier: MIT
# The tests that cross code which starts threads carry the label "threads": the
# tsan preset runs them under ThreadSanitizer.
#
# velmora_discover_tests(target threaded [gtest_discover_tests options...])
# discovers the tests of `target` as gtest_discover_tests does, and labels
# those that match the GoogleTest filter `threaded` ("Suite.*:Other.Test").
function(velmora_discover_tests target threaded)
  set(labelled ${ARGN})
  if(NOT "PROPERTIES" IN_LIST labelled)
    list(APPEND labelled PROPERTIES)
  endif()
  list(APPEND labelled LABELS threads)
  gtest_discover_tests(${target} TEST_FILTER "${threaded}" ${labelled})
  gtest_discover_tests(${target} TEST_FILTER "-${threaded}" ${ARGN})
endfunction()
