// Shared helpers of the front-end tests: a bare instance with its own macro
// and function tables, translation of text, and a readable token rendering.
#pragma once
#include <cstdlib>
#include <string>
#include "frontend/functiontable.h"
#include "eval/interpreter.h"
#include "frontend/macros.h"
#include "frontend/token.h"
#include "frontend/tokenizer.h"
#include "values/datablock.h"

// Owns a zero-filled Interpreter with fresh root macro and function tables; every other field
// stays zero, so status, sourceName and position start empty.
struct TestInstance {
    Interpreter* interp;
    TestInstance() {
        // The struct is set up with calloc and released with free, so the fields not assigned here
        // are zero.
        interp = static_cast<Interpreter*>(calloc(1, sizeof(Interpreter)));
        interp->macros = CreateMacroTable(nullptr);
        interp->functions = CreateFunctionTable(nullptr);
    }
    ~TestInstance() {
        // The tables are freed first, while the interpreter that points to them still exists.
        FreeFunctionTable(interp->functions);
        FreeMacroTable(interp->macros);
        free(interp);
    }
    // Passes on whatever LookupFunction returns; callers such as PpRun::Global treat null as "no
    // such function".
    FunctionRecord* Function(const char* name) const { return LookupFunction(interp->functions, name); }
};

// Scalars render as "#" plus the number (a float 2.5 gives "#2.5f"), bytes in single quotes and
// text arrays in double quotes. A text that is not a literal gets "!nolit", and other arrays
// render as characters in braces separated by commas.
inline std::string ValueText(const VarRef* ref) {
    const DataBlock* b = ref->block;
    char buf[64];
    if (b->dims == 0) {
        if (b->type == KRO_INT) return "#" + std::to_string(GetLong(ref));
        if (b->type == KRO_FLOAT) {
            snprintf(buf, sizeof buf, "#%g", GetFloat(ref));
            return std::string(buf) + "f";
        }
        if (b->type == KRO_BYTE) return std::string("'") + char(GetByte(ref)) + "'";
        return "?";
    }
    // GetSpan gives the highest index and the loop includes it, so a high of 2 prints three
    // elements.
    int32_t high = GetSpan(ref, nullptr);
    const char* data = static_cast<const char*>(GetElementPtr(ref, 0));
    if (b->isText) return std::string("\"") + (data ? data : "") + "\"" + (ref->literal ? "" : "!nolit");
    std::string out = "{";
    for (int32_t i = 0; i <= high; ++i) out += (i ? "," : "") + std::string(1, data[i]);
    return out + "}";
}

// Non-marker tokens in order; markers shown only with `markers`.
inline std::string Render(const Token* t, bool markers = false) {
    std::string out;
    for (; t; t = t->next) {
        std::string s;
        switch (t->code) {
        // Markers skip the rest of the loop body through continue, so when hidden they add no
        // separator either.
        case TK_FILE: if (!markers) continue; s = std::string("F<") + (t->operand.text ? t->operand.text : "") + ">"; break;
        case TK_LINE: if (!markers) continue; s = "L" + std::to_string(t->operand.line); break;
        case TK_PENDING: s = "PENDING"; break;
        case TK_NAME: s = t->operand.text; break;
        case TK_VALUE: s = ValueText(t->operand.ref); break;
        case TK_CALL_NAMED: s = std::string(t->operand.text) + "("; break;
        case TK_CALL_CLOSE: s = ")c"; break;
        case TK_ARG_COMMA: s = ",a"; break;
        case TK_LABEL: s = std::string(t->operand.text) + ":"; break;
        case TK_GOTO: s = std::string("goto ") + (t->operand.text ? t->operand.text : "?"); break;
        case TK_MEMBER: s = std::string(".") + (t->operand.text ? t->operand.text : "?"); break;
        case TK_CASE_COLON: s = ":case"; break;
        case TK_COND_COLON: s = ":?"; break;
        case TK_PLUS: s = "u+"; break;
        case TK_NEG: s = "u-"; break;
        default: s = CodeText(t->code); break;
        }
        // A space goes between tokens but never before the first one.
        out += (out.empty() ? "" : " ") + s;
    }
    return out;
}

inline const Token* Head(const Token* t) {
    while (t && t->prev) t = t->prev;
    return t;
}

// Every partner link is mutual.
inline bool PartnersMutual(const Token* t) {
    // The scan starts at the head, whatever token is passed in, and fails at the first token whose
    // partner does not point back to it.
    for (t = Head(t); t; t = t->next)
        if (t->partner && t->partner->partner != t) return false;
    return true;
}
