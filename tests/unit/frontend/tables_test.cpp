// The macro table chain and the function table's replace and pile-up rules.
#include <gtest/gtest.h>
#include <cstdio>
#include "helpers.h"

namespace {

TEST(MacroTable, ChainCaseAndReplacement) {
    // Lookups ignore case and fall back to the parent. A child's definition is seen only through
    // the child. Integers become decimal text, and floats show six decimals, so 1e308 gives 309
    // digits, a point and six digits, 316 characters.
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
    // FindMacroN compares only the first 7 characters, so "KRO_INTX" matches KRO_INT, while a
    // shorter or a longer full name does not.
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

// A table as long as the library's is searched by hash, with the same
// answers: any case, the nearest table first, redefinition in place.
TEST(MacroTable, LongTablesKeepTheRules) {
    MacroTable* parent = CreateMacroTable(nullptr);
    MacroTable* child = CreateMacroTable(parent);
    // The parent holds M0 to M1999 and the child holds the 1000 odd names, negated, so results
    // show which table answered.
    for (int i = 0; i < 2000; i++) {
        char name[16];
        snprintf(name, sizeof name, "M%d", i);
        DefineMacroInt(parent, name, i);
        if (i % 2) DefineMacroInt(child, name, -i);
    }
    EXPECT_STREQ(FindMacro(child, "m1999"), "-1999");
    EXPECT_STREQ(FindMacro(child, "m1998"), "1998");
    // With a length of 3 only "M77" is looked up, which the child holds as -77.
    EXPECT_STREQ(FindMacroN(child, "M77xyz", 3), "-77");
    EXPECT_EQ(FindMacro(child, "M2000"), nullptr);
    // A redefinition in a different case replaces the value in place: the count stays 2000, and
    // the child, which has no M0, sees "zero".
    DefineMacro(parent, "m0", 2, "zero", 4);
    EXPECT_STREQ(FindMacro(child, "M0"), "zero");
    int count = 0;
    for (const MacroEntry* e = parent->entries; e; e = e->next) count++;
    EXPECT_EQ(count, 2000);
    FreeMacroTable(child);
    FreeMacroTable(parent);
}

// Answers found in the parents are remembered by the nested table; a
// definition anywhere must make it look again.
TEST(MacroTable, RememberedAnswersFollowChanges) {
    MacroTable* root = CreateMacroTable(nullptr);
    MacroTable* middle = CreateMacroTable(root);
    MacroTable* leaf = CreateMacroTable(middle);
    DefineMacro(root, "K", 1, "1", 1);
    EXPECT_STREQ(FindMacro(leaf, "k"), "1");
    // A miss is also looked up through every level, and the later definition of q in root must
    // still be found.
    EXPECT_EQ(FindMacro(leaf, "Q"), nullptr);
    DefineMacro(middle, "k", 1, "2", 1);
    DefineMacro(root, "q", 1, "3", 1);
    EXPECT_STREQ(FindMacro(leaf, "K"), "2");
    EXPECT_STREQ(FindMacro(leaf, "Q"), "3");
    DefineMacro(root, "Q", 1, "4", 1);
    EXPECT_STREQ(FindMacro(leaf, "q"), "4");
    FreeMacroTable(leaf);
    FreeMacroTable(middle);
    FreeMacroTable(root);
}

Token* BodyWith(int32_t value) {
    // The body is a block-open token followed by a line marker holding the value, so each record
    // is told apart by code->next->operand.line.
    Token* open = NewToken(nullptr);
    open->code = TK_BLOCK_OPEN;
    Token* v = NewToken(open);
    v->code = TK_LINE;
    v->operand.line = uint32_t(value);
    return open;
}

TEST(FunctionTable, ReplaceRuleAndGlobalPileUp) {
    // A script function replaces any record with the same name in any case, built-ins included.
    // Global initialization records pile up instead: lookup returns the newest, and
    // RemoveGlobalInitialization removes newest first and returns false once none are left.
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
    // Counts by exact name, so both stacked global records are included.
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
