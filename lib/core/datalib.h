// Handlers of the data library table, shared between the files that hold
// them and the table itself.
#pragma once
#include <cstddef>
#include <cstdint>

struct Interpreter;

void LibBLObPut(Interpreter* frame);
void LibBLObGet(Interpreter* frame);
void LibBLObSize(Interpreter* frame);
void LibPeek(Interpreter* frame);
void LibPoke(Interpreter* frame);
void LibPointer(Interpreter* frame);

void LibByte(Interpreter* frame);
void LibInteger(Interpreter* frame);
void LibFloat(Interpreter* frame);
void LibDefined(Interpreter* frame);
void LibUndefine(Interpreter* frame);
void LibDataType(Interpreter* frame);
void LibDataDimension(Interpreter* frame);
void LibGetArraySpan(Interpreter* frame);
void LibSetArraySpan(Interpreter* frame);
void LibGetStructureMembers(Interpreter* frame);
void LibStructureMember(Interpreter* frame);

void LibFunctionCall(Interpreter* frame);
void LibInterpret(Interpreter* frame);
void LibSuspend(Interpreter* frame);
void LibBound(Interpreter* frame);

// Copies between the process's memory at a script-given address and a
// buffer without faulting: false when the range is not readable (writable).
bool ReadProcessMemory(uint32_t address, void* buffer, size_t size);
bool WriteProcessMemory(uint32_t address, const void* buffer, size_t size);
