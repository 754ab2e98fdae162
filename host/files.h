// Files and directories as the front end and the C library need them beyond
// standard C: kinds of names, the working directory, directory names, and
// the file under an open stream.
#pragma once
#include <cstdio>

bool IsRegularFile(const char* path);
bool FileExists(const char* path);  // any kind of file
// The working directory as a new string (free), or null.
char* WorkingDirectory();

// Calls visit(name, data) for each name in `dir` ("" is the current
// directory), in the order the system gives them, until it returns true.
// False when the directory cannot be read.
bool ForEachDirectoryName(const char* dir, bool (*visit)(const char* name, void* data),
                          void* data);

// Cuts the file under `stream` to `length` bytes.
bool TruncateStreamFile(FILE* stream, long length);

// Redirecting a standard stream: a handle on the file it has now (-1 when it
// cannot be kept), and putting that file back under the stream, which frees
// the handle.
int KeepStreamFile(FILE* stream);
void RestoreStreamFile(FILE* stream, int kept);
// A stream that a failed freopen has left without a file.
bool StreamHasNoFile(FILE* stream);
