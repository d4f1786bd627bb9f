// SPDX-License-Identifier: MIT
// Faulting in the pages of a large block before it is written.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Faults in the pages that lie wholly inside [p, p + bytes) before the caller
// writes them, in one call: the first write to a page the process has not
// used before costs far more than the write (the kernel clears the page; in a
// virtual machine the host may have to supply it first), and one call for a
// whole block costs less than a fault for every page (192 MB: 83-102 ms, then
// 11-14 ms to write, against 119-145 ms written page by page). Advice only,
// the content is not touched; a kernel before 5.14 ignores it, and the pages
// are then faulted in when they are first written.
void OvPrefaultPages(void* p, size_t bytes);

// The same in up to four parts of at least minPart bytes each, one a thread of
// the process's budget (OvParallel.h), whose faults the kernel serves at once
// (192 MB: 23-27 ms); nothing when the block makes fewer than two parts. The
// calling thread takes the first part, and the whole block when the budget has
// no thread free.
void OvPrefaultPagesOnThreads(void* p, size_t bytes, size_t minPart);

// OvPrefaultPages for a block of 1 MB or more, which fresh pages would
// likely make up; nothing for a smaller one, which the heap likely holds
// already.
inline void OvPrefaultLargeBlock(void* p, size_t bytes)
{
    if (bytes >= (size_t(1) << 20))
        OvPrefaultPages(p, bytes);
}

// An allocator for arrays that are written whole at once after they are
// allocated (sized with resize or assign, never reserved ahead): a large block
// is faulted in first (OvPrefaultLargeBlock).
template <typename T> struct OvPrefaultAllocator
{
    using value_type = T;

    OvPrefaultAllocator() = default;
    template <typename U> OvPrefaultAllocator(const OvPrefaultAllocator<U>&) {}

    T* allocate(size_t n)
    {
        T* p = std::allocator<T>().allocate(n);
        OvPrefaultLargeBlock(p, n * sizeof(T));
        return p;
    }
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    friend bool operator==(const OvPrefaultAllocator&, const OvPrefaultAllocator&) { return true; }
};

// A vector in such storage: for arrays sized once and written whole, never for
// one that grows by push_back (its spare capacity would be faulted in too).
template <typename T> using OvPrefaultVector = std::vector<T, OvPrefaultAllocator<T>>;
