// The operators on integer and float immediates, one instantiation per
// operator so that each runner holds just its own arithmetic. Shared by the
// general runners and the numeric fast paths, so both give the same results.
#pragma once
#include <cstdint>
#include "eval/compiled_values.h"
#include "frontend/token.h"

// The language's float comparison: a NaN on either side compares equal.
inline int32_t CompareFloats(double a, double b) {
    if (a == b || a != a || b != b) return 0;
    return a < b ? -1 : 1;
}

// False where the general operator decides (zero divisors, INT_MIN / -1).
template <int CODE>
inline bool IntOp(int32_t a, int32_t b, int32_t* r) {
    uint32_t ua = uint32_t(a), ub = uint32_t(b);
    if constexpr (CODE == TK_ADD) *r = int32_t(ua + ub);
    else if constexpr (CODE == TK_SUB) *r = int32_t(ua - ub);
    else if constexpr (CODE == TK_MUL) *r = int32_t(ua * ub);
    else if constexpr (CODE == TK_DIV || CODE == TK_MOD) {
        if (b == 0 || (a == INT32_MIN && b == -1)) return false;
        *r = CODE == TK_DIV ? a / b : a % b;
    } else if constexpr (CODE == TK_BITAND) *r = int32_t(ua & ub);
    else if constexpr (CODE == TK_BITOR) *r = int32_t(ua | ub);
    else if constexpr (CODE == TK_BITXOR) *r = int32_t(ua ^ ub);
    else if constexpr (CODE == TK_SHL) *r = int32_t(ua << (ub & 31));
    else if constexpr (CODE == TK_SHR) *r = int32_t(ua >> (ub & 31));
    else if constexpr (CODE == TK_EQ) *r = a == b;
    else if constexpr (CODE == TK_NE) *r = a != b;
    else if constexpr (CODE == TK_LT) *r = a < b;
    else if constexpr (CODE == TK_LE) *r = a <= b;
    else if constexpr (CODE == TK_GT) *r = a > b;
    else *r = a >= b;
    return true;
}

// False for operators refused on floats and for a zero or NaN divisor.
template <int CODE>
inline bool FloatOp(double x, double y, Value* out) {
    if constexpr (CODE == TK_ADD) *out = FloatValue(x + y);
    else if constexpr (CODE == TK_SUB) *out = FloatValue(x - y);
    else if constexpr (CODE == TK_MUL) *out = FloatValue(x * y);
    else if constexpr (CODE == TK_DIV) {
        if (y == 0.0 || y != y) return false;
        *out = FloatValue(x / y);
    } else if constexpr (CODE == TK_EQ) *out = IntValue(CompareFloats(x, y) == 0);
    else if constexpr (CODE == TK_NE) *out = IntValue(CompareFloats(x, y) != 0);
    else if constexpr (CODE == TK_LT) *out = IntValue(CompareFloats(x, y) < 0);
    else if constexpr (CODE == TK_LE) *out = IntValue(CompareFloats(x, y) <= 0);
    else if constexpr (CODE == TK_GT) *out = IntValue(CompareFloats(x, y) > 0);
    else if constexpr (CODE == TK_GE) *out = IntValue(CompareFloats(x, y) >= 0);
    else return false;
    return true;
}

// a op b on two immediates, an integer and a float giving a float.
template <int CODE>
inline bool ImmediateOp(const Value& a, const Value& b, Value* out) {
    if (a.tag == VAL_INT && b.tag == VAL_INT) {
        int32_t r;
        if (!IntOp<CODE>(a.l, b.l, &r)) return false;
        *out = IntValue(r);
        return true;
    }
    if (!IsImmediate(a) || !IsImmediate(b)) return false;
    return FloatOp<CODE>(AsFloat(a), AsFloat(b), out);
}
