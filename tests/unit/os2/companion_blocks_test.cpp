// The module cache key, and data blocks carved from the companion's region:
// zeroed, filled, copied back, and their room merged again when freed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib/os2/modulecache.h"
#include "lib/os2/pmclient.h"
#include "lib/os2/pmprotocol.h"

namespace {

TEST(ModuleBaseName, CutsDirectoriesAndTheLastExtension) {
    const struct {
        const char* name;
        const char* base;
    } cases[] = {
        {"libc.so.6", "libc.so"},
        {"/lib/x86_64-linux-gnu/libc.so.6", "libc.so"},
        {"C:\\OS2\\DLL\\PMWIN.DLL", "PMWIN"},
        {"dir/sub.d/plain", "plain"},
        {"noext", "noext"},
        {"odd:name.so", "odd:name"},
        {".hidden", ""},
        {"trailing/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[64];
        ModuleBaseName(c.name, out, sizeof out);
        EXPECT_STREQ(out, c.base) << c.name;
    }
}

// With room for 4, three characters and the terminator are written, and out[4] keeps its 'x'.
TEST(ModuleBaseName, NeverWritesPastItsRoom) {
    char out[6];
    memset(out, 'x', sizeof out);
    ModuleBaseName("/a/verylongname.so", out, 4);
    EXPECT_STREQ(out, "ver");
    EXPECT_EQ(out[4], 'x');
}

// A connection over a plain buffer: the block pool needs no companion.
struct Region {
    // The data area is the 4096 bytes after kDataOffset. The pool keys each free run by its
    // offset, with the length as the value, and starts with a single run covering the whole area.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(pmwire::kDataOffset + 4096);
    PmConnection connection{};
    Region() {
        connection.region = bytes.data();
        connection.regionFd = -1;
        connection.pool = new BlockPool;
        connection.pool->freeRuns[pmwire::kDataOffset] = 4096;
    }
    ~Region() { delete connection.pool; }
    uint8_t* Make(const void* source, uint32_t size) {
        return PmMakeBlock(nullptr, &connection, source, size);
    }
};

// A source is copied in, and a null source gives zeroed bytes; the byte just after the three
// copied ones also reads 0. Blocks follow each other without overlap, a zero-size block still gets
// an address past b, and b starts on a 16-byte boundary.
TEST(DataBlocks, AreZeroedOrFilledAndDoNotOverlap) {
    Region r;
    uint8_t* a = r.Make("abc", 3);
    uint8_t* b = r.Make(nullptr, 20);
    uint8_t* c = r.Make(nullptr, 0);
    EXPECT_EQ(memcmp(a, "abc", 3), 0);
    EXPECT_EQ(a[3], 0);
    for (int i = 0; i < 20; i++) EXPECT_EQ(b[i], 0);
    EXPECT_GE(b, a + 3);
    EXPECT_GE(c, b + 20);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
}

// Releasing b copies its first 4 bytes out before freeing it. Freeing a and c afterwards joins all
// three runs into one, so a block of the full 4096 bytes again starts at kDataOffset.
TEST(DataBlocks, ReleaseCopiesBackAndMergesFreeRoom) {
    Region r;
    uint8_t* a = r.Make(nullptr, 1000);
    uint8_t* b = r.Make(nullptr, 1000);
    uint8_t* c = r.Make(nullptr, 1000);
    memcpy(b, "back", 4);
    char copy[8] = {};
    PmReleaseBlock(&r.connection, b, copy, 4);
    EXPECT_STREQ(copy, "back");
    PmReleaseBlock(&r.connection, a, nullptr, 0);
    PmReleaseBlock(&r.connection, c, nullptr, 0);
    // All room is one run again: the whole area fits one block.
    EXPECT_EQ(r.connection.pool->freeRuns.size(), 1u);
    uint8_t* whole = r.Make(nullptr, 4096);
    EXPECT_EQ(whole, r.bytes.data() + pmwire::kDataOffset);
}

// A second release of the same block leaves the free room at one run of 4096 bytes, with nothing
// counted twice.
TEST(DataBlocks, AreUnknownToReleaseTwice) {
    Region r;
    uint8_t* a = r.Make(nullptr, 32);
    PmReleaseBlock(&r.connection, a, nullptr, 0);
    PmReleaseBlock(&r.connection, a, nullptr, 0);
    EXPECT_EQ(r.connection.pool->freeRuns.size(), 1u);
    EXPECT_EQ(r.connection.pool->freeRuns.begin()->second, 4096u);
}

// The longest load and query names plus their terminators end exactly at kBlockSize. kMaxCallSlots
// slots of 9 bytes fit in the call area, and both the call area and the request block end before
// kDataOffset.
TEST(RequestBlock, LongestNamesEndInsideIt) {
    EXPECT_EQ(pmwire::kLoadName + pmwire::kMaxLoadName + 1, pmwire::kBlockSize);
    EXPECT_EQ(pmwire::kQueryName + pmwire::kMaxQueryName + 1, pmwire::kBlockSize);
    EXPECT_LE(pmwire::kCallSlots + 9 * pmwire::kMaxCallSlots, pmwire::kCallAreaSize);
    EXPECT_LE(pmwire::kBlockOffset + pmwire::kCallAreaSize, pmwire::kDataOffset);
    EXPECT_GE(pmwire::kMaxCallSlots, 250u);   // what a 32-bit call could carry
    EXPECT_LE(pmwire::kBlockOffset + pmwire::kBlockSize, pmwire::kDataOffset);
}

}  // namespace
