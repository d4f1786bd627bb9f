# SPDX-License-Identifier: MIT
# The PLY and 3DS filers and their tests, built as their own library until the
# formats library and its registry take them in.
find_library(LIB3DS_LIBRARY NAMES 3ds REQUIRED)
find_path(LIB3DS_INCLUDE_DIR lib3ds/file.h REQUIRED)

add_library(ovformats_ply3ds STATIC
  ${CMAKE_CURRENT_LIST_DIR}/OvTargetFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvMeshPlyFiler.cpp
)
target_include_directories(ovformats_ply3ds PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${LIB3DS_INCLUDE_DIR})
target_link_libraries(ovformats_ply3ds PUBLIC ovmesh ovply ${LIB3DS_LIBRARY})

if(VELMORA_TESTS)
  add_executable(ovformats_ply3ds_tests
    ${CMAKE_SOURCE_DIR}/tests/formats/OvMeshPlyFilerTest.cpp
  )
  target_link_libraries(ovformats_ply3ds_tests PRIVATE ovformats_ply3ds GTest::gtest_main)
  gtest_discover_tests(ovformats_ply3ds_tests DISCOVERY_TIMEOUT 60)
endif()
