// SPDX-License-Identifier: MIT
// Arbitrary bytes read by the registered OFF filer into a mesh.
#include "OvFuzzHarness.h"
#include "OvMeshOffFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return OvFuzzReadMesh<OvMeshOffFiler>(data, size);
}
