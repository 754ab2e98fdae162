// The console as the keyboard and screen built-ins and the shell's line
// editor see it: raw key input (ANSI sequences turned into PC scan codes),
// the terminal's own mode restored on every way out, screen size and cursor.
#pragma once
#include <cstdint>

bool InputIsTerminal();
bool OutputIsTerminal();
bool ErrorOutputIsTerminal();

// Raw mode: no echo, no line buffering, keys such as Ctrl+S delivered, but
// Ctrl+C and Ctrl+\ still signals so that a break works while a key is
// awaited. Scopes nest; the terminal's own mode returns when the outermost
// one ends. Nothing happens when standard input is not a terminal.
void EnterRawMode();
void LeaveRawMode();
// Ends a scope but leaves the terminal raw when no outer scope holds it;
// line input and child programs call RestoreTerminal first.
void LeaveRawModeKeepingKeys();
// The terminal's own mode at once, whatever the nesting; safe in a signal
// handler and on the way out of the process.
void RestoreTerminal();

// Results of the byte and key readers besides a byte or a key.
enum InputEvent { INPUT_EOF = -1, INPUT_TIMEOUT = -2, INPUT_INTERRUPTED = -3 };
constexpr int kWaitForever = -1;

// One byte of standard input (shared with the C streams, so scripts may mix
// getch and getchar), waiting at most timeoutMs; INPUT_INTERRUPTED when a
// signal arrived first.
int ReadInputByte(int timeoutMs);
// Bytes to be read again before anything new, in the order given.
void UnreadInputBytes(const uint8_t* bytes, int count);
// True when a byte can be read at once; false at the end of the input.
bool InputWaiting();

// A key: a character, or (extended) the PC scan code of a special key.
struct Key {
    int code;        // the character or scan code; an InputEvent when negative
    bool extended;
};
Key ReadKey(int timeoutMs);

// What an escape sequence (the bytes after ESC) means.
enum SequenceState { SEQUENCE_KEY, SEQUENCE_PARTIAL, SEQUENCE_UNKNOWN };
SequenceState DecodeEscapeSequence(const uint8_t* bytes, int count, int* scanCode);

// Screen geometry in cells; 80 x 25 when standard output is no terminal.
void ScreenDimensions(int* columns, int* rows);
// 0-based position of the cursor; false when the terminal does not answer.
bool QueryCursor(int* column, int* row);
void PlaceCursor(int column, int row);
void ClearTerminalScreen();
