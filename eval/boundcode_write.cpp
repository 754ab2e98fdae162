// Writing token code as bound data: each script function as a block of
// token records, then a check record over everything before it.
#include <cstring>
#include "eval/boundcode.h"
#include "eval/boundcode_format.h"
#include "eval/calls.h"
#include "frontend/functiontable.h"
#include "eval/interpreter.h"
#include "frontend/token.h"
#include "values/datablock.h"
#include "values/varlist.h"

namespace {

// Bytes are appended to `out`; `ok` is cleared by anything the format cannot hold, and
// EncodeProgram returns it so a refused program is reported rather than loaded.
struct Writer {
    std::string* out;
    bool ok;
};

// Low byte first, as the reader's TakeWord puts the two bytes back together.
void PutWord(Writer& w, uint16_t value) {
    w.out->push_back(char(value & 0xFF));
    w.out->push_back(char(value >> 8));
}

void PutBytes(Writer& w, const void* data, size_t n) {
    w.out->append(static_cast<const char*>(data), n);
}

void PutLong(Writer& w, uint32_t value) {
    PutWord(w, uint16_t(value & 0xFFFF));
    PutWord(w, uint16_t(value >> 16));
}

// Counts up to 0xFFFE take one word, but 0xFFFF itself is the wide marker and must go wide. For
// example, 70000 is written as 0xFFFF followed by the 32-bit 70000, six bytes in all.
void PutCount(Writer& w, size_t n) {
    if (n > UINT32_MAX) {
        w.ok = false;
        return;
    }
    if (n < kWideCount) return PutWord(w, uint16_t(n));
    PutWord(w, kWideCount);
    PutLong(w, uint32_t(n));
}

// INT16_MIN is left out of the short form because its pattern 0x8000 is kWideSlot. For example,
// -40000 is written as 0x8000 and then its 32 bits, which the reader turns back into a signed
// value.
void PutSlot(Writer& w, int32_t slot) {
    if (slot > INT16_MIN && slot <= INT16_MAX) return PutWord(w, uint16_t(int16_t(slot)));
    PutWord(w, kWideSlot);
    PutLong(w, uint32_t(slot));
}

void PutCounted(Writer& w, const void* data, size_t n) {
    PutCount(w, n);
    PutBytes(w, data, n);
}

// A null text is written as the empty string, so it is read back as an empty string and not as
// null.
void PutString(Writer& w, const char* text) { PutCounted(w, text ? text : "", text ? strlen(text) : 0); }

// The instance's own list is searched first, then each parent outward; the first list that knows
// the variable gives its name.
const char* GlobalName(Interpreter* interp, const VarRef* ref) {
    for (const VarList* list = interp->globals; list; list = list->parent)
        if (const char* name = NameOfVar(list, ref)) return name;
    return nullptr;
}

// A scalar is written as its type code followed by ElementSize[type] raw bytes. A structure goes
// out as KRO_UNKNOWN, because the reader refuses the structure code.
void PutLiteral(Writer& w, const VarRef* ref) {
    if (IsScalarRef(ref)) {
        int type = ref->block->type;
        if (type == KRO_STRUCT) type = KRO_UNKNOWN;  // no literal is a structure
        PutWord(w, uint16_t(type));
        uint8_t value[8];
        ReadValue(ref, type, value);
        PutBytes(w, value, ElementSize[type]);
        return;
    }
    // Only one-dimensional arrays of one-byte elements can be written; anything else clears `ok`.
    if (ref->block->elemSize != 1 || RemainingDims(ref) != 1) {
        w.ok = false;  // literals of the source are texts and byte arrays only
        return;
    }
    PutWord(w, ref->block->isText ? kValueText : kValueBytes);
    // A negative highest index means the array is empty, which is written as count 0. For example,
    // a highest index of 4 writes 5 bytes starting at element 0.
    int32_t highest = GetSpan(ref, nullptr);
    const void* data = highest >= 0 ? GetElementPtr(ref, 0) : nullptr;
    PutCounted(w, data, data ? size_t(highest) + 1 : 0);
}

// A variable is written by name, a literal by value.
void PutValue(Writer& w, Interpreter* interp, const VarRef* ref) {
    // Only a variable that some frame holds is written by name, looked up first in the environment
    // and then among the globals. Anything else, or a held variable without a name, is written by
    // value.
    if (Holders(ref) != 0) {
        if (const char* name = NameOfVar(interp->environment, ref)) {
            PutWord(w, kValueEnvironment);
            PutString(w, name);
            return;
        }
        if (const char* name = GlobalName(interp, ref)) {
            PutWord(w, kValueGlobal);
            PutString(w, name);
            return;
        }
    }
    PutLiteral(w, ref);
}

// How many tokens back the partner stands, markers not counted.
size_t PartnerDistance(const Token* close) {
    size_t n = 0;
    for (const Token* t = close->prev; t && t != close->partner; t = t->prev)
        if (!IsMarker(t)) ++n;
    return n + 1;
}

// The switch mirrors the reader's TakeOperand, so every code carries exactly the operand that is
// read back for it.
void PutToken(Writer& w, Interpreter* interp, const Token* t) {
    PutWord(w, uint16_t(t->code));
    switch (BoundOperandOf(t->code)) {
    case OPERAND_TEXT: PutString(w, t->operand.text); break;
    case OPERAND_VALUE: PutValue(w, interp, t->operand.ref); break;
    case OPERAND_SLOT: PutSlot(w, t->operand.slot); break;
    case OPERAND_PARTNER:
        if (!t->partner) w.ok = false;
        else PutCount(w, PartnerDistance(t));
        break;
    case OPERAND_NONE: break;
    case OPERAND_REFUSED: w.ok = false; break;
    }
}

// A function that was never run is prepared here, so its names go out as slots and value tokens;
// the reader marks every function it reads as prepared.
void PutFunction(Writer& w, Interpreter* interp, FunctionRecord* record) {
    if (!record->prepared) {
        if (!PrepareFunction(record, interp)) {
            w.ok = false;
            return;
        }
        record->prepared = 1;
    }
    PutWord(w, kFunctionStart);
    PutString(w, record->name);
    // Names follow the slot count, so that a bound program's messages name
    // its variables as the source run's do.
    PutCount(w, size_t(record->nameCount));
    // The reader refuses a parameter count larger than the slot count written before it.
    PutCount(w, size_t(record->paramCount));
    for (int32_t i = 0; i < record->nameCount; i++) PutString(w, record->names[i]);
    // Tokens stop at the first failure; the end word is still written, but `ok` stays false.
    for (const Token* t = record->code; t && w.ok; t = t->next) PutToken(w, interp, t);
    PutWord(w, kFunctionEnd);
}

}  // namespace

// Only script functions are written, and writing stops at the first failure. Bytes already in
// `out` before `start` are kept and left out of the check.
bool EncodeProgram(Interpreter* interp, std::string* out) {
    Writer w{out, true};
    size_t start = out->size();
    for (FunctionNode* node = interp->functions->head; node && w.ok; node = node->next)
        if (node->record->kind == FUNCTION_SCRIPT) PutFunction(w, interp, node->record);
    // The check is taken before its own record is appended, so the record forms the last six bytes
    // that CheckMatches reads.
    uint32_t check = BoundCheck(reinterpret_cast<const uint8_t*>(out->data()) + start,
                                out->size() - start);
    PutWord(w, kCheckRecord);
    uint8_t bytes[4] = {uint8_t(check), uint8_t(check >> 8), uint8_t(check >> 16),
                        uint8_t(check >> 24)};
    PutBytes(w, bytes, 4);
    return w.ok;
}
