// Source search and command-file filters, seen through SearchFile,
// FindCommand and the line markers of translated files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include "driver/commandline.h"
#include "frontend/sourcefiles.h"
#include "lib/os2/commands.h"
#include "helpers.h"
#include "tempdir.h"

namespace {

std::string Found(const char* name, const std::string& list, int count = 0,
                  const char* const* exts = nullptr) {
    char* path = SearchFile(name, list.c_str(), count, exts);
    std::string out = path ? path : "<none>";
    free(path);
    return out;
}

TEST(SplitPath, Parts) {
    struct {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/a/b/c.kro", "/a/b/", "c", ".kro"},
        {"c:\\tools\\lister", "c:\\tools\\", "lister", ""},
        {"a.b/name.", "a.b/", "name", "."},
        {"x.tar.gz", "", "x.tar", ".gz"},
        {"dir/", "dir/", "", ""},
        {"c:x.kro", "", "c:x", ".kro"},
    };
    for (auto& c : cases) {
        // The parts are pointer and length spans into the path. "/" and "\\" both end the
        // directory, while a drive prefix with no separator stays in the name. The extension
        // starts at the last dot after the directory, so "x.tar.gz" splits into "x.tar" and ".gz".
        PathParts p = SplitPath(c.path);
        EXPECT_EQ(std::string(p.dir, size_t(p.dirLength)), c.dir) << c.path;
        EXPECT_EQ(std::string(p.name, size_t(p.nameLength)), c.name) << c.path;
        EXPECT_EQ(std::string(p.ext, size_t(p.extLength)), c.ext) << c.path;
    }
}

TEST(SearchFile, DirectoryListsAndCandidates) {
    TempDir dir;
    std::string a = dir.Dir("a"), b = dir.Dir("b"), sub = dir.Dir("sub");
    dir.Write("b/lib.kro", "");
    dir.Write("a/Mixed.KRO", "");
    dir.Write("a/t.exe", "");
    dir.Write("b/t.kro", "");
    dir.Write("sub/x.kro", "");
    dir.Dir("a/x.kro");  // a directory is never taken for the file
    dir.Write("a/both.kro", "");
    dir.Write("a/BOTH.kro", "");
    const char* const cmdExts[] = {".KRO", ".EXE"};
    // Entries are separated by ";" (":" also works), the empty entry is skipped and a trailing "/"
    // is accepted.
    std::string list = a + ";;" + b + "/";
    EXPECT_EQ(Found("lib.kro", list), b + "/lib.kro");
    EXPECT_EQ(Found("lib.kro", a + ":" + b), b + "/lib.kro");
    EXPECT_EQ(Found("mixed.kro", list), a + "/Mixed.KRO");
    // A name that differs only in case is found, but when both spellings exist the one with the
    // exact case is chosen.
    EXPECT_EQ(Found("both.kro", list), a + "/both.kro");
    EXPECT_EQ(Found("BOTH.kro", list), a + "/BOTH.kro");
    // a/x.kro is a directory, so a alone yields nothing and the search has to go on to sub.
    EXPECT_EQ(Found("x.kro", a), "<none>");
    EXPECT_EQ(Found("x.kro", a + ";" + sub), sub + "/x.kro");
    // Candidate extensions in order, in each directory in turn.
    EXPECT_EQ(Found("t", list, 2, cmdExts), a + "/t.exe");
    // The directories form the outer loop and the extensions the inner one: with a first, t.exe in
    // a wins, and with b first, t.kro in b wins.
    EXPECT_EQ(Found("t", b + ";" + a, 2, cmdExts), b + "/t.kro");
    // A name that already has an extension is searched as it stands.
    EXPECT_EQ(Found("t.kro", a + ";" + b, 2, cmdExts), b + "/t.kro");
    EXPECT_EQ(Found("t.bat", list, 2, cmdExts), "<none>");
    EXPECT_EQ(Found("lib", list), "<none>");  // no extension and none given
    // A directory part replaces the list.
    EXPECT_EQ(Found((sub + "/x.kro").c_str(), a), sub + "/x.kro");
    // Only the named directory is searched, and lib.kro is not in a.
    EXPECT_EQ(Found((a + "/lib.kro").c_str(), b), "<none>");
    // Wildcards are not expanded, and an empty name, a null list and an overlong name all give
    // nothing.
    EXPECT_EQ(Found("*.kro", list), "<none>");
    EXPECT_EQ(Found("l?b.kro", list), "<none>");
    EXPECT_EQ(Found("", list), "<none>");
    EXPECT_EQ(SearchFile("lib.kro", nullptr, 0, nullptr), nullptr);
    std::string longName(300, 'n');
    EXPECT_EQ(Found((longName + ".kro").c_str(), list), "<none>");
}

TEST(SearchFile, RelativeDirectoriesGiveAbsolutePaths) {
    TempDir dir;
    dir.Write("rel.kro", "");
    char* saved = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    // Relative entries and names come back as absolute paths resolved against the current
    // directory.
    EXPECT_EQ(Found("rel.kro", "."), dir.path + "/rel.kro");
    EXPECT_EQ(Found("./rel.kro", "/nowhere"), dir.path + "/rel.kro");
    EXPECT_EQ(chdir(saved), 0);
    free(saved);
}

TEST(FindCommand, SearchOrderQuotesAndLongWords) {
    TempDir dir;
    dir.Write("hello.kro", "");
    std::string tool = dir.Write("tool.bin", "");
    chmod(tool.c_str(), 0755);
    char* saved = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    // Quotes of either kind are removed, ".kro" is tried for a bare word in any case, and a word
    // with a directory part names an executable directly.
    const char* words[] = {"hello", "\"hello\"", "'HELLO.KRO'", "./tool.bin"};
    const char* expect[] = {"/hello.kro", "/hello.kro", "/hello.kro", "/tool.bin"};
    for (int i = 0; i < 4; ++i) {
        char* found = FindCommand(nullptr, words[i]);
        EXPECT_EQ(found ? std::string(found) : "<none>", dir.path + expect[i]) << words[i];
        free(found);
    }
    // An unknown word and a 5000-character word both give null, while "sh", found on PATH without
    // an extension, gives a path that must be freed.
    EXPECT_EQ(FindCommand(nullptr, "no-such-command-anywhere"), nullptr);
    std::string huge(5000, 'h');
    EXPECT_EQ(FindCommand(nullptr, huge.c_str()), nullptr);
    char* sh = FindCommand(nullptr, "sh");  // an executable on PATH, no extension
    EXPECT_NE(sh, nullptr);
    free(sh);
    EXPECT_EQ(chdir(saved), 0);
    free(saved);
}

struct FileRun {
    TestInstance instance;
    bool ok = false;
    std::string err;
    std::string Global() const {
        FunctionRecord* r = instance.Function(kGlobalInitName);
        // Unlike PpRun, markers are always rendered, so the file and line markers can be checked.
        return r ? Render(Head(r->code), true) : "<none>";
    }
};

void TranslateFile(FileRun& run, const std::string& path) {
    char* name = strdup(path.c_str());
    testing::internal::CaptureStderr();
    // The name is heap-allocated because LoadSourceFile may replace it through the pointer.
    run.ok = LoadSourceFile(run.instance.interp, &name);
    run.err = testing::internal::GetCapturedStderr();
    free(name);
}

TEST(CommandFiles, FiltersKeepLineNumbers) {
    TempDir dir;
    struct {
        const char* name;
        std::string content;
        std::string tokens;  // after "{ F<path> "
    } cases[] = {
        {"batch.cmd", "@echo off\nzintu2 %0 %*\n  goto zintu_exit\nx = 1;\n\ny;\n:ZINTU_EXIT\nz;\n",
         "L4 x = #1 ; L6 y ; }"},
        {"again.cmd", "GOTO ZINTU_EXIT\na;\n:ZINTU_EXIT\nskip;\nGOTO ZINTU_EXIT\nb;\n", "L2 a ; L6 b ; }"},
        {"rexx.cmd", "/* rexx */\nsay hi\nSIGNAL ZINTU_EXIT\nx;\nZINTU_EXIT:\nexit\n", "L4 x ; }"},
        {"notrexx.cmd", "\n/* x */\nSIGNAL ZINTU_EXIT\nx;\nGOTO ZINTU_EXIT\ny;\n", "L6 y ; }"},
        {"proc.cmd", "\n  extproc zintu2\nx;\ny;\n", "L3 x ; L4 y ; }"},
        {"procx.cmd", "EXTPROCx\nx;\nGOTO ZINTU_EXIT\ny;\n", "L4 y ; }"},
        {"plain.kro", "#!/usr/bin/env zintu2\nGOTO ZINTU_EXIT\n", "L2 goto ZINTU_EXIT }"},
        // Lines of any length are read whole: a cut would split the name.
        {"long.kro", std::string(1990, ' ') + "y;\nz;\n", "L1 y ; L2 z ; }"},
        {"exact.kro", std::string(1500, ' ') + "\nz;\n", "L2 z ; }"},
        {"longname.kro", std::string(1499, ' ') + std::string(5000, 'q') + ";\r\nz;\n",
         "L1 " + std::string(5000, 'q') + " ; L2 z ; }"},
        {"bom.kro", "\xEF\xBB\xBFx;\n\xEF\xBB\xBFy;\n", "L1 x ; L2 \xEF\xBB\xBFy ; }"},
        {"bomscript.kro", "\xEF\xBB\xBF#!/usr/bin/env zintu2\nx;\n", "L2 x ; }"},
        {"empty.kro", "", "L0 }"},
    };
    for (auto& c : cases) {
        std::string path = dir.Write(c.name, c.content);
        FileRun run;
        TranslateFile(run, path);
        EXPECT_TRUE(run.ok) << c.name << run.err;
        std::string global = run.Global();
        std::string head = "{ F<" + path + "> ";
        // Each render starts with the file marker for the written path; only the rest is compared
        // with the case.
        ASSERT_EQ(global.substr(0, head.size()), head) << global;
        EXPECT_EQ(global.substr(head.size()), c.tokens) << c.name;
    }
}

TEST(CommandFiles, ErrorPositionIsTheLineOfTheWholeFile) {
    TempDir dir;
    std::string path = dir.Write("err.cmd", "@echo off\nGOTO ZINTU_EXIT\n\nx = 1;\n1 : q;\n:ZINTU_EXIT\n");
    FileRun run;
    TranslateFile(run, path);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.err, "\n1202: No matching conditional \"?\" or CASE for \":\" in function "
                       "\":Global Initialization:\".\nError near: File \"" + path +
                           "\", Line Number 5\n");
}

TEST(CommandFiles, DoubledCmdAndFoundPath) {
    TempDir dir;
    std::string path = dir.Write("run.cmd", "GOTO ZINTU_EXIT\nx;\n");
    // A ".CMD" appended after the existing ".cmd" still finds the file, and the name is then
    // replaced with the found path.
    char* name = strdup((path + ".CMD").c_str());
    TestInstance instance;
    EXPECT_TRUE(LoadSourceFile(instance.interp, &name));
    EXPECT_EQ(std::string(name), path);  // replaced by the path where it was found
    free(name);
}

TEST(CommandFiles, MissingFileReports0001WithTheAskedName) {
    FileRun run;
    TranslateFile(run, "/no/such/dir/x.kro");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.err, "\n0001: Unable to open source file \"/no/such/dir/x.kro\" for reading.\n");
    // A missing file reports the name as given and leaves no global initialization function
    // behind.
    EXPECT_EQ(run.instance.Function(kGlobalInitName), nullptr);
}

}  // namespace
