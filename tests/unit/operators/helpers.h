// Values and stacks for the operator tests: variables, temporaries and
// program constants built with the value operations, pushed the way the
// evaluator pushes them, and the error number a step raised.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "eval/interpreter.h"
#include "values/datablock.h"
#include "values/operandstack.h"
#include "values/varlist.h"

// VARIABLE: a named variable (holders 1), pushed in a cell of its own.
// TEMPORARY: an expression result, owned by the stack once pushed.
// CONSTANT: a constant of the program text, pushed as the program's token.
enum Role { VARIABLE, TEMPORARY, CONSTANT };

struct TestValues {
    Interpreter interp{};
    VarList globals{};
    std::map<VarRef*, Role> roles;
    std::vector<Token*> tokens;

    TestValues() {
        InitVarList(&globals, nullptr);
        interp.globals = &globals;
    }
    ~TestValues() {
        for (auto& entry : roles) FreeVar(entry.first);
        for (Token* t : tokens) delete t;
        FreeVarList(&globals);
    }

    VarRef* Keep(VarRef* r, Role role) {
        r->flags = role == VARIABLE ? 1 : 0;
        roles[r] = role;
        return r;
    }
    VarRef* Make(int type, Role role = VARIABLE) {
        VarRef* r = AllocVarRef();
        NewVar(r, type, 0);
        return Keep(r, role);
    }
    VarRef* Byte(uint8_t v, Role role = VARIABLE) { VarRef* r = Make(KRO_BYTE, role); SetByte(r, v); return r; }
    VarRef* Int(int32_t v, Role role = VARIABLE) { VarRef* r = Make(KRO_INT, role); SetLong(r, v); return r; }
    VarRef* Float(double v, Role role = VARIABLE) { VarRef* r = Make(KRO_FLOAT, role); SetFloat(r, v); return r; }
    VarRef* Undefined() { return Make(KRO_UNKNOWN); }
    VarRef* Ints(std::vector<int32_t> items, Role role = VARIABLE) {
        VarRef* r = AllocVarRef();
        NewVar(r, KRO_INT, 1);
        if (items.empty()) EmptyArray(r);
        for (size_t i = 0; i < items.size(); i++) SetLongAt(r, items[i], int32_t(i));
        return Keep(r, role);
    }
    // Text; as a constant it is the double-quoted kind (literal 1).
    VarRef* Text(const char* s, Role role = VARIABLE) {
        VarRef* r = AllocVarRef();
        NewVar(r, KRO_BYTE, 1);
        MakeString(r->block);
        PutData(r, s, 0, int32_t(strlen(s) + 1));
        Keep(r, role);
        if (role == CONSTANT) r->literal = 1;
        return r;
    }
    // Bytes without terminator, as a single-quoted constant such as 'AB'.
    VarRef* Bytes(const char* s, Role role = VARIABLE) {
        VarRef* r = AllocVarRef();
        NewVar(r, KRO_BYTE, 1);
        PutData(r, s, 0, int32_t(strlen(s)));
        return Keep(r, role);
    }
    VarRef* Struct(std::vector<std::pair<const char*, int32_t>> members, Role role = VARIABLE) {
        VarRef* r = Make(KRO_STRUCT, role);
        for (auto& m : members) SetLong(FindMember(GetMembers(r), m.first, 1, KRO_INT, 0), m.second);
        return r;
    }
    VarRef* Offset(VarRef* array, int32_t offset, Role role = VARIABLE) {
        VarRef* r = AllocVarRef();
        DeriveRef(r, array, offset, 0);
        return Keep(r, role);
    }

    void Push(OperandStack* stack, VarRef* r) {
        Role role = roles.count(r) ? roles[r] : VARIABLE;
        if (role == CONSTANT) {
            Token* t = new Token{};
            t->code = TK_VALUE;
            t->operand.ref = r;
            tokens.push_back(t);
            PushItem(stack, t, ITEM_BORROWED);
        } else if (role == TEMPORARY) {
            roles.erase(r);
            PushOwnedRef(stack, r);
        } else {
            PushBorrowedRef(stack, r);
        }
    }
    void PushOperator(OperandStack* stack, int code) {
        PushItem(stack, NewCell(code, nullptr), ITEM_CELL);
    }
    void Reset() { interp.status = STATUS_RUNNING; }
};

// The four-digit number of the first message written to stderr, 0 when none.
inline int ErrorNumber(const std::string& text) {
    size_t at = text.find(": ");
    return at != std::string::npos && at >= 4 ? std::stoi(text.substr(at - 4, 4)) : 0;
}

inline std::string TextOf(VarRef* r) {
    const char* p = GetStringPtr(r);
    return p ? p : "";
}
