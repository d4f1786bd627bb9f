// SPDX-License-Identifier: MIT
#include "OvMeshOffFiler.h"
#include "OvMeshReaderFuzz.h"

// Same round trip, through a file in the temporary folder instead.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzRoundTripMesh<OvMeshOffFiler>(data, size, "off");
}
