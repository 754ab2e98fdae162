// Binary operators on two numeric scalars computed straight from where the
// numbers live, with the handlers' promotion, wrapping and result types but
// without the general dispatch's checks, conversions and handler calls.
// Anything else (errors included) is left to the handlers.
#include <cstdint>
#include "values/datablock_internal.h"
#include "values/operandstack.h"
#include "values/operators_internal.h"

namespace {

// `type` says which of `u` or `f` is valid. An integer is kept as its raw 32 bits so that unsigned
// arithmetic on it wraps.
struct Number {
    int type;
    uint32_t u;   // a byte or an integer
    double f;     // a float
};

// A numeric scalar in a variable or in the stored span of a one-dimensional
// array; false for anything else.
bool ReadNumber(const VarRef* r, Number* out) {
    const DataBlock* b = r->block;
    const void* place;
    if (!IsElement(r)) {
        if (b->dims != 0) return false;
        place = &b->value;
    } else {
        // Only an element of a one-dimensional block that lies inside its stored span is read. No
        // storage is grown.
        if (b->dims != 1 || !InSpan(b, r->index)) return false;
        place = UnitAt(b, r->index);
    }
    out->type = b->type;
    switch (b->type) {
    case KRO_BYTE: out->u = *static_cast<const uint8_t*>(place); break;
    case KRO_INT: out->u = static_cast<uint32_t>(*static_cast<const int32_t*>(place)); break;
    case KRO_FLOAT: out->f = *static_cast<const double*>(place); break;
    default: return false;
    }
    return true;
}

double AsDouble(const Number& n) {
    // An int is sign-extended and a byte zero-extended. A u of 0xFFFFFFFF reads as -1.0 for an int
    // and as 4294967295.0 for a byte, whose u never exceeds 255.
    return n.type == KRO_FLOAT ? n.f : n.type == KRO_INT ? double(int32_t(n.u)) : double(n.u);
}

void PushByteResult(OperandStack* stack, uint32_t v) {
    PushNewValue(stack, KRO_BYTE)->block->value.b = static_cast<uint8_t>(v);
}

void PushFloatResult(OperandStack* stack, double v) {
    PushNewValue(stack, KRO_FLOAT)->block->value.f = v;
}

bool IsComparison(int code) {
    return code == TK_EQ || code == TK_NE || code == TK_LT || code == TK_LE || code == TK_GT ||
           code == TK_GE;
}

bool Compare(OperandStack* stack, int code, const Number& a, const Number& b) {
    int32_t d;
    if (a.type == KRO_FLOAT || b.type == KRO_FLOAT) {
        double x = AsDouble(a), y = AsDouble(b);
        // NaN follows the same rule as CompareNumbers in the comparison file: any NaN makes d
        // equal to 0.
        d = x == y || x != x || y != y ? 0 : x < y ? -1 : 1;
    } else {
        int32_t x = int32_t(a.u), y = int32_t(b.u);
        d = x == y ? 0 : x < y ? -1 : 1;
    }
    bool truth;
    switch (code) {
    case TK_EQ: truth = d == 0; break;
    case TK_NE: truth = d != 0; break;
    case TK_LT: truth = d < 0; break;
    case TK_LE: truth = d <= 0; break;
    case TK_GT: truth = d > 0; break;
    // Only comparison codes reach this function, so the default branch is TK_GE.
    default: truth = d >= 0; break;
    }
    PushLong(stack, truth ? 1 : 0);
    return true;
}

bool Bitwise(OperandStack* stack, int code, const Number& a, const Number& b) {
    // Returning false pushes nothing and leaves the operands to the handler.
    if (a.type == KRO_FLOAT || b.type == KRO_FLOAT) return false;   // refused: 1612
    uint32_t v;
    switch (code) {
    case TK_BITAND: v = a.u & b.u; break;
    case TK_BITOR: v = a.u | b.u; break;
    case TK_BITXOR: v = a.u ^ b.u; break;
    // The shift count keeps only its low 5 bits, so shifting by 33 shifts by 1. A right shift is
    // logical: -8 >> 1 gives 0x7FFFFFFC.
    case TK_SHL: v = a.u << (b.u & 31); break;
    default: v = a.u >> (b.u & 31); break;
    }
    // The result is a byte only when both operands are bytes, and it is cut to 8 bits: byte 0x80
    // << 1 gives 0.
    if (a.type == KRO_BYTE && b.type == KRO_BYTE) PushByteResult(stack, v & 0xFF);
    else PushLong(stack, int32_t(v));
    return true;
}

bool FloatArithmetic(OperandStack* stack, int code, double x, double y) {
    double v;
    switch (code) {
    case TK_ADD: v = x + y; break;
    case TK_SUB: v = x - y; break;
    case TK_MUL: v = x * y; break;
    case TK_DIV:
        // A zero or NaN divisor returns false without pushing, and so does the float remainder in
        // the default branch.
        if (y == 0.0 || y != y) return false;   // 1702
        v = x / y;
        break;
    default: return false;                      // % of a float: 1612
    }
    PushFloatResult(stack, v);
    return true;
}

bool Arithmetic(OperandStack* stack, int code, const Number& a, const Number& b) {
    int type = PromotedType(a.type, b.type);
    if (type == KRO_FLOAT) return FloatArithmetic(stack, code, AsDouble(a), AsDouble(b));
    // Unsigned operations wrap modulo 2^32 instead of overflowing as signed arithmetic would.
    uint32_t x = a.u, y = b.u, v;
    switch (code) {
    case TK_ADD: v = x + y; break;
    case TK_SUB: v = x - y; break;
    case TK_MUL: v = x * y; break;
    default:
        if (y == 0) return false;   // 1702
        if (type == KRO_BYTE) {
            // Byte operands are never negative, so unsigned division gives the signed result.
            v = code == TK_DIV ? x / y : x % y;
        } else if (int32_t(x) == INT32_MIN && int32_t(y) == -1) {
            // INT32_MIN / -1 would overflow in C++. Here the quotient wraps to INT32_MIN itself
            // and the remainder is 0.
            v = code == TK_DIV ? x : 0;
        } else {
            v = uint32_t(code == TK_DIV ? int32_t(x) / int32_t(y) : int32_t(x) % int32_t(y));
        }
        break;
    }
    // Byte results wrap to 8 bits: 200 + 100 gives 44.
    if (type == KRO_BYTE) PushByteResult(stack, v & 0xFF);
    else PushLong(stack, int32_t(v));
    return true;
}

}  // namespace

bool ApplyToNumbers(OperandStack* stack, int code, const VarRef* left, const VarRef* right) {
    Number a, b;
    // False, with nothing pushed, unless both operands are numeric scalars as ReadNumber accepts
    // them.
    if (!ReadNumber(left, &a) || !ReadNumber(right, &b)) return false;
    switch (code) {
    case TK_ADD:
    case TK_SUB:
    case TK_MUL:
    case TK_DIV:
    case TK_MOD: return Arithmetic(stack, code, a, b);
    case TK_BITAND:
    case TK_BITOR:
    case TK_BITXOR:
    case TK_SHL:
    case TK_SHR: return Bitwise(stack, code, a, b);
    // Codes outside the three groups fail IsComparison and return false.
    default: return IsComparison(code) && Compare(stack, code, a, b);
    }
}
