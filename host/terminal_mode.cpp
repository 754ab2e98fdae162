// Raw keyboard mode of the terminal on standard input, entered in nested
// scopes and given back on every way out of the process.
#include <csignal>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>
#include "host/terminal.h"
#include "host/process_state.h"

namespace {

termios RawFrom(const termios& mode) {
    termios raw = mode;
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    // Ctrl+Z is a key here: a process stopped in raw mode would hand the
    // user's shell a terminal without echo.
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

}  // namespace

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool ErrorOutputIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void EnterRawMode() {
    if (TheTerminal.rawDepth++ > 0) {
        // A signal handler may have given the terminal back meanwhile.
        if (!TheTerminal.rawActive) {
            termios raw = RawFrom(TheTerminal.ownMode);
            if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) TheTerminal.rawActive = 1;
        }
        return;
    }
    // Still raw from a finished key wait: TheTerminal.ownMode already holds the
    // terminal's own mode, and reading it now would take the raw one.
    if (TheTerminal.rawActive) return;
    if (!InputIsTerminal() || tcgetattr(STDIN_FILENO, &TheTerminal.ownMode) != 0) return;
    // exit() from anywhere (the end of main included) must not leave the
    // user's terminal without echo.
    if (!TheTerminal.exitHookInstalled) {
        TheTerminal.exitHookInstalled = true;
        atexit(RestoreTerminal);
    }
    termios raw = RawFrom(TheTerminal.ownMode);
    // TCSANOW keeps keys typed ahead; a flush would lose them.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) TheTerminal.rawActive = 1;
}

void LeaveRawMode() {
    if (TheTerminal.rawDepth == 0) return;
    if (--TheTerminal.rawDepth == 0) RestoreTerminal();
}

// Keys typed while a program works between two key waits must not be
// echoed or cooked (a Backspace would erase, Return turn into a line feed),
// so the terminal stays raw until line input, a child program or the exit
// wants it back.
void LeaveRawModeKeepingKeys() {
    if (TheTerminal.rawDepth > 0) TheTerminal.rawDepth--;
}

void RestoreTerminal() {
    if (!TheTerminal.rawActive) return;
    TheTerminal.rawActive = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &TheTerminal.ownMode);
}
