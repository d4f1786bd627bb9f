// SPDX-License-Identifier: MIT
// Arbitrary bytes read by the 3DS filer into a model's groups. lib3ds itself is
// not instrumented; a crash inside it still fails the run.
#include "OvFuzzHarness.h"
#include "OvMesh3dsFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return OvFuzzReadGroups<OvMesh3dsFiler>(data, size);
}
