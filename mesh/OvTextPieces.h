// SPDX-License-Identifier: MIT
// Writes a long text that falls into independent pieces (ranges of lines)
// formatted on several threads: the pieces reach the file whole and strictly in
// order, at most kTextPiecesAhead of them formatted ahead of the one being
// written, so the memory stays a bounded number of text blocks whatever the
// text's length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

#include "CStdioFileEx.h"
#include "OvTextBlockWriter.h"

// Puts the text of piece `piece` into `out` (Put... only; no Flush). Called on
// several threads at once, each piece once, so it may only read what it
// shares. A piece should fit one block (OvTextBlockWriter::kBlockBytes, as the
// Put calls count room); a longer one is still written whole, only slower.
using OvTextPieceFormat = std::function<void(size_t piece, OvTextBlockWriter& out)>;

inline constexpr size_t kTextPiecesAhead = 8;
inline constexpr size_t kSmallTextBlockBytes = 1024;

// Formats pieces 0 .. pieceCount - 1 and writes each to the file through
// WriteString, in order. The calling thread writes, and formats a piece itself
// whenever the next one is not started yet (always, when no thread can be
// started). A failed write or a failure of `format` stops every thread and is
// rethrown once they have all ended; the file then holds an unknown part of
// the text and must be abandoned, which its destructor does.
void WriteTextPieces(CStdioFileEx& file, size_t pieceCount, const OvTextPieceFormat& format);

// Writes items 0 .. count - 1 (lines, or runs of text of the same kind) through
// WriteTextPieces, putItem(i, out) putting the text of item i; each asks the
// block for at most itemRoom characters, so that a piece takes as many items
// as fit one block.
// A text of one piece (a small group's lines, say) is formatted on the calling
// thread through a small block, without threads or large blocks.
template <typename PutItem>
void WriteItemPieces(CStdioFileEx& file, size_t count, size_t itemRoom, const PutItem& putItem)
{
    const size_t perPiece = std::max<size_t>(1, OvTextBlockWriter::kBlockBytes / itemRoom);
    if (count <= perPiece) {
        OvTextBlockWriter out(
            [&](std::string& block, size_t length) {
                file.WriteString({block.data(), length});
            },
            std::max(kSmallTextBlockBytes, itemRoom));
        for (size_t i = 0; i < count; ++i)
            putItem(i, out);
        out.Flush();
        return;
    }
    WriteTextPieces(file, (count + perPiece - 1) / perPiece, [&](size_t piece, OvTextBlockWriter& out) {
        const size_t last = std::min(count, (piece + 1) * perPiece);
        for (size_t i = piece * perPiece; i < last; ++i)
            putItem(i, out);
    });
}
