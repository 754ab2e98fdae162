// Handlers of the console built-ins, and the keyboard reading the shell's
// line editor shares with getch.
#pragma once

struct Interpreter;

void LibGetch(Interpreter* frame);
void LibGetche(Interpreter* frame);
void LibKbhit(Interpreter* frame);
void LibScreenSize(Interpreter* frame);
void LibScreenCursor(Interpreter* frame);
void LibScreenClear(Interpreter* frame);
void LibAsm(Interpreter* frame);
void LibInport(Interpreter* frame);

// The key code of Ctrl+C, given for a key wait that a break cut short.
constexpr int kBreakKey = 3;
