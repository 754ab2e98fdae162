// Three-way comparison of numbers, texts, array identities and structures,
// and the six comparison operators built on it.
#include <cstdint>
#include "reports/tokencode.h"
#include "values/datablock.h"
#include "values/operandstack.h"
#include "values/operators_internal.h"

namespace {

int32_t CompareNumbers(VarRef* left, VarRef* right) {
    if (left->block->type == KRO_FLOAT || right->block->type == KRO_FLOAT) {
        double a = GetFloat(left), b = GetFloat(right);
        // `a != a` holds only for NaN, so a NaN on either side gives 0. Every comparison involving
        // NaN therefore counts as equal: NaN == 3 is true and NaN < 3 is false.
        if (a == b || a != a || b != b) return 0;
        return a < b ? -1 : 1;
    }
    // With no float on either side, both values are read through GetLong and ordered as signed
    // 32-bit integers.
    int32_t a = GetLong(left), b = GetLong(right);
    return a == b ? 0 : a < b ? -1 : 1;
}

int CountDefinedMembers(MemberList* list) {
    int n = 0;
    const char* name;
    for (VarRef* m = NextMember(list, nullptr, &name); m; m = NextMember(list, m, &name))
        if (IsDefinedRef(m)) n++;
    return n;
}

// Structures are ordered first by their number of defined members, and that difference is returned
// as is (3 against 1 gives 2). With equal counts, the left members are taken in list order, and
// each is compared with the right member of the same name; the first nonzero result decides.
int32_t CompareStructures(VarRef* left, VarRef* right) {
    MemberList* a = GetMembers(left);
    MemberList* b = GetMembers(right);
    int32_t d = CountDefinedMembers(a) - CountDefinedMembers(b);
    if (d != 0) return d;
    const char* name;
    for (VarRef* m = NextMember(a, nullptr, &name); m; m = NextMember(a, m, &name)) {
        if (!IsDefinedRef(m)) continue;
        // Passing 0 for create means the lookup never adds a member to the right structure. The
        // name is matched case-insensitively.
        VarRef* other = FindMember(b, name, 0, KRO_UNKNOWN, 0);
        // A defined left member whose name the right structure lacks makes the left side greater.
        if (!other) return 1;
        d = CompareValues(m, other);
        if (d != 0) return d;
    }
    return 0;
}

int32_t CompareScalars(VarRef* left, VarRef* right) {
    int lt = left->block->type, rt = right->block->type;
    // Type codes from KRO_BYTE up are compared as numbers, so a byte and a float are ordered by
    // value.
    if (lt >= KRO_BYTE && rt >= KRO_BYTE) return CompareNumbers(left, right);
    // Two different non-numeric types are never equal, and the left one is reported as greater.
    if (lt != rt) return 1;
    if (lt == KRO_UNKNOWN) return 0;
    // Reached only when both sides have the same non-numeric, non-unknown type.
    return CompareStructures(left, right);
}

// The characters from the reference's position to the end of its storage;
// the comparison stops at the first zero or at that end, whichever is first.
const uint8_t* TextFrom(VarRef* ref, uint32_t* length) {
    const uint8_t* p = static_cast<const uint8_t*>(GetElementPtr(ref, 0));
    int32_t highest = GetSpan(ref, nullptr);
    *length = p && highest >= 0 ? static_cast<uint32_t>(highest) + 1 : 0;
    return p;
}

int32_t CompareTexts(VarRef* left, VarRef* right) {
    uint32_t na, nb;
    const uint8_t* a = TextFrom(left, &na);
    const uint8_t* b = TextFrom(right, &nb);
    // Positions past a side's length read as 0. Comparing "ab" with "abc", position 2 compares 0
    // with 'c' and returns -1. Bytes compare unsigned.
    for (uint32_t i = 0;; i++) {
        unsigned ca = i < na ? a[i] : 0;
        unsigned cb = i < nb ? b[i] : 0;
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

int32_t CompareArrays(VarRef* left, VarRef* right) {
    // Contents are compared only when both blocks hold text and at least one side has literal set
    // to 1. Otherwise arrays compare by identity.
    if ((left->literal == 1 || right->literal == 1) && left->block->isText && right->block->isText)
        return CompareTexts(left, right);
    Location a = Resolve(left);
    Location b = Resolve(right);
    if (a.block == b.block) {
        // Positions in the same block are ordered by the offset difference, clamped into the
        // int32_t range.
        int64_t d = static_cast<int64_t>(a.offset) - b.offset;
        return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
    }
    // Different blocks are ordered by their addresses in memory.
    return reinterpret_cast<uintptr_t>(a.block) < reinterpret_cast<uintptr_t>(b.block) ? -1 : 1;
}

bool IsNumericZero(VarRef* ref) {
    switch (ref->block->type) {
    case KRO_BYTE:
    case KRO_INT: return GetLong(ref) == 0;
    case KRO_FLOAT: return GetFloat(ref) == 0.0;
    default: return false;
    }
}

} // namespace

int32_t CompareValues(VarRef* left, VarRef* right) {
    int rl = RemainingDims(left), rr = RemainingDims(right);
    // Two scalars are compared by value, and two references with the same number of remaining
    // dimensions are compared as arrays.
    if (rl == 0 && rr == 0) return CompareScalars(left, right);
    if (rl == rr) return CompareArrays(left, right);
    // An array against the number zero asks whether it is empty.
    if (rl == 0 && IsNumericZero(left)) return IsNullOrZero(right) ? 0 : -1;
    if (rr == 0 && IsNumericZero(right)) return IsNullOrZero(left) ? 0 : 1;
    // Any other mismatch is ordered by dimension count: 2 remaining against 1 gives 1.
    return rl - rr;
}

int CompareHandler(Interpreter*, OperandStack* stack, int code, VarRef* left, VarRef* right) {
    int32_t d = CompareValues(left, right);
    bool result;
    switch (code) {
    case TK_LT: result = d < 0; break;
    case TK_LE: result = d <= 0; break;
    case TK_GT: result = d > 0; break;
    case TK_GE: result = d >= 0; break;
    case TK_EQ: result = d == 0; break;
    // Any code other than the five listed is treated as not-equal.
    default: result = d != 0; break;
    }
    // The truth value is pushed as the integer 1 or 0.
    PushLong(stack, result ? 1 : 0);
    return 1;
}
