// CCallback(functionName, signature): a C function that calls a Kro
// function, found as qsort finds its comparison. It runs the function only
// on the interpreter's thread while a CCall of its instance is under way;
// otherwise, or after an error or exit inside a callback, it returns 0.
#include <cctype>
#include <string>

#include "eval/calls.h"
#include "reports/errors.h"
#include "host/cinterface.h"
#include "lib/core/handles.h"
#include "lib/core/library.h"
#include "lib/os2/cconvert.h"
#include "lib/os2/cfunctions.h"
#include "lib/os2/csignature.h"
#include "lib/os2/cstate.h"

namespace {

bool FitsCallback(const CSignature& s, const char** problem) {
    if (s.variadic) *problem = "a callback cannot take '...'";
    else if (s.result.kind == CP_STR) *problem = "a callback cannot return str";
    for (const CParam& p : s.params)
        if (p.kind != CP_SCALAR && p.kind != CP_PTR && p.kind != CP_STR)
            *problem = "a callback takes only numbers, ptr and str";
    return *problem == nullptr;
}

// The Kro function's answer as the C result; false after an error.
bool ResultToC(Interpreter* frame, CCallbackRecord* record, VarRef* answer, CValue* out) {
    const CParam& r = record->signature->result;
    if (r.kind == CP_VOID) return true;
    if (r.kind == CP_PTR) {
        if (answer && ReadAddress(answer, &out->u)) return true;
        RuntimeError(frame, MSG_6223, record->name.c_str(), "a handle or 0");
        return false;
    }
    if (!answer || !IsScalarRef(answer) || !IsNumeric(answer)) {
        RuntimeError(frame, MSG_6223, record->name.c_str(), "a number");
        return false;
    }
    return NumberToC(frame, 0, answer, r, out);
}

void RunFunction(CCallState* state, CCallbackRecord* record, const CValue* args, CValue* out) {
    Interpreter* frame = state->callFrame;
    FunctionRecord* function = FindFunction(frame, record->name.c_str(), true);
    if (!function) {
        state->callbackFailed = true;
        return;
    }
    OperandStack* list = NewArgList();
    const CSignature* s = record->signature;
    bool ok = true;
    for (size_t i = 0; ok && i < s->params.size(); i++) {
        VarRef* value = ValueFromC(frame, s->params[i], args[i]);
        if (value) PushArg(list, value, true);
        else ok = false;
    }
    VarRef* answer = nullptr;
    if (ok) ok = CallWithResult(frame, function, list, &answer);
    if (ok) ok = ResultToC(frame, record, answer, out);
    FreeArgList(list);
    if (!ok) {
        out->u = 0;
        state->callbackFailed = true;
    }
}

void Enter(void* data, const CValue* args, CValue* out) {
    CCallbackRecord* record = static_cast<CCallbackRecord*>(data);
    CCallState* state = record->state.load();
    out->u = 0;
    if (!state) return;   // its program has ended
    // The thread is checked first: another thread touches nothing of the
    // state but the atomic stray mark.
    if (CurrentThreadId() != state->thread || state->callDepth.load() == 0) {
        CCallbackRecord* none = nullptr;
        state->strayCall.compare_exchange_strong(none, record);
        return;
    }
    if (state->callbackFailed || state->callFrame->status != STATUS_RUNNING) return;
    RunFunction(state, record, args, out);
}

std::string Key(const char* name, const char* signature) {
    std::string key;
    for (const char* p = name; *p; p++) key += char(tolower(static_cast<unsigned char>(*p)));
    return key + '\n' + signature;
}

}  // namespace

void LibCCallback(Interpreter* frame) {
    CCallState* state = CState(frame);
    if (!CCallAllowed(frame)) return;
    VarRef* name = GetArg(frame, 0, CHECK_TEXT);
    VarRef* text = name ? GetArg(frame, 1, CHECK_TEXT) : nullptr;
    if (!text || !FindFunction(frame, GetStringPtr(name), true)) return;
    std::string key = Key(GetStringPtr(name), GetStringPtr(text));
    for (CCallbackRecord* r : state->callbacks) {
        if (Key(r->name.c_str(), r->signature->text.c_str()) == key) {
            ReturnVar(frame, NewAddressValue(reinterpret_cast<uintptr_t>(r->code)), RESULT_HANDED);
            return;
        }
    }
    // Its own parse, never freed: the C function may be called after this
    // instance and its caches are gone.
    CSignature* signature = new CSignature;
    const char* problem = nullptr;
    int where = 0;
    bool parsed = ParseSignature(GetStringPtr(text), signature, &problem, &where);
    if (parsed && !FitsCallback(*signature, &problem)) where = 1;
    if (!parsed || problem) {
        FreeCallPlan(signature->plan);
        delete signature;
        RuntimeError(frame, MSG_6213, GetStringPtr(text), problem, where);
        return;
    }
    CCallbackRecord* record = new CCallbackRecord;
    record->state.store(state);
    record->name = GetStringPtr(name);
    record->signature = signature;
    record->code = NewCallback(signature->plan, Enter, record);
    if (!record->code) {
        FreeCallPlan(signature->plan);
        delete signature;
        delete record;
        RuntimeError(frame, MSG_6225, "a callback");
        return;
    }
    state->callbacks.push_back(record);
    ReturnVar(frame, NewAddressValue(reinterpret_cast<uintptr_t>(record->code)), RESULT_HANDED);
}
