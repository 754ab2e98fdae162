// The variable-argument built-ins (va_start, va_arg, va_end) and the va_list
// decoding that the v-variants of printf and scanf share with them.
#include "lib/std/varargs.h"

#include <cstring>

#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/tables.h"

namespace {

struct RawVaList {
    uint32_t serial;
    int32_t position;
};

// A byte array of at least VA_LIST_BYTES elements from its reference on.
bool ReadShape(const VarRef* ref, RawVaList* raw) {
    // The reference's block must be a one-dimensional byte array, which is the form that va_start
    // gives the variable.
    if (ref->block->type != KRO_BYTE || RemainingDims(ref) != 1) return false;
    if (GetSpan(ref, nullptr) < VA_LIST_BYTES - 1) return false;
    const uint8_t* first = static_cast<const uint8_t*>(GetElementPtr(ref, 0));
    // Both the first and the last of the VA_LIST_BYTES elements must resolve before the two 4-byte
    // reads take the serial from bytes 0 to 3 and the position from bytes 4 to 7.
    if (!first || !GetElementPtr(ref, VA_LIST_BYTES - 1)) return false;
    memcpy(&raw->serial, first, 4);
    memcpy(&raw->position, first + 4, 4);
    return true;
}

// The walked function is still running exactly when its frame is an
// ancestor of the built-in's frame; nothing else is ever dereferenced.
Interpreter* FindLiveFrame(Interpreter* frame, uint32_t serial) {
    // The search starts at the parent, so the built-in's own frame never matches, and only the low
    // 32 bits of each serial are compared.
    for (Interpreter* f = frame->parent; f; f = f->parent)
        if (static_cast<uint32_t>(f->serial) == serial) return f;
    return nullptr;
}

// Writes the same layout that ReadShape reads, all 8 bytes in one PutData at offset 0.
void StoreVaList(VarRef* ap, Interpreter* walked, int32_t position) {
    uint8_t bytes[VA_LIST_BYTES];
    uint32_t serial = static_cast<uint32_t>(walked->serial);
    memcpy(bytes, &serial, 4);
    memcpy(bytes + 4, &position, 4);
    PutData(ap, bytes, 0, VA_LIST_BYTES);
}

// Overwrites only bytes 4 to 7 and leaves the serial as it was, so va_arg can advance the position
// without storing the frame again.
void StorePosition(VarRef* ap, int32_t position) {
    PutData(ap, &position, 4, 4);
}

}  // namespace

// Shape is checked first, then the serial must match a running ancestor; `out` is left untouched
// on either failure.
bool ReadVaList(Interpreter* frame, const VarRef* ref, VaList* out) {
    RawVaList raw;
    if (!ReadShape(ref, &raw)) return false;
    Interpreter* walked = FindLiveFrame(frame, raw.serial);
    if (!walked) return false;
    out->frame = walked;
    out->position = raw.position;
    return true;
}

bool GetVaList(Interpreter* frame, const VarRef* ref, VaList* out) {
    if (ReadVaList(frame, ref, out)) return true;
    ReportError(frame, MSG_5108);
    return false;
}

VarRef* VaListArg(Interpreter* frame, const VaList* list, int32_t k) {
    // Summed in 64 bits so that a large position plus k cannot overflow. For example, position 2
    // and k 1 give argument 3 of the walked frame.
    int64_t at = static_cast<int64_t>(list->position) + k;
    if (at < 0 || at >= list->frame->argCount) {
        ReportError(frame, MSG_5109);
        return nullptr;
    }
    return GetArgRaw(list->frame, static_cast<uint32_t>(at));
}

namespace {

// The walked function is the caller of va_start. When a second argument is given, the position
// ends just past the walked argument that is that very variable. With arguments (fmt, a, b) and
// last fmt, the position is 1 and the result is 2. With no second argument the position is 0 and
// the result is the full argument count.
void LibVaStart(Interpreter* frame) {
    Interpreter* walked = ParentInterp(frame);
    VarRef* ap = GetArgRaw(frame, 0);
    if (!ap || !walked) return;
    int32_t position = 0;
    if (ArgCount(frame) == 2) {
        VarRef* last = GetArgRaw(frame, 1);
        if (!last) return;
        for (;;) {
            if (static_cast<uint32_t>(position) >= walked->argCount) {
                ReportError(frame, MSG_5109);
                return;
            }
            if (GetArgRaw(walked, static_cast<uint32_t>(position++)) == last) break;
        }
    }
    if (!SetType(ap, frame, KRO_BYTE, 1)) return;
    StoreVaList(ap, walked, position);
    ReturnLong(frame, static_cast<int32_t>(walked->argCount) - position);
}

// With no argument it returns the caller's argument count. With (ap, n) it reads the argument at
// position + n and does not advance. With a single va_list it reads the next argument and
// advances. Any other single argument is a number n, indexing the caller's own arguments from 0.
void LibVaArg(Interpreter* frame) {
    uint32_t argc = ArgCount(frame);
    Interpreter* caller = ParentInterp(frame);
    if (argc == 0) {
        ReturnLong(frame, static_cast<int32_t>(caller->argCount));
        return;
    }
    VarRef* ap = GetArgRaw(frame, 0);
    if (!ap) return;
    VaList list;
    RawVaList raw;
    if (argc == 2) {
        if (!GetVaList(frame, ap, &list)) return;
        VarRef* n = GetArg(frame, 1, CHECK_NUMERIC);
        if (!n) return;
        VarRef* arg = VaListArg(frame, &list, GetLong(n));
        if (arg) ReturnVar(frame, arg, RESULT_BORROWED);
        return;
    }
    if (ReadShape(ap, &raw)) {
        // Shaped like a va_list: it must be one of a running function.
        if (!GetVaList(frame, ap, &list)) return;
        VarRef* arg = VaListArg(frame, &list, 0);
        if (!arg) return;
        StorePosition(ap, list.position + 1);
        ReturnVar(frame, arg, RESULT_BORROWED);
        return;
    }
    VarRef* n = GetArg(frame, 0, CHECK_NUMERIC);
    if (!n) return;
    list.frame = caller;
    list.position = 0;
    VarRef* arg = VaListArg(frame, &list, GetLong(n));
    if (arg) ReturnVar(frame, arg, RESULT_BORROWED);
}

void LibVaEnd(Interpreter* frame) {
    VarRef* ap = GetArgRaw(frame, 0);
    VaList list;
    // A list that is not valid raises 5108 here instead of being undefined silently.
    if (!ap || !GetVaList(frame, ap, &list)) return;
    Undefine(ap);
}

}  // namespace

// Each entry holds a name, a handler, and the fewest and most arguments allowed; the null entry
// ends the table.
const LibFunction VarArgsTable[] = {
    {"va_start", LibVaStart, 1, 2},
    {"va_arg", LibVaArg, 0, 2},
    {"va_end", LibVaEnd, 1, 1},
    {nullptr, nullptr, 0, 0},
};
