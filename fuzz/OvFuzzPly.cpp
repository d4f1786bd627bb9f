// SPDX-License-Identifier: MIT
// Arbitrary bytes read by the PLY filer into a mesh.
#include "OvFuzzHarness.h"
#include "OvMeshPlyFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return OvFuzzReadMesh<OvMeshPlyFiler>(data, size);
}
