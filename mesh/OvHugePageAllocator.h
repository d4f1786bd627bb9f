// SPDX-License-Identifier: MIT
// An allocator for the large tables of the mesh core that are read at random.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Storage for an array whose reads land anywhere in it: from 2 MB on it is
// aligned to 2 MB and asks the kernel for transparent huge pages, so that the
// reads of a large array miss the TLB far less often (on the 8M-triangle torus
// the weld index alone took a third of the binary STL read's time in misses).
template <typename T> struct OvHugePageAllocator
{
    using value_type = T;
    static constexpr size_t kHugePage = size_t(2) << 20;

    OvHugePageAllocator() = default;
    template <typename U> OvHugePageAllocator(const OvHugePageAllocator<U>&) {}

    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kHugePage)
            return std::allocator<T>().allocate(n);
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = std::aligned_alloc(kHugePage, rounded);
        if (p == nullptr)
            throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE); // advice only: without it the pages are small
        Populate(static_cast<char*>(p), rounded);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n)
    {
        if (n * sizeof(T) < kHugePage)
            std::allocator<T>().deallocate(p, n);
        else
            std::free(p);
    }
    friend bool operator==(const OvHugePageAllocator&, const OvHugePageAllocator&) { return true; }

private:
    static constexpr size_t kPopulatePart = size_t(8) << 20;
    static constexpr size_t kPopulateThreads = 4;

    // Faults the pages of a large block in before the caller writes them, a
    // part of at least 8 MB per thread, up to four threads. Where the kernel
    // hands out huge pages that the host of a virtual machine has taken back
    // (free page reporting), the first write to them costs 1.4 to 2.3 ms per
    // MB on one thread, ten to twenty times the cost of pages freed shortly
    // before; the host serves the faults of several threads at once. Advice only: a part
    // left out (no thread, or no such advice in the kernel) is faulted in when
    // it is first written.
    static void Populate(char* p, size_t bytes)
    {
        const size_t parts = std::min(kPopulateThreads, bytes / kPopulatePart);
        if (parts < 2)
            return;
        const size_t part = bytes / parts / kHugePage * kHugePage;
        const auto populate = [p, part, parts, bytes](size_t i) {
            const size_t length = i + 1 == parts ? bytes - i * part : part;
            madvise(p + i * part, length, MADV_POPULATE_WRITE);
        };
        std::thread helpers[kPopulateThreads - 1];
        size_t next = 1;
        try {
            for (; next < parts; ++next)
                helpers[next - 1] = std::thread(populate, next);
        } catch (const std::system_error&) {
            // No more threads to be had: this thread takes the rest.
        }
        populate(0);
        for (size_t i = next; i < parts; ++i)
            populate(i);
        for (size_t i = 1; i < next; ++i)
            helpers[i - 1].join();
    }
};

// A vector in such storage.
template <typename T> using OvHugePageVector = std::vector<T, OvHugePageAllocator<T>>;
