// Data blocks and references: creation, growth at both ends, sharing and
// offset references, rows, text termination, stale references and tests.
#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include "host/lowmem.h"
#include "value_helpers.h"

TEST(DataBlock, NewArrayHasOneZeroElement) {
    // A new one-dimensional array spans [0, 0] with one zeroed element and a single holder. Both
    // the block and its element storage pass IsLowAddress for their sizes.
    Ref a(KRO_INT, 1);
    EXPECT_EQ(Span(a), std::make_pair(0, 0));
    EXPECT_EQ(GetLongAt(a, 0), 0);
    EXPECT_EQ(a->block->refCount, 1);
    EXPECT_TRUE(IsLowAddress(a->block, sizeof(DataBlock)));
    EXPECT_TRUE(IsLowAddress(GetElementPtr(a, 0), 4));
}

TEST(DataBlock, GrowsAtBothEnds) {
    Ref a(KRO_INT, 1);
    SetLongAt(a, 7, 0);
    // Writing at -3 extends the low end and zero-fills -2 and -1, giving count 4. Writing at 5
    // then extends the high end to the span [-3, 5], which is 9 elements.
    SetLongAt(a, 3, -3);
    EXPECT_EQ(Span(a), std::make_pair(-3, 0));
    EXPECT_EQ(a->block->count, 4u);
    for (int i = -2; i < 0; i++) EXPECT_EQ(GetLongAt(a, i), 0);
    EXPECT_EQ(GetLongAt(a, 0), 7);
    SetLongAt(a, 5, 5);
    EXPECT_EQ(Span(a), std::make_pair(-3, 5));
    EXPECT_EQ(a->block->count, 9u);
    EXPECT_EQ(GetLongAt(a, -3), 3);
    EXPECT_EQ(GetLongAt(a, 5), 5);
}

TEST(DataBlock, ReadingBeyondGrowsWithZeros) {
    Ref a(KRO_FLOAT, 1);
    // Even a read past the end grows the array, so index 10 leaves 11 zeroed elements.
    EXPECT_EQ(GetFloatAt(a, 10), 0.0);
    EXPECT_EQ(a->block->count, 11u);
}

// Growth at either end must not copy the whole array each time: over many
// steps the storage moves only a logarithmic number of times.
TEST(DataBlock, GrowthIsAmortisedAtBothEnds) {
    // The array grows 100000 steps upward and then, separately, downward. A change in element 0's
    // address counts as one move of the storage. Doubling would take about 17 moves (2^17 >
    // 100000), so fewer than 40 shows growth is not element by element.
    for (int direction : {1, -1}) {
        Ref a(KRO_INT, 1);
        int moves = 0;
        void* last = GetElementPtr(a, 0);
        for (int i = 1; i <= 100000; i++) {
            SetLongAt(a, i, i * direction);
            // The newest end element must exist at every step, not only element 0.
            void* first = GetElementPtr(a, direction > 0 ? 0 : -i);
            void* zero = GetElementPtr(a, 0);
            if (zero != last) moves++;
            last = zero;
            ASSERT_NE(first, nullptr);
        }
        EXPECT_LT(moves, 40) << "direction " << direction;
        // Every 997th value is sampled to check that no move lost or shifted data.
        for (int i = 0; i <= 100000; i += 997) EXPECT_EQ(GetLongAt(a, i * direction), i);
    }
}

TEST(DataBlock, AssignedArraysShareStorage) {
    ErrorCatcher errors;
    // Assigning an array shares its block, so b's write at index 1 is what a reads there.
    Ref a(KRO_INT, 1), b;
    SetLongAt(a, 1, 2);
    ASSERT_TRUE(Assign(b, &errors.interp, a));
    SetLongAt(b, 9, 1);
    EXPECT_EQ(GetLongAt(a, 1), 9);
    EXPECT_EQ(a->block, b->block);
    EXPECT_EQ(errors.Text(), "");
}

TEST(DataBlock, OffsetReferenceSeesArrayFromPosition) {
    Ref a(KRO_INT, 1);
    // Writing 0 at index 4 extends the span to [0, 4].
    SetLongAt(a, 0, 4);   // span [0, 4]
    Ref p(AllocVarRef());
    // p views a from index 2, so p[0] is a[2] and p's span is a's span shifted by 2, here [-2, 2].
    // With a, p and e each holding the block, the count is 3.
    DeriveRef(p, a, 2, 0);
    SetLongAt(p, 9, 0);
    EXPECT_EQ(GetLongAt(a, 2), 9);
    EXPECT_EQ(Span(p), std::make_pair(-2, Span(a).second - 2));
    Ref e(NewElementRef(p, 1));
    SetLong(e, 11);
    EXPECT_EQ(GetLongAt(a, 3), 11);
    EXPECT_EQ(a->block->refCount, 3);
}

TEST(DataBlock, ElementReferenceGrowsArray) {
    Ref a(KRO_BYTE, 1);
    // An element reference to index 100 grows the array to at least 101 elements.
    Ref e(NewElementRef(a, 100));
    EXPECT_GE(a->block->count, 101u);
    EXPECT_EQ(GetByte(e), 0);
}

TEST(DataBlock, IndexingUndefinedScalarMakesArray) {
    Ref v;
    // Indexing an undefined scalar turns it into a 1-dim array spanning [0, 2]. Its elements still
    // have no type, so SetLong on one stores nothing.
    Ref e(NewElementRef(v, 2));
    EXPECT_EQ(v->block->dims, 1);
    EXPECT_EQ(Span(v), std::make_pair(0, 2));
    SetLong(e, 5);   // undefined elements take nothing
    EXPECT_EQ(GetLong(e), 0);
}

// a[2][3] = 5 on an undefined a.
TEST(DataBlock, TwoDimensionalFromUndefined) {
    ErrorCatcher errors;
    Ref a;
    Ref row(NewElementRef(a, 2));
    Ref cell(NewElementRef(row, 3));
    Ref five(KRO_INT);
    SetLong(five, 5);
    // Assigning the int through cell gives a two dimensions and type KRO_INT. Rows 0 and 1 get one
    // zeroed element each, and row 2 spans [0, 3] with 5 at index 3.
    ASSERT_TRUE(Assign(cell, &errors.interp, five));
    EXPECT_EQ(errors.Text(), "");
    EXPECT_EQ(a->block->dims, 2);
    EXPECT_EQ(a->block->type, KRO_INT);
    EXPECT_EQ(Span(a), std::make_pair(0, 2));
    for (int i = 0; i < 2; i++) {
        Ref r(NewElementRef(a, i));
        EXPECT_EQ(Span(r), std::make_pair(0, 0));
        EXPECT_EQ(GetLongAt(r, 0), 0);
    }
    EXPECT_EQ(Span(row), std::make_pair(0, 3));
    EXPECT_EQ(GetLongAt(row, 3), 5);
    EXPECT_EQ(GetLongAt(row, 2), 0);
}

TEST(DataBlock, SecondIndexReshapesWholeArray) {
    Ref a;
    // The first index makes a a 1-dim array. Indexing that element again reshapes all of a into 2
    // dims, while e12 reports one dimension and the span [-2, 0].
    Ref e1(NewElementRef(a, 1));
    EXPECT_EQ(a->block->dims, 1);
    Ref e12(NewElementRef(e1, 2));
    EXPECT_EQ(a->block->dims, 2);
    EXPECT_EQ(Span(a), std::make_pair(0, 1));
    EXPECT_EQ(e12->block->dims, 1);
    EXPECT_EQ(Span(e12), std::make_pair(-2, 0));
}

TEST(DataBlock, ZeroAssignedToRowEmptiesIt) {
    ErrorCatcher errors;
    Ref m;
    // Row i gets the value i + 1 at index 1.
    for (int i = 0; i < 3; i++) {
        Ref row(NewElementRef(m, i));
        Ref cell(NewElementRef(row, 1));
        Ref v(KRO_INT);
        SetLong(v, i + 1);
        ASSERT_TRUE(Assign(cell, &errors.interp, v));
    }
    Ref row1(NewElementRef(m, 1));
    Ref zero(KRO_INT);
    // Assigning a zero int to a whole row empties only that row, leaving row 2's 3 in place.
    ASSERT_TRUE(Assign(row1, &errors.interp, zero));
    EXPECT_EQ(Resolve(row1).block->count, 0u);
    Ref row2(NewElementRef(m, 2));
    EXPECT_EQ(GetLongAt(row2, 1), 3);
    EXPECT_EQ(errors.Text(), "");
}

TEST(DataBlock, RowAssignmentSharesRowWithOffset) {
    ErrorCatcher errors;
    Ref m(KRO_INT, 2), v(KRO_INT, 1);
    SetLongAt(v, 42, 3);
    Ref p(AllocVarRef());
    DeriveRef(p, v, 2, 0);
    Ref slot(NewElementRef(m, 1));
    // Assigning the offset reference p into row 1 makes the row share v's storage from index 2.
    // Row index 1 reads v[3] = 42, and a write at row index 0 lands in v[2].
    ASSERT_TRUE(Assign(slot, &errors.interp, p));
    Ref again(NewElementRef(m, 1));
    EXPECT_EQ(GetLongAt(again, 1), 42);
    SetLongAt(again, 7, 0);
    EXPECT_EQ(GetLongAt(v, 2), 7);
    EXPECT_EQ(errors.Text(), "");
}

TEST(DataBlock, TextStaysTerminated) {
    Ref s(KRO_BYTE, 1);
    // MakeString keeps one terminator after the data. Five bytes at 0 give count 6, and a write
    // over the terminator or past it grows the text by one so that it stays terminated.
    MakeString(s->block);
    const char* hello = "hello";
    PutData(s, hello, 0, 5);
    EXPECT_EQ(s->block->count, 6u);
    EXPECT_STREQ(GetStringPtr(s), "hello");
    uint32_t before = s->block->count;
    PutByte(s, 'x', 5);   // overwrite the terminator
    EXPECT_EQ(s->block->count, before + 1);
    EXPECT_STREQ(GetStringPtr(s), "hellox");
    Ref last(NewElementRef(s, 6));
    SetByte(last, '!');
    EXPECT_STREQ(GetStringPtr(s), "hellox!");
}

TEST(DataBlock, MakeStringMarksParentsAndRows) {
    Ref m(KRO_BYTE, 2);
    Ref row(NewElementRef(m, 0));
    // Marking the row's block as text marks the enclosing array m as text too.
    MakeString(Resolve(row).block);
    EXPECT_EQ(m->block->isText, 1);
    PutByte(row, 'a', 0);
    EXPECT_STREQ(GetStringPtr(row), "a");
}

TEST(DataBlock, StaleReferencesStayInsideStorage) {
    Ref a(KRO_INT, 1);
    // a grows to [0, 9] and e points at element 8. SetSpan then trims the array to [0, 2], so e
    // refers past the end, and reads through it give 0 rather than touching memory outside.
    // EmptyArray drops the storage entirely.
    SetLongAt(a, 5, 9);
    Ref e(NewElementRef(a, 8));
    SetSpan(a, 0, 2);
    EXPECT_EQ(Span(a), std::make_pair(0, 2));
    EXPECT_EQ(GetLong(e), 0);
    EXPECT_EQ(GetFloat(e), 0.0);
    EmptyArray(a);
    EXPECT_EQ(a->block->count, 0u);
    EXPECT_EQ(a->block->value.storage, nullptr);
    EXPECT_EQ(GetLong(e), 0);
    EXPECT_EQ(GetElementPtr(a, 0), nullptr);
    SetLong(e, 6);   // a write brings the element back
    EXPECT_EQ(GetLongAt(a, 8), 6);
}

TEST(DataBlock, SetSpanTrimsAndExtends) {
    Ref a(KRO_INT, 1);
    // Trimming to [-1, 1] keeps those values. Extending back to [-3, 3] brings the trimmed
    // elements back as zeros.
    for (int i = -5; i <= 5; i++) SetLongAt(a, i, i);
    SetSpan(a, -1, 1);
    EXPECT_EQ(Span(a), std::make_pair(-1, 1));
    EXPECT_EQ(GetLongAt(a, -1), -1);
    EXPECT_EQ(GetLongAt(a, 1), 1);
    SetSpan(a, -3, 3);
    EXPECT_EQ(GetLongAt(a, -3), 0);   // trimmed elements come back as zero
    EXPECT_EQ(GetLongAt(a, 3), 0);
    EXPECT_EQ(GetLongAt(a, 0), 0);
    EXPECT_EQ(GetLongAt(a, -1), -1);
}

TEST(DataBlock, ResolveDoesNotExtendEmptyArray) {
    // On an emptied array, GetElementPtr returns null instead of regrowing. GetSpan gives -1, and
    // the count stays 0.
    Ref a(KRO_INT, 1);
    EmptyArray(a);
    EXPECT_EQ(GetElementPtr(a, 0), nullptr);
    EXPECT_EQ(GetSpan(a, nullptr), -1);
    EXPECT_TRUE(IsNullOrZero(a));
    EXPECT_EQ(a->block->count, 0u);
}

TEST(DataBlock, TruthAndNull) {
    ErrorCatcher errors;
    // A nonzero number is true and zero is false. NaN counts as false. An array is true while it
    // has elements and false once emptied.
    struct Case { int type; double value; int truth; } cases[] = {
        {KRO_INT, 0, 0}, {KRO_INT, -3, 1}, {KRO_BYTE, 0, 0}, {KRO_BYTE, 200, 1},
        {KRO_FLOAT, 0.0, 0}, {KRO_FLOAT, 0.25, 1}, {KRO_FLOAT, NAN, 0},
    };
    for (const Case& c : cases) {
        Ref v(c.type);
        SetFloat(v, c.value);
        int truth = -1;
        EXPECT_EQ(GetBool(v, &errors.interp, &truth), 1);
        EXPECT_EQ(truth, c.truth) << c.type << " " << c.value;
    }
    Ref array(KRO_INT, 1);
    int truth = 0;
    EXPECT_TRUE(GetBool(array, &errors.interp, &truth));
    EXPECT_EQ(truth, 1);
    EmptyArray(array);
    EXPECT_TRUE(GetBool(array, &errors.interp, &truth));
    EXPECT_EQ(truth, 0);
    EXPECT_EQ(errors.Text(), "");
}

TEST(DataBlock, TruthOfStructureFails) {
    ErrorCatcher errors;
    Ref s(KRO_STRUCT);
    int truth;
    // A structure has no truth value, so GetBool fails with 1606.
    EXPECT_EQ(GetBool(s, &errors.interp, &truth), 0);
    errors.ExpectMessage("1606");
}

TEST(DataBlock, UndefinedWithoutNameIs1608) {
    ErrorCatcher errors;
    Ref v;
    // Without an interpreter, CheckDefined just returns 0. With one, it also reports 1608.
    EXPECT_EQ(CheckDefined(v, nullptr), 0);
    EXPECT_EQ(CheckDefined(v, &errors.interp), 0);
    errors.ExpectMessage("1608");
}

TEST(DataBlock, NaNAndHugeFloatsConvertToMinimum) {
    // NaN, infinities and any float outside the int range, even 2147483648.0 just past the
    // maximum, convert to INT32_MIN.
    for (double d : {double(NAN), 1e10, -1e10, 2147483648.0, double(INFINITY)}) {
        Ref v(KRO_FLOAT);
        SetFloat(v, d);
        EXPECT_EQ(GetLong(v), INT32_MIN) << d;
    }
}

TEST(DataBlock, UndefineKeepsReferenceUsable) {
    // Undefine resets a scalar structure to type KRO_UNKNOWN with no dims. For an element of a
    // structure array, it only clears that element's members and leaves the array's type alone.
    Ref s(KRO_STRUCT);
    FindMember(GetMembers(s), "x", 1, KRO_INT, 0);
    Undefine(s);
    EXPECT_EQ(s->block->type, KRO_UNKNOWN);
    EXPECT_EQ(s->block->dims, 0);
    Ref structs(KRO_STRUCT, 1);
    Ref element(NewElementRef(structs, 0));
    FindMember(GetMembers(element), "y", 1, KRO_INT, 0);
    Undefine(element);
    EXPECT_EQ(structs->block->type, KRO_STRUCT);
    EXPECT_EQ(NextMember(GetMembers(element), nullptr, nullptr), nullptr);
}

TEST(DataBlock, MembersKeepOrderAndIgnoreCase) {
    Ref s(KRO_STRUCT);
    MemberList* list = GetMembers(s);
    // Lookup ignores case, but NextMember reports members in creation order under the name given
    // at creation. A new member has a single holder.
    VarRef* x = FindMember(list, "Alpha", 1, KRO_INT, 0);
    FindMember(list, "beta", 1, KRO_FLOAT, 0);
    EXPECT_EQ(FindMember(list, "ALPHA", 0, 0, 0), x);
    EXPECT_EQ(FindMember(list, "gamma", 0, 0, 0), nullptr);
    EXPECT_EQ(Holders(x), 1);
    const char* name = nullptr;
    VarRef* first = NextMember(list, nullptr, &name);
    EXPECT_STREQ(name, "Alpha");
    NextMember(list, first, &name);
    EXPECT_STREQ(name, "beta");
    ClearMembers(list);
    EXPECT_EQ(NextMember(list, nullptr, &name), nullptr);
}

// A span of more than 2^32 elements could never be stored.
TEST(DataBlockDeath, ImpossibleSpanIsFatal0003) {
    // Writing at INT32_MAX and then at INT32_MIN would need a span of 2^32 elements, one more than
    // a uint32_t count can hold. The process must exit with 255 and the 0003 message, with
    // standard input redirected from /dev/null first.
    auto grow = [] {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        Ref a(KRO_BYTE, 1);
        PutByte(a, 1, INT32_MAX);
        PutByte(a, 1, INT32_MIN);
    };
    EXPECT_EXIT(grow(), testing::ExitedWithCode(255), "0003: Insufficient Memory");
}
