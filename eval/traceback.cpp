// The traceback after an error report: the calls under way when the run
// stopped, innermost first, each with the place it was made from, then the
// global code or main of the program, and where a program run by another
// one or by the shell was entered. Printed when stderr is a terminal or
// ZINTU_TRACEBACK is 1 (0 turns it off), so that a report read by another
// program stays as it was.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "reports/errors.h"
#include "values/process_state.h"
#include "frontend/functiontable.h"
#include "reports/instance.h"
#include "frontend/macros.h"
#include "reports/tokencode.h"
#include "host/terminal.h"
#include "values/varlist.h"

namespace {

// Deep recursion shows this many calls at each end.
constexpr size_t kShownAtEachEnd = 10;

bool TracebackWanted() {
    const char* setting = getenv("ZINTU_TRACEBACK");
    if (setting && strcmp(setting, "0") == 0) return false;
    if (setting && strcmp(setting, "1") == 0) return true;
    return ErrorOutputIsTerminal();
}

// Where a frame stands: the line of its current token and the file that
// line belongs to; code given as text has lines but no file.
struct Place {
    const char* file;
    uint32_t line;
};

Place PlaceOf(const Interpreter* frame) {
    Place place = {nullptr, 0};
    // A program's record runs no code of its own: its token is a copy taken
    // when it was made (none for the root), perhaps of code gone since.
    if (!frame->function) return place;
    const Token* t = frame->position;
    while (t && t->code != TK_LINE) t = t->prev;
    if (!t) return place;
    place.line = t->operand.line;
    while (t && t->code != TK_FILE) t = t->prev;
    if (t && t->operand.text && t->operand.text[0]) place.file = t->operand.text;
    return place;
}

// A call's place; nothing when its code keeps no lines (a bound program,
// a line of code).
void PrintCallPlace(const Place& place) {
    if (place.file) fprintf(stderr, " called at \"%s\", line %u", place.file, place.line);
    else if (place.line) fprintf(stderr, " called at line %u", place.line);
}

bool IsProgramRecord(const Interpreter* frame) { return frame->function == nullptr; }

// The function a program's run starts in: its global code or its main.
bool IsProgramStart(const Interpreter* frame) {
    return frame->parent && IsProgramRecord(frame->parent);
}

bool InShell(const Interpreter* root) { return FindMacro(root->macros, "_SHELL_") != nullptr; }

// One line per frame that has one: a call, a program's start, a program
// entered from the shell. The record of a program run by a built-in
// (Interpret, spawn) has none: the built-in's call line shows the entry.
bool HasLine(const Interpreter* frame) {
    if (!IsProgramRecord(frame)) return true;
    const Interpreter* parent = frame->parent;
    return parent && !parent->parent && InShell(parent);
}

void PrintStart(const Interpreter* frame) {
    const char* name = frame->function->name;
    bool global = strcmp(name, kGlobalInitName) == 0;
    fputs(global ? "  global code of " : "  main of ", stderr);
    Place place = PlaceOf(frame);
    if (place.file) fprintf(stderr, "\"%s\"\n", place.file);
    else if (RunningBoundProgram) fputs("the bound program\n", stderr);
    else fputs("the code given as text\n", stderr);
}

void PrintLine(const Interpreter* frame) {
    if (IsProgramRecord(frame)) {
        fputs("  run from the shell\n", stderr);
    } else if (IsProgramStart(frame)) {
        PrintStart(frame);
    } else {
        fprintf(stderr, "  %s()", frame->function->name);
        PrintCallPlace(PlaceOf(frame->parent));
        fputs("\n", stderr);
    }
}

void PrintTraceback(Interpreter* interp) {
    if (!TracebackWanted()) return;
    std::vector<const Interpreter*> lines;
    for (const Interpreter* frame = interp; frame; frame = frame->parent)
        if (HasLine(frame)) lines.push_back(frame);
    if (lines.empty()) return;
    fputs("Traceback, innermost call first:\n", stderr);
    size_t count = lines.size();
    bool shorten = count > 2 * kShownAtEachEnd + 1;
    for (size_t i = 0; i < count; i++) {
        if (shorten && i == kShownAtEachEnd) {
            size_t left = count - 2 * kShownAtEachEnd;
            fprintf(stderr, "  ... %zu more call%s ...\n", left, left == 1 ? "" : "s");
            i = count - kShownAtEachEnd;
        }
        PrintLine(lines[i]);
    }
}

// In place before main runs, as the other hooks of lower layers are.
struct InstallTraceback {
    InstallTraceback() { SetReportFollower(PrintTraceback); }
} installTraceback;

}  // namespace
