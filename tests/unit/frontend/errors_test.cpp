// Error output byte for byte (stderr is no terminal here, so no bells):
// message, position line, error state,
// fatal exits; and the code-to-text table.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "reports/errors.h"
#include "helpers.h"

namespace {

// Runs the given report function with stderr captured and returns exactly what it wrote; the tests
// pass capture-less lambdas, which convert to this plain function pointer, and the interpreter
// goes in as an argument.
std::string Captured(void (*report)(Interpreter*), Interpreter* interp) {
    testing::internal::CaptureStderr();
    report(interp);
    return testing::internal::GetCapturedStderr();
}

TEST(Errors, ReportErrorPrintsMessageAndPosition) {
    TestInstance t;
    t.interp->sourceName = "x.kro";
    t.interp->sourceLine = 3;
    // The expected text is a leading newline, then the numbered message with "f" substituted, then
    // a position line built from the sourceName and sourceLine set just above.
    std::string err = Captured([](Interpreter* i) { ReportError(i, MSG_1102, "f"); }, t.interp);
    EXPECT_EQ(err, "\n1102: Mismatched \"}\" in function \"f\".\nError near: File \"x.kro\", Line Number 3\n");
    // The first report leaves the instance in STATUS_ERROR, and the next check relies on that
    // state to show that a second report is suppressed.
    EXPECT_EQ(t.interp->status, STATUS_ERROR);
    // Once in the error state, a further report prints nothing at all.
    EXPECT_EQ(Captured([](Interpreter* i) { ReportError(i, MSG_1702); }, t.interp), "");
}

// An exit request still lets the report print, and the report then replaces STATUS_EXIT with
// STATUS_ERROR. The instance is zero-filled, with no source name and no current token, so no
// position line is expected.
TEST(Errors, ReportErrorOverridesAnExitRequest) {
    TestInstance t;
    t.interp->status = STATUS_EXIT;
    EXPECT_EQ(Captured([](Interpreter* i) { ReportError(i, MSG_1702); }, t.interp),
              "\n1702: Cannot divide by zero.\n");
    EXPECT_EQ(t.interp->status, STATUS_ERROR);
}

// RuntimeError prints only in STATUS_RUNNING; under STATUS_EXIT it prints nothing and leaves the
// status unchanged.
TEST(Errors, RuntimeErrorOnlyWhileRunning) {
    TestInstance t;
    t.interp->status = STATUS_EXIT;
    EXPECT_EQ(Captured([](Interpreter* i) { RuntimeError(i, MSG_1702); }, t.interp), "");
    EXPECT_EQ(t.interp->status, STATUS_EXIT);
    t.interp->status = STATUS_RUNNING;
    EXPECT_EQ(Captured([](Interpreter* i) { RuntimeError(i, MSG_1607, "v"); }, t.interp),
              "\n1607: Variable \"v\" is undefined.\n");
}

TEST(Errors, ReportErrorTextPrintsEveryMessageButOnePositionLine) {
    TestInstance t;
    t.interp->sourceName = "y.kro";
    t.interp->sourceLine = 12;
    std::string err = Captured([](Interpreter* i) {
        // The text is a printf-style format: the two "%s" after "parameter" take "" and "1 ",
        // which gives "parameter 1 in".
        ReportErrorText(i, "5002: Error with parameter%s %sin function \"%s\": %s.", "", "1 ", "f", "Must be numeric");
        // This prints even though the first call already set the error state, and the expected
        // output shows no second position line after it.
        ReportErrorText(i, "second %d", 2);
    }, t.interp);
    EXPECT_EQ(err,
              "\n5002: Error with parameter 1 in function \"f\": Must be numeric.\n"
              "Error near: File \"y.kro\", Line Number 12\n"
              "\nsecond 2\n");
}

TEST(Errors, PositionFromTheCurrentToken) {
    // Each NewToken(prev) here links the new token after prev, which builds the list file marker,
    // line marker, name.
    Token* file = NewToken(nullptr);
    file->code = TK_FILE;
    file->operand.text = strdup("a.kro");
    Token* line = NewToken(file);
    line->code = TK_LINE;
    line->operand.line = 7;
    Token* name = NewToken(line);
    name->code = TK_NAME;
    name->operand.text = strdup("x");
    TestInstance t;
    const char* f;
    uint32_t n;
    // With no current token and no source name, no position is available.
    EXPECT_FALSE(ErrorPosition(t.interp, &f, &n));
    t.interp->position = name;
    ASSERT_TRUE(ErrorPosition(t.interp, &f, &n));
    EXPECT_STREQ(f, "a.kro");
    EXPECT_EQ(n, 7u);
    // The tokenizer's own position wins while a source is translated.
    t.interp->sourceName = "b.kro";
    t.interp->sourceLine = 2;
    ASSERT_TRUE(ErrorPosition(t.interp, &f, &n));
    EXPECT_STREQ(f, "b.kro");
    EXPECT_EQ(n, 2u);
    // Clearing the source name makes the token markers the only source of a position again for the
    // last checks.
    t.interp->sourceName = nullptr;
    // A file marker without a name (code given as text) gives no position.
    free(file->operand.text);
    file->operand.text = nullptr;
    EXPECT_FALSE(ErrorPosition(t.interp, &f, &n));
    t.interp->position = file;
    // Starting at the unnamed file marker itself, with nothing before it, also yields no position.
    EXPECT_FALSE(ErrorPosition(t.interp, &f, &n));
    DestroyList(name);
}

TEST(Errors, TokenText) {
    struct {
        int code;
        const char* text;
    } cases[] = {{20, "UNTRANSLATABLE TOKEN!!"}, {15, "BREAK"}, {3333, "++"}, {3332, "-"},
                 {31, "("}, {266, "<<="}, {3586, "."}, {0, "UNTRANSLATABLE TOKEN!!"},
                 {TK_NAME, "UNTRANSLATABLE TOKEN!!"}, {34, ":"}};
    // Codes with no text, including 0 and TK_NAME, give the shared placeholder string; the code is
    // streamed so that a failure names its case.
    for (auto& c : cases) EXPECT_STREQ(TokenText(c.code), c.text) << c.code;
}

TEST(ErrorsDeathTest, FatalErrorPrintsAndExits255) {
    // EXPECT_EXIT runs the block in a child process and stdin is pointed at /dev/null first. The
    // expected output has no leading newline and no position line, unlike ReportError.
    EXPECT_EXIT(
        {
            if (!freopen("/dev/null", "r", stdin)) abort();
            FatalError(MSG_0003);
        },
        testing::ExitedWithCode(255), "^0003: Insufficient Memory to continue operation.\n$");
}

TEST(ErrorsDeathTest, FatalErrorCutsLongTextsSafely) {
    std::string longName(1000, 'n');
    // 399 characters of the message fit the buffer.
    std::string prefix = "0102: Unable to open \"";
    // The output is the first 399 characters of the message and then a newline. The 22-character
    // prefix leaves room for 377 'n's, so the closing quote and the rest of the message are cut
    // off.
    std::string expected = "^" + prefix + std::string(399 - prefix.size(), 'n') + "\n$";
    EXPECT_EXIT(
        {
            if (!freopen("/dev/null", "r", stdin)) abort();
            FatalError(MSG_0102, longName.c_str());
        },
        testing::ExitedWithCode(255), expected);
}

TEST(ErrorsDeathTest, FatalErrorAtPrintsLikeAReport) {
    // FatalErrorAt takes an interpreter, so its output gains the leading newline and the position
    // line as a report does; the message text comes from MessageString and is formatted with the
    // extra argument 5.
    EXPECT_EXIT(
        {
            TestInstance t;
            t.interp->sourceName = "pm.kro";
            t.interp->sourceLine = 4;
            FatalErrorAt(t.interp, MessageString(MSG_6208), 5);
        },
        testing::ExitedWithCode(255),
        "^\n6208: Error 5: Unable to start Zintu2PM.exe.\nError near: File \"pm.kro\", Line Number 4\n$");
}

}  // namespace
