// Prints the names the editor grammars must know, as the tables of a root
// instance (the shell's table included) hold them: "function NAME" for each
// built-in function, "constant NAME" for each predefined name.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "eval/interpreter.h"
#include "frontend/macros.h"
#include "lib/core/library.h"
#include "driver/shell_internal.h"
#include "lib/os2/builtin_tables.h"

int main() {
    Interpreter* root = CreateRootInterpreter();
    RegisterShellTable(root);
    std::set<std::string> functions;
    std::set<std::string> constants;
    for (LibraryEntry* e = root->libraries; e; e = e->next)
        for (const LibFunction* f = e->table; f && f->name; f++) functions.insert(f->name);
    for (MacroTable* t = root->macros; t; t = t->parent)
        for (MacroEntry* m = t->entries; m; m = m->next) constants.insert(m->name);
    DestroyInterpreter(root);
    free(root);
    for (const std::string& name : functions) printf("function %s\n", name.c_str());
    for (const std::string& name : constants) printf("constant %s\n", name.c_str());
    return 0;
}
