// The plain conversions written without the C library give its very text,
// for every spec they take; the others are left to it.
#include <gtest/gtest.h>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/std/format.h"
#include "lib/std/format_internal.h"
#include "lib/std/printf_plain.h"

namespace {

// The C library's text for one float spec. All specs here have a width of at most 12 and values
// below 1e15, so 256 bytes hold the result.
std::string Library(const char* spec, double d) {
    char text[256];
    snprintf(text, sizeof text, spec, d);
    return text;
}

// The text of one plain conversion, or "(library)" when it is not taken.
template <typename Emit>
std::string Plain(Emit emit) {
    FormatBuffer out;
    InitFormatBuffer(&out);
    AppendText(&out, "", 0);
    // An emitter returns false when it declines a spec. That case is shown as "(library)" so it
    // can never equal real output.
    std::string text = emit(&out) ? std::string(out.data, out.length) : "(library)";
    FreeFormatBuffer(&out);
    return text;
}

// Every float spec taken: precision 0 to 3, with width and the "-" and "0" flags alone or
// together.
const char* const kFloatSpecs[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%8.2f", "%-8.2f",
                                   "%08.3f", "%-08.1f", "%3.2f", "%012.0f"};

void ExpectFloat(double d) {
    for (const char* spec : kFloatSpecs) {
        std::string mine = Plain([&](FormatBuffer* out) { return EmitPlainFloat(out, spec, d); });
        EXPECT_EQ(mine, Library(spec, d)) << spec << " of " << d;
    }
}

TEST(PrintfPlain, FloatsRoundAsTheCLibraryDoes) {
    const double values[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 2.675, 1.005, 1.0005,
                             0.045, -0.001, -0.0004, 999.9995, 123456789.125, 1e14 + 0.5,
                             999999999999999.9, -999999999999999.9, 1e-300, 0.3, 0.7, 1.15};
    for (double d : values) ExpectFloat(d);
    // Many values of every magnitude, halves and near-halves among them.
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; i++) {
        // A 64-bit linear congruential step; the test only needs a repeatable spread of bit
        // patterns.
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        int exponent = static_cast<int>(seed >> 58) - 20;   // -20 .. 43
        // The top 53 bits over 2^53 give a fraction in [0, 1), which ldexp scales by the exponent.
        double d = std::ldexp(static_cast<double>(seed >> 11) / 9007199254740992.0, exponent);
        // Every third value is snapped to thousandths plus 0.0005, which makes a near-half for
        // "%.3f".
        if (i % 3 == 0) d = std::round(d * 1000) / 1000 + 0.0005;
        if (i % 2) d = -d;
        // Magnitudes of 1e15 and above are declined by the emitter, so they are not compared here.
        if (std::fabs(d) < 1e15) ExpectFloat(d);
    }
}

TEST(PrintfPlain, IntegersAndTextsMatchTheCLibrary) {
    const char* const longSpecs[] = {"%ld", "%li", "%lu", "%5ld", "%-5ld", "%05ld", "%-05ld", "%1ld",
                                     "%020lu"};
    const long values[] = {0, 7, -7, 42, -42, 2147483647, -2147483647 - 1, 4294967295};
    for (const char* spec : longSpecs) {
        for (long v : values) {
            char expected[64];
            // A spec ending in "u" gets the value cast to unsigned long, so the library reads the
            // same bits that EmitPlainLong receives as its second value.
            if (spec[std::char_traits<char>::length(spec) - 1] == 'u')
                snprintf(expected, sizeof expected, spec, static_cast<unsigned long>(v));
            else
                snprintf(expected, sizeof expected, spec, v);
            std::string mine = Plain([&](FormatBuffer* out) {
                return EmitPlainLong(out, spec, v, static_cast<unsigned long>(v));
            });
            EXPECT_EQ(mine, expected) << spec << " of " << v;
        }
    }
    const char* const textSpecs[] = {"%s", "%5s", "%-5s", "%.2s", "%6.2s", "%-6.0s", "%1s"};
    const char* const texts[] = {"", "ab", "abcdefgh"};
    for (const char* spec : textSpecs) {
        for (const char* t : texts) {
            char expected[64];
            snprintf(expected, sizeof expected, spec, t);
            EXPECT_EQ(Plain([&](FormatBuffer* out) { return EmitPlainText(out, spec, t); }), expected)
                << spec << " of " << t;
        }
    }
}

// The emitters decline several kinds of spec: sign, space or alternate flags, hex and octal, and
// precision or star width on integers. Floats are declined without a precision, with precision 4,
// as e or g, with flags, at 1e15 or above, and for infinity or NaN. Text is declined with a zero
// flag.
TEST(PrintfPlain, LeavesOtherConversionsToTheCLibrary) {
    const char* const others[] = {"%+ld", "% ld", "%#lx", "%lx", "%lo", "%.3ld", "%*ld"};
    for (const char* spec : others)
        EXPECT_EQ(Plain([&](FormatBuffer* out) { return EmitPlainLong(out, spec, 5, 5); }),
                  "(library)") << spec;
    const char* const floatOthers[] = {"%f", "%.4f", "%e", "%g", "%+.2f", "% .2f", "%#.0f"};
    for (const char* spec : floatOthers)
        EXPECT_EQ(Plain([&](FormatBuffer* out) { return EmitPlainFloat(out, spec, 1.5); }),
                  "(library)") << spec;
    const double values[] = {1e15, -1e16, INFINITY, NAN};
    for (double d : values)
        EXPECT_EQ(Plain([&](FormatBuffer* out) { return EmitPlainFloat(out, "%.2f", d); }),
                  "(library)") << d;
    EXPECT_EQ(Plain([&](FormatBuffer* out) { return EmitPlainText(out, "%05s", "x"); }),
              "(library)");
    // Another rounding direction is the C library's to honour.
    fesetround(FE_UPWARD);
    EXPECT_EQ(Plain([&](FormatBuffer* out) { return EmitPlainFloat(out, "%.2f", 1.5); }),
              "(library)");
    // The default rounding direction is restored so later tests see nearest rounding.
    fesetround(FE_TONEAREST);
}

}  // namespace
