// SPDX-License-Identifier: MIT
// Gathers the short ASCII lines of a text writer into a block and hands the
// block to a CStdioFileEx in one WriteString when it is full, so a writer of
// millions of lines formats numbers in place, without a string or a write call
// per line. Every hand-over goes through WriteString and is checked there.
// Call Flush before the file's Close; bytes still in the block when it is
// destroyed are dropped (the file is then abandoned anyway).
#pragma once

#include <charconv>
#include <cstring>
#include <string_view>

#include "CStdioFileEx.h"
#include "OvFloatText.h"

class OvTextBlockWriter
{
public:
    explicit OvTextBlockWriter(CStdioFileEx& file) : file(file) {}
    OvTextBlockWriter(const OvTextBlockWriter&) = delete;
    OvTextBlockWriter& operator=(const OvTextBlockWriter&) = delete;

    void Put(std::string_view text)
    {
        if (text.size() > kBlockBytes - used) {
            Flush();
            if (text.size() > kBlockBytes) {
                file.WriteString(text);
                return;
            }
        }
        std::memcpy(block + used, text.data(), text.size());
        used += text.size();
    }

    void Put(char c)
    {
        if (used == kBlockBytes)
            Flush();
        block[used++] = c;
    }

    // The number as "%.9g" writes it (AppendGeneralFloat).
    void PutGeneralFloat(double value)
    {
        char* const at = Room(kGeneralFloatTextBytes);
        used = static_cast<size_t>(AppendGeneralFloat(at, at + kGeneralFloatTextBytes, value) - block);
    }

    // Decimal digits, as "%u" or "%zu" writes them.
    void PutUnsigned(unsigned long long value)
    {
        constexpr size_t kDigits = 20; // 18446744073709551615
        char* const at = Room(kDigits);
        used = static_cast<size_t>(std::to_chars(at, at + kDigits, value).ptr - block);
    }

    // Hands what the block holds to the file; throws OvFileException on failure.
    void Flush()
    {
        if (used == 0)
            return;
        const size_t size = used;
        used = 0;
        file.WriteString(std::string_view(block, size));
    }

private:
    static constexpr size_t kBlockBytes = 64 * 1024;

    // Where at least `bytes` more characters fit.
    char* Room(size_t bytes)
    {
        if (kBlockBytes - used < bytes)
            Flush();
        return block + used;
    }

    CStdioFileEx& file;
    size_t used = 0;
    char block[kBlockBytes];
};
