// ShellFilterCommand and ShellFilterCharacter: the Kro functions that see
// every entered line and every key before the shell acts on them, and the
// shell's table that registers them.
#include <cstring>
#include "driver/shell_internal.h"
#include "eval/calls.h"
#include "eval/interpreter.h"
#include "lib/core/library.h"
#include "lib/std/strings.h"
#include "values/varlist.h"

namespace {

// A filter is kept by name and looked up in the shell's instance at each
// call: a function defined by autoexec.kro or by a command's program dies
// with that program's instance, and a kept record would then dangle.
struct FilterSlot {
    std::string name;   // empty: no filter
    bool passPrintable;
};

enum { SLOT_COMMAND = 0, SLOT_CHARACTER = 1 };

// The shell table's data: the shell's instance owns the slots, and the
// programs it runs (autoexec.kro, each command) share them, so that a filter
// registered by one of them stays for the shell.
struct ShellFilters {
    Interpreter* owner;
    FilterSlot slots[2];
};

void* ShellFiltersInit(Interpreter* frame, void* inherited) {
    if (inherited) return inherited;
    return new ShellFilters{frame, {}};
}

void ShellFiltersCleanup(Interpreter* frame, void* data) {
    ShellFilters* filters = static_cast<ShellFilters*>(data);
    if (filters && filters->owner == frame) delete filters;
}

void LibShellFilter(Interpreter* frame);

constexpr LibFunction kShellTable[] = {
    {"ShellFilterCommand", LibShellFilter, 1, 1},
    {"ShellFilterCharacter", LibShellFilter, 2, 2},
    {nullptr, nullptr, 0, 0},
};

// The shell instance's slots (none when the table is not registered).
FilterSlot* SlotsOf(const Interpreter* shell) {
    for (LibraryEntry* e = shell->libraries; e; e = e->next)
        if (e->table == kShellTable) return static_cast<ShellFilters*>(e->data)->slots;
    return nullptr;
}

// The filter's function, or null (reported once, the slot emptied) when
// the shell's instance has none of that name.
FunctionRecord* SlotFunction(Interpreter* shell, FilterSlot* slot) {
    FunctionRecord* function = FindFunction(shell, slot->name.c_str(), true);
    if (function == nullptr) slot->name.clear();
    return function;
}

// An error or an exit inside a filter is the filter's own: the message has
// been shown, and the shell goes on with the variables as they stand.
void ResumeShell(Interpreter* shell) {
    shell->status = STATUS_RUNNING;
    shell->exitCode = 0;
}

VarRef* TextVar(VarList* vars, const char* name, Interpreter* shell, const std::string& text) {
    VarRef* var = CreateVar(vars, name);
    VarRef* value = NewText(text.data(), text.size());
    Assign(var, shell, value);
    FreeVar(value);
    return var;
}

VarRef* NumberVar(VarList* vars, const char* name, Interpreter* shell, int type, int32_t n) {
    VarRef* var = CreateVar(vars, name);
    if (SetType(var, shell, type, 0)) {
        if (type == KRO_BYTE) SetByte(var, static_cast<uint8_t>(n));
        else SetLong(var, n);
    }
    return var;
}

// A variable the filter made something other than text leaves the line.
void ReadText(const VarRef* var, std::string* text) {
    if (DataTypeOf(var) != KRO_BYTE || Dimensions(var) != 1) return;
    ByteView view = BytesFrom(var);
    text->assign(TextOf(view), TextLength(view));
}

void ReadNumber(const VarRef* var, int* n) {
    if (Dimensions(var) == 0 && IsNumeric(var)) *n = GetLong(var);
}

}  // namespace

void RegisterShellTable(Interpreter* root) {
    DefineConstant(root, "_SHELL_", 1);
    RegisterLibrary(root, kShellTable, ShellFiltersInit, ShellFiltersCleanup);
}

bool HasCommandFilter(const Interpreter* shell) {
    FilterSlot* slots = SlotsOf(shell);
    return slots && !slots[SLOT_COMMAND].name.empty();
}

bool WantsCharacterFilter(const Interpreter* shell, bool printable) {
    FilterSlot* slots = SlotsOf(shell);
    if (!slots) return false;
    const FilterSlot& slot = slots[SLOT_CHARACTER];
    return !slot.name.empty() && (!printable || slot.passPrintable);
}

void FilterCommand(Interpreter* shell, std::string* line) {
    FunctionRecord* function = SlotFunction(shell, &SlotsOf(shell)[SLOT_COMMAND]);
    if (function == nullptr) {
        ResumeShell(shell);
        return;
    }
    VarList vars;
    InitVarList(&vars, nullptr);
    VarRef* var = TextVar(&vars, "line", shell, *line);
    OperandStack* args = NewArgList();
    PushArg(args, var, false);
    CallWithResult(shell, function, args, nullptr);
    FreeArgList(args);
    ReadText(var, line);
    FreeVarList(&vars);
    ResumeShell(shell);
}

FilterOutcome FilterCharacter(Interpreter* shell, KeyState* state) {
    FunctionRecord* function = SlotFunction(shell, &SlotsOf(shell)[SLOT_CHARACTER]);
    if (function == nullptr) {
        ResumeShell(shell);
        return FILTER_FAILED;
    }
    VarList vars;
    InitVarList(&vars, nullptr);
    VarRef* line = TextVar(&vars, "line", shell, state->line);
    VarRef* cursor = NumberVar(&vars, "cursor", shell, KRO_INT, state->cursor);
    VarRef* key = NumberVar(&vars, "key", shell, KRO_BYTE, state->key);
    VarRef* extended = NumberVar(&vars, "extended", shell, KRO_INT, state->extended);
    VarRef* printable = NumberVar(&vars, "printable", shell, KRO_INT, state->printable);
    OperandStack* args = NewArgList();
    for (VarRef* var : {line, cursor, key, extended, printable}) PushArg(args, var, false);
    VarRef* result = nullptr;
    bool redraw = false;
    if (CallWithResult(shell, function, args, &result) && result) {
        int truth = 0;
        redraw = Dimensions(result) == 0 && IsNumeric(result) && GetBool(result, shell, &truth) &&
                 truth;
    }
    FreeArgList(args);
    ReadText(line, &state->line);
    ReadNumber(cursor, &state->cursor);
    int value = state->key, flag = state->extended, shown = state->printable;
    ReadNumber(key, &value);
    ReadNumber(extended, &flag);
    ReadNumber(printable, &shown);
    state->key = value & 0xFF;
    state->extended = flag != 0;
    state->printable = shown != 0;
    FreeVarList(&vars);
    bool failed = shell->status == STATUS_ERROR;
    ResumeShell(shell);
    return failed ? FILTER_FAILED : redraw ? FILTER_REDRAW : FILTER_GO_ON;
}

namespace {

// The result is the name of the filter this one replaces ("" when none), so
// that a new filter can hand keys on to the one before it.
void LibShellFilter(Interpreter* frame) {
    bool character = ArgCount(frame) == 2;
    VarRef* name = GetArg(frame, 0, CHECK_TEXT);
    if (name == nullptr) return;
    bool passPrintable = false;
    if (character) {
        VarRef* flag = GetArgRaw(frame, 1);
        int truth = 0;
        if (flag == nullptr || !GetBool(flag, frame, &truth)) return;
        passPrintable = truth != 0;
    }
    ByteView view = BytesFrom(name);
    std::string text(TextOf(view), TextLength(view));
    if (FindFunction(frame, text.c_str(), true) == nullptr) return;
    ShellFilters* filters = static_cast<ShellFilters*>(LibraryData(frame));
    FilterSlot& slot = filters->slots[character ? SLOT_CHARACTER : SLOT_COMMAND];
    std::string previous = slot.name;
    slot = FilterSlot{text, passPrintable};
    ReturnText(frame, previous.data(), previous.size());
}

}  // namespace
