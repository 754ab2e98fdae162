// A built-in's call frame for unit tests: arguments pushed in order, the
// function's name for messages, and values made the way scripts make them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/functiontable.h"
#include "eval/interpreter.h"
#include "lib/core/library.h"
#include "values/datablock.h"
#include "values/operandstack.h"

struct TestFrame {
    Interpreter interp{};
    OperandStack stack{};
    FunctionRecord record{};

    explicit TestFrame(const char* name = "printf") {
        InitStack(&stack);
        interp.args = &stack;
        record.name = const_cast<char*>(name);
        record.kind = FUNCTION_BUILTIN;
        interp.function = &record;
    }
    ~TestFrame() {
        ClearStack(&stack);
        if (interp.result && interp.resultMode != RESULT_BORROWED) FreeVar(interp.result);
    }
    // The frame owns the argument; it stays valid until the frame ends.
    VarRef* Add(VarRef* ref) {
        PushOwnedRef(&stack, ref);
        interp.argCount++;
        return ref;
    }
    int32_t Result() const { return interp.result ? GetLong(interp.result) : INT32_MIN; }
    bool Failed() const { return interp.status == STATUS_ERROR; }
};

inline VarRef* Text(const char* s) {
    VarRef* r = NewVar(KRO_BYTE, 1);
    PutData(r, s, 0, static_cast<int32_t>(strlen(s)) + 1);
    MakeString(r->block);
    return r;
}

inline VarRef* Float(double v) {
    VarRef* r = NewVar(KRO_FLOAT, 0);
    SetFloat(r, v);
    return r;
}

inline VarRef* Byte(uint8_t v) {
    VarRef* r = NewVar(KRO_BYTE, 0);
    SetByte(r, v);
    return r;
}

inline std::string TextOf(const VarRef* r) { return GetStringPtr(r); }
