// SPDX-License-Identifier: MIT
// Gathers the short ASCII lines of a text writer into blocks and hands each full
// block over in one piece, so a writer of millions of lines formats its numbers
// in place, without a string or a write call per line. WriteTextPieces
// (OvTextPieces.h) gives each formatting thread one and writes the blocks it
// hands over to the file in order. Call Flush at the end of the text; bytes
// still in the block when the writer is destroyed are dropped.
#pragma once

#include <charconv>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "OvFloatText.h"
#include "OvMeshTypes.h"

class OvTextBlockWriter
{
public:
    // Takes the first `length` bytes of `block`. It may swap the block for
    // another string, which the writer fills next: one of the block size or more
    // (whatever it holds) is filled as it is, a shorter one is grown first.
    using HandOver = std::function<void(std::string& block, size_t length)>;

    // As large as the text file's own buffer, so that a full block goes to the
    // disk without being copied again.
    static constexpr size_t kBlockBytes = 256 * 1024;

    // A text of a few kilobytes does not need the large block: a writer may be
    // made with a smaller one (enough for every Put's room).
    explicit OvTextBlockWriter(HandOver handOver, size_t blockBytes = kBlockBytes)
        : handOver(std::move(handOver)), blockBytes(blockBytes)
    {
        block.resize(blockBytes);
    }
    OvTextBlockWriter(const OvTextBlockWriter&) = delete;
    OvTextBlockWriter& operator=(const OvTextBlockWriter&) = delete;

    void Put(std::string_view text)
    {
        while (text.size() > block.size() - used) {
            const size_t part = block.size() - used;
            std::memcpy(block.data() + used, text.data(), part);
            used += part;
            text.remove_prefix(part);
            Flush();
        }
        std::memcpy(block.data() + used, text.data(), text.size());
        used += text.size();
    }

    void Put(char c)
    {
        *Room(1) = c;
        ++used;
    }

    // The room the float Puts and PutUnsigned ask for (what fits a block
    // without a hand-over is counted by it).
    static constexpr size_t kFloatRoom = kGeneralFloatTextBytes;
    static constexpr size_t kUnsignedRoom = 20; // 18446744073709551615

    // The number as "%.9g" writes it (AppendGeneralFloat).
    void PutGeneralFloat(double value)
    {
        char* const at = Room(kFloatRoom);
        used = static_cast<size_t>(AppendGeneralFloat(at, at + kFloatRoom, value) - block.data());
    }

    // The number as "%#.8e" writes it (AppendExponentFloat).
    void PutExponentFloat(double value)
    {
        char* const at = Room(kFloatRoom);
        used = static_cast<size_t>(AppendExponentFloat(at, at + kFloatRoom, value) - block.data());
    }

    // The shortest "%f"-style text that reads back as the float (AppendFixedFloat).
    static constexpr size_t kFixedFloatRoom = kFixedFloatTextBytes;
    void PutFixedFloat(float value)
    {
        char* const at = Room(kFixedFloatRoom);
        used = static_cast<size_t>(AppendFixedFloat(at, at + kFixedFloatRoom, value) - block.data());
    }

    // A point's three coordinates separated by spaces, each as the Put above
    // writes one number.
    void PutGeneralPoint(const OvPoint3d& p)
    {
        PutCoordinates(p, [this](float c) { PutGeneralFloat(double(c)); });
    }
    void PutExponentPoint(const OvPoint3d& p)
    {
        PutCoordinates(p, [this](float c) { PutExponentFloat(double(c)); });
    }
    void PutFixedPoint(const OvPoint3d& p)
    {
        PutCoordinates(p, [this](float c) { PutFixedFloat(c); });
    }

    // A facet's three corners plus `offset`, between them `separator`.
    void PutCorners(const OvFacet& f, std::string_view separator, size_t offset = 0)
    {
        PutUnsigned(f.v[0] + offset);
        Put(separator);
        PutUnsigned(f.v[1] + offset);
        Put(separator);
        PutUnsigned(f.v[2] + offset);
    }

    // Decimal digits, as "%u" or "%zu" writes them.
    void PutUnsigned(unsigned long long value)
    {
        char* const at = Room(kUnsignedRoom);
        used = static_cast<size_t>(std::to_chars(at, at + kUnsignedRoom, value).ptr - block.data());
    }

    // Hands over what the block holds; throws what the hand-over throws.
    void Flush()
    {
        if (used != 0) {
            const size_t length = used;
            used = 0;
            handOver(block, length);
        }
        if (block.size() < blockBytes)
            block.resize(blockBytes);
    }

private:
    template <typename PutNumber> void PutCoordinates(const OvPoint3d& p, PutNumber putNumber)
    {
        putNumber(p.x);
        Put(' ');
        putNumber(p.y);
        Put(' ');
        putNumber(p.z);
    }

    // Where at least `bytes` (at most the block's size) more characters fit.
    char* Room(size_t bytes)
    {
        if (block.size() - used < bytes)
            Flush();
        return block.data() + used;
    }

    HandOver handOver;
    size_t blockBytes;
    std::string block; // blockBytes long or more; the text is its first `used` bytes
    size_t used = 0;
};
