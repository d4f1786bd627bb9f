# SPDX-License-Identifier: MIT
# The 3DM filer and its reader, writer, builders and surface tessellator.
add_library(ov3dmfiler STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Ov3dmDataBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Ov3dmSurfaceMesher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Ov3dmReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Ov3dmWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvMesh3dmFiler.cpp
)
target_include_directories(ov3dmfiler PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ov3dmfiler PUBLIC ovmesh ov3dm)
