// The command-line decisions: trimming, quotes, /BIND=, word splitting, file
// or code, default extension, and the rebuilt command text.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "driver/commandline.h"
#include "tempdir.h"
#include "values/process_state.h"
#include "values/varlist.h"

namespace {

// TrimBlanks works in place and ends the text by writing a terminator, which leaves s.size()
// unchanged. Returning c_str() builds a new string that stops at that terminator.
std::string Trimmed(const char* text) {
    std::string s = text;
    TrimBlanks(s.data());
    return s.c_str();
}

TEST(CommandLine, TrimBlanks) {
    EXPECT_EQ(Trimmed("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trimmed("\n\tx"), "x");
    EXPECT_EQ(Trimmed("   "), "");
    EXPECT_EQ(Trimmed(""), "");
}

// Quotes are stripped only when the first and last characters are the same quote: ", ' or `. Only
// that outer pair goes, blanks inside it are trimmed (" a " gives "a"), and a lone quote is left
// as it is.
TEST(CommandLine, StripQuotes) {
    struct {
        const char* text;
        bool stripped;
        const char* result;
    } cases[] = {
        {"\"hello.kro\"", true, "hello.kro"}, {"'x = 4'", true, "x = 4"},
        {"`a`", true, "a"},                   {"\" a \"", true, "a"},
        {"\"a\" + \"b\"", true, "a\" + \"b"}, {"\"", false, "\""},
        {"\"a'", false, "\"a'"},              {"a\"", false, "a\""},
        {"\"\"", true, ""},
    };
    for (auto& c : cases) {
        std::string s = c.text;
        EXPECT_EQ(StripQuotes(s.data()), c.stripped) << c.text;
        EXPECT_STREQ(s.c_str(), c.result) << c.text;
    }
}

// /BIND= is taken only at the start of the text, in any case, and only with a non-empty target.
// The option and the blanks after it are removed from the text. BindTarget is a global allocation,
// so it is freed and reset for each case to let the next one see null.
TEST(CommandLine, ParseBindOption) {
    struct {
        const char* text;
        const char* target;  // null: none
        const char* rest;
    } cases[] = {
        {"/bind=tool x.kro", "tool", "x.kro"},
        {"/BIND=tool.bin   x.kro a", "tool.bin", "x.kro a"},
        {"x.kro /BIND=tool", nullptr, "x.kro /BIND=tool"},
        {"/BIND= x.kro", nullptr, "/BIND= x.kro"},
        {"/BINDER=x a", nullptr, "/BINDER=x a"},
        {"/Bind=only", "only", ""},
    };
    for (auto& c : cases) {
        std::string s = c.text;
        ParseBindOption(s.data());
        EXPECT_STREQ(s.c_str(), c.rest) << c.text;
        if (c.target) {
            EXPECT_STREQ(BindTarget, c.target) << c.text;
        } else {
            EXPECT_EQ(BindTarget, nullptr) << c.text;
        }
        free(BindTarget);
        BindTarget = nullptr;
    }
}

// The words are copied out before FreeArguments releases the array SplitArguments returned.
std::vector<std::string> Split(const char* text) {
    int count = 0;
    char** argv = SplitArguments(text, &count);
    std::vector<std::string> words(argv, argv + count);
    FreeArguments(count, argv);
    return words;
}

using Words = std::vector<std::string>;

// Only double quotes group words. They are dropped, they can join pieces of one word, they keep an
// empty word (""), and an unclosed quote runs to the end. Single quotes and backquotes stay as
// ordinary characters.
TEST(CommandLine, SplitArguments) {
    EXPECT_EQ(Split("hello a \"b c\" d"), (Words{"hello", "a", "b c", "d"}));
    EXPECT_EQ(Split("a\"\"b  \t c"), (Words{"ab", "c"}));
    EXPECT_EQ(Split("\"\" x"), (Words{"", "x"}));
    EXPECT_EQ(Split("x \"a b"), (Words{"x", "a b"}));
    EXPECT_EQ(Split("pre\"in side\"post"), (Words{"prein sidepost"}));
    EXPECT_EQ(Split("'a b' `c d`"), (Words{"'a", "b'", "`c", "d`"}));
    EXPECT_EQ(Split(""), Words{});
    EXPECT_EQ(Split("  "), Words{});
}

// For a bound program the program path comes first, and /BIND= is an ordinary word. Both globals
// are reset afterwards so later tests run unbound.
TEST(CommandLine, SplitArgumentsOfABoundProgram) {
    SetProgramPaths("/opt/bin/tool");
    RunningBoundProgram = true;
    EXPECT_EQ(Split("-x \"a b\" /BIND=x"), (Words{"/opt/bin/tool", "-x", "a b", "/BIND=x"}));
    EXPECT_EQ(Split(""), (Words{"/opt/bin/tool"}));
    RunningBoundProgram = false;
    FreeProgramPaths();
}

// The table shows what makes the words code: a first word with parentheses, quotes, + or ;, a
// second word that is "=" after a bare name, or a second word that is empty or starts with '-'. A
// doubled .CMD is cut from the first word, as in "x.cmd.CMD" giving "x.cmd".
TEST(CommandLine, IsSourceFileName) {
    struct {
        Words words;
        bool file;
        const char* first;  // the first word afterwards
    } cases[] = {
        {{"printf(\"Hello World!\\n\")"}, false, nullptr},
        {{"x", "=", "4"}, false, nullptr},
        {{"c:\\tools\\lister", "a", "b"}, true, nullptr},
        {{"hello"}, true, nullptr},
        {{"hello", "a"}, true, nullptr},
        {{"hello", ""}, false, nullptr},
        {{"hello", "-x"}, false, nullptr},
        {{"a+b"}, false, nullptr},
        {{"x.kro", "=", "1"}, true, nullptr},
        {{"RUN.Cmd", "(", ")"}, true, nullptr},
        {{"x.cmd.CMD"}, true, "x.cmd"},
        {{"x.cmd.cmd.CMD", "a"}, true, "x.cmd.cmd"},
        {{"dir/hello", "a"}, true, nullptr},
        {{"a.b", "c"}, true, nullptr},
        {{"f;"}, false, nullptr},
    };
    // Each word is strdup'd because IsSourceFileName may rewrite argv[0] in place.
    for (auto& c : cases) {
        std::vector<char*> argv;
        for (auto& w : c.words) argv.push_back(strdup(w.c_str()));
        EXPECT_EQ(IsSourceFileName(int(argv.size()), argv.data()), c.file) << c.words[0];
        if (c.first) {
            EXPECT_STREQ(argv[0], c.first);
        }
        for (char* a : argv) free(a);
    }
}

// A file with no extension whose first line starts with "#!" counts as source, and
// AddDefaultExtension keeps its name. A plain file without that line gets ".kro" added.
TEST(CommandLine, ShebangFileIsASourceWithoutExtension) {
    TempDir dir;
    std::string script = dir.Write("tool", "#!/usr/bin/env zintu2\nx;\n");
    std::string plain = dir.Write("other", "x;\n");
    char* argv[] = {strdup(script.c_str()), strdup("+")};
    EXPECT_TRUE(IsSourceFileName(2, argv));
    AddDefaultExtension(&argv[0]);
    EXPECT_EQ(std::string(argv[0]), script);
    char* other = strdup(plain.c_str());
    AddDefaultExtension(&other);
    EXPECT_EQ(std::string(other), plain + ".kro");
    free(other);
    free(argv[0]);
    free(argv[1]);
}

TEST(CommandLine, AddDefaultExtension) {
    struct {
        const char* name;
        const char* result;
    } cases[] = {
        {"hello", "hello.kro"}, {"name.", "name."}, {"a.txt", "a.txt"},
        {"dir.d/x", "dir.d/x.kro"}, {"c:\\a.b\\x", "c:\\a.b\\x.kro"},
    };
    for (auto& c : cases) {
        char* s = strdup(c.name);
        AddDefaultExtension(&s);
        EXPECT_STREQ(s, c.result);
        free(s);
    }
}

// One trailing ".CMD" is dropped, and only when ".cmd" directly comes before it. "x.kro.CMD" and
// "cmd.CMD" stay unchanged.
TEST(CommandLine, DropDoubledCmd) {
    struct {
        const char* word;
        const char* result;
    } cases[] = {
        {"x.cmd.CMD", "x.cmd"}, {".cmd.cmd", ".cmd"}, {"x.CMD", "x.CMD"},
        {"x.kro.CMD", "x.kro.CMD"}, {"cmd.CMD", "cmd.CMD"},
    };
    for (auto& c : cases) {
        std::string s = c.word;
        DropDoubledCmd(s.data());
        EXPECT_STREQ(s.c_str(), c.result);
    }
}

// argv[0] is left out. Words holding blanks or tabs, and empty words, are put in double quotes, so
// Split gives the same words back. A single word such as "x = 4" is quoted whole, so StripQuotes
// accepts it and it runs as code. With only argv[0], the text is empty.
TEST(CommandLine, BuildCommandTextQuotesAsTheShellSplitIt) {
    const char* a[] = {"zintu2", "x = 4"};
    const char* b[] = {"zintu2", "hello", "a", "b c", "", "t\tu"};
    const char* c[] = {"zintu2"};
    char* text = BuildCommandText(2, const_cast<char**>(a));
    EXPECT_STREQ(text, "\"x = 4\"");
    EXPECT_TRUE(StripQuotes(text));  // so it runs as code
    free(text);
    text = BuildCommandText(6, const_cast<char**>(b));
    EXPECT_STREQ(text, "hello a \"b c\" \"\" \"t\tu\"");
    EXPECT_EQ(Split(text), (Words{"hello", "a", "b c", "", "t\tu"}));
    free(text);
    text = BuildCommandText(1, const_cast<char**>(c));
    EXPECT_STREQ(text, "");
    free(text);
}

// The path is split at its last slash, and the directory keeps that slash. ProgramPath joins the
// two parts into a new allocation, and FreeProgramPaths sets ProgramDir back to null.
TEST(CommandLine, ProgramPaths) {
    SetProgramPaths("/usr/local/bin/zintu2");
    EXPECT_STREQ(ProgramDir, "/usr/local/bin/");
    EXPECT_STREQ(ProgramName, "zintu2");
    char* path = ProgramPath();
    EXPECT_STREQ(path, "/usr/local/bin/zintu2");
    free(path);
    FreeProgramPaths();
    EXPECT_EQ(ProgramDir, nullptr);
}

// The captured text is compared whole, so any change to the usage text must be made here as well.
TEST(CommandLine, ShowUsage) {
    testing::internal::CaptureStdout();
    ShowUsage(nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Zintu2: Kro interpreter version 2.11\n"
              "\n\nSYNTAX: Zintu2 [/BIND=<Exe>] <Code> | <<KroFileSpec | BatchSpec> arg1 arg2 ...>\nWhere:\n"
              "   /BIND=Exe     - Turn your Kro code into an executable named <Exe>\n"
              "   Code          - Text code to be interpreted by Zintu2\n"
              "   KroFileSpec   - Executable text file ending with the extension \"kro\"\n"
              "   BatchSpec     - File ending with extension \"CMD\" will be executed between\n"
              "                   \"GOTO ZINTU_EXIT\" and \":ZINTU_EXIT\".\n"
              "   RexxFile      - If the file with extension \"CMD\" is a REXX file, then will\n"
              "                   execute code between \"SIGNAL ZINTU_EXIT\" and \"ZINTU_EXIT:\".\n"
              "   arg1 ...      - arguments passed to main(argc,argv) in the Exec or Batch\n\n"
              "Examples: Zintu2 hello.kro\n"
              "          Zintu2 printf(\"Hello World!\\n\")\n");
}

}  // namespace
