// SPDX-License-Identifier: MIT
// The container of every large mesh array: elements live in chunks of
// floor(500000 / sizeof(T)) elements, so a full chunk takes at most 500000 bytes.
// Growing the array appends chunks; full chunks never move.
//
// The many small arrays of small groups and shells cost little: the array takes
// 24 bytes, and an array of one chunk keeps no chunk list. Up to 12 bytes of
// elements sit in the array itself (a facet of 32-bit corners, three 32-bit
// numbers, one point); a larger first chunk is a single heap block that doubles
// as it fills, up to chunkCapacity. A second chunk brings the list of chunks,
// and each chunk past the first takes a full chunk's storage at once. Since
// every chunk before chunk count / chunkCapacity is full and every chunk after
// it empty, a chunk's element count follows from count and is not stored.
// Moving an array moves the elements kept in it; nothing keeps their addresses.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename T> class OvChunkedArray
{
    // Chunks grow by copying their bytes (realloc), and elements are dropped
    // without destruction: every mesh array holds plain values.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(alignof(T) <= alignof(void*));

public:
    static constexpr size_t kChunkBytes = 500000;

    // Number of elements held; read directly by the owners.
    size_t count = 0;
    // Bytes per element. T may be a pointer (the shell list holds pointers).
    // NOLINTNEXTLINE(bugprone-sizeof-expression)
    static constexpr size_t kElementBytes = sizeof(T);
    // Elements per chunk, fixed by the element size (a constant, so indexing
    // divides by a constant).
    static constexpr size_t chunkCapacity = kChunkBytes / kElementBytes > 0 ? kChunkBytes / kElementBytes : 1;

    OvChunkedArray() = default;
    // A copy holds the same chunks, each with storage for just its elements.
    OvChunkedArray(const OvChunkedArray& other) { CopyFrom(other); }
    OvChunkedArray(OvChunkedArray&& other) noexcept { Take(other); }
    OvChunkedArray& operator=(const OvChunkedArray& other)
    {
        if (this != &other) {
            OvChunkedArray copy(other);
            Release();
            Take(copy);
        }
        return *this;
    }
    OvChunkedArray& operator=(OvChunkedArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ~OvChunkedArray() { Release(); }

    void PushBack(const T& value)
    {
        const T copy = value; // value may live in this array's chunk that is about to grow
        const size_t c = count / chunkCapacity;
        const size_t k = count % chunkCapacity;
        if (c >= ChunkCount())
            SetChunkCount(c + 1);
        if (k >= Capacity(c))
            Grow(c, k + 1);
        ::new (static_cast<void*>(Data(c) + k)) T(copy);
        ++count;
    }

    T& At(size_t i) { return const_cast<T&>(std::as_const(*this).At(i)); }
    const T& At(size_t i) const
    {
        if (form == Form::List)
            return ListOf()[i / chunkCapacity].data[i % chunkCapacity];
        return FirstData()[i];
    }
    T& operator[](size_t i) { return At(i); }
    const T& operator[](size_t i) const { return At(i); }

    // Prepares storage for n elements without changing count: chunks up to the
    // one that element n - 1 falls in, each new one but the last with storage for
    // a full chunk, and the last chunk of the list with storage for the rest.
    void Reserve(size_t n)
    {
        if (n <= count)
            return;
        const size_t needed = (chunkCapacity + n - 1) / chunkCapacity;
        const size_t had = ChunkCount();
        if (had < needed) {
            SetChunkCount(needed);
            for (size_t c = had; c + 1 < needed; ++c)
                GrowExactly(c, chunkCapacity);
        }
        GrowExactly(ChunkCount() - 1, n - (needed - 1) * chunkCapacity);
    }

    void Resize(size_t n, const T& fill)
    {
        if (n == 0) {
            Clear();
            return;
        }
        if (n == count)
            return;
        if (n > count) {
            const T copy = fill;
            const size_t needed = (chunkCapacity + n - 1) / chunkCapacity;
            if (ChunkCount() < needed)
                SetChunkCount(needed);
            size_t i = count;
            for (size_t c = count / chunkCapacity; c < needed; ++c) {
                const size_t size = c + 1 < needed ? chunkCapacity : n - (needed - 1) * chunkCapacity;
                if (Capacity(c) < size)
                    Grow(c, size);
                T* data = Data(c);
                for (size_t k = i % chunkCapacity; k < size; ++k)
                    ::new (static_cast<void*>(data + k)) T(copy);
                i = (c + 1) * chunkCapacity;
            }
        }
        // Shrinking leaves the chunks after the new last one empty, by count alone.
        count = n;
    }

    // Drops every element; the chunks and their storage stay for refilling.
    void Clear() { count = 0; }

    size_t ChunkCount() const
    {
        switch (form) {
        case Form::None:
            return 0;
        case Form::List:
            return ListSize();
        default:
            return 1;
        }
    }
    size_t ChunkSize(size_t c) const
    {
        const size_t full = count / chunkCapacity;
        return c < full ? chunkCapacity : c == full ? count % chunkCapacity : 0;
    }
    size_t ChunkStorage(size_t c) const { return Capacity(c); }

    // Calls fn(element) for elements [first, last) chunk by chunk, without the
    // division per element that At needs.
    template <typename Fn> void ForEach(size_t first, size_t last, Fn&& fn) const
    {
        if (form != Form::List) {
            const T* data = FirstData();
            for (size_t i = first; i < last; ++i)
                fn(data[i]);
            return;
        }
        const Chunk* list = ListOf();
        while (first < last) {
            const T* data = list[first / chunkCapacity].data;
            const size_t offset = first % chunkCapacity;
            const size_t end = std::min(chunkCapacity, offset + (last - first));
            for (size_t k = offset; k < end; ++k)
                fn(data[k]);
            first += end - offset;
        }
    }

private:
    struct Chunk
    {
        T* data;
        size_t capacity;
    };

    // How the chunks are kept:
    // - None: no chunk;
    // - Local: one chunk of kLocalCapacity elements inside `storage`;
    // - Heap: one chunk, a heap block; `storage` holds its address and its capacity;
    // - List: two chunks or more; `storage` holds the address of the chunk list
    //   and the number of chunks (the list has room for that number rounded up
    //   to a power of two, since chunks are never removed).
    enum class Form : uint32_t
    {
        None,
        Local,
        Heap,
        List
    };
    static constexpr size_t kLocalBytes = 12;
    static constexpr size_t kLocalCapacity = kLocalBytes / kElementBytes;
    // The smallest block malloc hands out holds 24 bytes; a first heap chunk uses them.
    static constexpr size_t kSmallestBlockBytes = 24;

    alignas(void*) unsigned char storage[kLocalBytes] = {};
    Form form = Form::None;

    void* Block() const
    {
        void* block;
        std::memcpy(&block, storage, sizeof block);
        return block;
    }
    size_t Number() const
    {
        uint32_t number;
        std::memcpy(&number, storage + sizeof(void*), sizeof number);
        return number;
    }
    void SetBlock(void* block, size_t number)
    {
        const auto narrow = static_cast<uint32_t>(number);
        std::memcpy(storage, &block, sizeof block);
        std::memcpy(storage + sizeof(void*), &narrow, sizeof narrow);
    }

    T* LocalData() { return std::launder(reinterpret_cast<T*>(storage)); }
    const T* LocalData() const { return std::launder(reinterpret_cast<const T*>(storage)); }
    const T* FirstData() const { return form == Form::Local ? LocalData() : static_cast<const T*>(Block()); }
    Chunk* ListOf() const { return static_cast<Chunk*>(Block()); }
    size_t ListSize() const { return Number(); }

    T* Data(size_t c)
    {
        switch (form) {
        case Form::Local:
            return LocalData();
        case Form::Heap:
            return static_cast<T*>(Block());
        default:
            return ListOf()[c].data;
        }
    }
    size_t Capacity(size_t c) const
    {
        switch (form) {
        case Form::None:
            return 0;
        case Form::Local:
            return kLocalCapacity;
        case Form::Heap:
            return Number();
        default:
            return ListOf()[c].capacity;
        }
    }

    static void* Reallocate(void* block, size_t bytes)
    {
        void* grown = std::realloc(block, bytes);
        if (grown == nullptr)
            throw std::bad_alloc();
        return grown;
    }

    // Grows chunk c to exactly `capacity` elements (a chunk never shrinks).
    void GrowExactly(size_t c, size_t capacity)
    {
        const size_t had = Capacity(c);
        if (capacity <= had)
            return;
        if (form == Form::List) {
            Chunk& chunk = ListOf()[c];
            chunk.data = static_cast<T*>(Reallocate(chunk.data, capacity * kElementBytes));
            chunk.capacity = capacity;
        } else if (form == Form::Heap) {
            SetBlock(Reallocate(Block(), capacity * kElementBytes), capacity);
        } else {
            // One chunk, held in the array so far (or none): to the heap.
            void* block = Reallocate(nullptr, capacity * kElementBytes);
            if (form == Form::Local)
                std::memcpy(block, storage, std::min(count, kLocalCapacity) * kElementBytes);
            SetBlock(block, capacity);
            form = Form::Heap;
        }
    }

    // Makes room in chunk c for at least `needed` elements. The first chunk
    // doubles, so that a small array stays small and a growing one copies each
    // element about once; a later chunk is needed only by an array that has
    // filled a whole chunk already and takes a full chunk at once.
    void Grow(size_t c, size_t needed)
    {
        const size_t had = Capacity(c);
        const size_t doubled = std::max({2 * had, kSmallestBlockBytes / kElementBytes, size_t {1}});
        const size_t capacity = c == 0 ? std::min(chunkCapacity, doubled) : chunkCapacity;
        GrowExactly(c, std::max(capacity, needed));
    }

    // Extends the chunk list to n chunks (n above the current number); the new
    // chunks have no storage, except a first chunk that fits in the array.
    void SetChunkCount(size_t n)
    {
        if (form == Form::None && n == 1) {
            if (kLocalCapacity > 0) {
                form = Form::Local;
            } else {
                SetBlock(nullptr, 0);
                form = Form::Heap;
            }
            return;
        }
        if (form != Form::List) {
            // The first chunk (if any) moves into a list; elements kept in the
            // array go to a heap block of the same capacity.
            Chunk first {nullptr, 0};
            if (form == Form::Local) {
                first.capacity = kLocalCapacity;
                first.data = static_cast<T*>(Reallocate(nullptr, kLocalCapacity * kElementBytes));
                std::memcpy(static_cast<void*>(first.data), storage, std::min(count, kLocalCapacity) * kElementBytes);
            } else if (form == Form::Heap) {
                first = {static_cast<T*>(Block()), Number()};
            }
            Chunk* list = nullptr;
            try {
                list = static_cast<Chunk*>(Reallocate(nullptr, std::bit_ceil(n) * sizeof(Chunk)));
            } catch (...) {
                if (form == Form::Local)
                    std::free(first.data);
                throw;
            }
            list[0] = first;
            for (size_t c = 1; c < n; ++c)
                list[c] = {nullptr, 0};
            SetBlock(list, n);
            form = Form::List;
            return;
        }
        const size_t had = ListSize();
        Chunk* list = ListOf();
        if (std::bit_ceil(n) != std::bit_ceil(had))
            list = static_cast<Chunk*>(Reallocate(list, std::bit_ceil(n) * sizeof(Chunk)));
        for (size_t c = had; c < n; ++c)
            list[c] = {nullptr, 0};
        SetBlock(list, n);
    }

    void CopyFrom(const OvChunkedArray& other)
    {
        const size_t chunks = other.ChunkCount();
        if (chunks == 0)
            return;
        SetChunkCount(chunks);
        try {
            for (size_t c = 0; c < chunks; ++c) {
                const size_t size = other.ChunkSize(c);
                if (size == 0)
                    continue;
                GrowExactly(c, size);
                std::memcpy(static_cast<void*>(Data(c)), other.ChunkData(c), size * kElementBytes);
            }
        } catch (...) {
            Release();
            throw;
        }
        count = other.count;
    }

    const T* ChunkData(size_t c) const { return form == Form::List ? ListOf()[c].data : FirstData(); }

    // Takes other's chunks; other is left without any.
    void Take(OvChunkedArray& other) noexcept
    {
        count = other.count;
        std::memcpy(storage, other.storage, kLocalBytes);
        form = other.form;
        other.count = 0;
        other.form = Form::None;
    }

    void Release() noexcept
    {
        if (form == Form::Heap) {
            std::free(Block());
        } else if (form == Form::List) {
            Chunk* list = ListOf();
            for (size_t c = 0; c < ListSize(); ++c)
                std::free(list[c].data);
            std::free(list);
        }
        form = Form::None;
        count = 0;
    }
};
