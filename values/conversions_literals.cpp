// Literals from text: quoted characters with their escapes, brace lists of
// numbers, and ParseLiteral, which picks the parser and assigns the value.
#include "values/characters.h"
#include "values/conversions.h"
#include "values/datablock.h"

namespace {

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) p++;
    return p;
}

// Decodes the escape whose character follows the backslash at `p`; returns
// the byte and moves `p` past what it used.
uint8_t DecodeEscape(const char*& p) {
    int used = 0;
    char c = *p;
    // Up to three octal digits with limit 255. "\101" is 65, while "\400" gives 0 after two
    // digits, leaving the last 0 as a plain character.
    if (c >= '0' && c <= '7') {
        uint8_t value = uint8_t(ParseDigits(p, 8, 3, 255, &used));
        p += used;
        return value;
    }
    // Up to two hex digits after the x. "\x" with none gives 0 and uses only the x.
    if (c == 'x' || c == 'X') {
        uint8_t value = uint8_t(ParseDigits(p + 1, 16, 2, 255, &used));
        p += 1 + used;
        return value;
    }
    p++;
    switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    // Any other character stands for itself, so "\'" and "\\" give the quote and the backslash.
    default: return uint8_t(c);
    }
}

// A single-quoted text of one character is that byte as a scalar.
VarRef* SingleQuoted(VarRef* bytes, int32_t count) {
    // '' holds no literal. 'ab' stays a byte array, which single quotes leave without text marking
    // or terminator.
    if (count == 0) {
        FreeVar(bytes);
        return nullptr;
    }
    if (count > 1) return bytes;
    VarRef* scalar = AllocVarRef();
    NewVar(scalar, KRO_BYTE, 0);
    scalar->block->value.b = GetByteAt(bytes, 0);
    FreeVar(bytes);
    return scalar;
}

// Replaces an integer list by a float list holding the same values.
VarRef* ToFloatList(VarRef* list, int32_t count) {
    VarRef* floats = AllocVarRef();
    NewVar(floats, KRO_FLOAT, 1);
    // GetLongAt reads the integers stored so far, so "{1, 2.5}" keeps 1 as 1.0.
    for (int32_t i = 0; i < count; i++) SetFloatAt(floats, GetLongAt(list, i), i);
    FreeVar(list);
    return floats;
}

}  // namespace

VarRef* ParseQuoted(const char* text, const char** end) {
    char quote = text[0];
    if (quote != '"' && quote != '\'' && quote != '`') return nullptr;
    VarRef* bytes = AllocVarRef();
    NewVar(bytes, KRO_BYTE, 1);
    // Double quotes and backticks make text; backticks also take backslashes literally.
    if (quote != '\'') MakeString(bytes->block);
    const char* p = text + 1;
    int32_t count = 0;
    while (*p && *p != quote) {
        uint8_t c;
        if (*p == '\\' && quote != '`') {
            if (!*++p) break;   // a backslash at the very end leaves it open
            c = DecodeEscape(p);
        } else {
            c = uint8_t(*p++);
        }
        PutByte(bytes, c, count++);
    }
    if (*p != quote) {
        FreeVar(bytes);
        return nullptr;
    }
    if (end) *end = p + 1;
    if (quote == '\'') return SingleQuoted(bytes, count);
    // Text gets a zero byte after its count characters.
    PutByte(bytes, 0, count);
    return bytes;
}

VarRef* ParseNumberList(const char* text, const char** end) {
    if (*text != '{') return nullptr;
    VarRef* list = AllocVarRef();
    NewVar(list, KRO_INT, 1);
    bool isFloat = false;
    int32_t count = 0;
    const char* p = text + 1;
    bool missing = false;
    // While the list is integer, each item is read both ways. The first item that reads further as
    // a double turns the whole list to floats, and later items are read only as doubles, so "0x10"
    // then fails.
    for (;;) {
        p = SkipBlanks(p);
        const char* doubleEnd;
        double real = ParseDouble(p, &doubleEnd);
        const char* unsignedEnd = p;
        uint32_t whole = isFloat ? 0 : ParseUnsigned(p, &unsignedEnd, 0);
        if (!isFloat && doubleEnd > unsignedEnd) {
            list = ToFloatList(list, count);
            isFloat = true;
        }
        const char* after = isFloat ? doubleEnd : unsignedEnd;
        // An item that reads nothing fails the list, so "{}" and "{1,}" give null.
        if (after == p) {
            missing = true;
            break;
        }
        if (isFloat) SetFloatAt(list, real, count);
        else SetLongAt(list, int32_t(whole), count);
        count++;
        p = SkipBlanks(after);
        if (*p != ',') break;
        p++;
    }
    if (missing || *p != '}') {
        FreeVar(list);
        return nullptr;
    }
    if (end) *end = p + 1;
    return list;
}

int ParseLiteral(VarRef* destination, Interpreter* interp, const char* text, int* assigned,
                 int whole, const char** end) {
    *assigned = 0;
    const char* p = SkipBlanks(text);
    const char* after = p;
    VarRef* value;
    if (*p == '"' || *p == '\'' || *p == '`') value = ParseQuoted(p, &after);
    else if (*p == '{') value = ParseNumberList(p, &after);
    else value = ParseNumber(p, &after);
    // No literal is not an error: 1 is returned with assigned left 0, so the caller can read the
    // text another way.
    if (!value) return 1;
    int ok = 1;
    // With whole set, nothing may follow, not even a blank, so "12 " assigns nothing.
    if (!whole || *after == 0) {
        ok = Assign(destination, interp, value);
        *assigned = 1;
        if (end) *end = after;
    }
    // The parsed temporary is freed whether or not it was assigned.
    FreeVar(value);
    return ok;
}
