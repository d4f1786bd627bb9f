// SPDX-License-Identifier: MIT
// Arbitrary bytes after a "solid" line, read by the ASCII STL reader alone (the
// registered filer tries the binary layout first, and random bytes seldom begin
// with "solid").
#include <string>

#include "OvFuzzHarness.h"
#include "OvMeshStlFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = "solid fuzz\n";
    text.append(reinterpret_cast<const char*>(data), size);
    return OvFuzzReadMesh<OvMeshStlAsciiFiler>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
