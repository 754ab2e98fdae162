// The sandbox of fuzzing runs: which file names stay inside the scratch
// directory, and what the built-ins that reach outside do once it is on.
// Each test runs in a process of its own, so entering the sandbox here
// confines only that test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "eval/interpreter.h"
#include "frontend/commandwords.h"
#include "host/sandbox.h"

namespace {

TEST(Sandbox, ConfinedPaths) {
    struct Case {
        const char* name;
        bool confined;
    } cases[] = {
        {"data.txt", true},       {"sub/data.txt", true},   {"./x", true},
        {"a..b", true},           {"..x/y", true},          {"", false},
        {"/etc/passwd", false},   {"../x", false},          {"..", false},
        {"a/../../x", false},     {"a/..", false},          {"/dev/null", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsConfinedPath(c.name), c.confined) << c.name;
}

TEST(Sandbox, OffAllowsEveryPath) {
    ASSERT_FALSE(Sandboxed());
    EXPECT_TRUE(SandboxAllowsPath("/etc/passwd"));
    EXPECT_TRUE(SandboxAllowsPath("../x"));
}

// Runs a program in a fresh root instance; its exit code is the result.
int RunKro(const std::string& program) {
    Interpreter* root = CreateRootInterpreter();
    int32_t exitCode = -1;
    RunProgram(root, program.c_str(), true, INTERP_TEXT, nullptr, &exitCode);
    DestroyInterpreter(root);
    free(root);
    return exitCode;
}

TEST(Sandbox, BuiltinsStayInside) {
    // /tmp stays writable so that the test can clean up (removing base
    // needs the right in its parent); scripts may still reach only
    // base/scratch.
    std::string base = "/tmp/zintu2-sandbox-XXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    std::string scratch = base + "/scratch";
    std::string victim = base + "/victim";
    ASSERT_EQ(mkdir(scratch.c_str(), 0700), 0);
    FILE* f = fopen(victim.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // The probe must lie outside /tmp, which stays writable below; the
    // working directory may well be under /tmp (a checkout there).
    std::string probe = "/var/tmp/zintu2-sandbox-probe";
    const char* writable[] = {"/tmp", nullptr};
    ASSERT_TRUE(EnterSandbox(scratch.c_str(), writable, nullptr));

    struct Case {
        std::string program;
        int exit;
    } cases[] = {
        {"exit(fopen(\"" + victim + "\", \"w\") == 0);", 1},
        {"exit(fopen(\"../x\", \"w\") == 0);", 1},
        {"f = fopen(\"inside\", \"w\"); fputs(\"ab\", f); fclose(f); exit(f != 0);", 1},
        {"exit(remove(\"" + victim + "\") == -1);", 1},
        {"exit(rename(\"inside\", \"../moved\") == -1);", 1},
        {"exit(rename(\"inside\", \"moved\") == 0);", 1},
        {"exit(system(\"touch " + victim + "2\") == -1);", 1},
        {"exit(spawn(P_WAIT, \"/bin/sh\", \"-c\", \"touch " + victim + "3\") == -1);", 1},
        {"exit(Directory(\"/etc/*\") == 0);", 1},
        // mov eax, 0x01010105; ret: not run, so EAX reads 0
        {"exit(asm(\"\\xB8\\x05\\x01\\x01\\x01\\xC3\") == 0);", 1},
        {"exit(freopen(\"" + victim + "\", \"w\", stdout) == 0);", 1},
        // Refused with an error, which ends the program with 255 (it
        // would exit with 9).
        {"exit(DynamicLink(\"libc.so.6\", \"abs\", BIT32, CDECL, -9));", 255},
        // poke is refused with an error, which ends the program with 255.
        {"b = \"abcd\"; poke(pointer(b), 'x', UWORD8); exit(0);", 255},
        // Every C-call built-in is refused with an error.
        {"exit(CCall(0, \"abs\", \"int(int)\", -9));", 255},
        {"exit(CCall(\"libc.so.6\", \"abs\", \"int(int)\", -9));", 255},
        {"exit(CCallback(\"f\", \"int(int)\") != 0);", 255},
        {"exit(CAlloc(4) != 0);", 255},
        {"CFree(0); exit(9);", 255},
        {"CString(CHandle(4096)); exit(9);", 255},
        {"exit(CErrno());", 255},
        {"exit(CAddress(0));", 255},
    };
    for (const Case& c : cases) EXPECT_EQ(RunKro(c.program), c.exit) << c.program;
    f = fopen(victim.c_str(), "r");
    EXPECT_NE(f, nullptr) << "the file outside is gone";
    if (f) fclose(f);
    ResetScratch();
    EXPECT_EQ(rmdir(scratch.c_str()), 0) << "the scratch directory was not emptied";
    EXPECT_EQ(remove(victim.c_str()), 0);
    EXPECT_EQ(rmdir(base.c_str()), 0);
    // A confined kernel refuses even a direct write outside.
    if (SandboxKernelConfined()) {
        FILE* direct = fopen(probe.c_str(), "w");
        EXPECT_EQ(direct, nullptr);
        if (direct) {
            fclose(direct);
            remove(probe.c_str());
        }
    }
}

}  // namespace
