// The printf engine against the C library: each Kro format with Kro values
// must give the text that the C library gives for the rewritten format with
// the converted 32-bit values; then the format errors and sprintf's storing.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <vector>

#include "frame_helpers.h"
#include "lib/std/format.h"

namespace {

// The first vsnprintf only measures, and it consumes its va_list, so va_copy keeps a second list
// for the writing pass.
std::string C(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, format, args);
    std::string out(static_cast<size_t>(n), '\0');
    // Writing size() + 1 bytes lets the terminating zero land in the slot that std::string keeps
    // past its last character.
    vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    va_end(args);
    return out;
}

// Formats the frame's arguments into a fresh buffer and reports FormatArguments' result through
// ok. A buffer with no data yields empty text.
std::string Format(TestFrame& f, bool* ok = nullptr) {
    FormatBuffer out;
    InitFormatBuffer(&out);
    bool done = FormatArguments(&f.interp, 0, 1, &out);
    if (ok) *ok = done;
    std::string text = out.data ? std::string(out.data, out.length) : std::string();
    FreeFormatBuffer(&out);
    return text;
}

struct Case {
    const char* format;
    std::function<std::vector<VarRef*>()> args;
    std::string expected;   // the C library's text for the rewritten format
};

TEST(PrintfEngine, MatchesTheCLibraryOnTheRewrittenFormat) {
    std::string big(3000, 'x');
    const Case cases[] = {
        {"%d%%", [] { return std::vector<VarRef*>{NewLong(5)}; }, C("%ld%%", 5L)},
        {"%-5d|%s", [] { return std::vector<VarRef*>{NewLong(42), Text("ab")}; },
         C("%-5ld|%s", 42L, "ab")},
        {"%u %x %X %o", [] { return std::vector<VarRef*>{NewLong(-1), NewLong(-1), NewLong(-1), NewLong(-1)}; },
         C("%lu %lx %lX %lo", 4294967295UL, 4294967295UL, 4294967295UL, 4294967295UL)},
        {"%i %+d % d", [] { return std::vector<VarRef*>{NewLong(INT32_MIN), NewLong(7), NewLong(7)}; },
         C("%li %+ld % ld", -2147483648L, 7L, 7L)},
        {"%#x %#o %08.3d", [] { return std::vector<VarRef*>{NewLong(255), NewLong(8), NewLong(-12)}; },
         C("%#lx %#lo %08.3ld", 255UL, 8UL, -12L)},
        {"%5.1f", [] { return std::vector<VarRef*>{NewLong(3)}; }, C("%5.1f", 3.0)},
        {"%d", [] { return std::vector<VarRef*>{Float(2.9)}; }, C("%ld", 2L)},
        {"%d", [] { return std::vector<VarRef*>{Float(-2.9)}; }, C("%ld", -2L)},
        {"%d", [] { return std::vector<VarRef*>{Byte(200)}; }, C("%ld", 200L)},
        {"%e|%E|%g|%G", [] { return std::vector<VarRef*>{Float(1e-5), Float(12345.678), Float(0.0001), Float(1e20)}; },
         C("%e|%E|%g|%G", 1e-5, 12345.678, 0.0001, 1e20)},
        {"%*d|", [] { return std::vector<VarRef*>{NewLong(6), NewLong(42)}; }, C("%*ld|", 6, 42L)},
        {"%*d|", [] { return std::vector<VarRef*>{NewLong(-6), NewLong(42)}; }, C("%*ld|", -6, 42L)},
        {"%-*.*f|", [] { return std::vector<VarRef*>{Float(9.7), NewLong(2), Float(3.14159)}; },
         C("%-*.*f|", 9, 2, 3.14159)},
        {"%.*s|", [] { return std::vector<VarRef*>{NewLong(2), Text("abcdef")}; }, C("%.*s|", 2, "abcdef")},
        {"%c%c", [] { return std::vector<VarRef*>{NewLong(321), Float(66.9)}; }, C("%c%c", 65, 66)},
        {"[%10s][%-4s]", [] { return std::vector<VarRef*>{Text("hi"), Text("")}; },
         C("[%10s][%-4s]", "hi", "")},
        {"no conversions", [] { return std::vector<VarRef*>{}; }, "no conversions"},
        {"left over", [] { return std::vector<VarRef*>{NewLong(1)}; }, "left over"},
        // Sized from the formatted length, not from an estimate.
        {"%f", [] { return std::vector<VarRef*>{Float(1e300)}; }, C("%f", 1e300)},
        {"%s", [big] { return std::vector<VarRef*>{Text(big.c_str())}; }, big},
        {"%500d|%.400f", [] { return std::vector<VarRef*>{NewLong(1), Float(0.5)}; },
         C("%500ld|%.400f", 1L, 0.5)},
        {"%*d", [] { return std::vector<VarRef*>{NewLong(-300), NewLong(1)}; }, C("%*ld", -300, 1L)},
    };
    for (const Case& c : cases) {
        TestFrame f;
        f.Add(Text(c.format));
        for (VarRef* arg : c.args()) f.Add(arg);
        bool ok = false;
        EXPECT_EQ(Format(f, &ok), c.expected) << c.format;
        EXPECT_TRUE(ok) << c.format;
        EXPECT_FALSE(f.Failed()) << c.format;
    }
}

struct ErrorCase {
    const char* format;
    std::function<std::vector<VarRef*>()> args;
    const char* message;
};

// Each case must fail, set the frame's error status and produce no text. Kro formats refuse the
// length letters l and h, the p and n conversions, and a "-" flag after "0". A format that ends
// inside a spec names the empty specifier "".
TEST(PrintfEngine, FormatAndArgumentErrors) {
    const ErrorCase cases[] = {
        {"%ld", [] { return std::vector<VarRef*>{NewLong(1)}; },
         "5103: Unknown Format Type Specifier \"l\" in ?printf string."},
        {"%p", [] { return std::vector<VarRef*>{NewLong(1)}; }, "Specifier \"p\""},
        {"%n", [] { return std::vector<VarRef*>{NewLong(1)}; }, "Specifier \"n\""},
        {"%hd", [] { return std::vector<VarRef*>{NewLong(1)}; }, "Specifier \"h\""},
        {"%0-5d", [] { return std::vector<VarRef*>{NewLong(1)}; }, "Specifier \"-\""},
        {"ab%", [] { return std::vector<VarRef*>{}; }, "Specifier \"\" in ?printf string."},
        {"%-5.", [] { return std::vector<VarRef*>{}; }, "Specifier \"\" in ?printf string."},
        {"%s", [] { return std::vector<VarRef*>{NewLong(65)}; },
         "5002: Error with parameter 2 in function \"printf\": Must be an array of characters."},
        {"%d", [] { return std::vector<VarRef*>{Text("x")}; },
         "parameter 2 in function \"printf\": Must not be an array."},
        {"%f", [] { return std::vector<VarRef*>{NewVar(KRO_STRUCT, 0)}; }, "Must be numeric."},
        {"%*d", [] { return std::vector<VarRef*>{Text("6"), NewLong(1)}; }, "Must not be an array."},
        {"%d %d", [] { return std::vector<VarRef*>{NewLong(1)}; },
         "1404: Expected parameter 3 has not been passed to function \"printf\"."},
    };
    for (const ErrorCase& c : cases) {
        TestFrame f;
        f.Add(Text(c.format));
        for (VarRef* arg : c.args()) f.Add(arg);
        testing::internal::CaptureStderr();
        bool ok = true;
        std::string text = Format(f, &ok);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << c.format;
        EXPECT_TRUE(f.Failed()) << c.format;
        EXPECT_EQ(text, "") << c.format;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.format << ": " << err;
        // The message must not contain a zero byte, even when the specifier it names is empty.
        EXPECT_EQ(err.find('\0'), std::string::npos) << c.format;
    }
}

// A width beyond what the C library accepts makes sprintf return -1. No error is raised, and the
// destination keeps its old text.
TEST(PrintfEngine, WidthBeyondTheCLibraryRangeIsRefusedWithoutError) {
    TestFrame f("sprintf");
    VarRef* destination = f.Add(Text("keep"));
    f.Add(Text("%99999999999d"));
    f.Add(NewLong(1));
    LibSprintf(&f.interp);
    EXPECT_FALSE(f.Failed());
    EXPECT_EQ(f.Result(), -1);
    EXPECT_EQ(TextOf(destination), "keep");
}

// "ab" and its zero are written over the start of "abcdef". The remaining bytes and the span of 6
// stay as they were, so the destination is not shortened. The result 2 counts the characters
// without the zero.
TEST(Sprintf, StoresTextAndZeroFromTheReferencedElementWithoutShortening) {
    TestFrame f("sprintf");
    VarRef* destination = f.Add(Text("abcdef"));
    f.Add(Text("%s"));
    f.Add(Text("ab"));
    LibSprintf(&f.interp);
    EXPECT_EQ(f.Result(), 2);
    const char expected[] = {'a', 'b', 0, 'd', 'e', 'f', 0};
    int32_t lowest = 0;
    ASSERT_EQ(GetSpan(destination, &lowest), 6);
    EXPECT_EQ(memcmp(GetStringPtr(destination), expected, sizeof expected), 0);
}

// A destination of unknown type becomes a one-dimensional byte array holding the 9 formatted
// characters, and 9 is also the result.
TEST(Sprintf, MakesAnyDestinationAByteArrayAndGrowsIt) {
    TestFrame f("sprintf");
    VarRef* destination = f.Add(NewVar(KRO_UNKNOWN, 0));
    f.Add(Text("%05d-%s"));
    f.Add(NewLong(42));
    f.Add(Text("xyz"));
    LibSprintf(&f.interp);
    EXPECT_EQ(f.Result(), 9);
    EXPECT_EQ(DataTypeOf(destination), KRO_BYTE);
    EXPECT_EQ(Dimensions(destination), 1);
    EXPECT_EQ(TextOf(destination), "00042-xyz");
}

// The element keeps its integer type, so sprintf cannot store text there. The frame then fails
// with a 1610 message.
TEST(Sprintf, DestinationThatCannotBecomeAnArrayFails) {
    // An element of an integer array cannot change its type.
    VarRef* array = NewVar(KRO_INT, 1);
    VarRef* element = NewElementRef(array, 0);
    TestFrame g("sprintf");
    g.Add(element);
    g.Add(Text("x"));
    testing::internal::CaptureStderr();
    LibSprintf(&g.interp);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g.Failed());
    EXPECT_NE(err.find("1610:"), std::string::npos) << err;
    FreeVar(array);
}

}  // namespace
