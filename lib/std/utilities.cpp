// The utilities table, and its arithmetic helpers: random numbers, abs,
// div, min and max.
#include "lib/std/utilities.h"
#include <ctime>
#include "reports/errors.h"
#include "host/clock.h"
#include "lib/core/library.h"
#include "lib/std/tables.h"
#include "lib/std/process_state.h"
#include "values/operandstack.h"

// The generator of the 32-bit C library (RandomState, process-wide as it
// was): 15-bit results, so that RAND_MAX is 32767.

static void LibRand(Interpreter* frame) {
    RandomState = RandomState * 1103515245u + 12345u;
    ReturnLong(frame, (int32_t)((RandomState >> 16) & 0x7FFF));
}

void SeedRandom(uint32_t seed) { RandomState = seed; }

// Without a seed: the hundredths of the current second mixed with the time.
static void LibSrand(Interpreter* frame) {
    if (ArgCount(frame) == 1) {
        VarRef* seed = GetArg(frame, 0, CHECK_NUMERIC);
        if (seed == nullptr) return;
        RandomState = (uint32_t)GetLong(seed);
        return;
    }
    ClockReading now = WallClockNow();
    RandomState = (uint32_t)(now.nanoseconds / 10000000) ^ (uint32_t)now.seconds;
}

// abs of the lowest integer stays the lowest integer, as the 32-bit
// machine's negation gave.
static void LibAbs(Interpreter* frame) {
    VarRef* n = GetArg(frame, 0, CHECK_NUMERIC);
    if (n == nullptr) return;
    int32_t value = GetLong(n);
    ReturnLong(frame, value < 0 ? (int32_t)(0u - (uint32_t)value) : value);
}

static void SetMember(VarRef* structure, const char* name, int32_t value) {
    VarRef* member = FindMember(GetMembers(structure), name, 1, KRO_INT, 0);
    SetLong(member, value);
}

// The lowest integer divided by -1 gives itself with remainder 0 instead of
// the processor's divide fault.
static void LibDiv(Interpreter* frame) {
    VarRef* a = GetArg(frame, 0, CHECK_NUMERIC);
    if (a == nullptr) return;
    VarRef* b = GetArg(frame, 1, CHECK_NUMERIC);
    if (b == nullptr) return;
    int32_t dividend = GetLong(a), divisor = GetLong(b);
    if (divisor == 0) {
        ReportError(frame, MSG_1702);
        return;
    }
    int32_t quotient = dividend, remainder = 0;
    if (divisor != -1) {
        quotient = dividend / divisor;
        remainder = dividend % divisor;
    } else {
        quotient = (int32_t)(0u - (uint32_t)dividend);
    }
    VarRef* result = NewVar(KRO_STRUCT, 0);
    SetMember(result, "quot", quotient);
    SetMember(result, "rem", remainder);
    ReturnVar(frame, result, RESULT_HANDED);
}

// Among equal values the earliest argument wins.
static void Choose(Interpreter* frame, int wantedSign) {
    VarRef* candidate = GetArgRaw(frame, 0);
    if (candidate == nullptr) return;
    for (uint32_t i = 1; i < ArgCount(frame); i++) {
        VarRef* next = GetArgRaw(frame, i);
        if (next == nullptr) return;
        int32_t d = CompareValues(candidate, next);
        if ((wantedSign > 0 && d > 0) || (wantedSign < 0 && d < 0)) candidate = next;
    }
    ReturnVar(frame, candidate, RESULT_COPIED);
}

static void LibMin(Interpreter* frame) { Choose(frame, 1); }
static void LibMax(Interpreter* frame) { Choose(frame, -1); }

extern const LibFunction UtilitiesTable[] = {
    {"abort", LibAbort, 0, 1},       {"abs", LibAbs, 1, 1},
    {"atexit", LibAtexit, 1, 1},     {"atoi", LibAtoi, 1, 1, Lends(0)},
    {"atol", LibAtoi, 1, 1, Lends(0)},         {"bsearch", LibBsearch, 3, 4},
    {"div", LibDiv, 2, 2},           {"exit", LibExit, 1, 1},
    {"getenv", LibGetenv, 0, 1, Lends(0)},   {"putenv", LibPutenv, 2, 2},
    {"labs", LibAbs, 1, 1},          {"ldiv", LibDiv, 2, 2},
    {"max", LibMax, 1, ARGS_ANY},    {"min", LibMin, 1, ARGS_ANY},
    {"qsort", LibQsort, 2, 3},       {"rand", LibRand, 0, 0},
    {"srand", LibSrand, 0, 1},       {"strtol", LibStrtol, 1, 3},
    {"system", LibSystem, 1, ARGS_ANY}, {"atof", LibAtof, 1, 1, Lends(0)},
    {"strtod", LibStrtod, 1, 2},     {nullptr, nullptr, 0, 0}};
