// Function records and the function table of an instance: script functions
// cut out by the tokenizer and built-ins cached on their first call.
#pragma once
#include <cstdint>

struct Token;
struct LibFunction;
struct CompiledFunction;

enum FunctionKind : uint8_t { FUNCTION_BUILTIN = 0, FUNCTION_SCRIPT = 1 };

// Name of the pseudo-function that holds the global code of one load.
extern const char* const kGlobalInitName;

// Two layouts sharing name, kind and the pointer: a script function (code,
// prepared, parameter and local names) or a cached built-in (entry and the
// library's instance data at the time of caching).
struct FunctionRecord {
    char* name;
    uint8_t kind;
    union {
        Token* code;               // script: the '{' that starts the body
        const LibFunction* entry;  // built-in
    };
    union {
        int32_t prepared;          // script: 1 once PrepareFunction has run
        void* libraryData;         // built-in
    };
    int32_t paramCount;
    int32_t nameCount;
    char** names;  // parameters last-first, then locals in order of first use
    uint32_t lends;    // built-in: arguments a text literal is passed to as it stands
    CompiledFunction* compiled;   // script: the body's compiled form, made on its first call
};

struct FunctionNode {
    FunctionNode* next;
    FunctionRecord* record;
};

struct FunctionTable {
    FunctionNode* head;
    FunctionTable* parent;  // recorded only: lookups never follow it
    // Records replaced or removed while this table lives: call tokens and
    // running frames may still point at them, so they go when the table goes.
    FunctionNode* retired;
};

FunctionTable* CreateFunctionTable(FunctionTable* parent);
// Frees every record (and its token list), retired ones included.
void FreeFunctionTable(FunctionTable* table);

FunctionRecord* NewScriptFunction(const char* name, Token* code);
FunctionRecord* NewBuiltinFunction(const char* name, const LibFunction* entry, void* libraryData);
void FreeFunctionRecord(FunctionRecord* record);
// How FreeFunctionRecord frees a script's compiled form (set by the evaluator).
void SetCompiledRelease(void (*release)(CompiledFunction* code));

// Adds at the head. A record of the same name (ignoring case) is replaced,
// except that script records whose name begins with ':' pile up.
void AddFunction(FunctionTable* table, FunctionRecord* record);
// This table only, newest first, ignoring case.
FunctionRecord* LookupFunction(const FunctionTable* table, const char* name);
// Takes the newest ":Global Initialization:" record out of the lookups.
bool RemoveGlobalInitialization(FunctionTable* table);
