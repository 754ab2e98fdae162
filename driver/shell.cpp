// The shell's run: usage, the start-up scripts, then one command per line
// until EXIT or the end of the input.
#include "driver/shell.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include "driver/commandline.h"
#include "driver/shell_internal.h"
#include "host/signals.h"
#include "frontend/sourcefiles.h"
#include "eval/interpreter.h"
#include "host/terminal.h"
#include "lib/core/library.h"
#include "lib/os2/commands.h"

namespace {

// autoload.kro shares the shell's instance (its functions stay until the
// shell ends); autoexec.kro runs as a program of its own. A missing script
// is skipped; a failing one has been reported and the shell starts anyway.
void RunStartupScript(Interpreter* shell, const char* name, bool ownInstance) {
    if (TerminateRequested) return;  // autoload.kro asked for the end
    char* path = FindCommand(shell, name);
    if (path == nullptr) return;
    // The text is split into words: a path with blanks is quoted.
    std::string text = path;
    if (text.find_first_of(" \t") != std::string::npos) text = '"' + text + '"';
    free(path);
    int32_t status = 0;
    RunProgram(shell, text.c_str(), ownInstance, INTERP_FILE, nullptr, &status);
    shell->status = STATUS_RUNNING;
    fflush(stdout);
}

// Lines of input that is not a terminal are read as they are and shown
// after the prompt, so the output reads as a session typed by hand. Once
// termination has been asked for (abort, SIGTERM) no further line is read,
// from a pipe as from the terminal.
bool ReadLine(Interpreter* shell, bool editing, std::string* line) {
    ShowPrompt();
    if (editing) return EditLine(shell, line);
    bool got = !TerminateRequested && ReadPlainLine(line);
    printf("%s\n", got ? line->c_str() : "");
    fflush(stdout);
    return got;
}

bool ReadCommandLine(Interpreter* shell, bool editing, std::string* line) {
    if (!ReadLine(shell, editing, line)) return false;
    std::string trimmed = *line;
    char* text = trimmed.data();
    TrimBlanks(text);
    line->assign(text);
    if (HasCommandFilter(shell)) FilterCommand(shell, line);
    return !TerminateRequested;
}

}  // namespace

bool ReadPlainLine(std::string* line) {
    line->clear();
    for (;;) {
        errno = 0;
        int c = getc(stdin);
        if (c == '\n') return true;
        if (c != EOF) {
            if (c != '\r') *line += static_cast<char>(c);
            continue;
        }
        bool interrupted = ferror(stdin) && errno == EINTR;
        clearerr(stdin);
        if (!interrupted || TerminateRequested) return !line->empty() && !TerminateRequested;
        if (BreakRequested) {
            // A break discards the line being read, as it does at the terminal.
            BreakRequested = 0;
            line->clear();
            return true;
        }
    }
}

int32_t RunShell(Interpreter* root) {
    RegisterShellTable(root);
    ShowUsage(root);
    fflush(stdout);
    RunStartupScript(root, "autoload.kro", false);
    RunStartupScript(root, "autoexec.kro", true);
    bool editing = InputIsTerminal() && OutputIsTerminal();
    std::string line;
    while (ReadCommandLine(root, editing, &line)) {
        if (line.empty()) continue;
        if (strcasecmp(line.c_str(), "EXIT") == 0) break;
        int32_t status = 0;
        fflush(stdout);
        int result = RunCommand(root, P_WAIT, line.c_str(), nullptr, &status);
        // A Ctrl+C that stopped another program belongs to that program, not
        // to the next line; the prompt starts on a line of its own.
        if (BreakRequested) {
            BreakRequested = 0;
            putchar('\n');
        }
        fflush(stdout);
        if (result == 0) break;
        root->status = STATUS_RUNNING;
    }
    return 0;
}
