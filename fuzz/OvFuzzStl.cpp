// SPDX-License-Identifier: MIT
// Arbitrary bytes read by the registered STL filer into a mesh (binary first, then text).
#include "OvFuzzHarness.h"
#include "OvMeshStlFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return OvFuzzReadMesh<OvMeshStlFiler>(data, size);
}
