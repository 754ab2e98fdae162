// The character-class table: the "C" locale classes of ASCII characters,
// looked up by the low 8 bits of the argument as the 32-bit library did.
#include <cstdint>
#include "lib/core/library.h"
#include "lib/std/tables.h"

// Each class is one bit, so a character can carry several, e.g. 'a' has LOWER, XDIGIT and PRINT.
enum ClassBits : uint8_t {
    CLASS_UPPER = 0x01,
    CLASS_LOWER = 0x02,
    CLASS_DIGIT = 0x04,
    CLASS_SPACE = 0x08,
    CLASS_PUNCT = 0x10,
    CLASS_CNTRL = 0x20,
    CLASS_XDIGIT = 0x40,
    CLASS_PRINT = 0x80   // printable, the space character included
};

// Characters 128 to 255 belong to no class.
static uint8_t ClassOf(int32_t c) {
    // Only the low 8 bits count: 321 (0x141) is read as 0x41, 'A', and -191 masks to the same
    // 0x41.
    uint32_t ch = (uint32_t)c & 0xFF;
    if (ch >= 128) return 0;
    uint8_t bits = 0;
    if (ch < 32 || ch == 127) bits |= CLASS_CNTRL;
    else bits |= CLASS_PRINT;
    // The space character and the controls tab through carriage return (9 to 13) form the space
    // class.
    if (ch == ' ' || (ch >= '\t' && ch <= '\r')) bits |= CLASS_SPACE;
    if (ch >= 'A' && ch <= 'Z') bits |= CLASS_UPPER;
    if (ch >= 'a' && ch <= 'z') bits |= CLASS_LOWER;
    if (ch >= '0' && ch <= '9') bits |= CLASS_DIGIT | CLASS_XDIGIT;
    if ((ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f')) bits |= CLASS_XDIGIT;
    // Punctuation is whatever is printable but neither letter, digit nor space, e.g. '!' or '~'.
    if ((bits & CLASS_PRINT) && !(bits & (CLASS_UPPER | CLASS_LOWER | CLASS_DIGIT)) && ch != ' ')
        bits |= CLASS_PUNCT;
    return bits;
}

static bool CharArg(Interpreter* frame, int32_t* c) {
    VarRef* ref = GetArg(frame, 0, CHECK_NUMERIC);
    if (ref == nullptr) return false;
    *c = GetLong(ref);
    return true;
}

// A member gets the class bits of the table, not necessarily 1.
static void TestClass(Interpreter* frame, uint8_t mask) {
    int32_t c;
    // For 'a', isxdigit gives 0x40 and isalpha gives 0x02, so callers should test for nonzero, not
    // for 1.
    if (CharArg(frame, &c)) ReturnLong(frame, ClassOf(c) & mask);
}

static void LibIsalnum(Interpreter* f) { TestClass(f, CLASS_UPPER | CLASS_LOWER | CLASS_DIGIT); }
static void LibIsalpha(Interpreter* f) { TestClass(f, CLASS_UPPER | CLASS_LOWER); }
static void LibIscntrl(Interpreter* f) { TestClass(f, CLASS_CNTRL); }
static void LibIsdigit(Interpreter* f) { TestClass(f, CLASS_DIGIT); }
static void LibIsgraph(Interpreter* f) {
    // Print without the space character: space is printable but belongs to none of these four
    // classes.
    TestClass(f, CLASS_UPPER | CLASS_LOWER | CLASS_DIGIT | CLASS_PUNCT);
}
static void LibIslower(Interpreter* f) { TestClass(f, CLASS_LOWER); }
static void LibIsprint(Interpreter* f) { TestClass(f, CLASS_PRINT); }
static void LibIspunct(Interpreter* f) { TestClass(f, CLASS_PUNCT); }
static void LibIsspace(Interpreter* f) { TestClass(f, CLASS_SPACE); }
static void LibIsupper(Interpreter* f) { TestClass(f, CLASS_UPPER); }
static void LibIsxdigit(Interpreter* f) { TestClass(f, CLASS_XDIGIT); }

static void LibIsascii(Interpreter* frame) {
    int32_t c;
    // The whole 32-bit value is tested, so 321 is not ASCII although the class tests read it as
    // 'A'; negative values turn into large unsigned ones and give 0.
    if (CharArg(frame, &c)) ReturnLong(frame, (uint32_t)c < 128 ? 1 : 0);
}

static void LibToascii(Interpreter* frame) {
    int32_t c;
    // Keeps the low 7 bits: 200 gives 72.
    if (CharArg(frame, &c)) ReturnLong(frame, c & 0x7F);
}

// Only the letters change; every other value comes back as it was.
static void LibTolower(Interpreter* frame) {
    int32_t c;
    // The whole value is compared, without the 8-bit masking of the class tests, so 321 comes back
    // unchanged.
    if (CharArg(frame, &c)) ReturnLong(frame, (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c);
}

static void LibToupper(Interpreter* frame) {
    int32_t c;
    if (CharArg(frame, &c)) ReturnLong(frame, (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c);
}

// Every entry takes exactly one argument; the null entry ends the table.
extern const LibFunction CtypeTable[] = {
    {"isalnum", LibIsalnum, 1, 1},   {"isalpha", LibIsalpha, 1, 1},
    {"isascii", LibIsascii, 1, 1},   {"iscntrl", LibIscntrl, 1, 1},
    {"isdigit", LibIsdigit, 1, 1},   {"isgraph", LibIsgraph, 1, 1},
    {"islower", LibIslower, 1, 1},   {"isprint", LibIsprint, 1, 1},
    {"ispunct", LibIspunct, 1, 1},   {"isspace", LibIsspace, 1, 1},
    {"isupper", LibIsupper, 1, 1},   {"isxdigit", LibIsxdigit, 1, 1},
    {"toascii", LibToascii, 1, 1},   {"tolower", LibTolower, 1, 1},
    {"toupper", LibToupper, 1, 1},   {nullptr, nullptr, 0, 0}};
