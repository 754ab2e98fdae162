// What the C library over Kro values keeps for the process rather than for
// one instance, each with the reason. The record of what each C stream
// allows and how it was last used (lib/std/stream_access.cpp) belongs here
// too, keyed by the stream: the three standard streams are the process's and
// shared by every instance. It stays private to that file, made on first use.
#pragma once
#include <cstdint>

// The random generator, one per process as the C library's is: a seed set by
// a nested program (Interpret, spawn of a .kro file) goes on in its parent.
extern uint32_t RandomState;

// Numbers the temporary file names of tmpnam and tmpfile: the names share
// one directory, so they must differ across all instances of the process.
extern uint32_t TemporaryNameCounter;
