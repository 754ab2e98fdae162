// system: a command run by the command processor ($COMSPEC, else /bin/sh)
// with "-c", waited for; the result is its exit status.
#include <cstdio>
#include <cstdlib>
#include "host/process.h"
#include "host/sandbox.h"
#include "lib/core/library.h"
#include "lib/std/format.h"
#include "lib/std/strings.h"
#include "lib/std/utilities.h"

// 0 to 255 for an exit, 128 + the signal for a command ended by a signal,
// -1 when the processor could not be started.
static int32_t RunCommand(const char* command) {
    if (Sandboxed()) return -1;  // a confined run starts no programs
    const char* processor = getenv("COMSPEC");
    if (processor == nullptr || *processor == 0) processor = "/bin/sh";
    char* argv[] = {const_cast<char*>(processor), const_cast<char*>("-c"),
                    const_cast<char*>(command), nullptr};
    return RunAndWait(processor, argv);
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
