// SPDX-License-Identifier: MIT
#include "OvTextPieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OvParallel.h"

namespace {

// Formatting threads beside the writing one, as the thread budget allows:
// formatting a mesh's lines is about four times the work of writing them.
constexpr size_t kMaxFormattingThreads = 3;

class PieceWriter
{
public:
    PieceWriter(size_t pieceCount, const OvTextPieceFormat& format) : pieceCount(pieceCount), format(format) {}
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;
    ~PieceWriter() { Stop(); }

    void Write(CStdioFileEx& file)
    {
        const size_t threads = workers.Reserve(std::min(kMaxFormattingThreads, pieceCount > 0 ? pieceCount - 1 : 0));
        // Every block is made here, so the text's memory comes from this
        // thread's heap whichever thread fills it.
        for (size_t s = 0; s < std::min(kTextPiecesAhead, pieceCount); ++s)
            slots[s].text.resize(OvTextBlockWriter::kBlockBytes);
        // The calling thread's former first, then one for each thread granted.
        for (size_t t = 0; t <= threads; ++t)
            formers.push_back(std::make_unique<Former>(*this));
        Former& own = *formers.front();
        // The threads there are (or the calling one alone) do the work.
        workers.Start([this](size_t helper) { Work(formers[helper + 1].get()); });

        // The piece being written; its storage goes to the slot it is swapped
        // with, for a later piece.
        std::string text(pieceCount > kTextPiecesAhead ? OvTextBlockWriter::kBlockBytes : 0, '\0');
        for (size_t piece = 0; piece < pieceCount; ++piece) {
            Slot& slot = slots[piece % kTextPiecesAhead];
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return slot.ready || failure || claimed == piece; });
            if (failure)
                std::rethrow_exception(failure);
            if (!slot.ready) {
                // Nobody has started the next piece: format it here.
                ++claimed;
                lock.unlock();
                own.Format(piece);
                lock.lock();
            }
            std::swap(text, slot.text);
            const size_t length = slot.length;
            slot.length = 0;
            slot.ready = false;
            taken = piece + 1;
            lock.unlock();
            changed.notify_all();
            file.WriteString(std::string_view(text.data(), length));
        }
    }

private:
    struct Slot
    {
        std::string text; // the piece is its first `length` bytes
        size_t length = 0;
        bool ready = false; // the whole piece is there
    };

    // One thread's formatting: a block writer kept from piece to piece, whose
    // blocks go to the slot of the piece at hand.
    class Former
    {
    public:
        explicit Former(PieceWriter& owner)
            : owner(owner), out([this](std::string& block, size_t length) {
                  // A block comes whole into an empty slot, and the slot's
                  // earlier storage (a block written before) becomes the next
                  // block; the blocks of a piece longer than one are joined.
                  if (target->length == 0) {
                      std::swap(target->text, block);
                  } else {
                      target->text.resize(target->length);
                      target->text.append(block, 0, length);
                  }
                  target->length += length;
              })
        {}

        void Format(size_t piece)
        {
            target = &owner.slots[piece % kTextPiecesAhead];
            owner.format(piece, out);
            out.Flush();
        }

    private:
        PieceWriter& owner;
        Slot* target = nullptr;
        OvTextBlockWriter out;
    };

    // A formatting thread: takes the next piece while it is no more than
    // kTextPiecesAhead ahead of the writer, until every piece is taken or the
    // writing stops.
    void Work(Former* own)
    {
        try {
            for (;;) {
                size_t piece = 0;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(
                        lock, [&] { return stopping || (claimed < pieceCount && claimed < taken + kTextPiecesAhead); });
                    if (stopping)
                        return;
                    piece = claimed++;
                }
                own->Format(piece);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    slots[piece % kTextPiecesAhead].ready = true;
                }
                changed.notify_all();
            }
        } catch (...) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stopping = true;
            }
            changed.notify_all();
        }
    }

    void Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        workers.Wait(); // Work keeps its failure itself
    }

    const size_t pieceCount;
    const OvTextPieceFormat& format;
    std::mutex mutex;
    std::condition_variable changed;
    Slot slots[kTextPiecesAhead];
    size_t claimed = 0; // pieces started (by any thread)
    size_t taken = 0; // pieces the writer has taken out of their slots
    bool stopping = false;
    std::exception_ptr failure;
    std::vector<std::unique_ptr<Former>> formers; // the calling thread's first, then one for each thread
    OvHelperThreads workers;
};

} // namespace

void WriteTextPieces(CStdioFileEx& file, size_t pieceCount, const OvTextPieceFormat& format)
{
    PieceWriter(pieceCount, format).Write(file);
}
