// RunCommand as the shell uses it: a command line whose first word is a Kro
// program runs here, anything else runs with the rest of the line given to
// the command processor, and a word that names nothing does nothing.
#include <gtest/gtest.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include "eval/interpreter.h"
#include "lib/os2/commands.h"
#include "tempdir.h"

namespace {

struct RunCommandLine : ::testing::Test {
    TempDir dir;
    char* saved = getcwd(nullptr, 0);
    Interpreter* root = CreateRootInterpreter();
    RunCommandLine() { EXPECT_EQ(chdir(dir.path.c_str()), 0); }
    ~RunCommandLine() override {
        DestroyInterpreter(root);
        free(root);
        EXPECT_EQ(chdir(saved), 0);
        free(saved);
    }
    int32_t Run(const char* line, int* result = nullptr) {
        int32_t status = 99;
        int r = RunCommand(root, P_WAIT, line, nullptr, &status);
        if (result) *result = r;
        return status;
    }
};

TEST_F(RunCommandLine, KroProgramRunsWithTheLineAsItsWords) {
    dir.Write("hello.kro", "main(argc, argv) { return argc * 10 + strlen(argv[2]); }\n");
    int result = 0;
    EXPECT_EQ(Run("hello a \"b c\"", &result), 33);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Run("HELLO.KRO"), 10);
}

TEST_F(RunCommandLine, AKroErrorGivesStatus255AndResult0) {
    dir.Write("bad.kro", "main() { return missing; }\n");
    int result = 1;
    EXPECT_EQ(Run("bad", &result), 255);
    EXPECT_EQ(result, 0);
}

TEST_F(RunCommandLine, OtherProgramsKeepTheProcessorsMeaningOfTheRest) {
    EXPECT_EQ(Run("sh -c \"exit 4\""), 4);
    EXPECT_EQ(Run("sh -c 'exit 0' && exit 9"), 9);
    EXPECT_EQ(Run("true > out.txt"), 0);
    EXPECT_EQ(access("out.txt", F_OK), 0);
    std::string tool = dir.Write("my tool.sh", "#!/bin/sh\nexit 6\n");
    chmod(tool.c_str(), 0755);
    EXPECT_EQ(Run("\"./my tool.sh\""), -1);  // only a space ends the command word
    EXPECT_EQ(Run("./my"), -1);
}

TEST_F(RunCommandLine, AWordThatNamesNothingDoesNothing) {
    int result = 0;
    EXPECT_EQ(Run("no-such-command-anywhere x", &result), -1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Run(""), -1);
}

}  // namespace
