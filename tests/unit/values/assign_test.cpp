// Assignment and typing: numeric conversion on assign, structure copies and
// the recursion check, text copies into shared arrays, SetType errors.
#include <cstring>
#include "values/conversions.h"
#include "value_helpers.h"

namespace {

// Parses a quoted literal without asking where it ended. The caller owns the result, usually by
// handing it to a Ref.
VarRef* Text(const char* quoted) {
    return ParseQuoted(quoted, nullptr);
}

}  // namespace

TEST(Assign, NumericScalarsKeepDestinationType) {
    // Integer destinations keep their type and wrap. Byte 300 becomes 300 - 256 = 44, -1 becomes
    // 255, and float 300.9 truncates to 300 and then wraps to 44. An undefined destination takes
    // the source's type instead, so 2.7 stays a float.
    struct Case { int destType; int sourceType; double source; double expected; } cases[] = {
        {KRO_INT, KRO_FLOAT, 2.7, 2},     {KRO_INT, KRO_FLOAT, -2.7, -2},
        {KRO_BYTE, KRO_INT, 300, 44},     {KRO_BYTE, KRO_INT, -1, 255},
        {KRO_BYTE, KRO_FLOAT, 300.9, 44}, {KRO_FLOAT, KRO_BYTE, 200, 200},
        {KRO_UNKNOWN, KRO_FLOAT, 2.7, 2.7},
    };
    for (const Case& c : cases) {
        ErrorCatcher errors;
        Ref d(c.destType), s(c.sourceType);
        SetFloat(s, c.source);
        ASSERT_TRUE(Assign(d, &errors.interp, s));
        // Only an undefined destination changes type, to the source's type.
        int expectedType = c.destType == KRO_UNKNOWN ? c.sourceType : c.destType;
        EXPECT_EQ(d->block->type, expectedType);
        EXPECT_EQ(GetFloat(d), c.expected) << c.destType << " <- " << c.source;
        EXPECT_EQ(errors.Text(), "");
    }
}

TEST(Assign, FloatIntoIntegerElementTruncates) {
    ErrorCatcher errors;
    // Element 2 of an integer array takes 9.99 truncated to 9. The write goes straight into a's
    // storage through the element reference.
    Ref a(KRO_INT, 1), f(KRO_FLOAT);
    SetFloat(f, 9.99);
    Ref e(NewElementRef(a, 2));
    ASSERT_TRUE(Assign(e, &errors.interp, f));
    EXPECT_EQ(GetLongAt(a, 2), 9);
    EXPECT_EQ(errors.Text(), "");
}

// An element cannot make its array hold text. The assign fails with 1610, and the array keeps its
// integer type.
TEST(Assign, TextIntoIntegerElementFails1610) {
    ErrorCatcher errors;
    Ref a(KRO_INT, 1);
    Ref e(NewElementRef(a, 0));
    Ref text(Text("\"ab\""));
    EXPECT_FALSE(Assign(e, &errors.interp, text));
    errors.ExpectMessage("1610");
    EXPECT_EQ(a->block->type, KRO_INT);
}

TEST(SetType, ErrorsAndReshaping) {
    struct Case { int prepare; int type; int dims; int ok; const char* message; } cases[] = {
        // prepare: 0 undefined scalar, 1 element of undefined 2-dim array,
        // 2 element of int array, 3 defined int scalar
        {0, KRO_INT, 2, 1, nullptr},
        {1, KRO_INT, 0, 0, "1609"},
        {1, KRO_BYTE, 1, 1, nullptr},
        {2, KRO_FLOAT, 0, 0, "1610"},
        {2, KRO_INT, 0, 1, nullptr},
        {3, KRO_FLOAT, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        ErrorCatcher errors;
        // prepare picks the base: 1 is an undefined array of 2 dims, 2 is an integer array of 1
        // dim, and the others are scalars. Case 3 is then given type KRO_INT by the next line.
        Ref base(c.prepare == 2 ? KRO_INT : KRO_UNKNOWN, c.prepare == 1 ? 2 : c.prepare == 2 ? 1 : 0);
        if (c.prepare == 3) SetType(base, &errors.interp, KRO_INT, 0);
        // Cases 1 and 2 work through an element reference. The others work through a plain
        // reference derived from base at offset 0.
        VarRef* target = c.prepare == 1 || c.prepare == 2 ? NewElementRef(base, 0) : nullptr;
        Ref owned(target ? target : AllocVarRef());
        if (!target) DeriveRef(owned, base, 0, 0);
        // The rows show the limits. An element of the undefined 2-dim array takes one remaining
        // dimension but not zero (1609). An element of the integer array keeps its type (1610). A
        // defined int scalar may become a float array.
        EXPECT_EQ(SetType(owned, &errors.interp, c.type, c.dims), c.ok) << c.prepare;
        if (c.message) {
            errors.ExpectMessage(c.message);
        } else {
            EXPECT_EQ(errors.Text(), "");
            EXPECT_EQ(owned->block->type, c.type);
            EXPECT_EQ(RemainingDims(owned), c.dims);
        }
    }
}

// After the assign, b shares a's block. SetType gives b a block of its own rather than retyping
// the shared one, so a keeps 4 and is again the only holder.
TEST(SetType, ReplacementLeavesSharersAlone) {
    ErrorCatcher errors;
    Ref a(KRO_INT, 1), b;
    SetLongAt(a, 4, 0);
    ASSERT_TRUE(Assign(b, &errors.interp, a));
    ASSERT_TRUE(SetType(b, &errors.interp, KRO_FLOAT, 0));
    EXPECT_EQ(GetLongAt(a, 0), 4);
    EXPECT_EQ(a->block->refCount, 1);
    EXPECT_EQ(errors.Text(), "");
}

// Assigning a structure copies its scalar members, so setting s2's n to 6 leaves s1's at 5. Array
// members share storage, so a write through s2's arr is seen through arr. A member with no type is
// not carried over, and the lookup of "N" finds "n" because member names ignore case.
TEST(Assign, StructureCopiesNumbersAndSharesArrays) {
    ErrorCatcher errors;
    Ref s1(KRO_STRUCT), s2;
    SetLong(FindMember(GetMembers(s1), "n", 1, KRO_INT, 0), 5);
    VarRef* arr = FindMember(GetMembers(s1), "arr", 1, KRO_INT, 1);
    FindMember(GetMembers(s1), "undefined", 1, KRO_UNKNOWN, 0);
    ASSERT_TRUE(Assign(s2, &errors.interp, s1));
    VarRef* n2 = FindMember(GetMembers(s2), "N", 0, 0, 0);
    ASSERT_NE(n2, nullptr);
    SetLong(n2, 6);
    EXPECT_EQ(GetLong(FindMember(GetMembers(s1), "n", 0, 0, 0)), 5);
    SetLongAt(FindMember(GetMembers(s2), "arr", 0, 0, 0), 8, 0);
    EXPECT_EQ(GetLongAt(arr, 0), 8);
    EXPECT_EQ(FindMember(GetMembers(s2), "undefined", 0, 0, 0), nullptr);
    EXPECT_EQ(errors.Text(), "");
}

// foo.inner.x = foo would make the structure contain itself. The assign is refused with 1510
// before x gains any member.
TEST(Assign, StructureIntoOwnMemberFails1510) {
    ErrorCatcher errors;
    Ref foo(KRO_STRUCT);
    SetLong(FindMember(GetMembers(foo), "a", 1, KRO_INT, 0), 1);
    VarRef* inner = FindMember(GetMembers(foo), "inner", 1, KRO_STRUCT, 0);
    VarRef* x = FindMember(GetMembers(inner), "x", 1, KRO_STRUCT, 0);
    EXPECT_FALSE(Assign(x, &errors.interp, foo));   // foo.inner.x = foo
    errors.ExpectMessage("1510");
    EXPECT_EQ(NextMember(GetMembers(x), nullptr, nullptr), nullptr);
}

// Assigning a structure to itself keeps the very same member reference and value.
TEST(Assign, StructureToItselfChangesNothing) {
    ErrorCatcher errors;
    Ref foo(KRO_STRUCT);
    VarRef* a = FindMember(GetMembers(foo), "a", 1, KRO_INT, 0);
    SetLong(a, 3);
    EXPECT_TRUE(Assign(foo, &errors.interp, foo));
    EXPECT_EQ(FindMember(GetMembers(foo), "a", 0, 0, 0), a);
    EXPECT_EQ(GetLong(a), 3);
    EXPECT_EQ(errors.Text(), "");
}

// AssignText copies the constant's bytes into s's own block rather than sharing the constant. t
// shares s's block, so the second AssignText into s shows through t as "yo".
TEST(Assign, TextConstantCopiesIntoSharedArray) {
    ErrorCatcher errors;
    Ref s, t, hi(Text("\"hi\"")), yo(Text("\"yo\""));
    ASSERT_TRUE(AssignText(s, &errors.interp, hi));
    ASSERT_TRUE(Assign(t, &errors.interp, s));
    ASSERT_TRUE(AssignText(s, &errors.interp, yo));
    EXPECT_STREQ(GetStringPtr(t), "yo");
    EXPECT_NE(s->block, hi->block);
    EXPECT_EQ(s->block->isText, 1);
    EXPECT_EQ(errors.Text(), "");
}

// A shorter text overwrites only its own bytes and terminator. "abcdef" then "xy" leaves x, y, 0,
// d, e, f, so index 3 still reads 'd'.
TEST(Assign, TextLongerAndShorterKeepsTail) {
    ErrorCatcher errors;
    Ref s, longer(Text("\"abcdef\"")), shorter(Text("\"xy\""));
    ASSERT_TRUE(AssignText(s, &errors.interp, longer));
    ASSERT_TRUE(AssignText(s, &errors.interp, shorter));
    EXPECT_STREQ(GetStringPtr(s), "xy");
    EXPECT_EQ(GetByteAt(s, 3), 'd');   // elements after the terminator stay
    EXPECT_EQ(errors.Text(), "");
}

TEST(Assign, TextFromItsOwnArray) {
    ErrorCatcher errors;
    Ref s, text(Text("\"abc\""));
    ASSERT_TRUE(AssignText(s, &errors.interp, text));
    Ref tail(AllocVarRef());
    // tail views s from index 1, so the source overlaps the destination it is copied into. "abc"
    // from index 1 becomes "bc".
    DeriveRef(tail, s, 1, 0);
    ASSERT_TRUE(AssignText(s, &errors.interp, tail));
    EXPECT_STREQ(GetStringPtr(s), "bc");
    EXPECT_EQ(errors.Text(), "");
}

TEST(Assign, TextSourceMarksArrayDestination) {
    ErrorCatcher errors;
    // A plain Assign of text into an integer scalar shares the text's block, and the block stays
    // marked as text.
    Ref s(Text("\"ab\"")), d(KRO_INT);
    ASSERT_TRUE(Assign(d, &errors.interp, s));
    EXPECT_EQ(d->block, s->block);
    EXPECT_EQ(d->block->isText, 1);
    EXPECT_EQ(errors.Text(), "");
}
