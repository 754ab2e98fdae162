// The shell's line editor on a terminal: insertion, Left, Right, Delete and
// Backspace, a line wrapped over as many rows as it needs, a redraw when the
// window changes size, and the character filter's say over every key.
#include <cstdio>
#include "driver/shell_internal.h"
#include "host/signals.h"
#include "host/terminal.h"

namespace {

enum { KEY_BACKSPACE = 8, KEY_LF = 10, KEY_CR = 13 };
enum { SCAN_LEFT = 75, SCAN_RIGHT = 77, SCAN_DELETE = 83 };

bool IsPrintable(int key, bool extended) { return !extended && key >= 32 && key <= 126; }

// Where things are on the screen. Positions are offsets into the line; the
// row and column of an offset follow from the column where the line starts
// and the width. The cursor is moved relative to where it stands, so the
// editor never needs to know which screen row the line is on, and a line
// that runs past the last row simply scrolls the screen.
struct Display {
    int width = 80;
    int rows = 25;
    int startColumn = 0;   // of offset 0, after the prompt
    int at = 0;            // offset the terminal cursor stands at
    size_t drawn = 0;      // cells of line written since the prompt
};

int RowOf(const Display& d, int offset) { return (d.startColumn + offset) / d.width; }
int ColumnOf(const Display& d, int offset) { return (d.startColumn + offset) % d.width; }

// The column after the prompt; without an answer from the terminal, the
// prompt's length (its escape codes do not take room).
int PromptEndColumn(int width) {
    int column = 0, row = 0;
    if (QueryCursor(&column, &row)) return column;
    std::string prompt = PromptText();
    int length = 0;
    for (size_t i = 0; i < prompt.size(); i++) {
        if (prompt[i] == '\x1b') {
            while (i + 1 < prompt.size() && !((prompt[i + 1] >= 'A' && prompt[i + 1] <= 'Z') ||
                                              (prompt[i + 1] >= 'a' && prompt[i + 1] <= 'z')))
                i++;
            i++;
        } else if (prompt[i] == '\b') {
            if (length > 0) length--;
        } else if (prompt[i] == '\n') {
            length = 0;
        } else {
            length++;
        }
    }
    return length % width;
}

void StartDisplay(Display* d) {
    ScreenDimensions(&d->width, &d->rows);
    d->startColumn = PromptEndColumn(d->width);
    d->at = 0;
    d->drawn = 0;
}

void MoveTo(Display* d, int offset) {
    int rowsDown = RowOf(*d, offset) - RowOf(*d, d->at);
    if (rowsDown < 0) printf("\x1b[%dA", -rowsDown);
    if (rowsDown > 0) printf("\x1b[%dB", rowsDown);
    int column = ColumnOf(*d, offset);
    if (rowsDown != 0 || column != ColumnOf(*d, d->at)) {
        putchar('\r');
        if (column > 0) printf("\x1b[%dC", column);
    }
    d->at = offset;
}

// Writes the line from `from` on, blanks over what a longer line left, and
// keeps the terminal cursor where the model says it is.
void Draw(Display* d, const std::string& line, int from) {
    MoveTo(d, from);
    fwrite(line.data() + from, 1, line.size() - from, stdout);
    size_t end = line.size();
    for (; end < d->drawn; end++) putchar(' ');
    d->drawn = line.size();
    d->at = static_cast<int>(end);
    // A write that ends at the right margin leaves the terminal waiting to
    // wrap; the line break makes the wrap happen, so the cursor is where
    // the offset says.
    if (end > 0 && ColumnOf(*d, d->at) == 0) fputs("\r\n", stdout);
}

// A new window size: the prompt and the line are written again where the
// line's first row was.
void Redisplay(Display* d, const std::string& line) {
    MoveTo(d, 0);
    fputs("\r\x1b[J", stdout);
    ShowPrompt();
    StartDisplay(d);
    Draw(d, line, 0);
}

// After an error report the cursor is somewhere below the line: the prompt
// and the line are written again there.
void Restart(Display* d, const std::string& line) {
    fflush(stderr);
    fputs("\r", stdout);
    ShowPrompt();
    StartDisplay(d);
    Draw(d, line, 0);
}

bool SizeChanged(const Display& d) {
    int width, rows;
    ScreenDimensions(&width, &rows);
    return width != d.width || rows != d.rows;
}

enum KeyOutcome { KEY_EDITED, KEY_LINE_DONE };

// A filter may have put the cursor anywhere.
void ClampCursor(KeyState* k) {
    int length = static_cast<int>(k->line.size());
    if (k->cursor < 0) k->cursor = 0;
    if (k->cursor > length) k->cursor = length;
}

KeyOutcome ApplyKey(Display* d, KeyState* k) {
    ClampCursor(k);
    int length = static_cast<int>(k->line.size());
    if (k->extended && k->key == SCAN_LEFT) {
        if (k->cursor > 0) k->cursor--;
    } else if (k->extended && k->key == SCAN_RIGHT) {
        if (k->cursor < length) k->cursor++;
    } else if (k->extended && k->key == SCAN_DELETE) {
        if (k->cursor < length) {
            k->line.erase(k->cursor, 1);
            Draw(d, k->line, k->cursor);
        }
    } else if (!k->extended && (k->key == KEY_CR || k->key == KEY_LF)) {
        MoveTo(d, length);
        putchar('\n');
        return KEY_LINE_DONE;
    } else if (IsPrintable(k->key, k->extended)) {
        k->line.insert(k->line.begin() + k->cursor, static_cast<char>(k->key));
        Draw(d, k->line, k->cursor);
        k->cursor++;
    } else if (!k->extended && k->key == KEY_BACKSPACE && k->cursor > 0) {
        k->cursor--;
        k->line.erase(k->cursor, 1);
        Draw(d, k->line, k->cursor);
    }
    return KEY_EDITED;
}

// A key wait ended by a signal: a break empties the line (the caller shows a
// fresh prompt), a termination ends the shell.
enum WaitOutcome { WAIT_KEY, WAIT_BREAK, WAIT_END };

WaitOutcome NextKey(Key* key) {
    for (;;) {
        if (TerminateRequested) return WAIT_END;
        if (BreakRequested) {
            BreakRequested = 0;
            return WAIT_BREAK;
        }
        *key = ReadKey(kWaitForever);
        if (key->code == INPUT_EOF) return WAIT_END;
        if (key->code != INPUT_INTERRUPTED) return WAIT_KEY;
    }
}

bool Edit(Interpreter* shell, std::string* result) {
    Display d;
    StartDisplay(&d);
    KeyState k{"", 0, 0, false, false};
    for (;;) {
        Key key;
        WaitOutcome wait = NextKey(&key);
        if (wait != WAIT_KEY) {
            MoveTo(&d, static_cast<int>(k.line.size()));
            fputs(wait == WAIT_BREAK ? "^C\n" : "\n", stdout);
            result->clear();
            return wait == WAIT_BREAK;
        }
        if (SizeChanged(d)) Redisplay(&d, k.line);
        k.key = key.code;
        k.extended = key.extended;
        k.printable = IsPrintable(k.key, k.extended);
        if (WantsCharacterFilter(shell, k.printable)) {
            // The terminal stays raw: keys typed while the filter runs must
            // not be echoed by the terminal itself.
            FilterOutcome outcome = FilterCharacter(shell, &k);
            ClampCursor(&k);
            if (outcome == FILTER_REDRAW) Draw(&d, k.line, 0);
            if (outcome == FILTER_FAILED) Restart(&d, k.line);
        }
        if (k.key != 0 && ApplyKey(&d, &k) == KEY_LINE_DONE) {
            *result = k.line;
            return true;
        }
        MoveTo(&d, k.cursor);
        fflush(stdout);
    }
}

}  // namespace

bool EditLine(Interpreter* shell, std::string* line) {
    if (TerminateRequested) return false;
    EnterRawMode();
    bool got = Edit(shell, line);
    fflush(stdout);
    LeaveRawMode();
    return got;
}
