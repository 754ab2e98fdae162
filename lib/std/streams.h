// Handlers of the stream built-ins of the standard I/O table, shared between
// the files that hold them and the table itself.
#pragma once
#include <cstdio>

struct Interpreter;

void LibFopen(Interpreter* frame);
void LibFreopen(Interpreter* frame);
void LibFclose(Interpreter* frame);
void LibTmpfile(Interpreter* frame);
void LibTmpnam(Interpreter* frame);
void LibRemove(Interpreter* frame);
void LibRename(Interpreter* frame);

void LibFgetc(Interpreter* frame);
void LibGetchar(Interpreter* frame);
void LibUngetc(Interpreter* frame);
void LibFputc(Interpreter* frame);
void LibPutchar(Interpreter* frame);
void LibFputs(Interpreter* frame);
void LibPuts(Interpreter* frame);
void LibFgets(Interpreter* frame);
void LibGets(Interpreter* frame);

void LibFread(Interpreter* frame);
void LibFwrite(Interpreter* frame);

void LibFseek(Interpreter* frame);
void LibFtell(Interpreter* frame);
void LibRewind(Interpreter* frame);
void LibFgetpos(Interpreter* frame);
void LibFsetpos(Interpreter* frame);
void LibClearerr(Interpreter* frame);
void LibFeof(Interpreter* frame);
void LibFerror(Interpreter* frame);
void LibFflush(Interpreter* frame);
void LibPerror(Interpreter* frame);

// The mode actually given to the C library: an append in text mode without
// '+' gets one, so the final byte can be read back. False when the mode is
// too long to be a mode (then nothing is opened).
constexpr int MODE_BUFFER = 21;
bool WorkingMode(const char* mode, char working[MODE_BUFFER]);
// After opening in text append mode: drops a final end-of-file mark (0x1A)
// or carriage return, and leaves the stream at the end.
void TrimAppendEnd(FILE* stream);
