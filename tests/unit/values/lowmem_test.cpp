// The low arena: every block below 4 GiB, zeroed, reusable, and resizable
// with the contents kept.
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <vector>
#include "host/lowmem.h"
#include <gtest/gtest.h>

// Each size is checked twice. The second round runs after every block was filled with 0x5A and
// freed, so a reused block passes the zero check only if LowAlloc zeroes it again. The sizes come
// in pairs either side of 16 and 8192, and the largest is 1 MiB.
TEST(LowMem, BlocksAreLowZeroedAndDistinct) {
    const size_t sizes[] = {1, 16, 17, 100, 4096, 8192, 8193, 70000, 1 << 20};
    std::vector<std::pair<char*, size_t>> blocks;
    for (int round = 0; round < 2; round++) {
        for (size_t size : sizes) {
            char* p = static_cast<char*>(LowAlloc(size));
            ASSERT_TRUE(IsLowAddress(p, size)) << size;
            for (size_t i = 0; i < size; i++) ASSERT_EQ(p[i], 0) << size;
            // Every byte is overwritten so that reuse without zeroing shows up as 0x5A in round
            // two.
            memset(p, 0x5A, size);
            blocks.push_back({p, size});
        }
        // Two half-open ranges [p, p + size) are disjoint exactly when one ends at or before the
        // other starts. Every pair of this round's blocks is checked.
        for (size_t i = 0; i < blocks.size(); i++)
            for (size_t j = i + 1; j < blocks.size(); j++)
                EXPECT_TRUE(blocks[i].first + blocks[i].second <= blocks[j].first ||
                            blocks[j].first + blocks[j].second <= blocks[i].first);
        for (auto& b : blocks) LowFree(b.first, b.second);   // reused next round
        blocks.clear();
    }
}

// The block grows and shrinks through the steps. After each step, the first min(old, new) bytes
// must still hold 7 and any added bytes must be zero. For example, going from 300 to 9000 means
// bytes 0 to 299 are 7 and bytes 300 to 8999 are 0. The whole block is then refilled, so the next
// step checks all of it.
TEST(LowMem, ReallocKeepsContentsAndZeroesGrowth) {
    const size_t steps[] = {10, 300, 9000, 100000, 5000, 40, 3};
    size_t size = 5;
    char* p = static_cast<char*>(LowAlloc(size));
    memset(p, 7, size);
    for (size_t next : steps) {
        p = static_cast<char*>(LowRealloc(p, size, next));
        ASSERT_TRUE(IsLowAddress(p, next));
        size_t kept = size < next ? size : next;
        for (size_t i = 0; i < kept; i++) ASSERT_EQ(p[i], 7) << next;
        for (size_t i = kept; i < next; i++) ASSERT_EQ(p[i], 0) << next;
        memset(p, 7, next);
        size = next;
    }
    LowFree(p, size);
}

// The whole range [p, p + size) must end at or below 4 GiB. 0xFFFFFFF0 plus 16 ends exactly at
// 0x100000000 and is accepted. Plus 17 reaches one byte past and is refused.
TEST(LowMem, AddressRangeCheck) {
    EXPECT_TRUE(IsLowAddress(reinterpret_cast<void*>(0x1000), 16));
    EXPECT_TRUE(IsLowAddress(reinterpret_cast<void*>(0xFFFFFFF0ull), 16));
    EXPECT_FALSE(IsLowAddress(reinterpret_cast<void*>(0xFFFFFFF0ull), 17));
    EXPECT_FALSE(IsLowAddress(reinterpret_cast<void*>(0x100000000ull), 1));
    int onStack;
    EXPECT_FALSE(IsLowAddress(&onStack, sizeof onStack));
}

namespace {

// Fatal reports wait for a key on a console; the death tests have none.
void DetachConsole() {
    // stdin becomes /dev/null, so any read for a key meets end of file at once instead of blocking
    // the death test.
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
}

}  // namespace

// 5 << 30 is 5 GiB, more than any block below 4 GiB can hold. The child must end with code 255 and
// the 0003 message. The comma operator runs DetachConsole in the child before the allocation.
TEST(LowMemDeath, ExhaustionIsFatal0003) {
    EXPECT_EXIT((DetachConsole(), LowAlloc(size_t(5) << 30)), testing::ExitedWithCode(255),
                "0003: Insufficient Memory");
}
