// Scanning one step of a format against a text: white space, literal
// characters, one integer, character or word conversion and the closing
// %n, with the C library's results (EOF when the input ends before the
// conversion, 0 when it does not match).
#include "lib/std/scanf_text.h"
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "host/memory.h"

namespace {

enum Kind { NONE, SIGNED, UNSIGNED, CHAR, WORD };

struct Piece {
    const char* literal;   // up to literalEnd
    const char* literalEnd;
    Kind kind;
    long width;            // WORD only
};

bool IsSpace(unsigned char c) { return isspace(c) != 0; }

// Splits the piece; false for anything this reader does not take.
bool ParsePiece(const char* piece, Piece* out) {
    const char* p = piece;
    while (*p && *p != '%') p++;
    out->literal = piece;
    out->literalEnd = p;
    out->kind = NONE;
    out->width = 0;
    if (strcmp(p, "%n") == 0) return true;
    p++;
    if (p[0] == 'l' && (p[1] == 'd' || p[1] == 'u')) {
        out->kind = p[1] == 'd' ? SIGNED : UNSIGNED;
        p += 2;
    } else if (p[0] == 'c') {
        out->kind = CHAR;
        p++;
    } else if (isdigit(static_cast<unsigned char>(p[0]))) {
        char* end;
        out->width = strtol(p, &end, 10);
        if (end[0] != 'm' || end[1] != 's' || out->width <= 0) return false;
        out->kind = WORD;
        p = end + 2;
    } else {
        return false;
    }
    return strcmp(p, "%n") == 0;
}

// Literal text: white space takes any run of white space, other characters
// must match. 1 matched, 0 mismatch, EOF input ended.
int MatchLiteral(const Piece& piece, const char** in, bool* skipSpace) {
    for (const char* f = piece.literal; f < piece.literalEnd; f++) {
        unsigned char fc = static_cast<unsigned char>(*f);
        if (IsSpace(fc)) {
            *skipSpace = true;
            continue;
        }
        if (*skipSpace) {
            while (IsSpace(static_cast<unsigned char>(**in))) (*in)++;
            *skipSpace = false;
        }
        if (!**in) return EOF;
        if (static_cast<unsigned char>(**in) != fc) return 0;
        (*in)++;
    }
    return 1;
}

// Digits of %ld or %lu; false (leaving the caller to decide) when there are
// so many that the value may pass the range of a long.
bool ReadInteger(const char** in, Kind kind, long* value, int* result) {
    const char* p = *in;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* digits = p;
    unsigned long magnitude = 0;
    while (isdigit(static_cast<unsigned char>(*p))) magnitude = magnitude * 10 + (*p++ - '0');
    if (p - digits > 18) return false;
    if (p == digits) {
        *result = 0;
        return true;
    }
    unsigned long bits = negative ? 0 - magnitude : magnitude;
    *value = kind == SIGNED ? (negative ? -static_cast<long>(magnitude)
                                        : static_cast<long>(magnitude))
                            : static_cast<long>(bits);
    *in = p;
    *result = 1;
    return true;
}

}  // namespace

bool ScanTextPiece(const char* input, const char* piece, void* target, int* consumed,
                   int* result) {
    Piece parsed;
    if (!ParsePiece(piece, &parsed) || (parsed.kind != NONE && !target)) return false;
    const char* in = input;
    bool skipSpace = false;
    *consumed = -1;
    int matched = MatchLiteral(parsed, &in, &skipSpace);
    if (matched != 1) {
        *result = matched;
        return true;
    }
    // Conversions but %c skip white space first; %c and %n only after white
    // space in the format.
    if (skipSpace || (parsed.kind != CHAR && parsed.kind != NONE))
        while (IsSpace(static_cast<unsigned char>(*in))) in++;
    int assigned = 0;
    if (parsed.kind != NONE) {
        if (!*in) {
            *result = EOF;
            return true;
        }
        if (parsed.kind == CHAR) {
            *static_cast<unsigned char*>(target) = static_cast<unsigned char>(*in++);
        } else if (parsed.kind == WORD) {
            const char* start = in;
            while (*in && !IsSpace(static_cast<unsigned char>(*in)) && in - start < parsed.width)
                in++;
            size_t length = static_cast<size_t>(in - start);
            char* word = static_cast<char*>(CheckedAlloc(length + 1));
            memcpy(word, start, length);
            word[length] = 0;
            *static_cast<char**>(target) = word;
        } else {
            long value = 0;
            int read = 0;
            if (!ReadInteger(&in, parsed.kind, &value, &read)) return false;
            if (!read) {
                *result = 0;
                return true;
            }
            *static_cast<long*>(target) = value;
        }
        assigned = 1;
    }
    *consumed = static_cast<int>(in - input);
    *result = assigned;
    return true;
}
