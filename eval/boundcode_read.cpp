// Reading bound data back into token lists. Every length, count and partner
// distance is checked against what is left of the data, so damaged data is
// refused instead of read past its end or run half-linked.
#include <cstdlib>
#include <cstring>
#include <vector>
#include "eval/boundcode.h"
#include "eval/boundcode_format.h"
#include "eval/calls.h"
#include "frontend/functiontable.h"
#include "eval/interpreter.h"
#include "reports/errors.h"
#include "frontend/token.h"
#include "values/datablock.h"
#include "values/environment.h"
#include "values/varlist.h"

namespace {

struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool ok;
};

bool Take(Reader& r, void* out, size_t n) {
    if (!r.ok || size_t(r.end - r.at) < n) return r.ok = false;
    memcpy(out, r.at, n);
    r.at += n;
    return true;
}

uint16_t TakeWord(Reader& r) {
    uint8_t b[2] = {0, 0};
    Take(r, b, 2);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t TakeLong(Reader& r) {
    uint32_t low = TakeWord(r);
    return low | uint32_t(TakeWord(r)) << 16;
}

size_t TakeCount(Reader& r) {
    uint16_t n = TakeWord(r);
    return n == kWideCount ? TakeLong(r) : n;
}

int32_t TakeSlot(Reader& r) {
    uint16_t slot = TakeWord(r);
    return slot == kWideSlot ? int32_t(TakeLong(r)) : int16_t(slot);
}

// A new string; null when the data ends first.
char* TakeString(Reader& r) {
    size_t n = TakeCount(r);
    if (!r.ok || size_t(r.end - r.at) < n) {
        r.ok = false;
        return nullptr;
    }
    char* text = static_cast<char*>(CheckedAlloc(n + 1));
    memcpy(text, r.at, n);
    text[n] = 0;
    r.at += n;
    return text;
}

// Found where the program's own globals are, or created there.
VarRef* GlobalNamed(Interpreter* interp, const char* name) {
    VarList* list = GlobalsForNewNames(interp);
    if (VarRef* found = FindVar(list, name)) return found;
    return CreateVar(list, name);
}

VarRef* NamedValue(Reader& r, Interpreter* interp, bool environment) {
    char* name = TakeString(r);
    if (!name) return nullptr;
    VarRef* ref = environment ? GetEnvVar(interp->environment, interp, name)
                              : GlobalNamed(interp, name);
    free(name);
    if (!ref) r.ok = false;
    return ref;
}

VarRef* ByteArray(Reader& r, bool text) {
    size_t n = TakeCount(r);
    if (!r.ok || size_t(r.end - r.at) < n || n > INT32_MAX) {
        r.ok = false;
        return nullptr;
    }
    VarRef* ref = AllocVarRef();
    NewVar(ref, KRO_BYTE, 1);
    if (n) PutData(ref, r.at, 0, n);
    r.at += n;
    // Texts come back as the tokenizer makes string constants.
    if (text) {
        MakeString(ref->block);
        ref->literal = 1;
    }
    return ref;
}

VarRef* Scalar(Reader& r, uint16_t type) {
    if (type > KRO_FLOAT || type == KRO_STRUCT) {
        r.ok = false;
        return nullptr;
    }
    uint8_t value[8] = {};
    if (!Take(r, value, ElementSize[type])) return nullptr;
    VarRef* ref = AllocVarRef();
    NewVar(ref, type, 0);
    if (type != KRO_UNKNOWN) WriteValue(ref, type, value);
    return ref;
}

VarRef* TakeValue(Reader& r, Interpreter* interp) {
    uint16_t kind = TakeWord(r);
    if (!r.ok) return nullptr;
    switch (kind) {
    case kValueEnvironment: return NamedValue(r, interp, true);
    case kValueGlobal: return NamedValue(r, interp, false);
    case kValueText: return ByteArray(r, true);
    case kValueBytes: return ByteArray(r, false);
    default: return Scalar(r, kind);
    }
}

// The list being built, with its non-marker tokens for partner look-ups.
struct List {
    Token* first = nullptr;
    Token* last = nullptr;
    std::vector<Token*> code;
};

bool LinkPartner(Reader& r, List& list, Token* close) {
    size_t back = TakeCount(r);
    size_t closeAt = list.code.size() - 1;  // the close is the last one taken
    if (!r.ok || back == 0 || back > closeAt) return r.ok = false;
    Token* open = list.code[closeAt - back];
    if (open->partner || !PairsWith(close->code, open->code)) return r.ok = false;
    open->partner = close;
    close->partner = open;
    return true;
}

// A slot names one of the function's parameters (below 0) or locals.
bool TakeLocal(Reader& r, const FunctionRecord* record, Token* t) {
    int32_t slot = TakeSlot(r);
    if (!r.ok || slot < -record->paramCount || slot >= record->nameCount - record->paramCount)
        return r.ok = false;
    t->operand.slot = slot;
    return true;
}

bool TakeOperand(Reader& r, Interpreter* interp, const FunctionRecord* record, List& list,
                 Token* t) {
    switch (BoundOperandOf(t->code)) {
    case OPERAND_TEXT: t->operand.text = TakeString(r); break;
    case OPERAND_VALUE: t->operand.ref = TakeValue(r, interp); break;
    case OPERAND_SLOT: TakeLocal(r, record, t); break;
    case OPERAND_PARTNER: LinkPartner(r, list, t); break;
    case OPERAND_NONE: break;
    case OPERAND_REFUSED: r.ok = false; break;
    }
    return r.ok;
}

// Every opening bracket must have found its partner by the function's end.
bool AllPaired(const List& list) {
    for (const Token* t : list.code) {
        bool opens = t->code == TK_GROUP_OPEN || t->code == TK_INDEX_OPEN ||
                     t->code == TK_BLOCK_OPEN || t->code == TK_CALL_NAMED || t->code == TK_COND;
        if (opens && !t->partner) return false;
    }
    return !list.code.empty() && list.first->code == TK_BLOCK_OPEN;
}

bool TakeTokens(Reader& r, Interpreter* interp, const FunctionRecord* record, List& list) {
    for (;;) {
        uint16_t code = TakeWord(r);
        if (!r.ok) return false;
        if (code == kFunctionEnd) return AllPaired(list) || (r.ok = false);
        Token* t = NewToken(list.last);
        t->code = int16_t(code);
        if (!list.first) list.first = t;
        list.last = t;
        if (!IsMarker(t)) list.code.push_back(t);
        if (!TakeOperand(r, interp, record, list, t)) return false;
    }
}

// The parameter and local names of the prepared function.
bool TakeNames(Reader& r, FunctionRecord* record) {
    size_t slots = TakeCount(r);
    size_t params = TakeCount(r);
    // Every name takes at least its count word, so a count the data cannot
    // hold is refused before anything is allocated for it.
    if (!r.ok || params > slots || slots > size_t(r.end - r.at) / 2) return r.ok = false;
    record->prepared = 1;
    record->paramCount = int32_t(params);
    record->names = static_cast<char**>(CheckedCalloc(slots ? slots : 1, sizeof(char*)));
    for (size_t i = 0; i < slots && r.ok; i++) {
        record->names[i] = TakeString(r);
        if (r.ok) record->nameCount = int32_t(i + 1);
    }
    return r.ok;
}

bool TakeFunction(Reader& r, Interpreter* interp) {
    char* name = TakeString(r);
    FunctionRecord* record = NewScriptFunction(name ? name : "", nullptr);
    free(name);
    List list;
    if (TakeNames(r, record)) TakeTokens(r, interp, record, list);
    record->code = list.first;
    if (!r.ok) {
        FreeFunctionRecord(record);
        return false;
    }
    AddFunction(interp->functions, record);
    return true;
}

bool CheckMatches(const uint8_t* data, size_t size) {
    if (size < 6) return false;
    const uint8_t* tail = data + size - 6;
    if ((tail[0] | tail[1] << 8) != kCheckRecord) return false;
    uint32_t stored = uint32_t(tail[2]) | uint32_t(tail[3]) << 8 | uint32_t(tail[4]) << 16 |
                      uint32_t(tail[5]) << 24;
    return stored == BoundCheck(data, size - 6);
}

}  // namespace

bool DecodeProgram(Interpreter* interp, const uint8_t* data, size_t size) {
    if (!CheckMatches(data, size)) return false;
    Reader r{data, data + size - 6, true};
    while (r.ok && r.at < r.end) {
        uint16_t marker = TakeWord(r);
        if (r.ok && marker != kFunctionStart) return false;
        if (r.ok) TakeFunction(r, interp);
    }
    return r.ok;
}
