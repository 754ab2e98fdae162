// Which way each stream may go and which way it went last, so that every
// read and write a script asks for is one the C library defines.
#pragma once
#include <cstdio>

// Records the access that the mode of fopen, freopen or tmpfile gives.
void RecordStreamMode(FILE* stream, const char* mode);
// The stream is closed: its record goes.
void ForgetStream(FILE* stream);
// Before reading: false when the stream cannot be read (the read then
// answers as at the end of input, and the stream's error indicator is set,
// as the C library sets it for a read it refuses). After writing, the output is flushed
// first, as the C library requires before input.
bool BeginRead(FILE* stream);
// Before writing: after reading, the position is set first, as the C
// library requires before output. A stream that cannot be written is still
// handed on: the C library refuses the write in a defined way and sets the
// error indicator, which scripts may test with ferror.
void BeginWrite(FILE* stream);
// getc that waits on through signals other than a break or termination: a
// read that one of those interrupts answers as at the end of input (with the
// stream's indicators clear), so the program can stop at its next statement.
int ReadByte(FILE* stream);
// fread, likewise.
size_t ReadBlock(void* buffer, size_t size, FILE* stream);
// A seek or flush: either direction may follow.
void StreamRepositioned(FILE* stream);
// The error indicator, a refused read included; and clearing it (clearerr,
// rewind).
bool StreamError(FILE* stream);
void ClearStreamError(FILE* stream);
void AllStreamsFlushed();
