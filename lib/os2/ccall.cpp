// CCall(library, procedure, signature, arguments...): the library found as
// DynamicLink finds it (0: the program itself), the arguments converted by
// the signature, the call made, cells and structures read back, and the
// result converted.
#include <string>

#include "reports/errors.h"
#include "host/cinterface.h"
#include "host/modules.h"
#include "lib/core/handles.h"
#include "lib/core/library.h"
#include "lib/os2/cargs.h"
#include "lib/os2/cconvert.h"
#include "lib/os2/cfunctions.h"
#include "lib/os2/csignature.h"
#include "lib/os2/cstate.h"

namespace {

void* FindLibrary(Interpreter* frame, CCallState* state, VarRef* ref) {
    // A numeric zero stands for the program itself; an empty name is its cache key.
    bool self = IsScalarRef(ref) && IsNumeric(ref) && IsZero(ref);
    if (!self && !(ref = GetArg(frame, 0, CHECK_TEXT))) return nullptr;
    std::string name = self ? "" : GetStringPtr(ref);
    // Each loaded library is cached by name in the state, so later calls with that name reuse it.
    auto found = state->libraries.find(name);
    if (found != state->libraries.end()) return found->second;
    // The loader fills reason for the 6211 message.
    char reason[256] = "";
    void* library = ModuleLoadKept(self ? nullptr : name.c_str(), reason, sizeof reason);
    if (!library) {
        RuntimeError(frame, MSG_6211, self ? "(program)" : name.c_str(), reason);
        return nullptr;
    }
    state->libraries[name] = library;
    return library;
}

void* FindProcedure(Interpreter* frame, CCallState* state) {
    VarRef* procedure = GetArgRaw(frame, 1);
    if (!procedure) return nullptr;
    uint64_t address = 0;
    // A handle or a zero is taken directly as the procedure's address; zero raises 6219 and gives
    // null.
    if (IsHandle(procedure) || IsZero(procedure)) {
        ReadAddress(procedure, &address);
        if (!address) RuntimeError(frame, MSG_6219, "a procedure");
        return reinterpret_cast<void*>(address);
    }
    VarRef* library = GetArgRaw(frame, 0);
    if (!library || !(procedure = GetArg(frame, 1, CHECK_TEXT))) return nullptr;
    bool self = IsScalarRef(library) && IsZero(library);
    if (!self && !GetArg(frame, 0, CHECK_TEXT)) return nullptr;
    // The key joins the library name and the procedure name with a newline: library "a" and
    // procedure "b" give "a\nb", and the program's own "b" gives "\nb".
    std::string key = (self ? std::string() : std::string(GetStringPtr(library))) + '\n' +
                      GetStringPtr(procedure);
    auto found = state->procedures.find(key);
    if (found != state->procedures.end()) return found->second;
    void* module = FindLibrary(frame, state, library);
    if (!module) return nullptr;
    void* p = ModuleProcedure(module, GetStringPtr(procedure));
    if (!p) {
        RuntimeError(frame, MSG_6212, GetStringPtr(procedure));
        return nullptr;
    }
    state->procedures[key] = p;
    return p;
}

// The call itself, with the instance marked as inside a CCall so that its
// callbacks may run.
CValue Call(Interpreter* frame, CCallState* state, const CCallPlan* plan, void* procedure,
            const CallArgs& a) {
    Interpreter* outer = state->callFrame;
    // callbackFailed is reset only when the outermost call begins. The saved and restored
    // callFrame lets a CCall nested through a callback use its own frame.
    if (state->callDepth++ == 0) state->callbackFailed = false;
    state->callFrame = frame;
    CValue result;
    // savedErrno keeps the value CallWithPlan returns for this call.
    state->savedErrno = CallWithPlan(plan, procedure, a.values.data(), &result);
    state->callFrame = outer;
    state->callDepth--;
    return result;
}

}  // namespace

bool ReportStrayCallback(Interpreter* frame, CCallState* state) {
    // The exchange takes the record and clears it in one step, so each stray callback is reported
    // only once.
    CCallbackRecord* stray = state->strayCall.exchange(nullptr);
    if (!stray) return false;
    RuntimeError(frame, MSG_6222, stray->name.c_str());
    return true;
}

void LibCCall(Interpreter* frame) {
    CCallState* state = CState(frame);
    // A pending stray callback is reported instead of making this call.
    if (!CCallAllowed(frame) || ReportStrayCallback(frame, state)) return;
    void* procedure = FindProcedure(frame, state);
    VarRef* text = procedure ? GetArg(frame, 2, CHECK_TEXT) : nullptr;
    CSignature* s = text ? CachedSignature(frame, state, GetStringPtr(text)) : nullptr;
    if (!s) return;
    CallArgs a;
    if (!BuildArgs(frame, s, &a)) return;
    CCallPlan* plan = s->plan;
    if (s->variadic) {
        // A variadic signature needs a plan built from the actual argument types, with the count
        // of fixed parameters; it is freed right after the call.
        plan = NewCallPlan(TravelType(s->result), a.types.data(), uint32_t(a.types.size()),
                           uint32_t(s->params.size()));
        if (!plan) {
            RuntimeError(frame, MSG_6213, s->text.c_str(), "its arguments cannot be passed", 0);
            return;
        }
    }
    CValue result = Call(frame, state, plan, procedure, a);
    if (s->variadic) FreeCallPlan(plan);
    // Nothing is read back after an error or an exit, and the result is not converted.
    if (frame->status != STATUS_RUNNING || !ReadBack(frame, &a)) return;
    if (s->result.kind == CP_VOID) return;
    // A null from ValueFromC gives no result; otherwise the frame takes the new variable over.
    if (VarRef* value = ValueFromC(frame, s->result, result)) ReturnVar(frame, value, RESULT_HANDED);
}
