// SPDX-License-Identifier: MIT
// Arbitrary bytes read by the OBJ filer, into groups and into one mesh.
#include "OvFuzzHarness.h"
#include "OvMeshObjFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OvFuzzReadGroups<OvMeshObjFiler>(data, size);
    return OvFuzzReadMesh<OvMeshObjFiler>(data, size);
}
