// Typed calls of C procedures and C-callable entry points made at run time,
// both through libffi: the caller describes each value by its C type.
#pragma once
#include <cstdint>

// The C types a value can travel as.
enum CType : uint8_t {
    CT_VOID, CT_SINT8, CT_UINT8, CT_SINT16, CT_UINT16, CT_SINT32, CT_UINT32,
    CT_SINT64, CT_UINT64, CT_FLOAT, CT_DOUBLE, CT_POINTER
};

// One value of any CType: integers sign- or zero-extended to 64 bits by
// their type, a float kept in `f`.
union CValue {
    int64_t i;
    uint64_t u;
    double d;
    float f;
    void* p;
};

struct CCallPlan;

// A plan for calling procedures of one C type. `fixed` of the `count`
// parameters are declared; the rest are variadic (fixed == count: none).
// Null when libffi cannot describe it.
CCallPlan* NewCallPlan(CType result, const CType* params, uint32_t count, uint32_t fixed);
void FreeCallPlan(CCallPlan* plan);

// Calls `procedure` with one CValue per parameter; `result` gets the return
// value extended as CValue says. errno is zeroed just before the call and
// its value right after it is returned.
int CallWithPlan(const CCallPlan* plan, void* procedure, const CValue* args, CValue* result);

// Receives a callback's arguments as CValues and writes its result.
typedef void (*CallbackHandler)(void* data, const CValue* args, CValue* result);

// A C function of the plan's type that calls handler(data, ...). It lives
// for the rest of the process, as C code may keep its address; null when
// none can be made. The plan must live as long.
void* NewCallback(CCallPlan* plan, CallbackHandler handler, void* data);

// An identity of the calling thread, equal only for the same thread.
uint64_t CurrentThreadId();
