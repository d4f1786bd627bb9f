// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "OvFileException.h"
#include "OvParallel.h"
#include "OvTestFolder.h"
#include "OvTextPieces.h"

namespace {

// Piece texts of every size, from a few bytes to several blocks (written
// through the block writer's Put, as a writer's lines are).
std::vector<std::string> PieceTexts(size_t count)
{
    std::mt19937 random(3);
    std::vector<std::string> pieces(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t size = i % 100 == 7 ? 3 * OvTextBlockWriter::kBlockBytes + 11 : random() % 20000 + 1;
        pieces[i] = "piece " + std::to_string(i) + "\r\n";
        pieces[i].resize(size, static_cast<char>('a' + i % 26));
    }
    return pieces;
}

TEST(WriteTextPieces, PiecesArriveWholeAndInOrder)
{
    OvTestFolder folder;
    for (const size_t count : {size_t(0), size_t(1), size_t(2), size_t(300)}) {
        SCOPED_TRACE(count);
        const std::vector<std::string> pieces = PieceTexts(count);
        std::string expected;
        for (const std::string& piece : pieces)
            expected += piece;
        const std::string path = folder / "pieces.txt";
        CStdioFileEx file(path, CStdioFileEx::kWriteText);
        WriteTextPieces(file, count, [&](size_t piece, OvTextBlockWriter& out) { out.Put(pieces[piece]); });
        file.Close();
        EXPECT_EQ(ReadFileBytes(path), expected);
    }
}

// The formatting threads come from the process's thread budget: never more
// than it has free, and none when it has none (the calling thread formats
// every piece then); the text is the same.
TEST(WriteTextPieces, FormatsOnTheThreadsTheBudgetHasFree)
{
    struct Case
    {
        size_t limit, heldElsewhere;
    };
    const size_t earlier = OvSetThreadBudgetLimit(0);
    OvTestFolder folder;
    const std::vector<std::string> pieces = PieceTexts(200);
    std::string expected;
    for (const std::string& piece : pieces)
        expected += piece;
    for (const Case c : {Case {0, 0}, Case {3, 3}, Case {1, 0}, Case {3, 1}}) {
        SCOPED_TRACE(testing::Message() << "budget " << c.limit << ", " << c.heldElsewhere << " held elsewhere");
        OvSetThreadBudgetLimit(c.limit);
        const OvThreadShare elsewhere(c.heldElsewhere);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        const std::string path = folder / "pieces.txt";
        CStdioFileEx file(path, CStdioFileEx::kWriteText);
        WriteTextPieces(file, pieces.size(), [&](size_t piece, OvTextBlockWriter& out) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            out.Put(pieces[piece]);
        });
        file.Close();
        EXPECT_EQ(ReadFileBytes(path), expected);
        EXPECT_LE(threads.size(), 1 + c.limit - c.heldElsewhere);
        if (c.limit == c.heldElsewhere) {
            EXPECT_EQ(threads, std::set<std::thread::id> {std::this_thread::get_id()});
        }
    }
    OvSetThreadBudgetLimit(earlier);
}

// A failure while formatting, on whichever thread, reaches the caller once
// every thread has stopped; the file is abandoned and the target left alone.
TEST(WriteTextPieces, FormattingFailureStopsTheWriting)
{
    OvTestFolder folder;
    const std::vector<std::string> pieces = PieceTexts(300);
    for (const size_t failing : {size_t(0), size_t(1), size_t(37), size_t(299)}) {
        SCOPED_TRACE(failing);
        std::atomic<size_t> formattedAfterFailure {0};
        try {
            CStdioFileEx file(folder / "pieces.txt", CStdioFileEx::kWriteText);
            WriteTextPieces(file, pieces.size(), [&](size_t piece, OvTextBlockWriter& out) {
                if (piece == failing)
                    throw std::length_error("piece " + std::to_string(piece));
                // No piece starts kTextPiecesAhead or more ahead of one not written.
                if (piece >= failing + kTextPiecesAhead)
                    ++formattedAfterFailure;
                out.Put(pieces[piece]);
            });
            file.Close();
            FAIL() << "the failure was not reported";
        } catch (const std::length_error& e) {
            EXPECT_EQ(std::string(e.what()), "piece " + std::to_string(failing));
        }
        EXPECT_EQ(formattedAfterFailure.load(), 0u);
        EXPECT_TRUE(folder.Entries().empty());
    }
}

// A failed write ends the writing with the file's own exception.
TEST(WriteTextPieces, WriteFailureStopsTheFormatting)
{
    const std::vector<std::string> pieces = PieceTexts(300);
    try {
        CStdioFileEx file("/dev/full", CStdioFileEx::kWriteText);
        WriteTextPieces(file, pieces.size(), [&](size_t piece, OvTextBlockWriter& out) { out.Put(pieces[piece]); });
        file.Close();
        FAIL() << "wrote to a full device";
    } catch (const OvFileException& e) {
        EXPECT_EQ(e.cause, OvFileException::Cause::Write);
        EXPECT_EQ(e.errorNumber, ENOSPC);
    }
}

} // namespace
