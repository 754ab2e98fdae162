// Help, version and --check: words no Kro code could begin with, so taking
// them away from the code-or-file decision costs a program nothing.
#include "driver/options.h"
#include "values/process_state.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "driver/commandline.h"
#include "eval/check.h"
#include "eval/interpreter.h"
#include "reports/errors.h"
#include "reports/messages.h"
#include "frontend/tokenizer.h"
#include "values/varlist.h"

namespace {

const char kOptionLines[] =
    "\nOptions of this system (as the first word only):\n"
    "   --help        - Show this text (also -h, -? and /?)\n"
    "   --version     - Show the version line\n"
    "   --check File  - Translate each File (- for standard input) without running\n"
    "                   it; report the first error with its position (exit status\n"
    "                   0 when clean, 255 otherwise)\n";

bool IsHelpWord(const char* word) {
    static constexpr const char* kWords[] = {"--help", "-h", "-?", "/?"};
    for (const char* w : kWords)
        if (strcmp(word, w) == 0) return true;
    return false;
}

// Translation only: the preprocessor, the tokenizer and the translator run
// in an instance of their own and nothing is called, so errors in the text
// are found wherever they stand, and errors that show only when values are
// computed are not.
bool CheckSourceFile(Interpreter* root, const char* name) {
    Interpreter* r = static_cast<Interpreter*>(CheckedCalloc(1, sizeof(Interpreter)));
    InitFrame(r, root, nullptr, nullptr, 0, OWNS_ALL);
    char* path = CheckedStrdup(name);
    // "-" is standard input, so an editor can check a buffer it has not saved.
    if (strcmp(path, "-") != 0) AddDefaultExtension(&path);
    bool clean = LoadSourceFile(r, &path) && (r->status & STATUS_MASK) != STATUS_ERROR &&
                 CheckProgram(r);
    free(path);
    DestroyInterpreter(r);
    free(r);
    return clean;
}

int32_t CheckSourceFiles(Interpreter* root, int count, char** names) {
    if (count == 0) {
        fputs("--check needs the name of a source file.\n", stderr);
        return 255;
    }
    int32_t status = 0;
    for (int i = 0; i < count; ++i)
        if (!CheckSourceFile(root, names[i])) status = 255;
    return status;
}

} // namespace

void ShowHostOptions() {
    fputs(kOptionLines, stdout);
    fflush(stdout);
}

bool RunCommandOption(Interpreter* root, int argc, char** argv, int32_t* exitCode) {
    if (argc < 2 || RunningBoundProgram) return false;
    const char* word = argv[1];
    if (IsHelpWord(word)) {
        ShowUsage(root);
        ShowHostOptions();
    } else if (strcmp(word, "--version") == 0) {
        printf(MessageText[MSG_BANNER], KRO_VERSION_MAJOR, KRO_VERSION_MINOR);
        fflush(stdout);
    } else if (strcmp(word, "--check") == 0) {
        *exitCode = CheckSourceFiles(root, argc - 2, argv + 2);
        return true;
    } else {
        return false;
    }
    *exitCode = 0;
    return true;
}
