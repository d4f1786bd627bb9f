// SPDX-License-Identifier: MIT
// The group-heavy OBJ road: the bytes become an OBJ file of up to 4,000 vertices
// and many faces spread over a few groups (names that differ in case, lines that
// name two groups), so that group submeshes grow large in any vertex order and
// their index maps change form; the model read into groups is then checked.
//   bytes 0-1: vertex count; then records of 7 bytes: an operation byte and three
//   16-bit vertex numbers (a face), or a group statement.
#include <string>

#include "OvFuzzHarness.h"
#include "OvMeshObjFiler.h"

namespace {

const char* const kGroupNames[] = {"a", "A", "b", "wing left", "c", "d"};

std::string ObjOf(const uint8_t* data, size_t size)
{
    if (size < 2)
        return {};
    const size_t vertices = 3 + (data[0] | data[1] << 8) % 4000;
    std::string text;
    for (size_t i = 0; i < vertices; ++i)
        text += "v " + std::to_string(i) + " " + std::to_string(i % 13) + " 0\n";
    for (size_t at = 2; at + 7 <= size; at += 7) {
        const uint8_t op = data[at];
        if (op < 12) {
            text += std::string("g ") + kGroupNames[op % 6] + (op >= 6 ? " b" : "") + "\n";
            continue;
        }
        text += "f";
        for (int k = 0; k < 3; ++k) {
            const size_t number = (data[at + 1 + 2 * k] | data[at + 2 + 2 * k] << 8) % vertices;
            // Now and then a negative (relative) number for the same vertex.
            text += op % 5 == 0 ? " -" + std::to_string(vertices - number) : " " + std::to_string(number + 1);
        }
        text += "\n";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = ObjOf(data, size);
    return OvFuzzReadGroups<OvMeshObjFiler>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
