// Array arithmetic, offset differences, comparisons of texts, arrays and
// structures, increments, and the constants of the program text that no
// operation may change.
#include "helpers.h"

namespace {

// Applies `op` to two operands; the stack keeps the result (or is cleared
// on failure). Returns the error number, 0 on success.
int Binary(TestValues& v, OperandStack* stack, VarRef* left, int op, VarRef* right) {
    // The error number is read from the captured error output. On failure the stack and the values
    // are reset, and -1 stands for a failure that printed no number.
    v.Push(stack, left);
    v.PushOperator(stack, op);
    v.Push(stack, right);
    testing::internal::CaptureStderr();
    int ok = ApplyOperator(&v.interp, stack);
    int error = ErrorNumber(testing::internal::GetCapturedStderr());
    if (!ok) {
        ClearStack(stack);
        v.Reset();
        return error ? error : -1;
    }
    return 0;
}

// TearDown clears the stack, which releases any items a test left pushed.
struct Fixture : testing::Test {
    TestValues v;
    OperandStack stack;
    void SetUp() override { InitStack(&stack); }
    void TearDown() override { ClearStack(&stack); }
    // Top is the variable held by the top item, which is the result of the last Binary call.
    VarRef* Top() { return ItemRef(stack.top); }
};

using ArrayArithmetic = Fixture;

// Each case gives the index the result should point at. A scalar of 2.9 lands at index 2, and a -
// (-3) lands at index 3, which holds 40. Writing 99 through the result and reading it back from a
// shows that both share one array.
TEST_F(ArrayArithmetic, OffsetsShareTheArray) {
    VarRef* a = v.Ints({10, 20, 30, 40});
    struct { bool scalarLeft; int op; VarRef* scalar; int32_t expectIndex; } cases[] = {
        {false, TK_ADD, v.Int(2), 2}, {true, TK_ADD, v.Int(2), 2}, {false, TK_ADD, v.Float(2.9), 2},
        {false, TK_SUB, v.Int(-3), 3}, {true, TK_SUB, v.Int(-1), 1},
    };
    for (auto& c : cases) {
        ASSERT_EQ(c.scalarLeft ? Binary(v, &stack, c.scalar, c.op, a) : Binary(v, &stack, a, c.op, c.scalar), 0);
        VarRef* p = Top();
        EXPECT_EQ(p->flags, 0);
        EXPECT_EQ(GetLongAt(p, 0), 10 * (c.expectIndex + 1));
        SetLongAt(p, 99, 0);
        EXPECT_EQ(GetLongAt(a, c.expectIndex), 99);
        // The element is put back so that later cases read 10 * (index + 1).
        SetLongAt(a, 10 * (c.expectIndex + 1), c.expectIndex);
        ClearStack(&stack);
    }
}

// Offset 3 minus a gives the long 3, and a minus offset 2 gives -2. Subtracting offsets of two
// different arrays fails with 1703, and adding two arrays fails with 1701. OffsetDifference also
// takes offsets outside the array: 5 - (-2) = 7.
TEST_F(ArrayArithmetic, DifferencesAndTheirErrors) {
    VarRef* a = v.Ints({1, 2, 3});
    VarRef* b = v.Ints({1, 2, 3});
    ASSERT_EQ(Binary(v, &stack, v.Offset(a, 3), TK_SUB, a), 0);
    EXPECT_EQ(Top()->block->type, KRO_INT);
    EXPECT_EQ(GetLong(Top()), 3);
    ClearStack(&stack);
    ASSERT_EQ(Binary(v, &stack, a, TK_SUB, v.Offset(a, 2)), 0);
    EXPECT_EQ(GetLong(Top()), -2);
    ClearStack(&stack);
    EXPECT_EQ(Binary(v, &stack, a, TK_SUB, v.Offset(b, 1)), 1703);
    EXPECT_EQ(Binary(v, &stack, a, TK_ADD, b), 1701);
    int32_t d = 0;
    EXPECT_EQ(OffsetDifference(&v.interp, v.Offset(a, 5), v.Offset(a, -2), &d), 1);
    EXPECT_EQ(d, 7);
}

// a - 1 points below index 0, so the array grows down to -1. The result then sees the old first
// element, 7, at its own index 1.
TEST_F(ArrayArithmetic, MovingBelowTheStartGrowsTheArray) {
    VarRef* a = v.Ints({7, 8});
    ASSERT_EQ(Binary(v, &stack, a, TK_SUB, v.Int(1)), 0);
    int32_t lowest = 0;
    GetSpan(a, &lowest);
    EXPECT_EQ(lowest, -1);
    EXPECT_EQ(GetLongAt(Top(), 1), 7);
}

// += leaves p itself on the stack and moves it: 0 + 2 reaches element 3. AddToVariable moves p on
// to index 3, holding 4, and then back 3 places to index 0, holding 1.
TEST_F(ArrayArithmetic, CompoundAndIncrementMoveTheReference) {
    VarRef* a = v.Ints({1, 2, 3, 4});
    VarRef* p = v.Offset(a, 0);
    ASSERT_EQ(Binary(v, &stack, p, TK_ADD_ASSIGN, v.Int(2)), 0);
    EXPECT_EQ(Top(), p);
    EXPECT_EQ(GetLongAt(p, 0), 3);
    ClearStack(&stack);
    ASSERT_EQ(AddToVariable(&v.interp, p, 1), 1);
    EXPECT_EQ(GetLongAt(p, 0), 4);
    ASSERT_EQ(AddToVariable(&v.interp, p, -3), 1);
    EXPECT_EQ(GetLongAt(p, 0), 1);
}

using Increments = Fixture;

// The stack item is replaced by a copy holding 41 while x becomes 42. A byte at 0 decremented
// wraps to 255, and the result is still 0.
TEST_F(Increments, PostfixYieldsTheOldValue) {
    VarRef* x = v.Int(41);
    v.Push(&stack, x);
    ASSERT_EQ(PostIncrement(&v.interp, &stack, 1), 1);
    EXPECT_EQ(stack.count, 1u);
    EXPECT_NE(Top(), x);
    EXPECT_EQ(GetLong(Top()), 41);
    EXPECT_EQ(GetLong(x), 42);
    ClearStack(&stack);
    VarRef* b = v.Byte(0);
    v.Push(&stack, b);
    ASSERT_EQ(PostIncrement(&v.interp, &stack, -1), 1);
    EXPECT_EQ(GetLong(Top()), 0);
    EXPECT_EQ(GetByte(b), 255);
}

TEST_F(Increments, PostfixErrors) {
    struct { VarRef* operand; int error; } cases[] = {
        {v.Int(1, TEMPORARY), 1704}, {v.Undefined(), 1608}, {v.Struct({{"x", 1}}), 1605},
    };
    // Either 1608 or 1607 is accepted for the undefined operand. The stack and the values are
    // reset after each case.
    for (auto& c : cases) {
        v.Push(&stack, c.operand);
        testing::internal::CaptureStderr();
        EXPECT_EQ(PostIncrement(&v.interp, &stack, 1), 0);
        int error = ErrorNumber(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(error == c.error || (c.error == 1608 && error == 1607)) << error;
        ClearStack(&stack);
        v.Reset();
    }
}

using Comparisons = Fixture;

// CompareValues may return any magnitude, so only its sign is kept.
int32_t Compare(VarRef* a, VarRef* b) {
    int32_t d = CompareValues(a, b);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// Texts are compared by characters when one side is a constant. Bytes are unsigned: 0xE9 (233) is
// greater than 'z' (122). Offset 1 of s reads as "bc".
TEST_F(Comparisons, TextsCompareByCharactersOnlyAgainstConstants) {
    VarRef* s = v.Text("abc");
    VarRef* t = v.Text("abc");
    struct { VarRef* left; VarRef* right; int32_t expected; } cases[] = {
        {v.Text("abc", CONSTANT), s, 0},
        {s, v.Text("abc", CONSTANT), 0},
        {v.Text("abd", CONSTANT), s, 1},
        {s, v.Text("abcd", CONSTANT), -1},
        {v.Text("", CONSTANT), s, -1},
        {v.Text("\xe9", CONSTANT), v.Text("z"), 1},   // unsigned bytes
        {v.Offset(s, 1), v.Text("bc", CONSTANT), 0},
        {s, s, 0},
    };
    for (auto& c : cases) EXPECT_EQ(Compare(c.left, c.right), c.expected) << TextOf(c.left);
    EXPECT_NE(CompareValues(s, t), 0);   // two variables: identities, not texts
}

// Offsets into the same array order by their index. Two different arrays are unequal, and swapping
// them flips the sign.
TEST_F(Comparisons, ArraysCompareByIdentityAndOffset) {
    VarRef* a = v.Ints({1, 2, 3});
    VarRef* b = v.Ints({1, 2, 3});
    EXPECT_EQ(CompareValues(a, v.Offset(a, 0)), 0);
    EXPECT_LT(CompareValues(a, v.Offset(a, 2)), 0);
    EXPECT_GT(CompareValues(v.Offset(a, 2), a), 0);
    int32_t ab = Compare(a, b);
    EXPECT_NE(ab, 0);
    EXPECT_EQ(Compare(b, a), -ab);
}

// Member order and name case do not matter. A differing value, a missing member, an extra member
// or a renamed member makes the structures unequal, and each pair is checked in both directions.
TEST_F(Comparisons, StructuresCompareMemberByMember) {
    VarRef* s = v.Struct({{"x", 1}, {"y", 2}});
    struct { VarRef* other; bool equal; } cases[] = {
        {v.Struct({{"Y", 2}, {"X", 1}}), true},
        {v.Struct({{"x", 1}, {"y", 3}}), false},
        {v.Struct({{"x", 1}}), false},
        {v.Struct({{"x", 1}, {"y", 2}, {"z", 0}}), false},
        {v.Struct({{"x", 1}, {"z", 2}}), false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(CompareValues(s, c.other) == 0, c.equal);
        EXPECT_EQ(CompareValues(c.other, s) == 0, c.equal);
    }
    // An undefined member does not count.
    VarRef* u = v.Struct({{"x", 1}, {"y", 2}});
    FindMember(GetMembers(u), "later", 1, KRO_UNKNOWN, 0);
    EXPECT_EQ(CompareValues(s, u), 0);
    // Nested structures are compared by value.
    VarRef* n1 = v.Struct({});
    VarRef* n2 = v.Struct({});
    Assign(FindMember(GetMembers(n1), "in", 1, KRO_UNKNOWN, 0), &v.interp, s);
    Assign(FindMember(GetMembers(n2), "in", 1, KRO_UNKNOWN, 0), &v.interp, u);
    EXPECT_EQ(CompareValues(n1, n2), 0);
}

using Constants = Fixture;

// A constant array handed out by = or by array arithmetic is a copy: writing
// through the variable leaves the program's constant as it was.
TEST_F(Constants, AssignmentCopiesAByteConstant) {
    // x gets its own copy: writing 'Z' leaves the constant's 'A' alone, and a reference count of 1
    // shows the constant's block is not shared.
    VarRef* constant = v.Bytes("AB", CONSTANT);
    VarRef* x = v.Undefined();
    ASSERT_EQ(Binary(v, &stack, x, TK_ASSIGN, constant), 0);
    EXPECT_EQ(GetByteAt(x, 1), 'B');
    PutByte(x, 'Z', 0);
    EXPECT_EQ(GetByteAt(constant, 0), 'A');
    EXPECT_EQ(constant->block->refCount, 1);
}

// The offset result is a text copy that reads "bc". Writing 'X' into it gives "Xc" and leaves
// "abc" as it was.
TEST_F(Constants, ArrayArithmeticCopiesATextConstant) {
    VarRef* constant = v.Text("abc", CONSTANT);
    ASSERT_EQ(Binary(v, &stack, constant, TK_ADD, v.Int(1)), 0);
    VarRef* p = Top();
    EXPECT_EQ(TextOf(p), "bc");
    PutByte(p, 'X', 0);
    EXPECT_EQ(TextOf(constant), "abc");
    EXPECT_EQ(TextOf(p), "Xc");
    EXPECT_EQ(p->block->isText, 1);
}

// t = s makes t share s's array. Assigning "yo" to s copies the characters into that array, so t
// reads "yo" too.
TEST_F(Constants, TextConstantIsCopiedIntoTheSharedArray) {
    VarRef* s = v.Undefined();
    VarRef* t = v.Undefined();
    ASSERT_EQ(Binary(v, &stack, s, TK_ASSIGN, v.Text("hi", CONSTANT)), 0);
    ClearStack(&stack);
    ASSERT_EQ(Binary(v, &stack, t, TK_ASSIGN, s), 0);
    ClearStack(&stack);
    ASSERT_EQ(Binary(v, &stack, s, TK_ASSIGN, v.Text("yo", CONSTANT)), 0);
    EXPECT_EQ(TextOf(t), "yo");
}

TEST(OperandStackItems, RemoveFromTheMiddleAndMove) {
    TestValues v;
    OperandStack a, b;
    InitStack(&a);
    InitStack(&b);
    // Position 1 is the top item. RemoveItems(&a, 2, 2) removes positions 2 and 3, which hold 4
    // and 3, leaving 5 and 2 at positions 1 and 2.
    for (int i = 1; i <= 5; i++) PushLong(&a, i);   // top is 5
    RemoveItems(&a, 2, 2);                          // drops 4 and 3
    ASSERT_EQ(a.count, 3u);
    EXPECT_EQ(GetLong(ItemRef(ItemAt(&a, 1))), 5);
    EXPECT_EQ(GetLong(ItemRef(ItemAt(&a, 2))), 2);
    MoveTop(&b, &a);
    EXPECT_EQ(a.count, 2u);
    EXPECT_EQ(b.count, 1u);
    EXPECT_EQ(GetLong(ItemRef(b.top)), 5);
    // A borrowed variable survives its item; an owned temporary does not leak.
    VarRef* x = v.Int(9);
    // ClearStack releases the borrowed x without freeing it, so x still reads 9 with a reference
    // count of 1.
    PushBorrowedRef(&b, x);
    ClearStack(&b);
    ClearStack(&a);
    EXPECT_EQ(b.count, 0u);
    EXPECT_EQ(b.top, nullptr);
    EXPECT_EQ(GetLong(x), 9);
    EXPECT_EQ(x->block->refCount, 1);
}

} // namespace
