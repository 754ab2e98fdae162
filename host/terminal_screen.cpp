// Screen size, cursor position and clearing on an ANSI terminal.
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>
#include "host/terminal.h"
#include "host/process_state.h"

namespace {

constexpr int kDefaultColumns = 80, kDefaultRows = 25;
// A terminal that has not answered a position query by then never will; a
// remote one on a slow link may well take a good part of a second.
constexpr int kAnswerWaitMs = 1500;
constexpr int kAnswerLimit = 64;

// The answer "ESC [ row ; col R" at the end of buf[0..n); its start in *at.
bool EndsWithPositionReport(const uint8_t* buf, int n, int* row, int* col, int* at) {
    if (n < 6 || buf[n - 1] != 'R') return false;
    int i = n - 2, c = 0, r = 0, scale = 1;
    for (; i >= 0 && buf[i] >= '0' && buf[i] <= '9'; i--, scale *= 10) c += (buf[i] - '0') * scale;
    if (scale == 1 || i < 0 || buf[i] != ';') return false;
    scale = 1;
    for (i--; i >= 0 && buf[i] >= '0' && buf[i] <= '9'; i--, scale *= 10) r += (buf[i] - '0') * scale;
    if (scale == 1 || i < 1 || buf[i] != '[' || buf[i - 1] != 27) return false;
    *row = r;
    *col = c;
    *at = i - 1;
    return true;
}

}  // namespace

void ScreenDimensions(int* columns, int* rows) {
    winsize size = {};
    if (OutputIsTerminal() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        size.ws_row > 0) {
        *columns = size.ws_col;
        *rows = size.ws_row;
        return;
    }
    *columns = kDefaultColumns;
    *rows = kDefaultRows;
}

// Keys typed while the answer is awaited are kept for the key readers.
bool QueryCursor(int* column, int* row) {
    if (TheTerminal.queryUnanswered || !InputIsTerminal() || !OutputIsTerminal()) return false;
    EnterRawMode();
    fputs("\x1b[6n", stdout);
    fflush(stdout);
    uint8_t buf[kAnswerLimit];
    int n = 0, r = 0, c = 0, at = 0;
    bool answered = false, silent = false;
    while (n < kAnswerLimit) {
        int b = ReadInputByte(kAnswerWaitMs);
        silent = b == INPUT_TIMEOUT;
        if (b < 0) break;
        buf[n++] = static_cast<uint8_t>(b);
        if (EndsWithPositionReport(buf, n, &r, &c, &at)) {
            answered = true;
            n = at;
            break;
        }
    }
    UnreadInputBytes(buf, n);
    LeaveRawMode();
    if (!answered) {
        // A signal cut the wait short: that says nothing about the terminal.
        if (silent) TheTerminal.queryUnanswered = true;
        return false;
    }
    *column = c - 1;
    *row = r - 1;
    return true;
}

void PlaceCursor(int column, int row) {
    printf("\x1b[%d;%dH", row + 1, column + 1);
    fflush(stdout);
}

void ClearTerminalScreen() {
    fputs("\x1b[2J\x1b[H", stdout);
    fflush(stdout);
}
