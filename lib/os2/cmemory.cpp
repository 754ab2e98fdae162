// C memory seen from Kro: blocks of the C heap (CAlloc, CFree) read and
// written through data descriptions only inside them (CPeek, CPoke), texts
// copied from any address (CString), handles made from and read as numbers,
// and the errno of the last CCall.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "reports/errors.h"
#include "lib/core/descriptions.h"
#include "lib/core/handles.h"
#include "lib/core/library.h"
#include "lib/os2/cfunctions.h"
#include "lib/os2/cstate.h"
#include "lib/std/strings.h"

namespace {

// No C heap is this large; refused before asking, since some allocators
// end the process rather than fail on a request far beyond them.
constexpr int64_t kLargestBlock = int64_t(1) << 40;

// Argument `index` as an address (a handle or 0); false after an error.
bool AddressArg(Interpreter* frame, uint32_t index, uint64_t* address) {
    VarRef* ref = GetArgRaw(frame, index);
    if (!ref) return false;
    if (ReadAddress(ref, address)) return true;
    RuntimeError(frame, MSG_6215, int(index + 1), "a handle or 0", "ptr");
    return false;
}

bool CountArg(Interpreter* frame, uint32_t index, const char* typeName, int64_t* n) {
    VarRef* ref = GetArg(frame, index, CHECK_NUMERIC);
    if (!ref || !ReadInt64(frame, ref, typeName, n)) return false;
    if (*n >= 0) return true;
    char text[32];
    snprintf(text, sizeof text, "%lld", static_cast<long long>(*n));
    RuntimeError(frame, MSG_6216, text, typeName);
    return false;
}

// The place p + offset of `size` bytes, when it lies wholly inside one block
// that CAlloc gave; raises 6220 otherwise.
uint8_t* PlaceInBlock(Interpreter* frame, const char* who, uint64_t p, int32_t offset,
                      uint32_t size) {
    CCallState* state = CState(frame);
    auto after = state->blocks.upper_bound(p);
    if (after != state->blocks.begin()) {
        auto block = std::prev(after);
        int64_t start = int64_t(p - block->first) + offset;
        if (p >= block->first && start >= 0 && uint64_t(start) + size <= block->second)
            return reinterpret_cast<uint8_t*>(block->first + uint64_t(start));
    }
    RuntimeError(frame, MSG_6220, who, int(offset), size);
    return nullptr;
}

// The address, the offset, the description and its size of CPeek and CPoke.
struct Access {
    uint64_t address;
    int32_t offset;
    VarRef* description;
    uint32_t size;
};

bool ReadAccess(Interpreter* frame, uint32_t descriptionIndex, Access* a) {
    VarRef* offset = nullptr;
    if (!AddressArg(frame, 0, &a->address) || !(offset = GetArg(frame, 1, CHECK_WHOLE)))
        return false;
    a->offset = GetLong(offset);
    a->description = GetArgRaw(frame, descriptionIndex);
    return a->description && DescriptionSize(frame, a->description, &a->size);
}

}  // namespace

void LibCErrno(Interpreter* frame) {
    if (CCallAllowed(frame)) ReturnLong(frame, CState(frame)->savedErrno);
}

void LibCString(Interpreter* frame) {
    if (!CCallAllowed(frame)) return;
    uint64_t address = 0;
    int64_t length = -1;
    if (!AddressArg(frame, 0, &address)) return;
    if (ArgCount(frame) > 1 && !CountArg(frame, 1, "size_t", &length)) return;
    if (!address) {
        RuntimeError(frame, MSG_6219, "a text");
        return;
    }
    if (length > INT32_MAX - 1) {
        RuntimeError(frame, MSG_6225, "a text that long");
        return;
    }
    const char* text = reinterpret_cast<const char*>(address);
    size_t n = length >= 0 ? size_t(length) : strlen(text);
    ReturnVar(frame, NewText(text, n), RESULT_HANDED);
}

void LibCPeek(Interpreter* frame) {
    Access a;
    if (!CCallAllowed(frame) || !ReadAccess(frame, 2, &a)) return;
    uint8_t* place = PlaceInBlock(frame, "CPeek", a.address, a.offset, a.size);
    if (!place) return;
    VarRef* result = NewVar(KRO_UNKNOWN, 0);
    if (ConvertFromBytes(frame, result, place, a.description, BigEndianMode(frame)))
        ReturnVar(frame, result, RESULT_HANDED);
    else
        FreeVar(result);
}

void LibCPoke(Interpreter* frame) {
    Access a;
    if (!CCallAllowed(frame) || !ReadAccess(frame, 3, &a)) return;
    VarRef* value = GetArgRaw(frame, 2);
    uint8_t* place = value ? PlaceInBlock(frame, "CPoke", a.address, a.offset, a.size) : nullptr;
    if (!place) return;
    if (ConvertToBytes(frame, place, a.size, a.description, value, BigEndianMode(frame)))
        ReturnLong(frame, a.offset + int32_t(a.size));
}

void LibCAlloc(Interpreter* frame) {
    int64_t size = 0;
    if (!CCallAllowed(frame) || !CountArg(frame, 0, "size_t", &size)) return;
    void* block = size <= kLargestBlock ? calloc(1, size ? size_t(size) : 1) : nullptr;
    if (!block) {
        char what[48];
        snprintf(what, sizeof what, "%lld bytes", static_cast<long long>(size));
        RuntimeError(frame, MSG_6225, what);
        return;
    }
    uint64_t address = reinterpret_cast<uintptr_t>(block);
    CState(frame)->blocks[address] = uint64_t(size);
    ReturnVar(frame, NewAddressValue(address), RESULT_HANDED);
}

void LibCFree(Interpreter* frame) {
    uint64_t address = 0;
    if (!CCallAllowed(frame) || !AddressArg(frame, 0, &address) || !address) return;
    CCallState* state = CState(frame);
    auto block = state->blocks.find(address);
    if (block == state->blocks.end()) {
        RuntimeError(frame, MSG_6221);
        return;
    }
    free(reinterpret_cast<void*>(address));
    state->blocks.erase(block);
}

void LibCHandle(Interpreter* frame) {
    int64_t n = 0;
    VarRef* ref = CCallAllowed(frame) ? GetArg(frame, 0, CHECK_NUMERIC) : nullptr;
    if (!ref || !ReadInt64(frame, ref, "ptr", &n)) return;
    ReturnVar(frame, NewAddressValue(uint64_t(n)), RESULT_HANDED);
}

void LibCAddress(Interpreter* frame) {
    uint64_t address = 0;
    if (!CCallAllowed(frame) || !AddressArg(frame, 0, &address)) return;
    if (CheckExactUnsigned(frame, address)) ReturnFloat(frame, double(address));
}
