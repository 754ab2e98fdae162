// Program entry: the command text, the root instance, and the choice between
// code, a source file and (for an empty command line) the usage text.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>
#include "driver/commandline.h"
#include "host/signals.h"
#include "eval/interpreter.h"
#include "frontend/errors.h"

static void OutOfMemory() { FatalError(MSG_0003); }

static void SetProgramPathsFromSystem(const char* argv0) {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        path[n] = 0;
        SetProgramPaths(path);
        return;
    }
    char* resolved = realpath(argv0, nullptr);
    SetProgramPaths(resolved ? resolved : argv0);
    free(resolved);
}

static int32_t RunCommandText(Interpreter* root, char* text) {
    int32_t exitCode = 0;
    if (!text[0]) {
        // The interactive shell is not part of this build yet.
        ShowUsage(root);
        return 0;
    }
    ParseBindOption(text);
    if (BindTarget) {
        fprintf(stderr, "\n\r0105: Binding to \"%s\" is not available in this build.\n\r\a\a",
                BindTarget);
        fflush(stderr);
        return 255;
    }
    bool quoted = StripQuotes(text);
    RunProgram(root, text, true, quoted ? SOURCE_TEXT : SOURCE_GUESS, nullptr, &exitCode);
    return exitCode;
}

int main(int argc, char** argv) {
    std::set_new_handler(OutOfMemory);
    SetProgramPathsFromSystem(argv[0]);
    char* text = BuildCommandText(argc, argv);
    TrimBlanks(text);
    Interpreter* root = CreateRootInterpreter();
    int32_t exitCode = RunCommandText(root, text);
    DestroyInterpreter(root);
    free(root);
    free(text);
    FreeProgramPaths();
    free(BindTarget);
    fflush(stdout);
    return exitCode & 0xFF;
}
