// SPDX-License-Identifier: MIT
#include "OvMeshReaderFuzz.h"
#include "OvMeshStlFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReadMesh<OvMeshStlFiler>(data, size, "stl");
}
