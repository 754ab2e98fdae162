// Directives and macro expansion as the tokenizer meets them.
#include <gtest/gtest.h>
#include <unistd.h>
#include "reports/errors.h"
#include "helpers.h"
#include "tempdir.h"

namespace {

// One translation: its own fresh instance, whether loading succeeded, and everything written to
// stderr during it.
struct PpRun {
    TestInstance instance;
    bool ok;
    std::string err;
    std::string Global(bool markers = false) const {
        FunctionRecord* r = instance.Function(kGlobalInitName);
        return r ? Render(Head(r->code), markers) : "<none>";
    }
};

void TranslateText(PpRun& run, const std::string& text) {
    // Stderr is captured around the load so that error texts can be compared in full.
    testing::internal::CaptureStderr();
    run.ok = LoadSourceText(run.instance.interp, text.c_str());
    run.err = testing::internal::GetCapturedStderr();
}

void TranslateFile(PpRun& run, const std::string& path) {
    // LoadSourceFile takes the name by address and may replace it with the path where the file was
    // found, so it is heap-allocated and freed afterwards through the possibly changed pointer.
    char* name = strdup(path.c_str());
    testing::internal::CaptureStderr();
    run.ok = LoadSourceFile(run.instance.interp, &name);
    run.err = testing::internal::GetCapturedStderr();
    free(name);
}

struct Case {
    const char* source;
    const char* tokens;
};

TEST(Preprocessor, DefineAndExpansion) {
    const Case cases[] = {
        {"#define A 1\nx = A;", "{ x = #1 ; }"},
        {"#DEFINE A 1\na", "{ #1 }"},
        {"#define EMPTY\na EMPTY b", "{ a b }"},
        {"#define LIMIT 10 // maximum\nLIMIT", "{ #10 }"},
        {"#define msg \"a // b\"\nmsg", "{ \"a // b\" }"},
        {"#define X 1 /* c */ + 2\nX", "{ #1 + #2 }"},
        {"#define Q \"*/\" /* c */ 3\nQ", "{ \"*/\" #3 }"},
        {"#define Y /* open\nstill */ 3\nY", "{ #3 }"},
        {"x = 1; #define Y 2\nY", "{ x = #1 ; #2 }"},
        {"#define a 1\n#define A 2\na", "{ #2 }"},
        {"#define FOREVER for(;;)\nFOREVER", "{ FOR ( ; ; ) }"},
        {"#define if x\nif", "{ IF }"},
        {"#define L lbl\ngoto L;", "{ goto lbl ; }"},
        {"#define B 2\n#define A B + B\nA", "{ #2 + #2 }"},
        {"#define SQ(x) x*x\nSQ(3)", "{ SQ( #3 )c }"},
        {"#define\t T 7 \nT", "{ #7 }"},
        {"#define  \nx", "{ x }"},
        {"\"#define A 1\" A", "{ \"#define A 1\" A }"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh instance so that macros from one source cannot affect another.
        PpRun run;
        TranslateText(run, c.source);
        EXPECT_TRUE(run.ok) << c.source << run.err;
        EXPECT_EQ(run.Global(), c.tokens) << c.source;
    }
}

TEST(Preprocessor, RedefinitionLeavesOneEntry) {
    PpRun run;
    // Names match in any case, so defining A after a leaves a single entry with the newer text
    // "2".
    TranslateText(run, "#define a 1\n#define A 2");
    const MacroEntry* e = run.instance.interp->macros->entries;
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->text, "2");
    EXPECT_EQ(e->next, nullptr);
}

TEST(Preprocessor, SelfNamingMacrosStopWithAnError) {
    // The expansion keeps reaching the same name, directly, through a second macro, or inside a
    // longer text, until the depth limit stops translation with error 1007.
    const char* sources[] = {"#define A A\nA", "#define A B\n#define B A\nx = A;", "#define A A+1\nA"};
    for (const char* source : sources) {
        PpRun run;
        TranslateText(run, source);
        EXPECT_FALSE(run.ok) << source;
        EXPECT_NE(run.err.find("1007: Macro or #include \""), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nested more than 200 deep."), std::string::npos) << run.err;
    }
}

TEST(Preprocessor, DirectiveErrors) {
    // Each failure must give exactly one message between newlines with no position line, since
    // text sources carry no file name. Five commas in a quoted include form six fields, which here
    // is too many. ",kro" and "" both give an empty name.
    const Case cases[] = {
        {"#foo x", "1001: Unrecognized Preprocessor Directive \"#foo x\"."},
        {"#includex.kro", "1001: Unrecognized Preprocessor Directive \"#includex.kro\"."},
        {"#define", "1001: Unrecognized Preprocessor Directive \"#define\"."},
        {"x; # include", "1001: Unrecognized Preprocessor Directive \"# include\"."},
        {"#include x.kro", "1004: Initial \"<\" not found for #INCLUDE directive."},
        {"#include \"x.kro", "1005: Terminating \"\"\" not found for #INCLUDE directive."},
        {"#include <x.kro", "1005: Terminating \">\" not found for #INCLUDE directive."},
        {"#include 'a,b,c,d,e,f'", "1006: Too many arguments to #include directive."},
        {"#include \"\"", "0001: Unable to open source file \"\" for reading."},
        {"#include \",kro\"", "0001: Unable to open source file \"\" for reading."},
        {"#include \"no-such-file.kro\"", "0001: Unable to open source file \"no-such-file.kro\" for reading."},
    };
    for (const Case& c : cases) {
        PpRun run;
        TranslateText(run, c.source);
        EXPECT_FALSE(run.ok) << c.source;
        EXPECT_EQ(run.err, std::string("\n") + c.tokens + "\n") << c.source;
    }
}

TEST(Preprocessor, EmptySixthFieldIsAllowed) {
    TempDir dir;
    std::string inc = dir.Write("inc.kro", "a;\n");
    PpRun run;
    // The same five commas are accepted when the sixth field is empty, and the included tokens
    // come before the rest of the source.
    TranslateText(run, "#include '" + inc + ",,,,,'\nb;");
    EXPECT_TRUE(run.ok) << run.err;
    EXPECT_EQ(run.Global(), "{ a ; b ; }");
}

TEST(Preprocessor, IncludeMarksFilesAndLines) {
    TempDir dir;
    std::string inc = dir.Write("inc.kro", "a;\n");
    std::string main = dir.Write("main.kro", "#include \"inc.kro\" c;\nb;\n");
    PpRun run;
    TranslateFile(run, main);
    ASSERT_TRUE(run.ok) << run.err;
    EXPECT_EQ(run.Global(true),
              "{ F<" + main + "> L1 F<" + inc + "> L1 a ; F<" + main + "> L1 c ; L2 b ; }");
}

TEST(Preprocessor, IncludeSearchRulesAndFields) {
    TempDir dir;
    dir.Write("util.kro", "u;\n");
    dir.Write("self.kro", "#include <self.kro>\ns;\n");
    dir.Write("setup.cmd", "echo\nGOTO START\nx;\n:START\ny;\nGOTO START\nz;\n");
    dir.Write("pre.txt", "//K a;\nnot;\n  //K b;\n");
    // A comma may stand for the dot before the extension, names match in any case, and a file
    // already included is not read again. In pre.txt, with the third field "//K", only lines
    // beginning with that prefix are kept, indentation allowed, and the prefix is removed.
    const Case cases[] = {
        {"#include \"util,kro\"", "{ u ; }"},
        {"#Include <UTIL.KRO>", "{ u ; }"},
        {"#include 'self,kro'", "{ s ; }"},
        {"#include 'setup,cmd,,GOTO START,:START'", "{ x ; z ; }"},
        {"#include \"pre.txt,,//K\"", "{ a ; b ; }"},
        {"#include \"util.kro\" #include \"util.kro\"", "{ u ; }"},
    };
    // These names are resolved against the current directory, so it is switched to the temporary
    // one and restored at the end.
    char* saved = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    for (const Case& c : cases) {
        PpRun run;
        TranslateText(run, c.source);
        EXPECT_TRUE(run.ok) << c.source << run.err;
        EXPECT_EQ(run.Global(), c.tokens) << c.source;
    }
    PpRun missing;
    // A name with no extension is not found, and the message shows the name as written.
    TranslateText(missing, "#include \"util\"");
    EXPECT_EQ(missing.err, "\n0001: Unable to open source file \"util\" for reading.\n");
    EXPECT_EQ(chdir(saved), 0);
    free(saved);
}

TEST(Preprocessor, IncludeFromTheMainFileDirectory) {
    TempDir dir;
    dir.Write("lib.kro", "l;\n");
    std::string main = dir.Write("main.kro", "#include \"lib.kro\"\nm;\n");
    PpRun run;
    // lib.kro is found next to main.kro even though the current directory is somewhere else.
    TranslateFile(run, main);  // the current directory is elsewhere
    EXPECT_TRUE(run.ok) << run.err;
    EXPECT_EQ(run.Global(), "{ l ; m ; }");
}

TEST(Preprocessor, ErrorInIncludedFileNamesThatFile) {
    TempDir dir;
    std::string inc = dir.Write("inc.kro", "\n\nx )\n");
    std::string main = dir.Write("main.kro", "a;\n#include \"inc.kro\"\n");
    PpRun run;
    TranslateFile(run, main);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.err, "\n1103: No matching \"(\" for \")\" in function \":Global Initialization:\".\n"
                       "Error near: File \"" + inc + "\", Line Number 3\n");
}

TEST(Preprocessor, CommentOpenAtEndOfIncludedFile) {
    TempDir dir;
    dir.Write("inc.kro", "a; /* open\n");
    std::string main = dir.Write("main.kro", "#include \"inc.kro\"\n*/ b;\n");
    PpRun run;
    TranslateFile(run, main);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.err.find("1003: End-comment"), std::string::npos) << run.err;
}

}  // namespace
