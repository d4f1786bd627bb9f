// SPDX-License-Identifier: MIT
// An allocator for the large tables of the mesh core that are read at random.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "OvPrefault.h"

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
        OvPrefaultPagesOnThreads(p, rounded, kPopulatePart);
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
    // Huge pages that the host of a virtual machine has taken back (free page
    // reporting) cost 1.4 to 2.3 ms per MB at their first write on one thread,
    // ten to twenty times the cost of pages freed shortly before: a block is
    // faulted in a part of at least 8 MB per thread.
    static constexpr size_t kPopulatePart = size_t(8) << 20;
};

// A vector in such storage.
template <typename T> using OvHugePageVector = std::vector<T, OvHugePageAllocator<T>>;
