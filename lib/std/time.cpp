// The time table: calendar times as integers, broken-down times as
// structures with tm_ members, the instance clock, and text forms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "host/clock.h"
#include "lib/core/library.h"
#include "lib/std/tables.h"
#include "lib/std/strings.h"
#include "lib/std/time_tm.h"

namespace {

struct TmMember {
    const char* name;
    size_t offset;
    int8_t missing;   // the value of a member the structure lacks
};

constexpr TmMember kTmMembers[] = {
    {"tm_sec", offsetof(struct tm, tm_sec), 0},
    {"tm_min", offsetof(struct tm, tm_min), 0},
    {"tm_hour", offsetof(struct tm, tm_hour), 0},
    {"tm_mday", offsetof(struct tm, tm_mday), 0},
    {"tm_mon", offsetof(struct tm, tm_mon), 0},
    {"tm_year", offsetof(struct tm, tm_year), 0},
    {"tm_wday", offsetof(struct tm, tm_wday), 0},
    {"tm_yday", offsetof(struct tm, tm_yday), 0},
    {"tm_isdst", offsetof(struct tm, tm_isdst), -1},
};

int* Field(struct tm* tm, const TmMember& m) {
    return reinterpret_cast<int*>(reinterpret_cast<char*>(tm) + m.offset);
}

}  // namespace

// A member that is not a number (an array, a structure, undefined) counts as
// missing.
void ReadTm(VarRef* structure, struct tm* tm) {
    memset(tm, 0, sizeof *tm);
    MemberList* members = GetMembers(structure);
    for (const TmMember& m : kTmMembers) {
        VarRef* member = FindMember(members, m.name, 0, KRO_UNKNOWN, 0);
        bool usable = member != nullptr && IsScalarRef(member) && IsNumeric(member);
        *Field(tm, m) = usable ? GetLong(member) : m.missing;
    }
}

namespace {

// Members are found or created in table order; false after SetType refused
// to make an existing member a number.
bool WriteTm(Interpreter* frame, VarRef* structure, struct tm* tm) {
    MemberList* members = GetMembers(structure);
    for (const TmMember& m : kTmMembers) {
        VarRef* member = FindMember(members, m.name, 1, KRO_INT, 0);
        if (!(IsScalarRef(member) && IsNumeric(member))) {
            if (!SetType(member, frame, KRO_INT, 0)) return false;
        }
        SetLong(member, *Field(tm, m));
    }
    return true;
}

int64_t NowHundredths() {
    ClockReading now = MonotonicClockNow();
    return now.seconds * 100 + now.nanoseconds / 10000000;
}

bool TimeArg(Interpreter* frame, time_t* t) {
    VarRef* ref = GetArg(frame, 0, CHECK_LONG);
    if (ref == nullptr) return false;
    *t = (time_t)GetLong(ref);
    return true;
}

void ReturnTextOrNothing(Interpreter* frame, const char* text) {
    if (text != nullptr) ReturnText(frame, text, strlen(text));
}

void LibTime(Interpreter* frame) {
    VarRef* now = NewLong((int32_t)time(nullptr));
    if (ArgCount(frame) == 1) {
        VarRef* target = GetArgRaw(frame, 0);
        if (target == nullptr || !Assign(target, frame, now)) {
            FreeVar(now);
            return;
        }
    }
    ReturnVar(frame, now, RESULT_HANDED);
}

// The instance's start is kept in the library data word itself, so the
// table needs no cleanup. A monotonic clock never wraps at midnight.
void LibClock(Interpreter* frame) {
    int64_t start = (int64_t)(intptr_t)LibraryData(frame);
    ReturnLong(frame, (int32_t)(NowHundredths() - start));
}

void LibDifftime(Interpreter* frame) {
    VarRef* t1 = GetArg(frame, 0, CHECK_NUMERIC);
    if (t1 == nullptr) return;
    VarRef* t0 = GetArg(frame, 1, CHECK_NUMERIC);
    if (t0 == nullptr) return;
    ReturnFloat(frame, difftime((time_t)GetLong(t1), (time_t)GetLong(t0)));
}

void LibCtime(Interpreter* frame) {
    time_t t;
    if (!TimeArg(frame, &t)) return;
    char buffer[64];
    ReturnTextOrNothing(frame, ctime_r(&t, buffer));
}

// Fields outside the ranges asctime can print (a year of many digits) would
// overrun its buffer, so the text is made here in the same layout.
void LibAsctime(Interpreter* frame) {
    VarRef* structure = GetArg(frame, 0, CHECK_STRUCT);
    if (structure == nullptr) return;
    struct tm tm;
    ReadTm(structure, &tm);
    static constexpr char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = (tm.tm_wday >= 0 && tm.tm_wday < 7) ? kDays[tm.tm_wday] : "???";
    const char* month = (tm.tm_mon >= 0 && tm.tm_mon < 12) ? kMonths[tm.tm_mon] : "???";
    char text[96];
    int length = snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %ld\n", day, month,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 1900L + tm.tm_year);
    ReturnText(frame, text, (size_t)length);
}

void BrokenDown(Interpreter* frame, struct tm* (*convert)(const time_t*, struct tm*)) {
    time_t t;
    if (!TimeArg(frame, &t)) return;
    struct tm tm;
    if (convert(&t, &tm) == nullptr) return;
    VarRef* structure = NewVar(KRO_STRUCT, 0);
    if (!WriteTm(frame, structure, &tm)) {
        FreeVar(structure);
        return;
    }
    ReturnVar(frame, structure, RESULT_HANDED);
}

void LibGmtime(Interpreter* frame) { BrokenDown(frame, gmtime_r); }
void LibLocaltime(Interpreter* frame) { BrokenDown(frame, localtime_r); }

void LibMktime(Interpreter* frame) {
    VarRef* structure = GetArg(frame, 0, CHECK_STRUCT);
    if (structure == nullptr) return;
    struct tm tm;
    ReadTm(structure, &tm);
    time_t t = mktime(&tm);
    if (!WriteTm(frame, structure, &tm)) return;
    // Calendar times are 32-bit: one beyond that range cannot be given.
    if (t < INT32_MIN || t > INT32_MAX) t = -1;
    ReturnLong(frame, (int32_t)t);
}

}  // namespace

void* TimeInit(Interpreter*, void*) {
    return (void*)(intptr_t)NowHundredths();
}

extern const LibFunction TimeTable[] = {
    {"clock", LibClock, 0, 0},     {"difftime", LibDifftime, 2, 2},
    {"mktime", LibMktime, 1, 1},   {"time", LibTime, 0, 1},
    {"asctime", LibAsctime, 1, 1}, {"ctime", LibCtime, 1, 1},
    {"gmtime", LibGmtime, 1, 1},   {"localtime", LibLocaltime, 1, 1},
    {"strftime", LibStrftime, 3, 4}, {nullptr, nullptr, 0, 0}};
