// Data descriptions: their sizes, and the conversions between Kro values
// and the binary layouts they describe (used by the BLOb functions, peek,
// poke, fread and fwrite).
#include "lib/core/descriptions.h"

#include <cstdio>
#include <cstring>

#include "reports/errors.h"
#include "lib/core/handles.h"
#include "lib/core/library.h"
#include "values/datablock.h"
#include "values/varlist.h"

namespace {

// Structures can nest; a limit keeps a pathological nesting from
// exhausting the native stack.
constexpr int MAX_NESTING = 200;

// Sizes above this are refused: every offset must fit a Kro number.
constexpr int64_t MAX_DESCRIPTION_SIZE = INT32_MAX;

// Counts every Kro type from KRO_BYTE through KRO_FLOAT as numeric.
bool IsNumericType(int type) { return type >= KRO_BYTE && type <= KRO_FLOAT; }

bool IsNumericScalar(const VarRef* ref) {
    return IsScalarRef(ref) && IsNumericType(ref->block->type);
}

bool IsStructScalar(const VarRef* ref) {
    return IsScalarRef(ref) && ref->block->type == KRO_STRUCT;
}

// Members whose names start with an underscore are filler: they take up their bytes in the layout
// but are never read from or written to a value.
bool IsFiller(const char* name) { return name[0] == '_'; }

// Byte width of a negative code. Codes -1 to -8 come in unsigned/signed pairs, so (1 - code) / 2
// gives 1, 1, 2, 2, 3, 3, 4, 4; for example SWORD24 = -6 gives 7 / 2 = 3.
uint32_t CodeSize(int32_t code) {
    if (code >= SWORD32) return static_cast<uint32_t>((1 - code) / 2);
    if (code == FLOAT32) return 4;
    if (code == FLOAT80) return 10;
    return 8;   // FLOAT64 and the eight-byte codes
}

bool InvalidDescription(Interpreter* frame) {
    ReportErrorText(frame, "%s", MessageString(MSG_5116));
    return false;
}

// A number >= 0 is a raw byte count and a negative number is a field code. A structure sums its
// members recursively, checking the running total after each against INT32_MAX. Anything else
// raises 5116.
bool SizeOf(Interpreter* frame, const VarRef* description, int depth, int64_t* size) {
    if (depth > MAX_NESTING) return InvalidDescription(frame);
    if (IsNumericScalar(description)) {
        int32_t n = GetLong(description);
        if (n < LAST_CODE) return InvalidDescription(frame);
        *size = n >= 0 ? n : CodeSize(n);
        return true;
    }
    if (!IsStructScalar(description)) return InvalidDescription(frame);
    int64_t total = 0;
    const char* name = nullptr;
    MemberList* members = GetMembers(description);
    for (VarRef* m = NextMember(members, nullptr, &name); m; m = NextMember(members, m, &name)) {
        int64_t part = 0;
        if (!SizeOf(frame, m, depth + 1, &part)) return false;
        total += part;
        if (total > MAX_DESCRIPTION_SIZE) return InvalidDescription(frame);
    }
    *size = total;
    return true;
}

// Reverses n bytes in place; with the n of 1 that a one-byte code gives, i equals j at once and
// nothing moves.
void Reverse(uint8_t* p, uint32_t n) {
    for (uint32_t i = 0, j = n - 1; i < j; ++i, --j) {
        uint8_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
}

bool ToBytes(Interpreter* frame, uint8_t* dest, uint32_t size, VarRef* description,
             VarRef* value, bool bigEndian, int depth);

// An undefined scalar value writes zeros over the whole layout. Otherwise each description member
// gets its own size of bytes: filler members and members missing from the value are zeroed, the
// rest are converted, and dest moves on by that size. Value members that the description lacks are
// ignored.
bool StructToBytes(Interpreter* frame, uint8_t* dest, uint32_t size, VarRef* description,
                   VarRef* value, bool bigEndian, int depth) {
    if (!IsDefinedRef(value) && IsScalarRef(value)) {
        memset(dest, 0, size);
        return true;
    }
    if (!CheckVar(frame, value, CHECK_STRUCT)) return false;
    MemberList* source = GetMembers(value);
    const char* name = nullptr;
    MemberList* members = GetMembers(description);
    for (VarRef* m = NextMember(members, nullptr, &name); m; m = NextMember(members, m, &name)) {
        uint32_t part = 0;
        if (!DescriptionSize(frame, m, &part)) return false;
        VarRef* field = IsFiller(name) ? nullptr : FindMember(source, name, 0, 0, 0);
        if (!field)
            memset(dest, 0, part);
        else if (!ToBytes(frame, dest, part, m, field, bigEndian, depth + 1))
            return false;
        dest += part;
    }
    return true;
}

bool IsWideCode(int32_t code) { return code <= SWORD64; }

const char* WideName(int32_t code) {
    return code == SWORD64 ? "SWORD64" : code == UWORD64 ? "UWORD64" : "POINTER64";
}

// The eight bytes of a 64-bit integer or an address, in machine order.
bool WideToBytes(Interpreter* frame, uint8_t* field, int32_t code, VarRef* value) {
    // A pointer must be a handle or a numeric 0. A 64-bit integer goes through ReadInt64, which
    // refuses fractions and magnitudes above 2^53; UWORD64 also refuses negatives and names the
    // value in the error.
    uint64_t bits = 0;
    if (code == POINTER64) {
        if (!ReadAddress(value, &bits)) {
            RuntimeError(frame, MSG_6216, "of another kind", WideName(code));
            return false;
        }
    } else {
        int64_t n = 0;
        if (!ReadInt64(frame, value, WideName(code), &n)) return false;
        if (code == UWORD64 && n < 0) {
            char text[32];
            snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
            RuntimeError(frame, MSG_6216, text, WideName(code));
            return false;
        }
        bits = static_cast<uint64_t>(n);
    }
    memcpy(field, &bits, 8);
    return true;
}

bool NumberToBytes(Interpreter* frame, uint8_t* dest, int32_t code, VarRef* value,
                   bool bigEndian) {
    if (IsWideCode(code)) {
        uint8_t field[8];
        if (!WideToBytes(frame, field, code, value)) return false;
        if (bigEndian) Reverse(field, 8);
        memcpy(dest, field, 8);
        return true;
    }
    if (!CheckVar(frame, value, CHECK_NUMERIC)) return false;
    uint32_t size = CodeSize(code);
    uint8_t field[10];
    // Integer codes are written least significant byte first whatever the host. A SWORD16 of -2 is
    // 0xFFFFFFFE from GetLong, giving FE FF, or FF FE once reversed for big-endian; bits above the
    // field's width are dropped.
    if (code >= SWORD32) {
        uint32_t n = static_cast<uint32_t>(GetLong(value));
        for (uint32_t i = 0; i < size; ++i) field[i] = static_cast<uint8_t>(n >> (8 * i));
    } else if (code == FLOAT32) {
        // Float fields copy the host's own float and double bytes.
        float f = static_cast<float>(GetFloat(value));
        memcpy(field, &f, 4);
    } else {
        double d = GetFloat(value);
        memcpy(field, &d, 8);
        // The last two bytes of a FLOAT80 field are left as they were.
        if (code == FLOAT80) memcpy(field + 8, dest + 8, 2);
    }
    if (bigEndian) Reverse(field, size);
    memcpy(dest, field, size);
    return true;
}

// A byte-count field takes the value's bytes from element 0. With n = 4 and a two-byte value, the
// field holds those two bytes followed by two zeros; a longer value is cut to n.
bool RawToBytes(Interpreter* frame, uint8_t* dest, uint32_t n, VarRef* value) {
    if (!CheckVar(frame, value, CHECK_BYTES)) return false;
    int32_t highest = GetSpan(value, nullptr);
    int64_t have = static_cast<int64_t>(highest) + 1;
    const uint8_t* source = static_cast<const uint8_t*>(GetElementPtr(value, 0));
    if (!source) have = 0;
    if (have < n) {
        memset(dest, 0, n);
        if (have > 0) memcpy(dest, source, static_cast<size_t>(have));
    } else if (n > 0) {
        memcpy(dest, source, n);
    }
    return true;
}

// Dispatches on the description: a structure recurses through StructToBytes, and a non-number or a
// code below LAST_CODE raises 5116. A negative code is a numeric field, and a count >= 0 is raw
// bytes.
bool ToBytes(Interpreter* frame, uint8_t* dest, uint32_t size, VarRef* description,
             VarRef* value, bool bigEndian, int depth) {
    if (depth > MAX_NESTING) return InvalidDescription(frame);
    if (IsStructScalar(description))
        return StructToBytes(frame, dest, size, description, value, bigEndian, depth);
    if (!IsNumericScalar(description)) return InvalidDescription(frame);
    int32_t code = GetLong(description);
    if (code < LAST_CODE) return InvalidDescription(frame);
    if (code < 0) return NumberToBytes(frame, dest, code, value, bigEndian);
    return RawToBytes(frame, dest, static_cast<uint32_t>(code), value);
}

// Assigns a new scalar of `type` holding the buffer's value, as `=` would.
bool AssignScalar(Interpreter* frame, VarRef* result, int type, const void* buffer) {
    // temp lives on the stack and only its block is released, after Assign has given result the
    // value.
    VarRef temp;
    NewVar(&temp, type, 0);
    WriteValue(&temp, type, buffer);
    int ok = Assign(result, frame, &temp);
    ReleaseBlock(temp.block);
    return ok != 0;
}

bool WideFromBytes(Interpreter* frame, VarRef* result, const uint8_t* field, int32_t code) {
    uint64_t bits;
    memcpy(&bits, field, 8);
    if (code == POINTER64) {
        VarRef* address = NewAddressValue(bits);
        int ok = Assign(result, frame, address);
        FreeVar(address);
        return ok != 0;
    }
    // SWORD64 and UWORD64 come back as floats, so a value beyond 2^53 in magnitude raises 6218
    // instead of being rounded.
    bool exact = code == SWORD64 ? CheckExact(frame, static_cast<int64_t>(bits))
                                 : CheckExactUnsigned(frame, bits);
    if (!exact) return false;
    double d = code == SWORD64 ? double(static_cast<int64_t>(bits)) : double(bits);
    return AssignScalar(frame, result, KRO_FLOAT, &d);
}

bool NumberFromBytes(Interpreter* frame, VarRef* result, const uint8_t* source, int32_t code,
                     bool bigEndian) {
    uint32_t size = CodeSize(code);
    uint8_t field[10];
    memcpy(field, source, size);
    if (bigEndian) Reverse(field, size);
    if (code == UWORD8) return AssignScalar(frame, result, KRO_BYTE, field);
    if (IsWideCode(code)) return WideFromBytes(frame, result, field, code);
    if (code >= SWORD32) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < size; ++i) n |= static_cast<uint32_t>(field[i]) << (8 * i);
        // Even codes are the signed ones. A signed field narrower than four bytes is sign-extended
        // from its top bit: SWORD16 bytes FE FF give 0xFFFE, and filling the upper 16 bits gives
        // 0xFFFFFFFE, which is -2.
        bool isSigned = (code & 1) == 0;
        if (isSigned && size < 4 && (field[size - 1] & 0x80)) n |= ~0u << (8 * size);
        int32_t value = static_cast<int32_t>(n);
        return AssignScalar(frame, result, KRO_INT, &value);
    }
    double d;
    if (code == FLOAT32) {
        float f;
        memcpy(&f, field, 4);
        d = f;
    } else {
        memcpy(&d, field, 8);
    }
    return AssignScalar(frame, result, KRO_FLOAT, &d);
}

bool FromBytes(Interpreter* frame, VarRef* result, const uint8_t* source, VarRef* description,
               bool bigEndian, int64_t byteCount, int depth);

bool StructFromBytes(Interpreter* frame, VarRef* result, const uint8_t* source,
                     VarRef* description, bool bigEndian, int depth) {
    // result is made a structure before it is filled. Filler members are never created, but their
    // bytes are still stepped over, so later members keep their offsets.
    if (!SetType(result, frame, KRO_STRUCT, 0)) return false;
    MemberList* target = GetMembers(result);
    const char* name = nullptr;
    MemberList* members = GetMembers(description);
    for (VarRef* m = NextMember(members, nullptr, &name); m; m = NextMember(members, m, &name)) {
        uint32_t part = 0;
        if (!DescriptionSize(frame, m, &part)) return false;
        if (!IsFiller(name)) {
            VarRef* field = FindMember(target, name, 1, 0, 0);
            if (!FromBytes(frame, field, source, m, bigEndian, -1, depth + 1)) return false;
        }
        source += part;
    }
    return true;
}

bool FromBytes(Interpreter* frame, VarRef* result, const uint8_t* source, VarRef* description,
               bool bigEndian, int64_t byteCount, int depth) {
    if (depth > MAX_NESTING) return InvalidDescription(frame);
    if (IsStructScalar(description))
        return StructFromBytes(frame, result, source, description, bigEndian, depth);
    if (!IsNumericScalar(description)) return InvalidDescription(frame);
    int32_t code = GetLong(description);
    if (code < LAST_CODE) return InvalidDescription(frame);
    if (code < 0) return NumberFromBytes(frame, result, source, code, bigEndian);
    // A raw field becomes a one-dimensional byte array of byteCount bytes when byteCount is not
    // negative, otherwise of the description's own count.
    int32_t n = byteCount >= 0 ? static_cast<int32_t>(byteCount) : code;
    if (!SetType(result, frame, KRO_BYTE, 1)) return false;
    PutData(result, source, 0, n);
    return true;
}

}  // namespace

// SizeOf refuses any total above INT32_MAX, so the narrowing to uint32_t keeps the size whole.
bool DescriptionSize(Interpreter* frame, const VarRef* description, uint32_t* size) {
    int64_t n = 0;
    if (!SizeOf(frame, description, 0, &n)) return false;
    *size = static_cast<uint32_t>(n);
    return true;
}

bool IsByteCount(const VarRef* description) {
    return IsNumericScalar(description) && GetLong(description) >= 0;
}

bool ConvertToBytes(Interpreter* frame, uint8_t* destination, uint32_t size,
                    VarRef* description, VarRef* value, bool bigEndian) {
    return ToBytes(frame, destination, size, description, value, bigEndian, 0);
}

bool ConvertFromBytes(Interpreter* frame, VarRef* result, const uint8_t* source,
                      VarRef* description, bool bigEndian, int64_t byteCount) {
    return FromBytes(frame, result, source, description, bigEndian, byteCount, 0);
}

// A missing global reads as false. A numeric scalar is true when nonzero, and a float is compared
// as a float, so 0.5 counts as true. Any other scalar is false, and a non-scalar is true unless
// IsNullOrZero holds.
bool BigEndianMode(Interpreter* frame) {
    VarRef* mode = FindGlobal("_BigEndianMode", frame);
    if (!mode) return false;
    if (IsNumericScalar(mode)) {
        if (mode->block->type == KRO_FLOAT) return GetFloat(mode) != 0.0;
        return GetLong(mode) != 0;
    }
    return !IsScalarRef(mode) && !IsNullOrZero(mode);
}
