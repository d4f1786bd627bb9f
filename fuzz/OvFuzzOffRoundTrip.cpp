// SPDX-License-Identifier: MIT
// What the OFF reader read, written by the OFF writer, reads back to the same counts.
#include "OvFuzzHarness.h"
#include "OvMeshOffFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return OvFuzzRoundTripMesh<OvMeshOffFiler>(data, size, "off");
}
