// The math table: the C library's math routines over Kro numbers. A math
// error sets errno, writes one line naming its kind and the routine to the
// standard error stream, and the program goes on with the C result.
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include "lib/core/library.h"
#include "lib/std/tables.h"

// The routine is called with errno and the exception flags cleared so that
// its own report can be told from older ones; errno keeps its previous value
// when the routine sets none.
struct MathCall {
    int savedErrno;
};

static MathCall BeginMath() {
    MathCall call{errno};
    errno = 0;
    feclearexcept(FE_ALL_EXCEPT);
    return call;
}

static void EndMath(MathCall call, const char* routine, double result) {
    int raised = errno;
    if (raised == 0 && !fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) {
        errno = call.savedErrno;
        return;
    }
    const char* kind;
    if (raised == EDOM || (raised == 0 && fetestexcept(FE_INVALID))) {
        kind = "Domain error";
        raised = EDOM;
    } else if (fetestexcept(FE_DIVBYZERO)) {
        kind = "Argument singularity";
        raised = ERANGE;
    } else if (std::isinf(result)) {
        kind = "Overflow range error";
        raised = ERANGE;
    } else {
        kind = "Underflow range error";
        raised = ERANGE;
    }
    fprintf(stderr, "%s in %s\n", kind, routine);
    errno = raised;
}

static bool NumberArg(Interpreter* frame, uint32_t index, double* value) {
    VarRef* ref = GetArg(frame, index, CHECK_NUMERIC);
    if (ref == nullptr) return false;
    *value = GetFloat(ref);
    return true;
}

static void Unary(Interpreter* frame, double (*routine)(double), const char* name) {
    double x;
    if (!NumberArg(frame, 0, &x)) return;
    MathCall call = BeginMath();
    double result = routine(x);
    EndMath(call, name, result);
    ReturnFloat(frame, result);
}

static void Binary(Interpreter* frame, double (*routine)(double, double), const char* name) {
    double x, y;
    if (!NumberArg(frame, 0, &x) || !NumberArg(frame, 1, &y)) return;
    MathCall call = BeginMath();
    double result = routine(x, y);
    EndMath(call, name, result);
    ReturnFloat(frame, result);
}

#define UNARY(name) \
    static double Call_##name(double x) { return std::name(x); } \
    static void Lib_##name(Interpreter* f) { Unary(f, Call_##name, #name); }
#define BINARY(name) \
    static double Call_##name(double x, double y) { return std::name(x, y); } \
    static void Lib_##name(Interpreter* f) { Binary(f, Call_##name, #name); }

UNARY(acos) UNARY(asin) UNARY(atan) UNARY(cos) UNARY(sin) UNARY(tan)
UNARY(cosh) UNARY(sinh) UNARY(tanh) UNARY(exp) UNARY(log) UNARY(log10)
UNARY(sqrt) UNARY(ceil) UNARY(fabs) UNARY(floor)
BINARY(atan2) BINARY(pow) BINARY(fmod)

static void Lib_ldexp(Interpreter* frame) {
    double x;
    if (!NumberArg(frame, 0, &x)) return;
    VarRef* n = GetArg(frame, 1, CHECK_NUMERIC);
    if (n == nullptr) return;
    MathCall call = BeginMath();
    double result = std::ldexp(x, GetLong(n));
    EndMath(call, "ldexp", result);
    ReturnFloat(frame, result);
}

// The second argument receives a part of the result: kept in its own type
// when it is a numeric scalar already, else first made a scalar of `type`.
static bool StorePart(Interpreter* frame, double part, int type) {
    VarRef* target = GetArgRaw(frame, 1);
    if (target == nullptr) return false;
    if (!(IsScalarRef(target) && IsNumeric(target))) {
        if (!SetType(target, frame, type, 0)) return false;
    }
    if (type == KRO_INT) SetLong(target, (int32_t)part);
    else SetFloat(target, part);
    return true;
}

static void Lib_frexp(Interpreter* frame) {
    double x;
    if (!NumberArg(frame, 0, &x)) return;
    int exponent = 0;
    double mantissa = std::frexp(x, &exponent);
    if (StorePart(frame, exponent, KRO_INT)) ReturnFloat(frame, mantissa);
}

static void Lib_modf(Interpreter* frame) {
    double x;
    if (!NumberArg(frame, 0, &x)) return;
    double integral = 0;
    double fraction = std::modf(x, &integral);
    if (StorePart(frame, integral, KRO_FLOAT)) ReturnFloat(frame, fraction);
}

extern const LibFunction MathTable[] = {
    {"acos", Lib_acos, 1, 1},   {"asin", Lib_asin, 1, 1},   {"atan", Lib_atan, 1, 1},
    {"atan2", Lib_atan2, 2, 2}, {"cos", Lib_cos, 1, 1},     {"sin", Lib_sin, 1, 1},
    {"tan", Lib_tan, 1, 1},     {"cosh", Lib_cosh, 1, 1},   {"sinh", Lib_sinh, 1, 1},
    {"tanh", Lib_tanh, 1, 1},   {"exp", Lib_exp, 1, 1},     {"frexp", Lib_frexp, 2, 2},
    {"ldexp", Lib_ldexp, 2, 2}, {"log", Lib_log, 1, 1},     {"log10", Lib_log10, 1, 1},
    {"modf", Lib_modf, 2, 2},   {"pow", Lib_pow, 2, 2},     {"sqrt", Lib_sqrt, 1, 1},
    {"ceil", Lib_ceil, 1, 1},   {"fabs", Lib_fabs, 1, 1},   {"floor", Lib_floor, 1, 1},
    {"fmod", Lib_fmod, 2, 2},   {nullptr, nullptr, 0, 0}};
