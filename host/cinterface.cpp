// Typed calls and run-time callbacks through libffi. Values cross as CValue
// so that callers above never see libffi's widening rules.
#include "host/cinterface.h"

#include <ffi.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

struct CCallPlan {
    ffi_cif cif;
    CType result;
    std::vector<CType> params;
    std::vector<ffi_type*> types;
};

namespace {

ffi_type* FfiType(CType type) {
    switch (type) {
    case CT_VOID: return &ffi_type_void;
    case CT_SINT8: return &ffi_type_sint8;
    case CT_UINT8: return &ffi_type_uint8;
    case CT_SINT16: return &ffi_type_sint16;
    case CT_UINT16: return &ffi_type_uint16;
    case CT_SINT32: return &ffi_type_sint32;
    case CT_UINT32: return &ffi_type_uint32;
    case CT_SINT64: return &ffi_type_sint64;
    case CT_UINT64: return &ffi_type_uint64;
    case CT_FLOAT: return &ffi_type_float;
    case CT_DOUBLE: return &ffi_type_double;
    default: return &ffi_type_pointer;
    }
}

// A value as libffi hands it over: integers narrower than a register are
// widened to ffi_arg in results, stored at their own size in arguments.
CValue FromStorage(CType type, const void* p, bool widened) {
    CValue v;
    v.u = 0;
    if (widened && type >= CT_SINT8 && type <= CT_UINT32) {
        ffi_arg raw;
        memcpy(&raw, p, sizeof raw);
        switch (type) {
        case CT_SINT8: v.i = int8_t(raw); break;
        case CT_UINT8: v.u = uint8_t(raw); break;
        case CT_SINT16: v.i = int16_t(raw); break;
        case CT_UINT16: v.u = uint16_t(raw); break;
        case CT_SINT32: v.i = int32_t(raw); break;
        default: v.u = uint32_t(raw); break;
        }
        return v;
    }
    switch (type) {
    case CT_SINT8: v.i = *static_cast<const int8_t*>(p); break;
    case CT_UINT8: v.u = *static_cast<const uint8_t*>(p); break;
    case CT_SINT16: v.i = *static_cast<const int16_t*>(p); break;
    case CT_UINT16: v.u = *static_cast<const uint16_t*>(p); break;
    case CT_SINT32: v.i = *static_cast<const int32_t*>(p); break;
    case CT_UINT32: v.u = *static_cast<const uint32_t*>(p); break;
    case CT_FLOAT: v.d = *static_cast<const float*>(p); break;
    case CT_DOUBLE: v.d = *static_cast<const double*>(p); break;
    case CT_VOID: break;
    default: memcpy(&v.u, p, 8); break;
    }
    return v;
}

// A callback's result in the place libffi reads it from.
void ToResultStorage(CType type, const CValue& v, void* p) {
    if (type == CT_VOID) return;
    if (type >= CT_SINT8 && type <= CT_UINT32) {
        ffi_arg raw = ffi_arg(v.u);
        if (type == CT_SINT8 || type == CT_SINT16 || type == CT_SINT32)
            raw = ffi_arg(ffi_sarg(v.i));
        memcpy(p, &raw, sizeof raw);
    } else if (type == CT_FLOAT) {
        float f = float(v.d);
        memcpy(p, &f, sizeof f);
    } else if (type == CT_DOUBLE) {
        memcpy(p, &v.d, sizeof v.d);
    } else {
        memcpy(p, &v.u, 8);
    }
}

struct Trampoline {
    ffi_closure* closure;
    const CCallPlan* plan;
    CallbackHandler handler;
    void* data;
};

// Every callback ever made, for the life of the process: C code may call
// one at any time after it got its address, so none is ever freed, and
// their records stay reachable from here. The list itself is never
// destroyed, so it outlives every static destructor as they do.
std::mutex trampolinesLock;
std::vector<Trampoline*>* trampolines = new std::vector<Trampoline*>;

void Enter(ffi_cif*, void* ret, void** args, void* user) {
    Trampoline* t = static_cast<Trampoline*>(user);
    size_t n = t->plan->params.size();
    CValue small[8] = {};
    std::vector<CValue> large;
    CValue* values = small;
    if (n > 8) {
        large.resize(n);
        values = large.data();
    }
    for (size_t i = 0; i < n; i++) values[i] = FromStorage(t->plan->params[i], args[i], false);
    CValue result;
    result.u = 0;
    t->handler(t->data, values, &result);
    ToResultStorage(t->plan->result, result, ret);
}

}  // namespace

CCallPlan* NewCallPlan(CType result, const CType* params, uint32_t count, uint32_t fixed) {
    CCallPlan* plan = new CCallPlan;
    plan->result = result;
    plan->params.assign(params, params + count);
    plan->types.resize(count ? count : 1);
    for (uint32_t i = 0; i < count; i++) plan->types[i] = FfiType(params[i]);
    ffi_status status =
        fixed < count ? ffi_prep_cif_var(&plan->cif, FFI_DEFAULT_ABI, fixed, count,
                                         FfiType(result), plan->types.data())
                      : ffi_prep_cif(&plan->cif, FFI_DEFAULT_ABI, count, FfiType(result),
                                     plan->types.data());
    if (status != FFI_OK) {
        delete plan;
        return nullptr;
    }
    return plan;
}

void FreeCallPlan(CCallPlan* plan) { delete plan; }

int CallWithPlan(const CCallPlan* plan, void* procedure, const CValue* args, CValue* result) {
    size_t n = plan->params.size();
    void* small[8] = {};
    std::vector<void*> large;
    void** pointers = small;
    if (n > 8) {
        large.resize(n);
        pointers = large.data();
    }
    // Narrow arguments are read from the first bytes of their CValue, which
    // on this little-endian machine hold them; a float is stored as such.
    std::vector<float> floats;
    for (size_t i = 0; i < n; i++) pointers[i] = const_cast<CValue*>(&args[i]);
    for (size_t i = 0; i < n; i++)
        if (plan->params[i] == CT_FLOAT) floats.push_back(float(args[i].d));
    for (size_t i = 0, k = 0; i < n; i++)
        if (plan->params[i] == CT_FLOAT) pointers[i] = &floats[k++];
    alignas(16) unsigned char raw[16] = {0};
    errno = 0;
    ffi_call(const_cast<ffi_cif*>(&plan->cif), reinterpret_cast<void (*)()>(procedure), raw,
             pointers);
    int saved = errno;
    *result = FromStorage(plan->result, raw, true);
    return saved;
}

void* NewCallback(CCallPlan* plan, CallbackHandler handler, void* data) {
    void* code = nullptr;
    ffi_closure* closure =
        static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code));
    if (!closure) return nullptr;
    Trampoline* t = new Trampoline{closure, plan, handler, data};
    if (ffi_prep_closure_loc(closure, &plan->cif, Enter, t, code) != FFI_OK) {
        ffi_closure_free(closure);
        delete t;
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(trampolinesLock);
    trampolines->push_back(t);
    return code;
}

uint64_t CurrentThreadId() { return uint64_t(pthread_self()); }
