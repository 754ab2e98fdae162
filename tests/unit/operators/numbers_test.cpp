// Operators on two numbers computed without the general dispatch push what
// their handlers push, type and value, and leave errors and anything that is
// not a number in a variable or a stored element to the handlers.
#include <cmath>
#include <cstring>
#include "helpers.h"
#include "values/operators_internal.h"

namespace {

OperatorHandler HandlerOf(int code) {
    switch (code) {
    case TK_ADD:
    case TK_SUB: return AddSubtractHandler;
    case TK_MUL:
    case TK_DIV:
    case TK_MOD: return ArithmeticHandler;
    case TK_BITAND:
    case TK_BITOR:
    case TK_BITXOR:
    case TK_SHL:
    case TK_SHR: return BitwiseHandler;
    default: return CompareHandler;
    }
}

// Element i of an array, as an indexing gives it.
VarRef* Element(TestValues& v, VarRef* array, int32_t i) {
    return v.Keep(DeriveRef(AllocVarRef(), array, i, 1), VARIABLE);
}

// Type and bytes of the value on top, for comparison.
std::string Describe(OperandStack* stack) {
    VarRef* r = ItemRef(stack->top);
    std::string out = std::to_string(r->block->type) + ":";
    if (r->block->type == KRO_FLOAT) {
        double f = GetFloat(r);
        out += std::isnan(f) ? "nan" : std::to_string(f);
        if (std::signbit(f)) out += "-";
    } else {
        out += std::to_string(GetLong(r));
    }
    return out;
}

TEST(OperatorsOnNumbers, PushWhatTheHandlersPush) {
    TestValues v;
    std::vector<VarRef*> numbers = {
        v.Byte(0), v.Byte(7), v.Byte(200), v.Byte(255), v.Int(0), v.Int(-7), v.Int(7), v.Int(300),
        v.Int(-1), v.Int(INT32_MIN), v.Int(INT32_MAX), v.Float(0.0), v.Float(-0.0), v.Float(2.5),
        v.Float(-2.5), v.Float(NAN), v.Int(33),
        Element(v, v.Ints({5, -9}), 1), Element(v, v.Text("ab"), 0),
    };
    VarRef* floats = AllocVarRef();
    NewVar(floats, KRO_FLOAT, 1);
    v.Keep(floats, VARIABLE);
    SetFloatAt(floats, 1.25, 0);
    SetFloatAt(floats, -3.5, 1);
    numbers.push_back(Element(v, floats, 1));
    const int codes[] = {TK_ADD, TK_SUB, TK_MUL, TK_DIV, TK_MOD, TK_BITAND, TK_BITOR, TK_BITXOR,
                         TK_SHL, TK_SHR, TK_EQ, TK_NE, TK_LT, TK_LE, TK_GT, TK_GE};
    int computed = 0;
    for (int code : codes) {
        for (VarRef* a : numbers) {
            for (VarRef* b : numbers) {
                OperandStack quick, general;
                InitStack(&quick);
                InitStack(&general);
                if (ApplyToNumbers(&quick, code, a, b)) {
                    computed++;
                    ASSERT_EQ(quick.count, 1u);
                    testing::internal::CaptureStderr();
                    int ok = HandlerOf(code)(&v.interp, &general, code, a, b);
                    testing::internal::GetCapturedStderr();
                    ASSERT_TRUE(ok) << "operator " << code << " handled an error case";
                    EXPECT_EQ(Describe(&quick), Describe(&general))
                        << "operator " << code << " on " << Describe(&quick);
                }
                ClearStack(&quick);
                ClearStack(&general);
            }
        }
    }
    EXPECT_GT(computed, 3000);
}

TEST(OperatorsOnNumbers, LeaveErrorsAndOtherOperandsToTheHandlers) {
    TestValues v;
    OperandStack stack;
    InitStack(&stack);
    struct Case { VarRef* a; int code; VarRef* b; } cases[] = {
        {v.Int(1), TK_DIV, v.Int(0)},        // 1702
        {v.Byte(1), TK_MOD, v.Byte(0)},
        {v.Float(1), TK_DIV, v.Float(0.0)},
        {v.Float(1), TK_DIV, v.Float(NAN)},
        {v.Float(1), TK_MOD, v.Int(2)},      // 1612
        {v.Int(1), TK_BITAND, v.Float(2)},
        {v.Undefined(), TK_ADD, v.Int(1)},   // 1607
        {v.Ints({1, 2}), TK_ADD, v.Int(1)},  // an array
        {v.Struct({{"x", 1}}), TK_EQ, v.Int(1)},
        {v.Offset(v.Ints({1}), 5), TK_ADD, v.Int(1)},   // an array seen further on
        {v.Int(1), TK_ASSIGN, v.Int(2)},     // not one of these operators
    };
    // An element whose array was emptied below it reads as zero there.
    VarRef* emptied = v.Ints({1, 2, 3});
    VarRef* stale = Element(v, emptied, 2);
    EmptyArray(emptied);
    EXPECT_FALSE(ApplyToNumbers(&stack, TK_ADD, stale, v.Int(1)));
    for (const Case& c : cases) {
        EXPECT_FALSE(ApplyToNumbers(&stack, c.code, c.a, c.b)) << c.code;
        EXPECT_EQ(stack.count, 0u);
    }
}

}  // namespace
