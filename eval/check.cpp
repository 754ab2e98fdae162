// --check: every function of a loaded program translated without running,
// and the first error in the text raised as running it there would.
#include <vector>
#include "eval/calls.h"
#include "eval/check.h"
#include "eval/compiled.h"
#include "frontend/functiontable.h"

bool CheckProgram(Interpreter* instance) {
    std::vector<FunctionRecord*> records;
    for (FunctionNode* n = instance->functions ? instance->functions->head : nullptr; n; n = n->next)
        if (n->record->kind == FUNCTION_SCRIPT) records.push_back(n->record);
    // The table holds the newest first; the text's order is the reverse.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        FunctionRecord* record = *it;
        if (!record->prepared) {
            if (!PrepareFunction(record, instance)) return false;
            record->prepared = 1;
        }
        if (!record->compiled) record->compiled = CompileFunction(record);
        if (const Node* error = FirstError(record->compiled)) {
            RaiseErrorNode(instance, error);
            return false;
        }
    }
    return true;
}
