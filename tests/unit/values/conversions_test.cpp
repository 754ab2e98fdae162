// Conversions: the element-type table, digit runs, unsigned and general
// number parsing, quoted text with escapes, number lists, ParseLiteral and
// encoding round trips.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "values/conversions.h"
#include "value_helpers.h"

namespace {

// The bytes of a parsed quoted text (up to count), or "<none>".
std::string Bytes(VarRef* r) {
    // A scalar gives its single byte. An array gives count bytes, which for double-quoted text
    // includes the terminator.
    if (!r) return "<none>";
    if (r->block->dims == 0) return std::string(1, char(GetByte(r)));
    std::string s;
    for (uint32_t i = 0; i < r->block->count; i++) s += char(GetByteAt(r, int32_t(i)));
    return s;
}

// EncodeValueText returns a heap string, which is freed here once it has been copied.
std::string Encode(VarRef* r) {
    char* text = EncodeValueText(r);
    std::string s = text;
    free(text);
    return s;
}

}  // namespace

TEST(Conversions, ScalarTable) {
    // Rows: to a byte, 0x1234 keeps its low byte 0x34, 300.9 gives 44 and -1.0 gives 255. To an
    // int, 2147483647.9 truncates to the maximum, while 2147483648.0, one past it, comes out as
    // -2147483648.
    struct Case { int dest; int src; double in; double out; } cases[] = {
        {KRO_BYTE, KRO_BYTE, 200, 200},   {KRO_BYTE, KRO_INT, 0x1234, 0x34},
        {KRO_BYTE, KRO_FLOAT, 300.9, 44}, {KRO_BYTE, KRO_FLOAT, -1.0, 255},
        {KRO_INT, KRO_BYTE, 255, 255},    {KRO_INT, KRO_INT, -7, -7},
        {KRO_INT, KRO_FLOAT, -2.7, -2},   {KRO_INT, KRO_FLOAT, 2147483647.9, 2147483647},
        {KRO_INT, KRO_FLOAT, -2147483648.9, -2147483648.0},
        {KRO_INT, KRO_FLOAT, 2147483648.0, -2147483648.0},
        {KRO_FLOAT, KRO_BYTE, 255, 255},  {KRO_FLOAT, KRO_INT, -5, -5},
        {KRO_FLOAT, KRO_FLOAT, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        // Eight bytes hold any of the three types. Values are packed with memcpy so that the
        // buffers carry the native layout ConvertScalar reads.
        uint8_t src[8] = {}, dst[8] = {};
        double converted = 0;
        if (c.src == KRO_BYTE) src[0] = uint8_t(c.in);
        if (c.src == KRO_INT) { int32_t v = int32_t(c.in); memcpy(src, &v, 4); }
        if (c.src == KRO_FLOAT) memcpy(src, &c.in, 8);
        ConvertScalar(dst, c.dest, src, c.src);
        if (c.dest == KRO_BYTE) converted = dst[0];
        if (c.dest == KRO_INT) { int32_t v; memcpy(&v, dst, 4); converted = v; }
        if (c.dest == KRO_FLOAT) memcpy(&converted, dst, 8);
        EXPECT_EQ(converted, c.out) << c.dest << " <- " << c.src << " " << c.in;
    }
}

TEST(Conversions, NonNumericTransfersNothing) {
    for (int dest = 0; dest <= 4; dest++)
        for (int src = 0; src <= 4; src++) {
            // Pairs where both types are numeric are skipped. Every other pair must leave the
            // destination's 9s untouched.
            if (dest >= KRO_BYTE && src >= KRO_BYTE) continue;
            uint8_t s[8] = {1, 2, 3, 4, 5, 6, 7, 8}, d[8] = {9, 9, 9, 9, 9, 9, 9, 9};
            ConvertScalar(d, dest, s, src);
            for (uint8_t b : d) EXPECT_EQ(b, 9);
        }
    // NaN converts to INT32_MIN.
    EXPECT_EQ(DoubleToLong(NAN), INT32_MIN);
}

TEST(Conversions, DigitRuns) {
    // Each row gives the value returned and the number of digits consumed. "101" in octal reads
    // all three digits as 65, "12:" stops at the colon, and "9" is no octal digit, so nothing is
    // used. "777" against limit 255 gives 0 after two digits, and "123456789" in hex keeps only
    // the low 32 bits, 0x23456789.
    struct Case { const char* text; int radix; int max; uint32_t limit; uint32_t value; int used; } cases[] = {
        {"777", 8, 3, 255, 0, 2},          {"101", 8, 3, 255, 65, 3},
        {"fFz", 16, 2, 255, 255, 2},       {"zz", 36, 5, 0xFFFFFFFF, 35 * 36 + 35, 2},
        {"9", 8, 3, 255, 0, 0},            {"12:", 10, 9, 1000, 12, 2},
        {"123456789", 16, 32, 0xFFFFFFFF, 0x23456789, 9},
    };
    for (const Case& c : cases) {
        int used = -1;
        // used is preset to -1 so that a call which never writes it fails the check.
        EXPECT_EQ(ParseDigits(c.text, c.radix, c.max, c.limit, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

TEST(Conversions, UnsignedNumbers) {
    // With base 0, a leading 0 means octal and 0x means hex, and base 16 also accepts the 0X
    // prefix after leading spaces. "0x" alone consumes nothing. Decimal values past 2^32 - 1 stop
    // at 4294967295, while the long hex value keeps its low 32 bits. "-5" wraps to 2^32 - 5 =
    // 4294967291. "0b101" and "08" read only their leading "0".
    struct Case { const char* text; int base; uint32_t value; int used; } cases[] = {
        {"42", 0, 42, 2},                 {"012", 0, 10, 3},
        {"0x1F", 0, 31, 4},               {"  0XfF", 16, 255, 6},
        {"ff", 16, 255, 2},               {"0x", 0, 0, 0},
        {"0x123456789", 0, 0x23456789, 11}, {"4294967295", 10, 4294967295u, 10},
        {"4294967296", 10, 4294967295u, 10}, {"99999999999", 0, 4294967295u, 11},
        {"-5", 0, 4294967291u, 2},        {"-4294967296", 10, 4294967295u, 11},
        {"z", 36, 35, 1},                 {"xyz", 10, 0, 0},
        {"0b101", 0, 0, 1},               {"08", 0, 0, 1},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(ParseUnsigned(c.text, &end, c.base), c.value) << c.text;
        // The distance from the start to end is the count of characters consumed, including
        // skipped spaces, signs and prefixes.
        EXPECT_EQ(end - c.text, c.used) << c.text;
    }
}

TEST(Conversions, Numbers) {
    // A '.' or an exponent makes a float, otherwise the result is an int. "3000000000" wraps to
    // 3000000000 - 2^32 = -1294967296, and "99999999999" reads as -1. "09" is read as the float 9,
    // and "0x" as the float 0 after one character. A bare "e", an "e+" without digits and a 'p'
    // are left unread. "inf", "nan", "-" and "" give no value.
    struct Case { const char* text; int type; double value; int used; } cases[] = {
        {"12", KRO_INT, 12, 2},        {"012", KRO_INT, 10, 3},
        {"0x1F", KRO_INT, 31, 4},      {"1.5", KRO_FLOAT, 1.5, 3},
        {"1e3", KRO_FLOAT, 1000, 3},   {".5", KRO_FLOAT, 0.5, 2},
        {"1.", KRO_FLOAT, 1.0, 2},     {"-5", KRO_INT, -5, 2},
        {"3000000000", KRO_INT, -1294967296.0, 10},
        {"99999999999", KRO_INT, -1, 11},
        {"0x", KRO_FLOAT, 0, 1},       {"09", KRO_FLOAT, 9, 2},
        {"1e", KRO_INT, 1, 1},         {"2e+x", KRO_INT, 2, 1},
        {"0x1p3", KRO_INT, 1, 3},      {"inf", 0, 0, 0},
        {"nan", 0, 0, 0},              {"-", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const char* end = c.text;
        VarRef* r = ParseNumber(c.text, &end);
        if (c.type == 0) {
            EXPECT_EQ(r, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.text;
        EXPECT_EQ(r->block->type, c.type) << c.text;
        EXPECT_EQ(GetFloat(r), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
        // A freshly parsed value carries no flags. The test frees each one itself.
        EXPECT_EQ(r->flags, 0);
        FreeVar(r);
    }
}

TEST(Conversions, QuotedText) {
    // Single quotes give a scalar byte for one character and a byte array without terminator for
    // more. Double quotes give terminated text marked isText. Backticks keep the backslash as is.
    // An unknown escape such as \q gives its letter, and \x without a hex digit gives a zero byte
    // followed by the letter. The count includes both quotes but not the trailing 'x'.
    struct Case { const char* text; std::string bytes; int dims; int isText; int used; } cases[] = {
        {"'\\101'", "A", 0, 0, 6},
        {"'A'", "A", 0, 0, 3},
        {"'AB'", "AB", 1, 0, 4},
        {"\"\\x41\\x4a\"", std::string("AJ\0", 3), 1, 1, 10},
        {"\"\\q\"", std::string("q\0", 2), 1, 1, 4},
        {"\"\\777\"", std::string("\0" "7\0", 3), 1, 1, 6},
        {"`a\\b`", std::string("a\\b\0", 4), 1, 1, 5},
        {"\"\"", std::string("\0", 1), 1, 1, 2},
        {"\"\\a\\b\\f\\n\\r\\t\\v\\\\\\\"\\'\"x", std::string("\a\b\f\n\r\t\v\\\"'\0", 11), 1, 1, 22},
        {"\"\\xg\"", std::string("\0g\0", 3), 1, 1, 5},
        {"'\\''", "'", 0, 0, 4},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        VarRef* r = ParseQuoted(c.text, &end);
        ASSERT_NE(r, nullptr) << c.text;
        EXPECT_EQ(Bytes(r), c.bytes) << c.text;
        EXPECT_EQ(r->block->dims, c.dims) << c.text;
        EXPECT_EQ(r->block->isText, c.isText) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
        FreeVar(r);
    }
}

TEST(Conversions, UnterminatedOrEmptyQuotes) {
    // A missing closing quote, empty single quotes, a trailing backslash or a first character that
    // is no quote all give null.
    for (const char* text : {"\"abc", "'a", "''", "\"ab\\", "`abc", "x"}) {
        const char* end = nullptr;
        EXPECT_EQ(ParseQuoted(text, &end), nullptr) << text;
    }
}

TEST(Conversions, NumberLists) {
    // A single float element makes the whole list float, and spaces and newlines may sit between
    // elements. The count stops right after '}', 14 before the trailing x. Empty lists, trailing
    // commas, missing commas, non-numbers and an unclosed list all give null.
    struct Case { const char* text; int type; std::vector<double> values; int used; } cases[] = {
        {"{1, 2.5, 3}", KRO_FLOAT, {1, 2.5, 3}, 11},
        {"{1, 2, 3}", KRO_INT, {1, 2, 3}, 9},
        {"{ 7 }", KRO_INT, {7}, 5},
        {"{0x10,-1,\n012}x", KRO_INT, {16, -1, 10}, 14},
        {"{1.5,2}", KRO_FLOAT, {1.5, 2}, 7},
        {"{}", 0, {}, 0},     {"{1,}", 0, {}, 0},   {"{1, }", 0, {}, 0},
        {"{1 2}", 0, {}, 0},  {"{a}", 0, {}, 0},    {"{1", 0, {}, 0},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        VarRef* r = ParseNumberList(c.text, &end);
        if (c.type == 0) {
            EXPECT_EQ(r, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.text;
        EXPECT_EQ(r->block->type, c.type) << c.text;
        EXPECT_EQ(r->block->count, c.values.size()) << c.text;
        for (size_t i = 0; i < c.values.size(); i++)
            EXPECT_EQ(GetFloatAt(r, int32_t(i)), c.values[i]) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
        FreeVar(r);
    }
}

TEST(Conversions, ParseLiteralWholeAndPartial) {
    // With whole set, the text must be exactly one literal, so "12 " and "'a'b" assign nothing and
    // consume nothing. Without it, leading spaces are skipped and parsing stops after the literal:
    // " 12 " consumes 3. The call returns 1 even when nothing was assigned.
    struct Case { const char* text; int whole; int assigned; int used; } cases[] = {
        {"12", 1, 1, 2},   {"12 ", 1, 0, 0},  {" 12 ", 0, 1, 3},
        {"'a'b", 0, 1, 3}, {"'a'b", 1, 0, 0}, {"{1}", 1, 1, 3},
        {"abc", 1, 0, 0},  {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        ErrorCatcher errors;
        Ref d;
        int assigned = -1;
        const char* end = c.text;
        EXPECT_EQ(ParseLiteral(d, &errors.interp, c.text, &assigned, c.whole, &end), 1) << c.text;
        EXPECT_EQ(assigned, c.assigned) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
        // d gains a type exactly when something was assigned.
        EXPECT_EQ(d->block->type != KRO_UNKNOWN, c.assigned == 1) << c.text;
        EXPECT_EQ(errors.Text(), "");
    }
}

TEST(Conversions, ParseLiteralReportsFailedAssign) {
    ErrorCatcher errors;
    Ref a(KRO_INT, 1);
    Ref e(NewElementRef(a, 0));
    int assigned = 0;
    // The literal parses, so assigned is 1. The assign into the integer element then fails, and
    // ParseLiteral reports this by returning 0 with error 1610.
    EXPECT_EQ(ParseLiteral(e, &errors.interp, "\"text\"", &assigned, 1, nullptr), 0);
    EXPECT_EQ(assigned, 1);
    errors.ExpectMessage("1610");
}

TEST(Conversions, EncodeForms) {
    // Floats print with six decimals, so 1e-7 encodes as 0.000000, and a float list prints each
    // element that way. Double-quoted text encodes bare. Bytes go back in single quotes with
    // escapes: '\'' becomes octal '\47', \7 becomes \a and \01 shortens to \1.
    struct Case { const char* literal; const char* text; } cases[] = {
        {"-12", "-12"},            {"2.5", "2.500000"},        {"1e-7", "0.000000"},
        {"{1,2,3}", "{1,2,3}"},    {"{1, 2.5}", "{1.000000,2.500000}"},
        {"\"hi there\"", "hi there"}, {"'A'", "'A'"},
        {"'\\0005'", "'\\0005'"},  {"'\\''", "'\\47'"},
        {"'\\n\\\\\\377\\1x'", "'\\n\\\\\\377\\1x'"},
        {"'a\\01'", "'a\\1'"},     {"'\\7\\33'", "'\\a\\33'"},
    };
    for (const Case& c : cases) {
        ErrorCatcher errors;
        Ref v;
        int assigned = 0;
        ASSERT_TRUE(ParseLiteral(v, &errors.interp, c.literal, &assigned, 1, nullptr));
        ASSERT_EQ(assigned, 1) << c.literal;
        EXPECT_EQ(Encode(v), c.text) << c.literal;
        EXPECT_EQ(errors.Text(), "");
    }
    Ref empty(KRO_INT, 1);
    EmptyArray(empty);
    // An emptied integer array encodes as "0".
    EXPECT_EQ(Encode(empty), "0");
}

TEST(Conversions, EncodeFromPosition) {
    ErrorCatcher errors;
    Ref a, p(AllocVarRef());
    int assigned;
    // This gives a the elements 5 to 8. Deriving from index 2 leaves p seeing only 7 and 8, and
    // only those are encoded.
    ParseLiteral(a, &errors.interp, "{5,6,7,8}", &assigned, 1, nullptr);
    DeriveRef(p, a, 2, 0);
    EXPECT_EQ(Encode(p), "{7,8}");
    EXPECT_EQ(errors.Text(), "");
}

// Encoding then parsing gives the value back for everything but doubles,
// which keep six decimals.
TEST(Conversions, EncodingRoundTrips) {
    // Each literal is parsed, encoded, parsed again and encoded again. Both encodings must match,
    // along with type and dims.
    const char* literals[] = {
        "0", "-2147483648", "2147483647", "'\\0'", "'\\377'", "'x'", "'\\''",
        "'ab\\0\\0015'", "'\\\\\\n\\t\\r\\v\\f\\b\\a'", "{-1,0,1}", "{1.5,-0.25}",
    };
    for (const char* literal : literals) {
        ErrorCatcher errors;
        Ref original, copy;
        int assigned;
        ParseLiteral(original, &errors.interp, literal, &assigned, 1, nullptr);
        ASSERT_EQ(assigned, 1) << literal;
        std::string text = Encode(original);
        ParseLiteral(copy, &errors.interp, text.c_str(), &assigned, 1, nullptr);
        ASSERT_EQ(assigned, 1) << literal << " -> " << text;
        EXPECT_EQ(Encode(copy), text) << literal;
        EXPECT_EQ(copy->block->type, original->block->type) << literal;
        EXPECT_EQ(copy->block->dims, original->block->dims) << literal;
        EXPECT_EQ(errors.Text(), "");
    }
    ErrorCatcher errors;
    // A one-element byte array encodes as a single-quoted character, which parses back as a scalar
    // byte. Its dims therefore differ, so it is checked apart from the loop.
    Ref one(KRO_BYTE, 1), back;
    PutByte(one, 'q', 0);
    int assigned;
    ParseLiteral(back, &errors.interp, Encode(one).c_str(), &assigned, 1, nullptr);
    EXPECT_EQ(back->block->dims, 0);   // a one-byte array reads back as a byte
    EXPECT_EQ(GetByte(back), 'q');
    EXPECT_EQ(errors.Text(), "");
}
