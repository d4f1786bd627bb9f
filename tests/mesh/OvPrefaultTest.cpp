// SPDX-License-Identifier: MIT
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "OvPrefault.h"

namespace {

// Faulting in is advice: the bytes of the block, and those around it, stay as
// they were, whatever the block's alignment and size.
TEST(OvPrefault, BlocksAndTheirNeighboursKeepTheirContent)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    struct Case
    {
        size_t offset, bytes;
    };
    const Case cases[] = {{0, 0},        {5, 100},         {page - 3, 10},        {7, 3 * page + 5},
                          {1, 3u << 20}, {page, 5u << 20}, {123, (17u << 20) + 9}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.bytes << " bytes");
        std::vector<unsigned char> buffer(c.offset + c.bytes + 2 * page);
        for (unsigned char& b : buffer)
            b = static_cast<unsigned char>(random());
        const std::vector<unsigned char> before = buffer;
        OvPrefaultPages(buffer.data() + c.offset, c.bytes);
        EXPECT_EQ(buffer, before);
        OvPrefaultPagesOnThreads(buffer.data() + c.offset, c.bytes, 1u << 20);
        EXPECT_EQ(buffer, before);
    }
}

// The pages wholly inside a block are resident afterwards, on one thread and
// on several; fresh pages read as zeros.
TEST(OvPrefault, FaultsInThePagesWhollyInsideTheBlock)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = 4096; // 16 MB of 4 KB pages
    for (const bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "on threads" : "on the calling thread");
        void* mapped = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        auto* base = static_cast<unsigned char*>(mapped);
        // Small pages, so that residence is counted page by page.
        madvise(base, pages * page, MADV_NOHUGEPAGE);
        if (madvise(base, page, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
            munmap(mapped, pages * page);
            GTEST_SKIP() << "the kernel has no MADV_POPULATE_WRITE";
        }
        // From the middle of page 1 to the middle of the last page: pages 2
        // to pages - 2 lie wholly inside.
        unsigned char* begin = base + page + page / 2;
        const size_t bytes = (pages - 2) * page;
        if (threads)
            OvPrefaultPagesOnThreads(begin, bytes, 1u << 20);
        else
            OvPrefaultPages(begin, bytes);
        std::vector<unsigned char> resident(pages);
        ASSERT_EQ(mincore(base, pages * page, resident.data()), 0);
        size_t inside = 0;
        for (size_t i = 2; i + 1 < pages; ++i)
            inside += resident[i] & 1;
        EXPECT_EQ(inside, pages - 3);
        EXPECT_EQ(resident[1] & 1, 0);
        EXPECT_EQ(resident[pages - 1] & 1, 0);
        for (size_t i = 2 * page; i < (pages - 1) * page; i += page)
            ASSERT_EQ(base[i], 0);
        munmap(mapped, pages * page);
    }
}

} // namespace
