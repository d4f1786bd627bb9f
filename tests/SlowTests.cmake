# SPDX-License-Identifier: MIT
# The tests that take more than 30 s, labelled "slow" so that the develop loop
# can leave them out (ctest --preset dev -LE slow); scripts/test.sh runs them
# all. Read by ctest in every test folder after the folder's discovered tests
# (tests/CMakeLists.txt); a name from another folder is passed over.
set_tests_properties(
  OvRealSolidsTest.TouchingSolidsKeepTheirShellsAndVolumes # 46 s on 6 cores; three Motor-c round trips
  PROPERTIES LABELS slow)
