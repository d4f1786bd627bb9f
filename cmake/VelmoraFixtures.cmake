# SPDX-License-Identifier: MIT
# VELMORA_FIXTURES_DIR: the real files in shared/fixtures beside the checkout
# (or beside a folder of work trees above it). Empty when there is none.
if(NOT DEFINED VELMORA_FIXTURES_DIR)
  set(VELMORA_FIXTURES_DIR "")
  foreach(up .. ../.. ../../..)
    if(NOT VELMORA_FIXTURES_DIR AND EXISTS ${PROJECT_SOURCE_DIR}/${up}/shared/fixtures)
      get_filename_component(VELMORA_FIXTURES_DIR ${PROJECT_SOURCE_DIR}/${up}/shared/fixtures ABSOLUTE)
    endif()
  endforeach()
endif()
