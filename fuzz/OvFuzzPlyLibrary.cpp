// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the PLY library's header parser and body reader with a
// callback on every property, opened by path like any other file.
#include "OvFuzzHarness.h"
#include "ply.h"

namespace {

void IgnoreError(p_ply, const char*) {}

int Consume(p_ply_argument argument)
{
    long length = 0, index = 0;
    ply_get_argument_property(argument, nullptr, &length, &index);
    // Stop now and then, as a caller that finds a bad index does.
    return ply_get_argument_value(argument) != 1234.0 ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const OvFuzzFile file(data, size);
    if (!file.Ok())
        return 0;
    p_ply ply = ply_open(file.Path().c_str(), IgnoreError, 0, nullptr);
    if (ply == nullptr)
        return 0;
    if (ply_read_header(ply)) {
        for (p_ply_element e = ply_get_next_element(ply, nullptr); e; e = ply_get_next_element(ply, e)) {
            const char* elementName = nullptr;
            ply_get_element_info(e, &elementName, nullptr);
            for (p_ply_property p = ply_get_next_property(e, nullptr); p; p = ply_get_next_property(e, p)) {
                const char* propertyName = nullptr;
                ply_get_property_info(p, &propertyName, nullptr, nullptr, nullptr);
                ply_set_read_cb(ply, elementName, propertyName, Consume, nullptr, 0);
            }
        }
        for (const char* c = ply_get_next_comment(ply, nullptr); c; c = ply_get_next_comment(ply, c)) {}
        ply_read(ply);
    }
    ply_close(ply);
    return 0;
}
