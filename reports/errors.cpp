// Error reports: the numbered message, two bells and the source position on
// stderr, and the instance's error state that unwinds the evaluator. Lines
// end with LF alone, and the bells ring only on a terminal: a report that
// goes to a file or a pipe is read as text.
#include "reports/errors.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "reports/instance.h"
#include "reports/tokencode.h"
#include "host/keywait.h"
#include "host/memory.h"
#include "host/process.h"
#include "host/sandbox.h"
#include "host/terminal.h"

// Set once a fatal report is ending the process, so that a second one made
// on the way out prints nothing. The process's, not an instance's: a fatal
// error ends every instance at once.
static volatile int fatalUnderWay = 0;

// Installed once at start-up by the evaluator, which owns the frames it
// reads; the same for every instance of the process.
static ReportFollower reportFollower = nullptr;

// The fatal message buffer: file names and a /BIND= name can exceed
// it, so the text is cut at its end rather than overrun.
constexpr size_t kFatalBufferSize = 400;

static void RingBells() {
    if (ErrorOutputIsTerminal()) fputs("\a\a", stderr);
}

static void PrintMessage(const char* format, va_list args) {
    fputs("\n", stderr);
    vfprintf(stderr, format, args);
    fputs("\n", stderr);
    RingBells();
}

static void PrintPosition(Interpreter* interp) {
    const char* file;
    uint32_t line;
    if (!ErrorPosition(interp, &file, &line)) return;
    fprintf(stderr, MessageString(MSG_POSITION), file, line);
    fputs("\n", stderr);
}

static void EnterErrorState(Interpreter* interp, int index, va_list args) {
    if (interp && interp->status == STATUS_ERROR) return;
    if (interp) interp->status = STATUS_ERROR;
    if (index != 0) PrintMessage(MessageString(index), args);
    PrintPosition(interp);
    if (interp && reportFollower) reportFollower(interp);
    fflush(stderr);
}

void ReportError(Interpreter* interp, int index, ...) {
    va_list args;
    va_start(args, index);
    EnterErrorState(interp, index, args);
    va_end(args);
}

void RuntimeError(Interpreter* interp, int index, ...) {
    if (interp && interp->status != STATUS_RUNNING) return;
    va_list args;
    va_start(args, index);
    EnterErrorState(interp, index, args);
    va_end(args);
}

void ReportErrorText(Interpreter* interp, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintMessage(format, args);
    va_end(args);
    ReportError(interp, MSG_NONE);
    fflush(stderr);
}

void FatalError(int index, ...) {
    // A confined run hands the fatal error back to its harness, which goes
    // on with the next script.
    if (void (*escape)() = FatalEscape()) {
        va_list args;
        va_start(args, index);
        PrintMessage(MessageString(index), args);
        va_end(args);
        escape();
    }
    if (!fatalUnderWay) {
        fatalUnderWay = 1;
        char text[kFatalBufferSize];
        va_list args;
        va_start(args, index);
        vsnprintf(text, sizeof text, MessageString(index), args);
        va_end(args);
        RingBells();
        fprintf(stderr, "%s\n", text);
        fflush(stderr);
        WaitForKey();
    }
    fflush(stdout);
    // _exit skips the exit hooks that would give the terminal back.
    RestoreTerminal();
    ExitNow(255);
}

void FatalErrorAt(Interpreter* interp, const char* format, ...) {
    if (fatalUnderWay) return;
    va_list args;
    va_start(args, format);
    PrintMessage(format, args);
    va_end(args);
    ReportError(interp, MSG_NONE);
    if (void (*escape)() = FatalEscape()) escape();
    fatalUnderWay = 1;
    fflush(stdout);
    fflush(stderr);
    RestoreTerminal();
    ExitNow(255);
}

bool ErrorPosition(Interpreter* interp, const char** file, uint32_t* line) {
    *file = nullptr;
    *line = 0;
    if (!interp) return false;
    if (interp->sourceName) {
        *file = interp->sourceName;
        *line = interp->sourceLine;
        return true;
    }
    const Token* t = interp->position;
    while (t && t->code != TK_LINE) t = t->prev;
    if (!t) return false;
    uint32_t found = t->operand.line;
    while (t && t->code != TK_FILE) t = t->prev;
    if (!t || !t->operand.text || !t->operand.text[0]) return false;
    *file = t->operand.text;
    *line = found;
    return true;
}

const char* TokenText(int code) { return CodeText(code); }

void SetReportFollower(ReportFollower follower) { reportFollower = follower; }

// The allocator sits below the message table, so exhaustion reaches message
// 0003 through this handler; it is in place before main runs.
namespace {
void OutOfMemoryReport() { FatalError(MSG_0003); }
struct InstallOutOfMemoryReport {
    InstallOutOfMemoryReport() { SetOutOfMemoryHandler(OutOfMemoryReport); }
} installOutOfMemoryReport;
}  // namespace
