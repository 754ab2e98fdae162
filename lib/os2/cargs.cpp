// Converting CCall arguments by their parameters, and reading cells and
// structure buffers back into the variables they came from.
#include "lib/os2/cargs.h"

#include <cstdlib>
#include <cstring>

#include "eval/varnames.h"
#include "reports/errors.h"
#include "lib/core/descriptions.h"
#include "lib/core/handles.h"
#include "lib/core/library.h"
#include "lib/os2/cconvert.h"
#include "lib/std/stdio_state.h"

namespace {

void Add(CallArgs* a, CType type, CValue value) {
    // types and values are kept side by side, so index i of each is C argument i.
    a->types.push_back(type);
    a->values.push_back(value);
}

CValue Pointer(const void* p) {
    CValue v;
    v.p = const_cast<void*>(p);
    return v;
}

bool IsOneDimensional(const VarRef* ref) {
    return IsDefinedRef(ref) && RemainingDims(ref) == 1;
}

// A text's bytes from its reference to its first zero or its end, copied.
char* CopyText(CallArgs* a, VarRef* ref) {
    // With 8 bytes holding "abc" followed by zeros, highest is 7, room is 8, length is 3, and the
    // copy is "abc" plus its zero. An array with no zero byte is copied whole, and a terminator is
    // added.
    int32_t highest = GetSpan(ref, nullptr);
    const char* bytes = static_cast<const char*>(GetElementPtr(ref, 0));
    size_t length = 0;
    size_t room = bytes && highest >= 0 ? size_t(highest) + 1 : 0;
    while (length < room && bytes[length]) length++;
    char* copy = static_cast<char*>(CheckedAlloc(length + 1));
    if (length) memcpy(copy, bytes, length);
    copy[length] = 0;
    // The copy belongs to the CallArgs, and its destructor frees it after the call.
    a->owned.push_back(copy);
    return copy;
}

}  // namespace

bool IsZero(const VarRef* ref) {
    uint64_t address = 1;
    // True only when the reference is a scalar, ReadAddress succeeds, and the address read is 0.
    return IsScalarRef(ref) && ReadAddress(ref, &address) && address == 0;
}


namespace {

bool AddText(Interpreter* frame, CallArgs* a, uint32_t n, VarRef* ref, const CParam& p) {
    if (IsZero(ref)) {
        // A zero passes a NULL pointer in place of a text.
        Add(a, CT_POINTER, Pointer(nullptr));
        return true;
    }
    if (ref->block->type != KRO_BYTE || !IsOneDimensional(ref))
        return WrongKind(frame, n, "a text or 0", p);
    Add(a, CT_POINTER, Pointer(CopyText(a, ref)));
    return true;
}

bool AddStructure(Interpreter* frame, CallArgs* a, VarRef* description, VarRef* data,
                  const CParam& p) {
    uint32_t size = 0;
    if (!DescriptionSize(frame, description, &size)) return false;
    // The buffer is zero-filled and at least 1 byte long. It is owned before conversion, so it is
    // freed even when ConvertToBytes fails.
    uint8_t* buffer = static_cast<uint8_t*>(CheckedCalloc(1, size ? size : 1));
    a->owned.push_back(buffer);
    if (!ConvertToBytes(frame, buffer, size, description, data, BigEndianMode(frame)))
        return false;
    // An entry with a description tells ReadBack to convert the buffer back into the data
    // variable.
    a->back.push_back({data, description, buffer, &p, 0});
    Add(a, CT_POINTER, Pointer(buffer));
    return true;
}

bool AddCell(Interpreter* frame, CallArgs* a, uint32_t n, VarRef* ref, const CParam& p) {
    // A variable is an element, or what one of the caller's names, a global
    // or an environment variable holds; a computed value has nowhere to go.
    char path[kVariableNameLimit + 1];
    // A literal, or a value that is neither an element nor found under one of the caller's names,
    // has nowhere to receive the result, so 6217 is raised.
    if (ref->literal ||
        (!IsElement(ref) && !FindVariableName(frame, ref, path, NAMES_OF_CALLER))) {
        RuntimeError(frame, MSG_6217, int(n), p.name);
        return false;
    }
    CValue value;
    value.u = 0;
    // An undefined scalar goes in as a zeroed cell for C to fill.
    if (!IsDefinedRef(ref) && IsScalarRef(ref)) {
    } else if (p.type == CT_POINTER) {
        if (!ReadAddress(ref, &value.u)) return WrongKind(frame, n, "a handle or 0", p);
    } else if (!NumberToC(frame, n, ref, p, &value)) {
        return false;
    }
    // A float cell holds a float, as C reads it.
    if (p.type == CT_FLOAT) {
        // value.u is cleared first, so the four bytes after the float are zero once it is copied
        // in.
        float f = float(value.d);
        value.u = 0;
        memcpy(&value, &f, sizeof f);
    }
    // BuildArgs reserves one cell per parameter, so this push_back never reallocates and pointers
    // already handed to C stay valid.
    a->cells.push_back(value);
    // The cell's index is kept, not its address, for ReadBack to find it.
    a->back.push_back({ref, nullptr, nullptr, &p, a->cells.size() - 1});
    Add(a, CT_POINTER, Pointer(&a->cells.back()));
    return true;
}

bool AddFixed(Interpreter* frame, CallArgs* a, uint32_t* at, const CParam& p) {
    // n is the 1-based argument number used in messages; *at then moves past this argument.
    uint32_t n = *at + 1;
    VarRef* ref = GetArgRaw(frame, (*at)++);
    if (!ref) return false;
    CValue value;
    value.u = 0;
    switch (p.kind) {
    case CP_SCALAR:
        if (!NumberToC(frame, n, ref, p, &value)) return false;
        Add(a, p.type, value);
        return true;
    case CP_PTR:
        if (!ReadAddress(ref, &value.u)) return WrongKind(frame, n, "a handle or 0", p);
        Add(a, CT_POINTER, value);
        return true;
    case CP_STR:
        return AddText(frame, a, n, ref, p);
    case CP_BUF:
        if (!IsOneDimensional(ref) || !IsNumeric(ref))
            return WrongKind(frame, n, "a one-dimensional array", p);
        // A buffer passes the array's own storage with no copy, so C writes straight into the
        // variable.
        Add(a, CT_POINTER, Pointer(GetElementPtr(ref, 0)));
        return true;
    case CP_FILE: {
        FileRef file;
        if (!ValidateFileVar(frame, ref, &file)) return false;
        Add(a, CT_POINTER, Pointer(file.stream));
        return true;
    }
    case CP_STRUCT: {
        // A structure parameter takes a second Kro argument: ref is the description and the next
        // argument is its data.
        VarRef* data = GetArgRaw(frame, (*at)++);
        return data && AddStructure(frame, a, ref, data, p);
    }
    default:
        // Every other parameter kind is passed as a cell.
        return AddCell(frame, a, n, ref, p);
    }
}

// After "...": a long or byte as int64, a float as double, a handle as its
// address, a text as a copy.
bool AddVariadic(Interpreter* frame, CallArgs* a, uint32_t at) {
    VarRef* ref = GetArgRaw(frame, at);
    if (!ref) return false;
    CValue value;
    value.u = 0;
    // The order matters: a float becomes a double and a byte or long becomes int64 before handles
    // and texts are tried, much as C promotes arguments after "...".
    if (IsScalarRef(ref) && ref->block->type == KRO_FLOAT) {
        value.d = GetFloat(ref);
        Add(a, CT_DOUBLE, value);
    } else if (IsScalarRef(ref) && IsNumeric(ref)) {
        value.i = ref->block->type == KRO_BYTE ? GetByte(ref) : GetLong(ref);
        Add(a, CT_SINT64, value);
    } else if (IsHandle(ref)) {
        ReadAddress(ref, &value.u);
        Add(a, CT_POINTER, value);
    } else if (ref->block->type == KRO_BYTE && IsOneDimensional(ref)) {
        Add(a, CT_POINTER, Pointer(CopyText(a, ref)));
    } else {
        RuntimeError(frame, MSG_6215, int(at + 1), "a number, a text or a handle", "...");
        return false;
    }
    return true;
}

}  // namespace

bool BuildArgs(Interpreter* frame, const CSignature* s, CallArgs* a) {
    // given counts only the procedure's own arguments: 5 arguments in all give 2.
    uint32_t given = ArgCount(frame) - kFirstCallArgument;
    // A variadic signature needs at least kroArguments; any other needs exactly that many.
    if (given < s->kroArguments || (!s->variadic && given != s->kroArguments)) {
        RuntimeError(frame, MSG_6214, s->variadic ? "at least " : "", int(s->kroArguments),
                     int(given));
        return false;
    }
    a->cells.reserve(s->params.size());
    uint32_t at = kFirstCallArgument;
    for (const CParam& p : s->params)
        if (!AddFixed(frame, a, &at, p)) return false;
    // Whatever remains after the fixed parameters goes through AddVariadic.
    for (; at < ArgCount(frame); at++)
        if (!AddVariadic(frame, a, at)) return false;
    return true;
}

// Each variable takes the value C left, whatever type it held before.
bool ReadBack(Interpreter* frame, CallArgs* a) {
    for (const WriteBack& w : a->back) {
        if (w.description) {
            if (!ConvertFromBytes(frame, w.target, w.buffer, w.description, BigEndianMode(frame)))
                return false;
            continue;
        }
        CValue raw = a->cells[w.cell];
        CParam as = *w.param;
        // The kind is rewritten so that ValueFromC reads the cell's contents as a plain scalar or
        // pointer.
        as.kind = as.type == CT_POINTER ? CP_PTR : CP_SCALAR;
        CValue value = raw;
        switch (as.type) {
        // Each narrow type is cut to its width and then extended: with raw 0xFF, CT_SINT8 gives -1
        // and CT_UINT8 gives 255.
        case CT_SINT8: value.i = int8_t(raw.u); break;
        case CT_UINT8: value.u = uint8_t(raw.u); break;
        case CT_SINT16: value.i = int16_t(raw.u); break;
        case CT_UINT16: value.u = uint16_t(raw.u); break;
        case CT_SINT32: value.i = int32_t(raw.u); break;
        case CT_UINT32: value.u = uint32_t(raw.u); break;
        // The float is read from the four bytes that AddCell stored.
        case CT_FLOAT: {
            float f;
            memcpy(&f, &raw, sizeof f);
            value.d = f;
            break;
        }
        default: break;
        }
        VarRef* result = ValueFromC(frame, as, value);
        if (!result) return false;
        // Undefining the variable first lets Assign give it the result's type, whatever type it
        // held before.
        Undefine(w.target);
        int ok = Assign(w.target, frame, result);
        // The temporary is freed whether or not the assignment succeeded.
        FreeVar(result);
        if (!ok) return false;
    }
    return true;
}
