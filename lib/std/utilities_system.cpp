// system: a command run by the command processor ($COMSPEC, else /bin/sh)
// with "-c", waited for; the result is its exit status.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include "host/sandbox.h"
#include "lib/core/library.h"
#include "lib/std/format.h"
#include "lib/std/strings.h"
#include "lib/std/utilities.h"

extern char** environ;

// 0 to 255 for an exit, 128 + the signal for a command ended by a signal,
// -1 when the processor could not be started.
static int32_t RunCommand(const char* command) {
    if (Sandboxed()) return -1;  // a confined run starts no programs
    const char* processor = getenv("COMSPEC");
    if (processor == nullptr || *processor == 0) processor = "/bin/sh";
    char* argv[] = {const_cast<char*>(processor), const_cast<char*>("-c"),
                    const_cast<char*>(command), nullptr};
    pid_t child;
    if (posix_spawnp(&child, processor, nullptr, nullptr, argv, environ) != 0) return -1;
    int status;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// With several arguments the command is formatted as sprintf formats, into
// a buffer that grows with the text.
void LibSystem(Interpreter* frame) {
    ExportEnvironment(frame);
    fflush(nullptr);
    if (ArgCount(frame) == 1) {
        VarRef* raw = GetArgRaw(frame, 0);
        if (raw == nullptr) return;
        if (IsScalarRef(raw) && IsNumeric(raw) && IsNullOrZero(raw)) {
            ReturnLong(frame, 1);
            return;
        }
        VarRef* command = GetArg(frame, 0, CHECK_TEXT);
        if (command == nullptr) return;
        ReturnLong(frame, RunCommand(TextOf(BytesFrom(command))));
        return;
    }
    FormatBuffer command;
    InitFormatBuffer(&command);
    if (FormatArguments(frame, 0, 1, &command)) {
        ReturnLong(frame, RunCommand(command.data ? command.data : ""));
    }
    FreeFormatBuffer(&command);
}
