// Binary data built-ins: BLObPut, BLObGet, BLObSize over byte arrays, peek
// and poke over machine addresses, and pointer.
#include <cstdlib>
#include <cstring>

#include "reports/errors.h"
#include "host/lowmem.h"
#include "lib/core/datalib.h"
#include "lib/core/descriptions.h"
#include "lib/core/library.h"

namespace {

// Scripts see 32-bit numbers, so an address they are given or shown must
// lie in the low 4 GiB and be accessible; these report the cases where not.
const char* const kAddressNotAccessible =
    "5118: Memory at address %08X (%u bytes) is not accessible.";
const char* const kPointerTooHigh =
    "5119: The data of the variable lies above 4 GiB; its address does not fit a number.";

// The message goes through "%s" so that any percent sign in its text is printed as it stands
// instead of being read as a format; returning false lets a caller report and fail in one
// statement.
bool RaiseText(Interpreter* frame, int index) {
    ReportErrorText(frame, "%s", MessageString(index));
    return false;
}

// A byte element type alone is not enough: a byte scalar or a byte array with two or more
// dimensions left fails.
bool IsByteArray(const VarRef* ref) {
    return ref->block->type == KRO_BYTE && RemainingDims(ref) == 1;
}

// A data buffer for the conversions; calloc so FLOAT80 tails read as zero.
uint8_t* NewBuffer(uint32_t size) {
    // A zero size still gets one byte, so callers always hold a real pointer to pass and free.
    return static_cast<uint8_t*>(CheckedCalloc(size ? size : 1, 1));
}

}  // namespace

// Arguments are blob, optional offset, value and description; without an offset the value is
// appended after the highest index (0 for an undefined blob). The result is the next offset to
// write: span 0..9 with a 4-byte description writes 10..13 and returns 14.
void LibBLObPut(Interpreter* frame) {
    uint32_t argc = ArgCount(frame);
    VarRef* blob = GetArgRaw(frame, 0);
    if (!blob) return;
    bool wasUndefined = !IsDefinedRef(blob);
    if (wasUndefined) {
        if (!SetType(blob, frame, KRO_BYTE, 1)) return;
    } else if (!CheckVar(frame, blob, CHECK_BYTES)) {
        return;
    }
    int32_t lowest = 0;
    int32_t highest = GetSpan(blob, &lowest);
    int64_t offset = wasUndefined ? 0 : static_cast<int64_t>(highest) + 1;
    if (argc == 4) {
        VarRef* at = GetArg(frame, 1, CHECK_NUMERIC);
        if (!at) return;
        offset = GetLong(at);
    }
    VarRef* description = GetArgRaw(frame, argc - 1);
    VarRef* value = GetArgRaw(frame, argc - 2);
    uint32_t size = 0;
    if (!description || !value || !DescriptionSize(frame, description, &size)) return;
    // The sum is computed in 64 bits, so an offset near INT32_MAX cannot wrap; a zero size gives
    // end = offset - 1, which leaves the upper bound alone.
    int64_t end = offset + size - 1;
    if (end > INT32_MAX) {
        RaiseText(frame, MSG_5117);
        return;
    }
    // The span only grows: span 0..9 written at offset -4 with size 2 becomes -4..9.
    int32_t newLow = offset < lowest ? static_cast<int32_t>(offset) : lowest;
    int32_t newHigh = end > highest ? static_cast<int32_t>(end) : highest;
    SetSpan(blob, newLow, newHigh);
    // Converting into a buffer first keeps a value that shares the blob's
    // storage (BLObPut(b, b, 4)) reading the bytes as they were.
    uint8_t* bytes = NewBuffer(size);
    // The buffer starts from the blob's current bytes, so bytes the conversion does not write keep
    // what was stored there.
    if (size > 0) memcpy(bytes, GetElementPtr(blob, static_cast<int32_t>(offset)), size);
    bool ok = ConvertToBytes(frame, bytes, size, description, value, BigEndianMode(frame));
    // The blob's bytes change only after a successful conversion.
    if (ok && size > 0) memcpy(GetElementPtr(blob, static_cast<int32_t>(offset)), bytes, size);
    free(bytes);
    if (ok) ReturnLong(frame, static_cast<int32_t>(offset + size));
}

// The whole range offset..offset+size-1 must lie inside the stored span: span 0..9 read at offset
// 8 with size 4 ends at 11 and reports 5117.
void LibBLObGet(Interpreter* frame) {
    VarRef* blob = GetArg(frame, 0, CHECK_BYTES);
    if (!blob) return;
    VarRef* at = GetArg(frame, 1, CHECK_NUMERIC);
    if (!at) return;
    VarRef* description = GetArgRaw(frame, 2);
    uint32_t size = 0;
    if (!description || !DescriptionSize(frame, description, &size)) return;
    int32_t lowest = 0;
    int32_t highest = GetSpan(blob, &lowest);
    int64_t offset = GetLong(at);
    if (offset < lowest || offset + size - 1 > highest) {
        RaiseText(frame, MSG_5117);
        return;
    }
    // A zero size has no element to point at; the local zero byte gives ConvertFromBytes a
    // readable pointer.
    const uint8_t* source = static_cast<const uint8_t*>(
        size ? GetElementPtr(blob, static_cast<int32_t>(offset)) : nullptr);
    uint8_t empty = 0;
    VarRef* result = NewVar(KRO_UNKNOWN, 0);
    if (ConvertFromBytes(frame, result, source ? source : &empty, description,
                         BigEndianMode(frame)))
        ReturnVar(frame, result, RESULT_HANDED);
    else
        FreeVar(result);
}

// A single scalar argument is taken as a description, and its size is returned. Otherwise the
// argument is made a byte array if needed, optionally set to span 0..n-1, and highest + 1 is
// returned, so span -4..9 yields 10.
void LibBLObSize(Interpreter* frame) {
    VarRef* blob = GetArgRaw(frame, 0);
    if (!blob) return;
    uint32_t argc = ArgCount(frame);
    if (argc == 1 && IsScalarRef(blob)) {
        uint32_t size = 0;
        if (DescriptionSize(frame, blob, &size)) ReturnLong(frame, static_cast<int32_t>(size));
        return;
    }
    if (!IsByteArray(blob) && !SetType(blob, frame, KRO_BYTE, 1)) return;
    if (argc == 2) {
        VarRef* count = GetArg(frame, 1, CHECK_NUMERIC);
        if (!count) return;
        int32_t n = GetLong(count);
        // A count of zero or less would give the empty span 0..-1.
        if (n <= 0) {
            RaiseText(frame, MSG_5100);
            return;
        }
        SetSpan(blob, 0, n - 1);
    }
    ReturnLong(frame, GetSpan(blob, nullptr) + 1);
}

namespace {

// Argument 0 as a 32-bit address; the description is argument `which` or
// UWORD8 when absent (`owned` then holds the temporary to free).
bool AddressAndDescription(Interpreter* frame, uint32_t which, uint32_t* address,
                           VarRef** description, VarRef** owned) {
    VarRef* at = GetArg(frame, 0, CHECK_NUMERIC);
    if (!at) return false;
    *address = static_cast<uint32_t>(GetLong(at));
    *owned = nullptr;
    if (ArgCount(frame) > which) {
        *description = GetArgRaw(frame, which);
    } else {
        *owned = NewLong(UWORD8);
        *description = *owned;
    }
    return true;
}

}  // namespace

// The bytes are copied out through ReadProcessMemory before conversion, so a bad address reports
// 5118 rather than faulting; the default description is freed on every path after it was made.
void LibPeek(Interpreter* frame) {
    uint32_t address = 0;
    VarRef* description = nullptr;
    VarRef* owned = nullptr;
    if (!AddressAndDescription(frame, 1, &address, &description, &owned)) return;
    uint32_t size = 0;
    if (DescriptionSize(frame, description, &size)) {
        uint8_t* bytes = NewBuffer(size);
        if (!ReadProcessMemory(address, bytes, size)) {
            ReportErrorText(frame, kAddressNotAccessible, address, size);
        } else {
            VarRef* result = NewVar(KRO_UNKNOWN, 0);
            if (ConvertFromBytes(frame, result, bytes, description, BigEndianMode(frame)))
                ReturnVar(frame, result, RESULT_HANDED);
            else
                FreeVar(result);
        }
        free(bytes);
    }
    if (owned) FreeVar(owned);
}

// Arguments are address, value and optional description; on success the next address is returned,
// so 4096 with a 4-byte description gives 4100.
void LibPoke(Interpreter* frame) {
    uint32_t address = 0;
    VarRef* description = nullptr;
    VarRef* owned = nullptr;
    if (!AddressAndDescription(frame, 2, &address, &description, &owned)) return;
    VarRef* value = GetArgRaw(frame, 1);
    uint32_t size = 0;
    if (value && DescriptionSize(frame, description, &size)) {
        uint8_t* bytes = NewBuffer(size);
        // Read first: the unwritten tail of a FLOAT80 keeps what was there.
        if (!ReadProcessMemory(address, bytes, size)) {
            ReportErrorText(frame, kAddressNotAccessible, address, size);
        } else if (ConvertToBytes(frame, bytes, size, description, value,
                                  BigEndianMode(frame))) {
            // Memory that could be read may still refuse a write, so the write is checked
            // separately.
            if (WriteProcessMemory(address, bytes, size))
                ReturnLong(frame, static_cast<int32_t>(address + size));
            else
                ReportErrorText(frame, kAddressNotAccessible, address, size);
        }
        free(bytes);
    }
    if (owned) FreeVar(owned);
}

// Returns the address of a numeric scalar, or of element 0 of a one-dimensional numeric array;
// text, structures and arrays with more dimensions report 5115.
void LibPointer(Interpreter* frame) {
    VarRef* ref = GetArgRaw(frame, 0);
    if (!ref) return;
    int type = ref->block->type;
    int dims = RemainingDims(ref);
    if (!IsNumeric(ref) || dims > 1) {
        RaiseText(frame, MSG_5115);
        return;
    }
    void* data = dims == 0 ? GetDataPtr(ref) : GetElementPtr(ref, 0);
    if (!data) {   // an array without storage has no data to point at
        ReturnLong(frame, 0);
        return;
    }
    // Only an address that IsLowAddress accepts for one element of this type is handed out.
    if (!IsLowAddress(data, ElementSize[type])) {
        ReportErrorText(frame, kPointerTooHigh);
        return;
    }
    // The conversion to int32_t makes an address of 2 GiB or more appear as a negative number.
    ReturnLong(frame, static_cast<int32_t>(reinterpret_cast<uintptr_t>(data)));
}
