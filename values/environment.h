// Environment variables as globals: the table of NAME=value strings that the
// process environment points at, parsing on first use and writing back.
#pragma once
#include <cstddef>
#include <cstdint>

struct Interpreter;
struct VarList;
struct VarRef;

struct EnvTable {
    char** vars;            // owned NAME=value strings, null-terminated array
    int32_t count;
    int32_t cursor;         // next string to examine
    const char* filterName; // borrowed
    int32_t filterLength;   // 0 matches every string
    int32_t capacity;       // slots in vars, not counting the terminating null
    char** startVars;       // copies of the strings the process started with
    int32_t startCount;
};

// Copies the given strings (the process environment when null) into the
// table; with `publish` the process environment then points at the table.
void InitEnvTable(EnvTable* table, char** strings = nullptr, bool publish = true);
void FreeEnvTable(EnvTable* table);
const char* FirstMatch(EnvTable* table, const char* name);
const char* NextMatch(EnvTable* table);
void DeleteCurrent(EnvTable* table);
void AddEnvString(EnvTable* table, const char* name, size_t nameLength, const char* value);
void PublishEnv(EnvTable* table);

// The environment VarList with its EnvTable, made once by the root instance.
VarList* CreateEnvironmentList(char** strings = nullptr, bool publish = true);
void FreeEnvironmentList(VarList* environment);

VarRef* GetEnvVar(VarList* environment, Interpreter* interp, const char* name);
int ParseEnvEntry(Interpreter* interp, VarRef* variable, const char* text);
void UpdateEnvironment(VarList* environment);
int WriteESetFile(VarList* environment, Interpreter* interp, const char* fileName);
// The built-in's work: WriteESetFile on the instance's environment.
int ESet(Interpreter* interp, const char* fileName);
// At the end of the root: the update file named by ZINTU_ESET, if any.
void WriteESetAtEnd(Interpreter* root);
