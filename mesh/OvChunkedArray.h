// SPDX-License-Identifier: MIT
// The container of every large mesh array: elements live in chunks of
// floor(500000 / sizeof(T)) elements, so a full chunk takes at most 500000 bytes.
// Growing the array appends chunks; full chunks never move.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T> class OvChunkedArray
{
public:
    static constexpr size_t kChunkBytes = 500000;

    // Number of elements held; read directly by the owners.
    size_t count = 0;
    // Elements per chunk, fixed by the element size (a constant, so indexing
    // divides by a constant). T may be a pointer (the shell list holds pointers).
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    static constexpr size_t chunkCapacity = kChunkBytes / sizeof(T) > 0 ? kChunkBytes / sizeof(T) : 1;

    void PushBack(const T& value)
    {
        if (chunks.empty() || chunks.back().size() == chunkCapacity) {
            chunks.emplace_back();
            // Past the first chunk the array is large: a chunk takes its full
            // storage at once instead of doubling its way up to it (which leaves
            // up to a third of a full chunk unused, and copies it on the way).
            if (chunks.size() > 1)
                chunks.back().reserve(chunkCapacity);
        }
        chunks[count / chunkCapacity].push_back(value);
        ++count;
    }

    T& At(size_t i) { return chunks[i / chunkCapacity][i % chunkCapacity]; }
    const T& At(size_t i) const { return chunks[i / chunkCapacity][i % chunkCapacity]; }
    T& operator[](size_t i) { return At(i); }
    const T& operator[](size_t i) const { return At(i); }

    // Prepares storage for n elements without changing count.
    void Reserve(size_t n)
    {
        if (n <= count)
            return;
        const size_t needed = (chunkCapacity + n - 1) / chunkCapacity;
        if (chunks.size() < needed) {
            const size_t first = chunks.size();
            chunks.resize(needed);
            for (size_t c = first; c + 1 < needed; ++c)
                chunks[c].reserve(chunkCapacity);
        }
        chunks.back().reserve(n - (needed - 1) * chunkCapacity);
    }

    void Resize(size_t n, const T& fill)
    {
        if (n == 0) {
            Clear();
            return;
        }
        if (n == count)
            return;
        const size_t needed = (chunkCapacity + n - 1) / chunkCapacity;
        if (n > count) {
            if (chunks.size() < needed)
                chunks.resize(needed);
            for (size_t c = count / chunkCapacity; c + 1 < needed; ++c)
                chunks[c].resize(chunkCapacity, fill);
            chunks[needed - 1].resize(n - (needed - 1) * chunkCapacity, fill);
        } else {
            for (size_t c = needed; c < chunks.size(); ++c)
                chunks[c].clear();
            chunks[needed - 1].resize(n - (needed - 1) * chunkCapacity);
        }
        count = n;
    }

    // Drops every element; the chunks and their storage stay for refilling.
    void Clear()
    {
        for (auto& chunk : chunks)
            chunk.clear();
        count = 0;
    }

    size_t ChunkCount() const { return chunks.size(); }
    size_t ChunkSize(size_t c) const { return chunks[c].size(); }
    size_t ChunkStorage(size_t c) const { return chunks[c].capacity(); }

    // Calls fn(element) for elements [first, last) chunk by chunk, without the
    // division per element that At needs.
    template <typename Fn> void ForEach(size_t first, size_t last, Fn&& fn) const
    {
        while (first < last) {
            const auto& chunk = chunks[first / chunkCapacity];
            const size_t offset = first % chunkCapacity;
            const size_t end = std::min(chunk.size(), offset + (last - first));
            for (size_t k = offset; k < end; ++k)
                fn(chunk[k]);
            first += end - offset;
        }
    }

private:
    std::vector<std::vector<T>> chunks;
};
