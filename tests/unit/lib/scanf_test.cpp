// The scanf engine: counts and stored values against the C library's scan
// of the whole rewritten format, the floating fields of a 32-bit C library,
// target preparation, the bounded text fields and the format errors.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame_helpers.h"
#include "lib/std/format.h"
#include "lib/std/format_internal.h"

namespace {

// The first two arguments of sscanf; the targets follow.
void Sscanf(TestFrame& f, const char* text, const char* format) {
    // The scanned text and the format are the first two arguments; each variable added after them
    // is a target, taken in order by the assigned conversions.
    f.Add(Text(text));
    f.Add(Text(format));
}

// The result is the number of fields assigned, or -1 when the input ends before any field is read,
// as the empty-input float cases show.
int32_t Scan(TestFrame& f) {
    LibSscanf(&f.interp);
    return f.Result();
}

// The rewritten format is the same format with the l length modifier on each integer conversion,
// so the C library can store into the long locals a and b.
struct IntCase {
    const char* text;
    const char* format;      // two integer conversions at most
    const char* rewritten;   // the whole format as the C library gets it
};

// The scan conversion by conversion consumes and assigns exactly what the
// C library does for the whole rewritten format.
TEST(ScanfEngine, IntegerFieldsMatchTheWholeRewrittenFormat) {
    // Expected counts come from the C library at run time, not from the table. For example,
    // "12;34" with "%d,%d" stores 12, then ';' fails the literal ',', so the count is 1. "12345"
    // with "%3d%d" stores 123 and then 45.
    const IntCase cases[] = {
        {"12 34", "%d %d", "%ld %ld"},
        {"12,34", "%d,%d", "%ld,%ld"},
        {"12;34", "%d,%d", "%ld,%ld"},
        {"12,", "%d,%d", "%ld,%ld"},
        {"", "%d%d", "%ld%ld"},
        {"   ", "%d", "%ld"},
        {"x", "%d", "%ld"},
        {"5", "%*d%d", "%*ld%ld"},
        {"5 x", "%*d%d", "%*ld%ld"},
        {"ff 0x1F", "%x %i", "%lx %li"},
        {"0777 -12", "%o %u", "%lo %lu"},
        {"12345", "%3d%d", "%3ld%ld"},
        {"a5", "a%d", "a%ld"},
        {"b5", "a%d", "a%ld"},
        {"", "a%d", "a%ld"},
        {"%7", "%%%d", "%%%ld"},
        {"1 2", "%d %d trailing", "%ld %ld trailing"},
        {"  -8  ", " %d ", " %ld "},
    };
    for (const IntCase& c : cases) {
        // Both locals start at 0, but each one is checked only when the library's count shows that
        // it was assigned.
        long a = 0, b = 0;
        int expected = sscanf(c.text, c.rewritten, &a, &b);
        TestFrame f("sscanf");
        Sscanf(f, c.text, c.format);
        // Targets start without a type; the scan gives each one the type its conversion needs.
        VarRef* x = f.Add(NewVar(KRO_UNKNOWN, 0));
        VarRef* y = f.Add(NewVar(KRO_UNKNOWN, 0));
        // Suppressed conversions take no target: the first target gets the
        // first assigned field.
        EXPECT_EQ(Scan(f), expected) << c.text << " / " << c.format;
        // The host long may be wider than the interpreter's 32-bit values, so only the low 32 bits
        // of the library's value are compared.
        if (expected >= 1) {
            EXPECT_EQ(GetLong(x), static_cast<int32_t>(a)) << c.format;
        }
        if (expected >= 2) {
            EXPECT_EQ(GetLong(y), static_cast<int32_t>(b)) << c.format;
        }
    }
}

// Values that do not fit are truncated to 32 bits rather than clamped: 4294967295 and ffffffff
// become -1, 4294967296 becomes 0, and 2147483648 becomes INT32_MIN.
TEST(ScanfEngine, LongFieldsKeepTheLow32Bits) {
    const struct { const char* text; const char* format; int32_t value; } cases[] = {
        {"4294967295", "%u", -1}, {"ffffffff", "%x", -1}, {"4294967296", "%d", 0},
        {"-1", "%u", -1}, {"2147483648", "%d", INT32_MIN},
    };
    for (const auto& c : cases) {
        TestFrame f("sscanf");
        Sscanf(f, c.text, c.format);
        VarRef* x = f.Add(NewVar(KRO_UNKNOWN, 0));
        EXPECT_EQ(Scan(f), 1) << c.text;
        EXPECT_EQ(GetLong(x), c.value) << c.text;
    }
}

// "12345" with "%3f" takes "123" and leaves "45" for %s. "0x1p3" takes only "0", because hex
// digits are outside the field. "inf", "nan", "." and "1e" store nothing and give 0. Empty or
// blank input gives -1.
TEST(ScanfEngine, FloatingFieldsAcceptOnlySignDigitsPointAndExponent) {
    const struct {
        const char* text;
        const char* format;
        int32_t result;
        double value;
        const char* rest;   // what a following %s reads
    } cases[] = {
        {"3.5 r", "%f%s", 2, 3.5, "r"},
        {"-.5e2 r", "%e%s", 2, -50.0, "r"},
        {"+7. r", "%g%s", 2, 7.0, "r"},
        {"1E+3r", "%G%s", 2, 1000.0, "r"},
        {"12345", "%3f%s", 2, 123.0, "45"},
        {"0x1p3", "%f%s", 2, 0.0, "x1p3"},
        {"inf", "%f%s", 0, 0.0, nullptr},
        {"nan", "%f%s", 0, 0.0, nullptr},
        {".", "%f%s", 0, 0.0, nullptr},
        {"1e", "%f%s", 0, 0.0, nullptr},
        {"", "%f%s", -1, 0.0, nullptr},
        {"  ", "%f%s", -1, 0.0, nullptr},
    };
    for (const auto& c : cases) {
        TestFrame f("sscanf");
        Sscanf(f, c.text, c.format);
        VarRef* x = f.Add(NewVar(KRO_UNKNOWN, 0));
        VarRef* s = f.Add(NewVar(KRO_UNKNOWN, 0));
        EXPECT_EQ(Scan(f), c.result) << c.text;
        // The first target is made a float whatever the result, including the 0 and -1 cases.
        EXPECT_EQ(DataTypeOf(x), KRO_FLOAT) << c.text;
        if (c.result >= 1) {
            EXPECT_DOUBLE_EQ(GetFloat(x), c.value) << c.text;
        }
        if (c.rest) {
            EXPECT_EQ(TextOf(s), c.rest) << c.text;
        }
    }
}

// A text target given to %d becomes a long, and a long target given to %s becomes text.
TEST(ScanfEngine, TargetsAreShapedBeforeScanning) {
    TestFrame f("sscanf");
    Sscanf(f, "12 abc", "%d %s");
    VarRef* n = f.Add(Text("was text"));
    VarRef* s = f.Add(NewLong(9));
    EXPECT_EQ(Scan(f), 2);
    EXPECT_EQ(DataTypeOf(n), KRO_INT);
    EXPECT_EQ(GetLong(n), 12);
    EXPECT_EQ(TextOf(s), "abc");

    TestFrame g("sscanf");
    Sscanf(g, "x", "%d");
    VarRef* t = g.Add(Text("old"));
    EXPECT_EQ(Scan(g), 0);
    // The type is set before scanning, so it changes even though the conversion fails and the
    // stored value is 0.
    EXPECT_EQ(DataTypeOf(t), KRO_INT);   // made a long, nothing stored
    EXPECT_EQ(GetLong(t), 0);
}

// A byte target keeps its type: 300 is stored as 300 - 256 = 44. A float target filled by %d gets
// 2.0. %c then reads the '.' that %d left unread.
TEST(ScanfEngine, NumericTargetsKeepTheirType) {
    TestFrame f("sscanf");
    Sscanf(f, "300 2.75 65", "%d %d %c");
    VarRef* b = f.Add(Byte(1));
    VarRef* d = f.Add(Float(0.5));
    VarRef* c = f.Add(NewLong(0));
    EXPECT_EQ(Scan(f), 3);
    EXPECT_EQ(DataTypeOf(b), KRO_BYTE);
    EXPECT_EQ(GetLong(b), 44);   // the low 8 bits of 300
    EXPECT_EQ(DataTypeOf(d), KRO_FLOAT);
    EXPECT_DOUBLE_EQ(GetFloat(d), 2.0);   // %d stopped at the point
    EXPECT_EQ(GetLong(c), '.');
}

// "%*3c" skips "abc", and "%2c" writes "de" over the first two bytes of "xyz". The 'z' and the
// terminator stay, because %c adds no terminator.
TEST(ScanfEngine, FixedCharactersStoreExactlyWhatWasRead) {
    TestFrame f("sscanf");
    Sscanf(f, "abcdef", "%*3c%2c");
    VarRef* t = f.Add(Text("xyz"));
    EXPECT_EQ(Scan(f), 1);
    // The terminating zero is part of the four bytes compared.
    const char expected[] = {'d', 'e', 'z', 0};
    EXPECT_EQ(memcmp(GetStringPtr(t), expected, sizeof expected), 0);

    // The input ends inside the field: only the bytes read are stored.
    TestFrame g("sscanf");
    Sscanf(g, "ab", "%5c");
    VarRef* u = g.Add(Text("12345"));
    EXPECT_EQ(Scan(g), 1);
    EXPECT_EQ(TextOf(u), "ab345");
}

// A ']' right after the opening '[' belongs to the set, and a trailing '-' is a literal member. A
// set that matches nothing returns 0 and leaves "old" in place.
TEST(ScanfEngine, TextFieldsAndSets) {
    const struct { const char* text; const char* format; int32_t result; const char* first; const char* second; } cases[] = {
        {"abc,def", "%[^,],%s", 2, "abc", "def"},
        {"]]x", "%[]]%s", 2, "]]", "x"},
        {"hello world", "%3s%s", 2, "hel", "lo"},
        {"a-b", "%[a-]%s", 2, "a-", "b"},
        {"xyz", "%[abc]", 0, "old", nullptr},
    };
    for (const auto& c : cases) {
        TestFrame f("sscanf");
        Sscanf(f, c.text, c.format);
        VarRef* a = f.Add(Text("old"));
        VarRef* b = f.Add(NewVar(KRO_UNKNOWN, 0));
        EXPECT_EQ(Scan(f), c.result) << c.format;
        EXPECT_EQ(TextOf(a), c.first) << c.format;
        if (c.second) {
            EXPECT_EQ(TextOf(b), c.second) << c.format;
        }
    }
}

// The 1500 characters split as 1000 for the first %s and the remaining 500 for the second, even
// though no blank separates them.
TEST(ScanfEngine, TextFieldWithoutWidthStoresAtMost1000Characters) {
    std::string word(1500, 'w');
    TestFrame f("sscanf");
    Sscanf(f, word.c_str(), "%s%s");
    VarRef* a = f.Add(NewVar(KRO_UNKNOWN, 0));
    VarRef* b = f.Add(NewVar(KRO_UNKNOWN, 0));
    EXPECT_EQ(Scan(f), 2);
    EXPECT_EQ(TextOf(a), std::string(1000, 'w'));
    EXPECT_EQ(TextOf(b), std::string(500, 'w'));
}

// The scanned text is pushed again, as a borrowed reference, to serve as the first target.
// argCount is raised by hand so that this push counts as an argument. The second word must still
// be read after s has been overwritten with "one".
TEST(ScanfEngine, TheScannedTextMayBeATarget) {
    TestFrame f("sscanf");
    VarRef* s = f.Add(Text("one two"));
    f.Add(Text("%s %s"));
    PushBorrowedRef(&f.stack, s);
    f.interp.argCount++;
    VarRef* t = f.Add(NewVar(KRO_UNKNOWN, 0));
    EXPECT_EQ(Scan(f), 2);
    EXPECT_EQ(TextOf(s), "one");
    EXPECT_EQ(TextOf(t), "two");
}

// message is a substring that must appear in the captured error output.
struct ErrorCase {
    const char* format;
    const char* message;
};

// Every format starts with a valid %d, yet nothing is stored, so the whole format is checked
// before any field is assigned. With two targets, the third %d needs parameter 5: the text, the
// format and two targets are parameters 1 to 4.
TEST(ScanfEngine, FormatErrorsStoreNothing) {
    const ErrorCase cases[] = {
        {"%d %0d", "5104: Zero width is invalid."},
        {"%d %[abc", "5105: \"]\" character not found in scanf format string."},
        {"%d %q", "5106: Unrecognized Type character \"q\" in ?scanf format."},
        {"%d %ld", "Type character \"l\""},
        {"%d %", "5106: Unrecognized Type character \"\" in ?scanf format."},
        {"%d %5", "Type character \"\""},
        {"%d %d %d", "1404: Expected parameter 5 has not been passed to function \"sscanf\"."},
    };
    for (const ErrorCase& c : cases) {
        TestFrame f("sscanf");
        Sscanf(f, "7 8 9", c.format);
        VarRef* first = f.Add(Text("keep"));
        VarRef* second = f.Add(NewVar(KRO_UNKNOWN, 0));
        testing::internal::CaptureStderr();
        LibSscanf(&f.interp);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(f.Failed()) << c.format;
        EXPECT_EQ(f.interp.result, nullptr) << c.format;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.format << ": " << err;
        // The message must contain no NUL byte, including when the type character is the end of
        // the format.
        EXPECT_EQ(err.find('\0'), std::string::npos) << c.format;
        // The first target was made a long, but nothing was stored.
        EXPECT_EQ(DataTypeOf(first), KRO_INT) << c.format;
        EXPECT_EQ(GetLong(first), 0) << c.format;
        (void)second;
    }
}

// The trailing blank in the format skips the space after 42 but stops at 'r', so the stream keeps
// "rest of line\n" for fgets.
TEST(ScanfEngine, StreamScanLeavesTheRestUnread) {
    FILE* in = tmpfile();
    ASSERT_NE(in, nullptr);
    fputs("42 rest of line\n", in);
    rewind(in);
    TestFrame f("fscanf");
    ScanSource source{in, nullptr, 0};
    ArgCursor cursor{&f.interp, 0, false, {}};
    // n is the frame's only argument and receives the %d field.
    VarRef* n = f.Add(NewVar(KRO_UNKNOWN, 0));
    int32_t result = 0;
    ASSERT_TRUE(ScanWithCursor(&cursor, "%d ", &source, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GetLong(n), 42);
    char rest[32];
    ASSERT_NE(fgets(rest, sizeof rest, in), nullptr);
    EXPECT_STREQ(rest, "rest of line\n");
    fclose(in);
}

}  // namespace
