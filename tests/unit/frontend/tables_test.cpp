// The macro table chain and the function table's replace and pile-up rules.
#include <gtest/gtest.h>
#include "helpers.h"

namespace {

TEST(MacroTable, ChainCaseAndReplacement) {
    MacroTable* parent = CreateMacroTable(nullptr);
    MacroTable* child = CreateMacroTable(parent);
    DefineMacro(parent, "P_WAIT", 6, "0", 1);
    DefineMacroInt(parent, "KRO_INT", 3);
    DefineMacroInt(parent, "NEG", -2147483648L);
    DefineMacroFloat(parent, "PI", 3.14159265358979);
    DefineMacro(child, "p_wait", 6, "9", 1);
    EXPECT_STREQ(FindMacro(child, "P_Wait"), "9");
    EXPECT_STREQ(FindMacro(parent, "p_wait"), "0");
    EXPECT_STREQ(FindMacro(child, "kro_int"), "3");
    EXPECT_STREQ(FindMacro(child, "NEG"), "-2147483648");
    EXPECT_STREQ(FindMacro(child, "PI"), "3.141593");
    EXPECT_STREQ(FindMacroN(child, "KRO_INTX", 7), "3");
    EXPECT_EQ(FindMacro(child, "KRO_IN"), nullptr);
    EXPECT_EQ(FindMacro(child, "KRO_INT2"), nullptr);
    DefineMacro(child, "P_WAIT", 6, "8", 1);
    EXPECT_STREQ(FindMacro(child, "p_wait"), "8");
    EXPECT_EQ(child->entries->next, nullptr);  // replaced, not added
    DefineMacroFloat(parent, "BIG", 1e308);
    EXPECT_EQ(strlen(FindMacro(parent, "BIG")), 316u);
    FreeMacroTable(child);
    FreeMacroTable(parent);
}

Token* BodyWith(int32_t value) {
    Token* open = NewToken(nullptr);
    open->code = TK_BLOCK_OPEN;
    Token* v = NewToken(open);
    v->code = TK_LINE;
    v->operand.line = uint32_t(value);
    return open;
}

TEST(FunctionTable, ReplaceRuleAndGlobalPileUp) {
    FunctionTable* table = CreateFunctionTable(nullptr);
    FunctionRecord* builtin = NewBuiltinFunction("strlen", nullptr, nullptr);
    AddFunction(table, builtin);
    FunctionRecord* first = NewScriptFunction("main", BodyWith(1));
    AddFunction(table, first);
    AddFunction(table, NewScriptFunction(kGlobalInitName, BodyWith(2)));
    AddFunction(table, NewScriptFunction(kGlobalInitName, BodyWith(3)));
    FunctionRecord* second = NewScriptFunction("MAIN", BodyWith(4));
    AddFunction(table, second);
    AddFunction(table, NewScriptFunction("StrLen", BodyWith(5)));
    EXPECT_EQ(LookupFunction(table, "main"), second);
    EXPECT_EQ(LookupFunction(table, "strlen")->kind, FUNCTION_SCRIPT);
    // The replaced records stay readable until the table goes.
    EXPECT_EQ(first->code->next->operand.line, 1u);
    EXPECT_STREQ(builtin->name, "strlen");
    int globals = 0;
    for (FunctionNode* n = table->head; n; n = n->next) globals += strcmp(n->record->name, kGlobalInitName) == 0;
    EXPECT_EQ(globals, 2);
    EXPECT_EQ(LookupFunction(table, kGlobalInitName)->code->next->operand.line, 3u);
    EXPECT_TRUE(RemoveGlobalInitialization(table));
    EXPECT_EQ(LookupFunction(table, kGlobalInitName)->code->next->operand.line, 2u);
    EXPECT_TRUE(RemoveGlobalInitialization(table));
    EXPECT_FALSE(RemoveGlobalInitialization(table));
    FreeFunctionTable(table);
}

}  // namespace
