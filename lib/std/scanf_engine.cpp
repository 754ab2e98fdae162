// The scanf walk. The whole format is checked and every target prepared
// first; then the input is scanned conversion by conversion, each through
// the C library with a trailing %n that tells whether it matched (floating
// fields and fixed character fields are read here), so the characters
// consumed and the count are those of the whole format; last the scanned
// values are stored into the Kro variables.
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/format_internal.h"
#include "lib/std/scanf_internal.h"
#include "lib/std/scanf_text.h"

namespace {

// A %s or %[ without a width stores at most this many characters; the rest
// of a longer field is left for the next conversion.
constexpr int32_t kDefaultTextWidth = 1000;

enum StepKind { STEP_SKIP, STEP_CHAR, STEP_LONG, STEP_DOUBLE, STEP_STRING, STEP_FIXED };

// One conversion with the literal text before it (or only literal text).
struct ScanStep {
    ScanStep* next;
    StepKind kind;
    bool ownField;     // the field is read here after the piece (float, fixed)
    int32_t width;     // fields read here: 0 for none
    char* piece;       // C format: literal text, conversion, "%n" (stored after the step)
    VarRef* target;    // null for literal text and suppressed conversions
    bool assigned;
    unsigned char c;
    long l;
    double d;
    char* text;        // string and fixed kinds: malloc'ed
    int32_t length;    // fixed kind: bytes read
};

struct ScanPlan {
    ScanStep* first;
    ScanStep** tail;
    FormatBuffer literal;   // text waiting for the next step
};

ScanStep* AddStep(ScanPlan* plan, StepKind kind, const char* spec, VarRef* target) {
    AppendText(&plan->literal, spec, strlen(spec));
    AppendText(&plan->literal, "%n", 2);
    size_t length = plan->literal.length;
    ScanStep* step = static_cast<ScanStep*>(CheckedCalloc(1, sizeof(ScanStep) + length + 1));
    step->kind = kind;
    step->target = target;
    step->piece = reinterpret_cast<char*>(step + 1);
    memcpy(step->piece, plan->literal.data, length + 1);
    plan->literal.length = 0;
    *plan->tail = step;
    plan->tail = &step->next;
    return step;
}

void FreePlan(ScanPlan* plan) {
    while (ScanStep* step = plan->first) {
        plan->first = step->next;
        free(step->text);
        free(step);
    }
    FreeFormatBuffer(&plan->literal);
}

// A numeric scalar keeps its type; anything else becomes a scalar of `type`.
bool PrepareNumber(Interpreter* frame, VarRef* target, int type) {
    if (!target || (IsScalarRef(target) && IsNumeric(target))) return true;
    return SetType(target, frame, type, 0) != 0;
}

bool PrepareBytes(Interpreter* frame, VarRef* target, bool text) {
    if (!target) return true;
    if (!SetType(target, frame, KRO_BYTE, 1)) return false;
    if (text) MakeString(Resolve(target).block);
    return true;
}

// The set of a %[ from just after the '[' through its ']': a ']' first in
// the set (after an optional '^') belongs to it, as the C library reads it.
const char* SetEnd(const char* p) {
    if (*p == '^') p++;
    if (*p == ']') p++;
    while (*p && *p != ']') p++;
    return *p ? p : nullptr;
}

struct Spec {
    bool suppressed;
    bool hasWidth;
    int32_t width;
    char text[48];   // the rewritten conversion up to its letter
};

// Written by hand: this runs for every conversion of every scan.
void SpecPrefix(Spec* s, bool allocate, int32_t defaultWidth) {
    int32_t width = s->hasWidth ? s->width : defaultWidth;
    char* w = s->text;
    *w++ = '%';
    if (s->suppressed) *w++ = '*';
    if (width > 0) {
        char digits[12];
        int n = 0;
        for (uint32_t v = static_cast<uint32_t>(width); v; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
        while (n) *w++ = digits[--n];
    }
    if (allocate && !s->suppressed) *w++ = 'm';
    *w = 0;
}

// The spec prefix followed by `tail`.
void SpecWith(Spec* s, const char* tail, char* spec) {
    size_t n = strlen(s->text);
    memcpy(spec, s->text, n);
    strcpy(spec + n, tail);
}

// d i o u x e f g: a numeric target; floating fields are read here.
bool PlanNumber(Interpreter* frame, ScanPlan* plan, char letter, VarRef* target, Spec* s) {
    bool floating = strchr("efg", letter) != nullptr;
    if (!PrepareNumber(frame, target, floating ? KRO_FLOAT : KRO_INT)) return false;
    if (floating) {
        ScanStep* step = AddStep(plan, s->suppressed ? STEP_SKIP : STEP_DOUBLE, "", target);
        step->ownField = true;
        step->width = s->hasWidth ? s->width : 0;
        return true;
    }
    char spec[64];
    SpecPrefix(s, false, 0);
    const char tail[] = {'l', letter, 0};
    SpecWith(s, tail, spec);
    AddStep(plan, s->suppressed ? STEP_SKIP : STEP_LONG, spec, target);
    return true;
}

// c: one character into a numeric target, or with a width a byte array of
// that many characters (read here).
bool PlanChars(Interpreter* frame, ScanPlan* plan, VarRef* target, Spec* s) {
    bool fixed = s->hasWidth;
    if (fixed ? !PrepareBytes(frame, target, false) : !PrepareNumber(frame, target, KRO_BYTE))
        return false;
    if (fixed && !s->suppressed) {
        ScanStep* step = AddStep(plan, STEP_FIXED, "", target);
        step->ownField = true;
        step->width = s->width;
        return true;
    }
    char spec[64];
    SpecPrefix(s, false, 0);
    SpecWith(s, "c", spec);
    AddStep(plan, s->suppressed ? STEP_SKIP : STEP_CHAR, spec, target);
    return true;
}

// s and [: a text target; the C library allocates the field, at most the
// width (or the default width) long. `*p` moves to the set's ']'.
bool PlanText(Interpreter* frame, ScanPlan* plan, const char** p, VarRef* target, Spec* s) {
    bool isSet = **p == '[';
    const char* setEnd = isSet ? SetEnd(*p + 1) : *p;
    if (!setEnd) {
        ReportError(frame, MSG_5105);
        return false;
    }
    if (!PrepareBytes(frame, target, true)) return false;
    SpecPrefix(s, true, s->suppressed ? 0 : kDefaultTextWidth);
    AppendText(&plan->literal, s->text, strlen(s->text));
    if (isSet)
        AppendText(&plan->literal, *p, static_cast<size_t>(setEnd - *p) + 1);
    else
        AppendText(&plan->literal, "s", 1);   // also for 'S', a wide string in C
    AddStep(plan, s->suppressed ? STEP_SKIP : STEP_STRING, "", target);
    *p = setEnd;
    return true;
}

// Steps for one conversion; `*p` is at its letter and moves past it.
// Letters compare without regard to case.
bool PlanConversion(ArgCursor* cursor, ScanPlan* plan, const char** p, VarRef* target,
                    Spec* s) {
    Interpreter* frame = cursor->frame;
    char letter = static_cast<char>(tolower(static_cast<unsigned char>(**p)));
    bool ok;
    if (letter && strchr("diouxefg", letter)) {
        ok = PlanNumber(frame, plan, letter, target, s);
    } else if (letter == 'c') {
        ok = PlanChars(frame, plan, target, s);
    } else if (letter == 's' || letter == '[') {
        ok = PlanText(frame, plan, p, target, s);
    } else {
        RaiseLetterError(frame, MSG_5106, **p);
        return false;
    }
    if (ok) (*p)++;
    return ok;
}

// From just after a '%' that starts a conversion.
bool PlanOne(ArgCursor* cursor, ScanPlan* plan, const char** p) {
    Spec s{};
    s.suppressed = **p == '*';
    if (s.suppressed) (*p)++;
    VarRef* target = s.suppressed ? nullptr : NextArgument(cursor, CHECK_NONE);
    if (!s.suppressed && !target) return false;
    while (isdigit(static_cast<unsigned char>(**p))) {
        s.hasWidth = true;
        int digit = *(*p)++ - '0';
        s.width = s.width > (INT32_MAX - digit) / 10 ? INT32_MAX : s.width * 10 + digit;
    }
    if (s.hasWidth && s.width == 0) {
        ReportError(cursor->frame, MSG_5104);
        return false;
    }
    return PlanConversion(cursor, plan, p, target, &s);
}

bool PlanScan(ArgCursor* cursor, const char* format, ScanPlan* plan) {
    const char* p = format;
    while (*p) {
        if (*p != '%' || p[1] == '%') {
            size_t n = *p == '%' ? 2 : 1;
            AppendText(&plan->literal, p, n);
            p += n;
            continue;
        }
        p++;
        if (!PlanOne(cursor, plan, &p)) return false;
    }
    if (plan->literal.length) AddStep(plan, STEP_SKIP, "", nullptr);
    return true;
}

int ScanC(ScanSource* source, const char* piece, ...) {
    va_list args;
    va_start(args, piece);
    int r = source->stream ? vfscanf(source->stream, piece, args)
                           : vsscanf(source->text + source->offset, piece, args);
    va_end(args);
    return r;
}

// The field of a %c with a width: that many characters, fewer when the
// input ends (only those read are stored).
int ScanFixedField(ScanStep* step, ScanSource* source) {
    FormatBuffer field;
    InitFormatBuffer(&field);
    int c = 0;
    while (field.length < static_cast<size_t>(step->width) && (c = ScanGet(source)) != EOF) {
        char ch = static_cast<char>(c);
        AppendText(&field, &ch, 1);
    }
    if (field.length == 0) return EOF;
    step->text = field.data;
    step->length = static_cast<int32_t>(field.length);
    return 1;
}

// 1 when the step matched, else 0 (matching failure) or EOF (input failure).
// A text is scanned here for the common pieces, else by the C library.
int ScanTarget(ScanStep* step, ScanSource* source, void* target, int* n) {
    int r;
    if (!source->stream && ScanTextPiece(source->text + source->offset, step->piece, target, n, &r))
        return r;
    return target ? ScanC(source, step->piece, target, n) : ScanC(source, step->piece, n);
}

int RunStep(ScanStep* step, ScanSource* source) {
    int n = -1, r;
    switch (step->kind) {
    case STEP_CHAR: r = ScanTarget(step, source, &step->c, &n); break;
    case STEP_LONG: r = ScanTarget(step, source, &step->l, &n); break;
    case STEP_STRING: r = ScanTarget(step, source, &step->text, &n); break;
    default: r = strcmp(step->piece, "%n") ? ScanTarget(step, source, nullptr, &n) : (n = 0);
    }
    if (n < 0) return r == EOF ? EOF : 0;
    if (!source->stream) source->offset += static_cast<size_t>(n);
    if (!step->ownField) return 1;
    if (step->kind == STEP_FIXED) return ScanFixedField(step, source);
    double value;
    r = ScanFloatField(source, step->width, &value);
    if (r == 1) step->d = value;
    return r;
}

void StoreStep(ScanStep* step) {
    VarRef* target = step->target;
    switch (step->kind) {
    case STEP_CHAR: SetByte(target, step->c); break;
    case STEP_LONG: SetLong(target, static_cast<int32_t>(step->l)); break;
    case STEP_DOUBLE: SetFloat(target, step->d); break;
    case STEP_STRING:
        PutData(target, step->text, 0, static_cast<int32_t>(strlen(step->text)) + 1);
        break;
    case STEP_FIXED: PutData(target, step->text, 0, step->length); break;
    default: break;
    }
}

}  // namespace

bool ScanWithCursor(ArgCursor* cursor, const char* format, ScanSource* source, int32_t* result) {
    ScanPlan plan{nullptr, nullptr, {nullptr, 0, 0, false}};
    plan.tail = &plan.first;
    if (!PlanScan(cursor, format, &plan)) {
        FreePlan(&plan);
        return false;
    }
    int32_t assigned = 0;
    int outcome = 1;
    for (ScanStep* step = plan.first; step && outcome == 1; step = step->next) {
        outcome = RunStep(step, source);
        step->assigned = outcome == 1 && step->target;
        if (step->assigned) assigned++;
    }
    // Values are stored only after the whole scan: a target may share its
    // array with the scanned text.
    for (ScanStep* step = plan.first; step; step = step->next)
        if (step->assigned) StoreStep(step);
    *result = assigned == 0 && outcome == EOF ? -1 : assigned;
    FreePlan(&plan);
    return true;
}
