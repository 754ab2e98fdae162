// The scan of one format piece against a text: for every piece it takes, the
// result, the %n count and the stored value are the C library's.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/std/scanf_text.h"

namespace {

const char* const kInputs[] = {
    "", " ", "  \t\n", "12", "  12", "-12", "+7", "-", "+", "- 3", "x", "12x", "12 34",
    "0", "007", "4294967295", "-4294967297", "123456789012345678", "abc", "  abc def",
    ";12;x", "; 12", ";", "a", " a", "ab", "a5", "b5", "12;3.5", "\t;\t9",
};

const char* const kPieces[] = {
    "%n", " %n", ";%n", " ; %n", "a%n", "ab %n",
    "%ld%n", " %ld%n", ";%ld%n", "; %ld%n", "a%ld%n",
    "%lu%n", ";%lu%n",
    "%c%n", " %c%n", ";%c%n", "a%c%n",
    "%1000ms%n", ";%1000ms%n", "%2ms%n", " %1ms%n",
};

enum Target { T_NONE, T_LONG, T_CHAR, T_WORD };

Target TargetOf(const char* piece) {
    if (strstr(piece, "ld") || strstr(piece, "lu")) return T_LONG;
    if (strstr(piece, "ms")) return T_WORD;
    if (strstr(piece, "%c")) return T_CHAR;
    return T_NONE;
}

// What the C library does with the piece, as text for comparison.
std::string ByLibrary(const char* input, const char* piece, Target target) {
    int n = -1, r;
    long l = 0;
    unsigned char c = 0;
    char* word = nullptr;
    switch (target) {
    case T_LONG: r = sscanf(input, piece, &l, &n); break;
    case T_CHAR: r = sscanf(input, piece, &c, &n); break;
    case T_WORD: r = sscanf(input, piece, &word, &n); break;
    default: r = sscanf(input, piece, &n); break;
    }
    std::string out = std::to_string(r) + "/" + std::to_string(n);
    if (n >= 0 && r == 1) {
        if (target == T_LONG) out += "/" + std::to_string(l);
        if (target == T_CHAR) out += "/" + std::to_string(c);
        if (target == T_WORD) out += "/" + std::string(word);
    }
    free(word);
    return out;
}

// The same by the piece reader; empty when it leaves the piece to the library.
std::string ByReader(const char* input, const char* piece, Target target) {
    int n = -1, r = -2;
    long l = 0;
    unsigned char c = 0;
    char* word = nullptr;
    void* at = target == T_LONG ? static_cast<void*>(&l)
             : target == T_CHAR ? static_cast<void*>(&c)
             : target == T_WORD ? static_cast<void*>(&word) : nullptr;
    if (!ScanTextPiece(input, piece, at, &n, &r)) return "";
    std::string out = std::to_string(r) + "/" + std::to_string(n);
    if (n >= 0 && r == 1) {
        if (target == T_LONG) out += "/" + std::to_string(l);
        if (target == T_CHAR) out += "/" + std::to_string(c);
        if (target == T_WORD) out += "/" + std::string(word);
    }
    free(word);
    return out;
}

TEST(ScanTextPiece, AgreesWithTheCLibraryOnEveryPieceItTakes) {
    int taken = 0;
    for (const char* piece : kPieces) {
        Target target = TargetOf(piece);
        for (const char* input : kInputs) {
            std::string mine = ByReader(input, piece, target);
            if (mine.empty()) continue;
            taken++;
            EXPECT_EQ(mine, ByLibrary(input, piece, target))
                << "piece \"" << piece << "\" input \"" << input << "\"";
        }
    }
    EXPECT_GT(taken, 500);
}

TEST(ScanTextPiece, LeavesOtherPiecesToTheCLibrary) {
    long l;
    int n, r;
    const char* const others[] = {"%lx%n", "%li%n", "%3ld%n", "%*ld%n", "%%%n", "%[a-z]%n",
                                  "%lf%n", "%ld"};
    for (const char* piece : others) EXPECT_FALSE(ScanTextPiece("12", piece, &l, &n, &r)) << piece;
    // A number that may pass the range of a long.
    EXPECT_FALSE(ScanTextPiece("1234567890123456789", "%ld%n", &l, &n, &r));
    // A conversion without a place for its value.
    EXPECT_FALSE(ScanTextPiece("12", "%ld%n", nullptr, &n, &r));
}

}  // namespace
