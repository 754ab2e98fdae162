// The keyboard table: getch, getche and kbhit, with the scan code of an
// extended key kept for the next getch (PendingScanCode).
#include <cstdio>
#include "host/signals.h"
#include "host/terminal.h"
#include "lib/core/library.h"
#include "lib/os2/builtin_tables.h"
#include "lib/os2/console.h"
#include "lib/os2/process_state.h"

namespace {

// A break or a termination ends the wait (the program stops at its next
// statement); other signals, such as a window resize, do not.
Key WaitForKey() {
    // A question written without a line break is on the screen before the
    // answer is awaited.
    fflush(stdout);
    EnterRawMode();
    Key key;
    do {
        key = ReadKey(kWaitForever);
        if (key.code == INPUT_INTERRUPTED && (BreakRequested || TerminateRequested)) {
            key = Key{kBreakKey, false};
        }
    } while (key.code == INPUT_INTERRUPTED);
    LeaveRawModeKeepingKeys();
    return key;
}

// EOF (-1) when the input has ended: a pipe has no more keys to give.
int NextKeyCode() {
    if (PendingScanCode != 0) {
        int code = PendingScanCode;
        PendingScanCode = 0;
        return code;
    }
    Key key = WaitForKey();
    if (key.code == INPUT_EOF) return EOF;
    if (!key.extended) return key.code;
    PendingScanCode = key.code;
    return 0;
}

}  // namespace

void LibGetch(Interpreter* frame) { ReturnLong(frame, NextKeyCode()); }

void LibGetche(Interpreter* frame) {
    int code = NextKeyCode();
    if (code != EOF) {
        putchar(code);
        fflush(stdout);
    }
    ReturnLong(frame, code);
}

void LibKbhit(Interpreter* frame) {
    if (PendingScanCode != 0) {
        ReturnLong(frame, 1);
        return;
    }
    // In the terminal's own mode a key typed on an unfinished line is not
    // readable yet.
    EnterRawMode();
    bool waiting = InputWaiting();
    LeaveRawModeKeepingKeys();
    ReturnLong(frame, waiting ? 1 : 0);
}

extern const LibFunction KeyboardTable[] = {
    {"getch", LibGetch, 0, 0},
    {"getche", LibGetche, 0, 0},
    {"kbhit", LibKbhit, 0, 0},
    {nullptr, nullptr, 0, 0},
};
