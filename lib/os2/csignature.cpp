// Parsing C signatures: words, '*', '(', ')', ',' and "...", with a name
// after a type ignored. Sizes are those of this platform (LP64).
#include "lib/os2/csignature.h"

#include <cctype>
#include <cstring>

namespace {

// One accepted type word and the C type it stands for. Several words share a type, such as long
// and int64.
struct ScalarWord {
    const char* word;
    CType type;
};

// FindScalar searches in this order and matches whole words with case, so "Int" is an unknown
// type.
const ScalarWord kScalars[] = {
    {"int8", CT_SINT8},     {"uint8", CT_UINT8},    {"int16", CT_SINT16},
    {"uint16", CT_UINT16},  {"int32", CT_SINT32},   {"uint32", CT_UINT32},
    {"int64", CT_SINT64},   {"uint64", CT_UINT64},  {"float", CT_FLOAT},
    {"double", CT_DOUBLE},  {"char", CT_SINT8},     {"uchar", CT_UINT8},
    {"short", CT_SINT16},   {"ushort", CT_UINT16},  {"int", CT_SINT32},
    {"uint", CT_UINT32},    {"bool", CT_UINT8},     {"long", CT_SINT64},
    {"ulong", CT_UINT64},   {"size_t", CT_UINT64},  {"ssize_t", CT_SINT64},
    {"off_t", CT_SINT64},   {"time_t", CT_SINT64},
};

// The parse position. start stays at the text's beginning so that at minus start gives the error
// column, and problem holds the message of the failure.
struct Reader {
    const char* start;
    const char* at;
    const char* problem;
};

void SkipSpace(Reader* r) {
    while (*r->at == ' ' || *r->at == '\t') r->at++;
}

// The next word (letters, digits, '_'), or an empty string.
std::string Word(Reader* r) {
    SkipSpace(r);
    const char* begin = r->at;
    while (isalnum(static_cast<unsigned char>(*r->at)) || *r->at == '_') r->at++;
    // Empty when at does not stand on a word character; at is then left just after the skipped
    // spaces.
    return std::string(begin, r->at);
}

bool Take(Reader* r, char c) {
    SkipSpace(r);
    if (*r->at != c) return false;
    r->at++;
    return true;
}

const ScalarWord* FindScalar(const std::string& word) {
    for (const ScalarWord& s : kScalars)
        if (word == s.word) return &s;
    return nullptr;
}

// Records the message and returns false, so a caller can return Fail(...) directly; at stays where
// the fault is.
bool Fail(Reader* r, const char* problem) {
    r->problem = problem;
    return false;
}

// A type word and what may follow it ('*'), for a parameter or the result.
bool ReadType(Reader* r, bool isResult, CParam* p) {
    const char* begin = r->at;
    std::string word = Word(r);
    if (word.empty()) return Fail(r, isResult ? "a result type is expected" : "a type is expected");
    const ScalarWord* scalar = FindScalar(word);
    *p = CParam{CP_SCALAR, CT_POINTER, word == "bool", scalar ? scalar->word : nullptr};
    if (scalar) p->type = scalar->type;
    else if (word == "void") p->kind = CP_VOID, p->type = CT_VOID, p->name = "void";
    else if (word == "ptr") p->kind = CP_PTR, p->name = "ptr";
    else if (word == "str") p->kind = CP_STR, p->name = "str";
    else if (word == "buf") p->kind = CP_BUF, p->name = "buf";
    else if (word == "file") p->kind = CP_FILE, p->name = "file";
    else if (word == "struct") p->kind = CP_STRUCT, p->name = "struct*";
    else {
        // Rewound to the word's start, so the reported column points at the unknown word rather
        // than past it.
        r->at = begin;
        SkipSpace(r);
        return Fail(r, "unknown type");
    }
    bool star = Take(r, '*');
    if (p->kind == CP_STRUCT && !star) return Fail(r, "struct must be followed by '*'");
    // A '*' after a number type or ptr makes a cell: "int*" keeps the name "int", while "ptr*" is
    // named "ptr*".
    if (star && (p->kind == CP_SCALAR || p->kind == CP_PTR)) {
        p->name = p->kind == CP_PTR ? "ptr*" : p->name;
        p->kind = CP_CELL;
    } else if (star && p->kind != CP_STRUCT) {
        // Stepped back onto the '*' so the reported column points at it.
        r->at--;
        return Fail(r, "this type takes no '*'");
    }
    if (isResult) {
        // Cells, buf, file and struct* are refused as results.
        if (p->kind != CP_SCALAR && p->kind != CP_PTR && p->kind != CP_STR && p->kind != CP_VOID)
            return Fail(r, "a result must be void, a number type, ptr or str");
        return true;
    }
    if (p->kind == CP_VOID) return Fail(r, "void is no parameter type");
    return true;
}

bool ReadParams(Reader* r, CSignature* out) {
    if (Take(r, ')')) return true;
    // "(void)": no parameters, as C writes it.
    const char* mark = r->at;
    // Only "void" followed directly by ')' means no parameters. "void x)" rewinds here and then
    // fails in ReadType as a void parameter.
    if (Word(r) == "void" && Take(r, ')')) return true;
    r->at = mark;
    for (;;) {
        SkipSpace(r);
        // "..." is accepted only after at least one parameter, and only as the last thing before
        // ')'.
        if (strncmp(r->at, "...", 3) == 0) {
            if (out->params.empty()) return Fail(r, "'...' needs a parameter before it");
            r->at += 3;
            out->variadic = true;
            if (!Take(r, ')')) return Fail(r, "')' must follow '...'");
            return true;
        }
        CParam p;
        if (!ReadType(r, false, &p)) return false;
        const char* beforeName = r->at;
        std::string name = Word(r);
        // An optional name may follow the type. A scalar word, ptr or str in that place is taken
        // as a missing comma, as in "int double".
        if (!name.empty() && (FindScalar(name) || name == "ptr" || name == "str")) {
            r->at = beforeName;
            SkipSpace(r);
            return Fail(r, "',' is missing");
        }
        out->params.push_back(p);
        // A struct* parameter counts as two Kro arguments; every other kind counts as one.
        out->kroArguments += p.kind == CP_STRUCT ? 2 : 1;
        if (Take(r, ')')) return true;
        if (!Take(r, ',')) return Fail(r, "',' or ')' is expected");
    }
}

}  // namespace

// How a value crosses to C: a scalar as its own type, void as void, and every other kind (cells,
// ptr, str, buf, file, struct*) as a pointer.
CType TravelType(const CParam& param) {
    return param.kind == CP_SCALAR ? param.type : param.kind == CP_VOID ? CT_VOID : CT_POINTER;
}

// Clears the parameters, the variadic mark, the argument count and the plan before parsing. For
// example, "double (double x)" gives a double result, one double parameter and kroArguments 1.
bool ParseSignature(const char* text, CSignature* out, const char** problem, int* where) {
    Reader r{text, text, nullptr};
    out->text = text;
    out->params.clear();
    out->variadic = false;
    out->kroArguments = 0;
    out->plan = nullptr;
    bool ok = ReadType(&r, true, &out->result);
    if (ok && !Take(&r, '(')) ok = Fail(&r, "'(' is expected");
    if (ok) ok = ReadParams(&r, out);
    if (ok) {
        SkipSpace(&r);
        if (*r.at) ok = Fail(&r, "nothing may follow ')'");
    }
    // A call plan is built only for a fixed parameter list; a variadic signature leaves plan null
    // here.
    if (ok && !out->variadic) {
        std::vector<CType> types;
        for (const CParam& p : out->params) types.push_back(TravelType(p));
        out->plan = NewCallPlan(TravelType(out->result), types.data(), uint32_t(types.size()),
                                uint32_t(types.size()));
        if (!out->plan) ok = Fail(&r, "it cannot be called");
    }
    if (ok) return true;
    *problem = r.problem;
    *where = int(r.at - r.start) + 1;
    return false;
}
