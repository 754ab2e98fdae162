// Function table: records added at the head, same-name replacement, and the
// retired list that keeps replaced records valid for tokens still using them.
#include "frontend/functiontable.h"
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "frontend/process_state.h"
#include "frontend/token.h"

const char* const kGlobalInitName = ":Global Initialization:";

// Folds only the ASCII capitals.
static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Case-insensitive; the names are equal only when both end at the same point.
static bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    return *a == *b;
}

FunctionTable* CreateFunctionTable(FunctionTable* parent) {
    FunctionTable* table = static_cast<FunctionTable*>(CheckedCalloc(1, sizeof(FunctionTable)));
    table->parent = parent;
    return table;
}

// The record owns both the name copy and the token list, which FreeFunctionRecord destroys.
FunctionRecord* NewScriptFunction(const char* name, Token* code) {
    FunctionRecord* r = static_cast<FunctionRecord*>(CheckedCalloc(1, sizeof(FunctionRecord)));
    r->name = CheckedStrdup(name);
    r->kind = FUNCTION_SCRIPT;
    r->code = code;
    return r;
}

// The entry and the library data are kept as given; freeing the record releases neither.
FunctionRecord* NewBuiltinFunction(const char* name, const LibFunction* entry, void* libraryData) {
    FunctionRecord* r = static_cast<FunctionRecord*>(CheckedCalloc(1, sizeof(FunctionRecord)));
    r->name = CheckedStrdup(name);
    r->kind = FUNCTION_BUILTIN;
    r->entry = entry;
    r->libraryData = libraryData;
    return r;
}

// The compiled form is the evaluator's, above this table: it lends its
// release (ReleaseCompiledHook).
void SetCompiledRelease(void (*release)(CompiledFunction* code)) { ReleaseCompiledHook = release; }

// Script records also release their compiled form (only when a release hook was lent), their code
// and their names. Builtins free only the name.
void FreeFunctionRecord(FunctionRecord* record) {
    if (!record) return;
    if (record->kind == FUNCTION_SCRIPT) {
        if (record->compiled && ReleaseCompiledHook) ReleaseCompiledHook(record->compiled);
        DestroyList(record->code);
        for (int32_t i = 0; i < record->nameCount; ++i) free(record->names[i]);
        free(record->names);
    }
    free(record->name);
    free(record);
}

static void FreeNodes(FunctionNode* node) {
    while (node) {
        FunctionNode* next = node->next;
        FreeFunctionRecord(node->record);
        free(node);
        node = next;
    }
}

// Retired records are freed here along with the live ones, so they stay valid as long as the table
// lives.
void FreeFunctionTable(FunctionTable* table) {
    if (!table) return;
    FreeNodes(table->head);
    FreeNodes(table->retired);
    free(table);
}

// Unlinks the node that `link` points to and pushes it onto the retired list; `link` then points
// to the following node.
static void Retire(FunctionTable* table, FunctionNode** link) {
    FunctionNode* node = *link;
    *link = node->next;
    node->next = table->retired;
    table->retired = node;
}

void AddFunction(FunctionTable* table, FunctionRecord* record) {
    // Script functions whose names start with ':' are never replaced; they pile up, newest first.
    bool pilesUp = record->kind == FUNCTION_SCRIPT && record->name[0] == ':';
    if (!pilesUp) {
        for (FunctionNode** link = &table->head; *link; link = &(*link)->next) {
            if (SameName((*link)->record->name, record->name)) {
                // The replaced record is retired rather than freed. Only the first same-name match
                // is removed.
                Retire(table, link);
                break;
            }
        }
    }
    FunctionNode* node = static_cast<FunctionNode*>(CheckedAlloc(sizeof(FunctionNode)));
    node->record = record;
    node->next = table->head;
    table->head = node;
}

// Searches only this table, not its parent; the head-first walk returns the newest match.
FunctionRecord* LookupFunction(const FunctionTable* table, const char* name) {
    for (const FunctionNode* node = table->head; node; node = node->next)
        if (SameName(node->record->name, name)) return node->record;
    return nullptr;
}

bool RemoveGlobalInitialization(FunctionTable* table) {
    for (FunctionNode** link = &table->head; *link; link = &(*link)->next) {
        // An exact, case-sensitive match, and only the newest such record is retired.
        if (strcmp((*link)->record->name, kGlobalInitName) == 0) {
            // A frame may still run it when a load inside it failed before
            // registering its own global code.
            Retire(table, link);
            return true;
        }
    }
    return false;
}
