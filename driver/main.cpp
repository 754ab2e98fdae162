// Program entry: the command text, the root instance, and the choice between
// code, a source file, an option word and (for an empty command line) the
// usage text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include "driver/commandline.h"
#include "values/process_state.h"
#include "driver/options.h"
#include "driver/shell.h"
#include "frontend/sourcefiles.h"
#include "host/signals.h"
#include "eval/boundprogram.h"
#include "eval/interpreter.h"
#include "host/process.h"
#include "values/varlist.h"
#include "reports/errors.h"

static void OutOfMemory() { FatalError(MSG_0003); }

static void SetProgramPathsFromSystem(const char* argv0) {
    char* path = ExecutablePath(argv0);
    SetProgramPaths(path);
    free(path);
}

// The word that names the program file: argv[1], or argv[2] after a
// /BIND= option that the rebuilt text also reads as one.
static int FileWordIndex(int argc, char** argv) {
    int index = 1;
    if (argc > 1 && strncasecmp(argv[1], "/BIND=", 6) == 0 && argv[1][6] &&
        !strpbrk(argv[1], " \t"))
        index = 2;
    return index;
}

// A first word that names an existing file, as given or with .kro, makes a
// file run whatever follows, as users of other interpreters expect.
static bool NamesExistingFile(const char* word) {
    if (!word[0]) return false;
    if (IsRegularFile(word)) return true;
    if (SplitPath(word).extLength != 0) return false;
    std::string withExt = std::string(word) + ".kro";
    return IsRegularFile(withExt.c_str());
}

// Decided on the text with any surrounding quotes already taken off: quoted
// text is code, whatever it names.
static bool IsGuessedFile(char* text) {
    int count = 0;
    char** words = SplitArguments(text, &count);
    bool file = count > 0 && IsSourceFileName(count, words);
    FreeArguments(count, words);
    return file;
}

// Every word of the command line is an argument of the bound program, even
// /BIND= or a quoted text.
static int32_t RunBoundProgram(Interpreter* root, const char* text, int argc, char** argv) {
    int32_t exitCode = 0;
    ArgumentWords given = {argc - 1, argv + 1};
    RunProgram(root, text, true, INTERP_FILE, nullptr, &exitCode, &given);
    return exitCode;
}

static int32_t RunCommandText(Interpreter* root, char* text, int argc, char** argv) {
    int32_t exitCode = 0;
    if (!text[0]) return RunShell(root);
    ParseBindOption(text);
    int index = FileWordIndex(argc, argv);
    // An existing file is looked for under the word as given, quotes and
    // all (no file is named so); then quotes mean code.
    bool existing = index < argc && NamesExistingFile(argv[index]);
    bool quoted = !existing && StripQuotes(text);
    // The words after the file name reach _argv as the shell delivered them.
    if (existing || (!quoted && index < argc && IsGuessedFile(text))) {
        ArgumentWords given = {argc - index, argv + index};
        RunProgram(root, text, true, INTERP_FILE, nullptr, &exitCode, &given);
        return exitCode;
    }
    RunProgram(root, text, true, quoted ? INTERP_TEXT : INTERP_GUESS, nullptr, &exitCode);
    return exitCode;
}

int main(int argc, char** argv) {
    std::set_new_handler(OutOfMemory);
    SetProgramPathsFromSystem(argv[0]);
    char* text = BuildCommandText(argc, argv);
    TrimBlanks(text);
    Interpreter* root = CreateRootInterpreter();
    RunningBoundProgram = HasBoundProgram();
    int32_t exitCode = 0;
    if (RunningBoundProgram)
        exitCode = RunBoundProgram(root, text, argc, argv);
    else if (!RunCommandOption(root, argc, argv, &exitCode))
        exitCode = RunCommandText(root, text, argc, argv);
    DestroyInterpreter(root);
    free(root);
    free(text);
    FreeProgramPaths();
    free(BindTarget);
    fflush(stdout);
    return exitCode & 0xFF;
}
