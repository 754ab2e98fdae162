// The built-in tables of a root instance, registered in the order lookups
// rely on, and the tables of the system services.
#pragma once

struct Interpreter;
struct LibFunction;

extern const LibFunction KeyboardTable[];
extern const LibFunction ScreenTable[];
extern const LibFunction SystemTable[];                       // init + cleanup
void* SystemInit(Interpreter* frame, void* inherited);
void SystemCleanup(Interpreter* frame, void* data);
extern const LibFunction CCallTable[];                        // init + cleanup
void* CCallInit(Interpreter* frame, void* inherited);
void CCallCleanup(Interpreter* frame, void* data);

// Defines _OS2_ and registers every table with its constants; called once by
// CreateRootInterpreter.
void RegisterBuiltinTables(Interpreter* root);
