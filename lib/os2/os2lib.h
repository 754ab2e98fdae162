// Handlers of the system-services built-ins for processes, files and
// directories, and the small helpers they share for building results.
#pragma once
#include <cstdint>

struct Interpreter;
struct VarRef;

// ESet(name): the environment update file written on the program's request.
void LibESet(Interpreter* frame);
void LibSpawn(Interpreter* frame);
void LibProcessList(Interpreter* frame);
void LibInfo(Interpreter* frame);
void LibSomMethod(Interpreter* frame);
void LibDirectory(Interpreter* frame);
void LibFullPath(Interpreter* frame);
void LibSplitFileName(Interpreter* frame);

// Members of result structures, created in the order they are set.
void SetLongMember(VarRef* structure, const char* name, int32_t value);
void SetTextMember(VarRef* structure, const char* name, const char* text, int32_t length);
