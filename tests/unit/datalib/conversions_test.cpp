// Byte conversions of data descriptions: sizes, each numeric code in both
// byte orders, structures with filler and missing members, raw byte counts.
#include <gtest/gtest.h>

#include <cstring>

#include "eval/interpreter.h"
#include "lib/core/descriptions.h"
#include "lib/core/library.h"
#include "values/datablock.h"

namespace {

// A bare record is enough: the conversions only raise errors on it.
struct Frame {
    // Value-initialised, so status starts clear. The tests read interp.status after a failing call
    // to see that an error was raised.
    Interpreter interp{};
};

VarRef* Long(int32_t v) { return NewLong(v); }

VarRef* Float(double v) {
    VarRef* r = NewVar(KRO_FLOAT, 0);
    SetFloat(r, v);
    return r;
}

// Makes a one-dimensional byte array and copies n bytes from offset 0. With Bytes("ab", 3) the
// string's terminating zero is copied as the third byte.
VarRef* Bytes(const char* data, int32_t n) {
    VarRef* r = NewVar(KRO_BYTE, 1);
    PutData(r, data, 0, n);
    return r;
}

VarRef* Struct() { return NewVar(KRO_STRUCT, 0); }

// FindMember is called with its create flag set and KRO_INT, so the member is made on first use
// and then given the code. The structure tests depend on members keeping the order they were
// added.
void AddMember(VarRef* s, const char* name, int32_t code) {
    VarRef* m = FindMember(GetMembers(s), name, 1, KRO_INT, 0);
    SetLong(m, code);
}

// size starts at 99 so that a call which leaves it untouched is caught. A plain positive number
// such as 7 counts that many raw bytes, and 0 gives 0. The structure is UWORD16 (2), a two-byte
// filler and SWORD32 (4): 2 + 2 + 4 = 8.
TEST(DescriptionSize, CodesCountsAndStructures) {
    Frame f;
    struct { int32_t code; uint32_t size; } cases[] = {
        {UWORD8, 1}, {SWORD8, 1}, {UWORD16, 2}, {SWORD16, 2}, {UWORD24, 3}, {SWORD24, 3},
        {UWORD32, 4}, {SWORD32, 4}, {FLOAT32, 4}, {FLOAT64, 8}, {FLOAT80, 10}, {0, 0}, {7, 7},
    };
    for (auto& c : cases) {
        VarRef* d = Long(c.code);
        uint32_t size = 99;
        EXPECT_TRUE(DescriptionSize(&f.interp, d, &size)) << c.code;
        EXPECT_EQ(size, c.size) << c.code;
        FreeVar(d);
    }
    VarRef* s = Struct();
    AddMember(s, "a", UWORD16);
    AddMember(s, "_pad", 2);
    AddMember(s, "b", SWORD32);
    uint32_t size = 0;
    EXPECT_TRUE(DescriptionSize(&f.interp, s, &size));
    EXPECT_EQ(size, 8u);
    FreeVar(s);
}

// The invalid descriptions are a negative code, a byte array, an undefined value and an integer
// array. Each one gets a fresh Frame, so the status checked is the one its own call left.
TEST(DescriptionSize, InvalidDescriptionsRaise5116) {
    VarRef* invalid[] = {Long(-15), Bytes("ab", 3), NewVar(KRO_UNKNOWN, 0), NewVar(KRO_INT, 1)};
    for (VarRef* d : invalid) {
        Frame f;
        uint32_t size = 0;
        EXPECT_FALSE(DescriptionSize(&f.interp, d, &size));
        EXPECT_EQ(f.interp.status, STATUS_ERROR);
        FreeVar(d);
    }
    // A float description is read as an integer.
    Frame f;
    VarRef* d = Float(-3.0);
    uint32_t size = 0;
    EXPECT_TRUE(DescriptionSize(&f.interp, d, &size));
    EXPECT_EQ(size, 2u);
    FreeVar(d);
}

// Only the little-endian bytes are listed, and the big-endian expectation is made by reversing
// them. For example, UWORD16 0x1234 is 34 12 little and 12 34 big. UWORD8 with 0x1FF keeps only
// its low byte, FF.
TEST(ConvertToBytes, NumericCodesBothByteOrders) {
    struct {
        int32_t code;
        double value;
        const char* little;
        uint32_t size;
    } cases[] = {
        {UWORD8, 0x1FF, "\xFF", 1},
        {SWORD8, -1, "\xFF", 1},
        {UWORD16, 0x1234, "\x34\x12", 2},
        {SWORD16, -2, "\xFE\xFF", 2},
        {UWORD24, 0x123456, "\x56\x34\x12", 3},
        {SWORD32, -2147483647.0 - 1, "\x00\x00\x00\x80", 4},
        {UWORD32, 0x01020304, "\x04\x03\x02\x01", 4},
        {FLOAT32, 1.5, "\x00\x00\xC0\x3F", 4},
        {FLOAT64, -2.0, "\x00\x00\x00\x00\x00\x00\x00\xC0", 8},
    };
    for (auto& c : cases) {
        for (bool big : {false, true}) {
            Frame f;
            VarRef* d = Long(c.code);
            // The choice rests on the numeric order of the codes. A code not above FLOAT32 gets a
            // float value, any other an integer. SWORD32's -2147483648 still fits the int32_t
            // cast.
            VarRef* v = c.code <= FLOAT32 ? Float(c.value) : Long(static_cast<int32_t>(c.value));
            uint8_t out[8] = {};
            ASSERT_TRUE(ConvertToBytes(&f.interp, out, c.size, d, v, big));
            uint8_t want[8];
            memcpy(want, c.little, c.size);
            if (big)
                for (uint32_t i = 0; i < c.size / 2; ++i) std::swap(want[i], want[c.size - 1 - i]);
            EXPECT_EQ(memcmp(out, want, c.size), 0) << c.code << (big ? " big" : " little");
            FreeVar(d);
            FreeVar(v);
        }
    }
}

// All rows read little-endian. UWORD8 gives a byte value and the other integer codes give KRO_INT,
// so UWORD32 FF FF FF FF comes back as -1. The FLOAT80 row starts with the same eight bytes as the
// FLOAT64 -2.0 row in the test above, and still reads as -2.0 with 77 77 after them.
TEST(ConvertFromBytes, SignAndZeroExtension) {
    struct {
        int32_t code;
        const char* bytes;
        int type;
        double expected;
    } cases[] = {
        {UWORD8, "\xFF", KRO_BYTE, 255},
        {SWORD8, "\xFF", KRO_INT, -1},
        {UWORD16, "\xFF\xFF", KRO_INT, 65535},
        {SWORD16, "\x00\x80", KRO_INT, -32768},
        {UWORD24, "\xFF\xFF\xFF", KRO_INT, 16777215},
        {SWORD24, "\xFF\xFF\xFF", KRO_INT, -1},
        {UWORD32, "\xFF\xFF\xFF\xFF", KRO_INT, -1},   // above 2147483647 comes out negative
        {FLOAT32, "\x00\x00\xC0\x3F", KRO_FLOAT, 1.5},
        {FLOAT80, "\x00\x00\x00\x00\x00\x00\x00\xC0\x77\x77", KRO_FLOAT, -2.0},
    };
    for (auto& c : cases) {
        Frame f;
        VarRef* d = Long(c.code);
        VarRef* r = NewVar(KRO_UNKNOWN, 0);
        ASSERT_TRUE(ConvertFromBytes(&f.interp, r, reinterpret_cast<const uint8_t*>(c.bytes), d,
                                     false));
        EXPECT_EQ(r->block->type, c.type) << c.code;
        EXPECT_EQ(GetFloat(r), c.expected) << c.code;
        FreeVar(d);
        FreeVar(r);
    }
}

// The buffer is first filled with 0xAA. After writing 1.0 little-endian, byte 7 holds 0x3F and
// bytes 8 and 9 keep 0xAA. The second half writes big-endian and reads the same bytes back as 1.0.
TEST(ConvertToBytes, Float80KeepsItsLastTwoBytes) {
    Frame f;
    VarRef* d = Long(FLOAT80);
    VarRef* v = Float(1.0);
    uint8_t out[10];
    memset(out, 0xAA, sizeof out);
    ASSERT_TRUE(ConvertToBytes(&f.interp, out, 10, d, v, false));
    EXPECT_EQ(out[7], 0x3F);
    EXPECT_EQ(out[8], 0xAA);
    EXPECT_EQ(out[9], 0xAA);
    VarRef* back = NewVar(KRO_UNKNOWN, 0);
    ASSERT_TRUE(ConvertToBytes(&f.interp, out, 10, d, v, true));
    ASSERT_TRUE(ConvertFromBytes(&f.interp, back, out, d, true));
    EXPECT_EQ(GetFloat(back), 1.0);
    FreeVar(d);
    FreeVar(v);
    FreeVar(back);
}

// The value's member is named "A" while the description says "a", yet its 0x0102 lands in the
// first two bytes. The filler's 0x7777 is not written, and the missing "b" writes zeros.
// Big-endian gives 01 02.
TEST(ConvertToBytes, StructureFillerAndMissingMembersAreZero) {
    Frame f;
    VarRef* d = Struct();
    AddMember(d, "a", UWORD16);
    AddMember(d, "_pad", 2);
    AddMember(d, "b", SWORD32);
    VarRef* v = Struct();
    SetLong(FindMember(GetMembers(v), "A", 1, KRO_INT, 0), 0x0102);
    SetLong(FindMember(GetMembers(v), "_pad", 1, KRO_INT, 0), 0x7777);
    uint8_t out[8];
    memset(out, 0xEE, sizeof out);
    ASSERT_TRUE(ConvertToBytes(&f.interp, out, 8, d, v, true));
    const uint8_t want[8] = {0x01, 0x02, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(out, want, 8), 0);

    // Back again: filler is skipped, members are created by name.
    const uint8_t bytes[8] = {0x02, 0x01, 9, 9, 0xFE, 0xFF, 0xFF, 0xFF};
    VarRef* r = NewVar(KRO_UNKNOWN, 0);
    ASSERT_TRUE(ConvertFromBytes(&f.interp, r, bytes, d, false));
    EXPECT_EQ(GetLong(FindMember(GetMembers(r), "a", 0, 0, 0)), 0x0102);
    EXPECT_EQ(GetLong(FindMember(GetMembers(r), "b", 0, 0, 0)), -2);
    EXPECT_EQ(FindMember(GetMembers(r), "_pad", 0, 0, 0), nullptr);

    // An undefined value writes zeros for the whole structure.
    VarRef* undefinedValue = NewVar(KRO_UNKNOWN, 0);
    memset(out, 0xEE, sizeof out);
    ASSERT_TRUE(ConvertToBytes(&f.interp, out, 8, d, undefinedValue, false));
    EXPECT_EQ(memcmp(out, "\0\0\0\0\0\0\0\0", 8), 0);
    for (VarRef* x : {d, v, r, undefinedValue}) FreeVar(x);
}

// A raw count of 5 pads the three source bytes with two zeros and keeps their order even with
// big-endian set. Reading five bytes gives a span of 4, the last index. The extra argument 2
// limits the read to two bytes, so the span is 1.
TEST(ConvertBytes, RawCountsPadShortSourcesAndAreNeverReversed) {
    Frame f;
    VarRef* d = Long(5);
    VarRef* v = Bytes("abc", 3);
    uint8_t out[5];
    memset(out, 0xEE, sizeof out);
    ASSERT_TRUE(ConvertToBytes(&f.interp, out, 5, d, v, true));
    EXPECT_EQ(memcmp(out, "abc\0\0", 5), 0);
    VarRef* r = NewVar(KRO_UNKNOWN, 0);
    ASSERT_TRUE(ConvertFromBytes(&f.interp, r, reinterpret_cast<const uint8_t*>("vwxyz"), d, true));
    EXPECT_EQ(r->block->type, KRO_BYTE);
    EXPECT_EQ(GetSpan(r, nullptr), 4);
    EXPECT_EQ(memcmp(GetElementPtr(r, 0), "vwxyz", 5), 0);
    EXPECT_FALSE(r->block->isText);
    // A short read gives only the bytes read.
    VarRef* shortRead = NewVar(KRO_UNKNOWN, 0);
    ASSERT_TRUE(ConvertFromBytes(&f.interp, shortRead, reinterpret_cast<const uint8_t*>("vw"), d,
                                 false, 2));
    EXPECT_EQ(GetSpan(shortRead, nullptr), 1);
    for (VarRef* x : {d, v, r, shortRead}) FreeVar(x);
}

}  // namespace
