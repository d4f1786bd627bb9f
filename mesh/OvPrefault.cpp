// SPDX-License-Identifier: MIT
#include "OvPrefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "OvParallel.h"

namespace {

// The pages wholly inside [p, p + bytes): their start and length (0 when none).
std::pair<uintptr_t, size_t> WholePages(void* p, size_t bytes)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) / page * page;
    return {begin, end > begin ? end - begin : 0};
}

void Populate(uintptr_t begin, size_t length)
{
    madvise(reinterpret_cast<void*>(begin), length, MADV_POPULATE_WRITE);
}

} // namespace

void OvPrefaultPages(void* p, size_t bytes)
{
    const auto [begin, length] = WholePages(p, bytes);
    if (length > 0)
        Populate(begin, length);
}

void OvPrefaultPagesOnThreads(void* p, size_t bytes, size_t minPart)
{
    constexpr size_t kThreads = 4;
    const std::pair<uintptr_t, size_t> whole = WholePages(p, bytes);
    const uintptr_t begin = whole.first;
    const size_t length = whole.second;
    const size_t wanted = std::min(kThreads, minPart == 0 ? 0 : length / minPart);
    if (wanted < 2)
        return;
    OvRunParts(wanted, [begin, length](size_t i, size_t parts) {
        // Parts end on 2 MB boundaries where they can, so that no huge page of
        // a block aligned to them is shared by two threads.
        constexpr size_t kHugePage = size_t(2) << 20;
        const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t unit = length / parts >= kHugePage ? kHugePage : page;
        const size_t part = length / parts / unit * unit;
        Populate(begin + i * part, i + 1 == parts ? length - i * part : part);
    });
}
