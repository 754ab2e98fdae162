// Arithmetic, bitwise and unary operators with the byte/integer/float
// promotion, and array arithmetic (offset references into one array).
// Integer results wrap at 32 bits: they are computed on unsigned values.
#include <cstdint>
#include "reports/errors.h"
#include "values/datablock.h"
#include "values/operandstack.h"
#include "values/operators_internal.h"

namespace {

// Reinterprets the bits modulo 2^32, so 0x80000000 becomes INT32_MIN.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

void PushInt(OperandStack* stack, int32_t v) { PushLong(stack, v); }

void PushByte(OperandStack* stack, uint32_t v) {
    VarRef* r = PushNewValue(stack, KRO_BYTE);
    SetByte(r, static_cast<uint8_t>(v));
}

void PushFloat(OperandStack* stack, double v) {
    VarRef* r = PushNewValue(stack, KRO_FLOAT);
    SetFloat(r, v);
}

// Returns 0, so ApplyOperator removes nothing and the operator and operands stay under the pushed
// value.
int DivideByZero(Interpreter* interp, OperandStack* stack, int type) {
    // The zero result goes with the failed expression, as the evaluator expects.
    PushNewValue(stack, type);
    ReportError(interp, MSG_1702);
    return 0;
}

// Division and modulo are handled by the callers, so everything else multiplies. Unsigned
// arithmetic wraps: 0x7FFFFFFF + 1 gives 0x80000000, which Wrap makes INT32_MIN.
uint32_t ComputeUnsigned(int code, uint32_t a, uint32_t b) {
    switch (code) {
    case TK_ADD: return a + b;
    case TK_SUB: return a - b;
    default: return a * b;
    }
}

int ByteArithmetic(Interpreter* interp, OperandStack* stack, int code, uint32_t a, uint32_t b) {
    if ((code == TK_DIV || code == TK_MOD) && b == 0) return DivideByZero(interp, stack, KRO_BYTE);
    // Operands are at most 255 and the result is cut to 8 bits, so 3 - 5 gives 0xFFFFFFFE and
    // pushes 254.
    uint32_t v = code == TK_DIV ? a / b : code == TK_MOD ? a % b : ComputeUnsigned(code, a, b);
    PushByte(stack, v & 0xFF);
    return 1;
}

int IntArithmetic(Interpreter* interp, OperandStack* stack, int code, int32_t a, int32_t b) {
    if (code == TK_DIV || code == TK_MOD) {
        if (b == 0) return DivideByZero(interp, stack, KRO_INT);
        // The one quotient that does not fit: defined as the wrapped value.
        if (a == INT32_MIN && b == -1) {
            PushInt(stack, code == TK_DIV ? INT32_MIN : 0);
            return 1;
        }
        // C++ truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1.
        PushInt(stack, code == TK_DIV ? a / b : a % b);
        return 1;
    }
    PushInt(stack, Wrap(ComputeUnsigned(code, static_cast<uint32_t>(a), static_cast<uint32_t>(b))));
    return 1;
}

int FloatArithmetic(Interpreter* interp, OperandStack* stack, int code, double a, double b) {
    double v;
    switch (code) {
    case TK_ADD: v = a + b; break;
    case TK_SUB: v = a - b; break;
    case TK_MUL: v = a * b; break;
    default:
        // A NaN divisor counts as zero; % never gets here (floats are refused).
        if (b == 0.0 || b != b) return DivideByZero(interp, stack, KRO_FLOAT);
        v = a / b;
        break;
    }
    PushFloat(stack, v);
    return 1;
}

// The array operand seen `offset` further on; a constant's array is copied
// first so that the program text keeps its value.
int PushOffsetRef(OperandStack* stack, VarRef* array, bool constant, int32_t offset) {
    // When the array is not copyable, or not a constant, the derived reference uses the operand's
    // own array.
    VarRef* copy = constant ? CopyConstantArray(array) : nullptr;
    VarRef* result = AllocVarRef();
    DeriveRef(result, copy ? copy : array, offset, 0);
    if (copy) FreeVar(copy);
    PushOwnedRef(stack, result);
    return 1;
}

} // namespace

int ArithmeticHandler(Interpreter* interp, OperandStack* stack, int code, VarRef* left,
                      VarRef* right) {
    // Types that promote to neither byte nor integer are computed as floats.
    switch (PromotedType(left->block->type, right->block->type)) {
    case KRO_BYTE: return ByteArithmetic(interp, stack, code, GetByte(left), GetByte(right));
    case KRO_INT: return IntArithmetic(interp, stack, code, GetLong(left), GetLong(right));
    default: return FloatArithmetic(interp, stack, code, GetFloat(left), GetFloat(right));
    }
}

int OffsetDifference(Interpreter* interp, VarRef* left, VarRef* right, int32_t* difference) {
    Location a = Resolve(left);
    Location b = Resolve(right);
    // Only references into the same block can be subtracted. Offsets 7 and 3 give 4.
    if (a.block != b.block) {
        ReportError(interp, MSG_1703);
        return 0;
    }
    *difference = Wrap(static_cast<uint32_t>(a.offset) - static_cast<uint32_t>(b.offset));
    return 1;
}

int AddSubtractHandler(Interpreter* interp, OperandStack* stack, int code, VarRef* left,
                       VarRef* right) {
    bool leftScalar = IsScalarRef(left);
    bool rightScalar = IsScalarRef(right);
    // Two scalars are plain arithmetic, and array minus array is a distance. Array plus array is
    // refused, and one array with one scalar makes an offset reference.
    if (leftScalar && rightScalar) return ArithmeticHandler(interp, stack, code, left, right);
    if (code == TK_SUB && !leftScalar && !rightScalar) {
        int32_t d;
        if (!OffsetDifference(interp, left, right, &d)) return 0;
        PushInt(stack, d);
        return 1;
    }
    if (!leftScalar && !rightScalar) {
        ReportError(interp, MSG_1701);
        return 0;
    }
    VarRef* scalar = leftScalar ? left : right;
    VarRef* array = leftScalar ? right : left;
    uint32_t offset = static_cast<uint32_t>(GetLong(scalar));
    // Subtraction negates the scalar's value in unsigned arithmetic, so subtracting 2 gives an
    // offset of -2 after Wrap.
    if (code == TK_SUB) offset = 0u - offset;
    // The array is at the top (position 1) when the left operand is the scalar, and at position 3
    // otherwise.
    return PushOffsetRef(stack, array, IsConstantAt(stack, leftScalar ? 1 : 3), Wrap(offset));
}

int BitwiseHandler(Interpreter*, OperandStack* stack, int code, VarRef* left, VarRef* right) {
    uint32_t a = static_cast<uint32_t>(GetLong(left));
    uint32_t b = static_cast<uint32_t>(GetLong(right));
    uint32_t v;
    switch (code) {
    case TK_BITAND: v = a & b; break;
    case TK_BITOR: v = a | b; break;
    case TK_BITXOR: v = a ^ b; break;
    // Shift counts are masked to 0 to 31, so 1 << 33 gives 2. Right shifts are logical on the
    // unsigned value: -8 >> 1 gives 0x7FFFFFFC.
    case TK_SHL: v = a << (b & 31); break;
    default: v = a >> (b & 31); break;
    }
    // Only two byte operands give a byte, masked to 8 bits; any other mix gives an integer.
    if (left->block->type == KRO_BYTE && right->block->type == KRO_BYTE)
        PushByte(stack, v & 0xFF);
    else
        PushInt(stack, Wrap(v));
    return 1;
}

int UnaryHandler(Interpreter* interp, OperandStack* stack, int code, VarRef*, VarRef* operand) {
    int type = operand->block->type;
    if (code == TK_NOT) {
        int truth;
        if (!GetBool(operand, interp, &truth)) return 0;
        // NOT always yields an integer 1 or 0, whatever the operand's type.
        PushInt(stack, truth ? 0 : 1);
        return 1;
    }
    if (code == TK_PLUS) {
        VarRef* copy = PushNewValue(stack, type);
        return Assign(copy, interp, operand);
    }
    if (code == TK_COMPL) {
        // The integer complement is written into a value of the operand's own type.
        int32_t v = Wrap(~static_cast<uint32_t>(GetLong(operand)));
        VarRef* r = PushNewValue(stack, type);
        WriteValue(r, KRO_INT, &v);
        return 1;
    }
    // Unary minus keeps the operand's type.
    if (type == KRO_FLOAT) PushFloat(stack, -GetFloat(operand));
    else if (type == KRO_BYTE) PushByte(stack, (256u - GetByte(operand)) & 0xFF);
    else PushInt(stack, Wrap(0u - static_cast<uint32_t>(GetLong(operand))));
    return 1;
}
