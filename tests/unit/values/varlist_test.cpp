// Variable lists: creation order, case-insensitive lookup through parents,
// environment names, aliases and freeing.
#include "values/process_state.h"
#include "values/varlist.h"
#include <string>
#include <vector>
#include "value_helpers.h"

// A name created in the outer list is found from both lists in any letter case, but only as a
// whole name: "paths" and "pat" miss. A "PATH" created in the inner list then shadows it for inner
// lookups only. NameOfVar answers only for entries of the list it is given.
TEST(VarList, LookupIgnoresCaseAndFollowsParents) {
    VarList outer, inner;
    InitVarList(&outer, nullptr);
    InitVarList(&inner, &outer);
    VarRef* path = CreateVar(&outer, "path");
    // A new variable starts with one holder and no type.
    EXPECT_EQ(Holders(path), 1);
    EXPECT_EQ(path->block->type, KRO_UNKNOWN);
    struct Case { const VarList* list; const char* name; VarRef* found; } cases[] = {
        {&outer, "Path", path}, {&outer, "pAtH", path}, {&inner, "PATH", path},
        {&inner, "paths", nullptr}, {&outer, "pat", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(FindVar(c.list, c.name), c.found) << c.name;
    VarRef* hidden = CreateVar(&inner, "PATH");
    EXPECT_EQ(FindVar(&inner, "path"), hidden);
    EXPECT_EQ(FindVar(&outer, "path"), path);
    EXPECT_STREQ(NameOfVar(&inner, hidden), "PATH");
    EXPECT_EQ(NameOfVar(&inner, path), nullptr);
    FreeVarList(&inner);
    FreeVarList(&outer);
}

// Names "c", "a", "b" must come back in creation order, not sorted. The nameless entry is appended
// last, and tail points at its next field. After FreeVarList, the list is empty again with tail
// pointing back at head.
TEST(VarList, EntriesKeepCreationOrder) {
    VarList list;
    InitVarList(&list, nullptr);
    const char* names[] = {"c", "a", "b"};
    for (const char* n : names) CreateVar(&list, n);
    // A nameless entry still takes its place at the end of the chain.
    CreateVar(&list, nullptr);
    const VarEntry* e = list.head;
    for (const char* n : names) {
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, n);
        e = e->next;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, nullptr);
    EXPECT_EQ(list.tail, &e->next);
    EXPECT_EQ(FindVar(&list, "x"), nullptr);
    FreeVarList(&list);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, &list.head);
}

// Past a handful of names the list is searched by hash; the answers must be
// those of a linear search: first match, any letter case, names added later found.
TEST(VarList, LongListsFindWhatAWalkWould) {
    VarList outer, list;
    InitVarList(&outer, nullptr);
    InitVarList(&list, &outer);
    VarRef* onlyOuter = CreateVar(&outer, "outerName");
    std::vector<VarRef*> refs;
    // 3000 names, "name0" to "name2999", push the list past a linear walk. The later "NAME17" must
    // not replace the first match refs[17]. The misses test one past the end, a bare prefix, and a
    // longer name that shares a prefix with "name2999".
    for (int i = 0; i < 3000; i++) refs.push_back(CreateVar(&list, std::to_string(i).insert(0, "name").c_str()));
    VarRef* duplicate = CreateVar(&list, "NAME17");
    CreateVar(&list, nullptr);
    struct Case { const char* name; VarRef* found; } cases[] = {
        {"name0", refs[0]}, {"NAME17", refs[17]}, {"nAmE2999", refs[2999]},
        {"name3000", nullptr}, {"name", nullptr}, {"name29990", nullptr},
        {"OUTERNAME", onlyOuter},
    };
    for (const Case& c : cases) EXPECT_EQ(FindVar(&list, c.name), c.found) << c.name;
    EXPECT_NE(duplicate, refs[17]);
    // FindEntry does not go to the parent list, unlike FindVar above.
    EXPECT_EQ(FindEntry(&list, "outername"), nullptr);  // this list only
    // A freed list is empty but still usable: lookups miss, and a name added afterwards is found
    // in any case.
    FreeVarList(&list);
    EXPECT_EQ(FindVar(&list, "name5"), nullptr);
    VarRef* again = CreateVar(&list, "name5");
    EXPECT_EQ(FindVar(&list, "NAME5"), again);
    FreeVarList(&list);
    FreeVarList(&outer);
}

// Lookups from a nested list remember what they found in the parents; a
// name that arrives or leaves anywhere must make them look again.
TEST(VarList, RememberedLookupsFollowChanges) {
    // Three nested lists. Each change happens away from the inner list: a shadowing "x" appears in
    // the middle list, "Y_" appears in the outer list, and then the middle list is freed. After
    // each change, a lookup from the inner list must give what a fresh walk would.
    VarList outer, middle, inner;
    InitVarList(&outer, nullptr);
    InitVarList(&middle, &outer);
    InitVarList(&inner, &middle);
    VarRef* outerX = CreateVar(&outer, "x");
    EXPECT_EQ(FindVar(&inner, "X"), outerX);
    // This miss comes before "Y_" exists. The later check on "y" must still miss, while "y_" must
    // hit.
    EXPECT_EQ(FindVar(&inner, "y"), nullptr);
    VarRef* middleX = CreateVar(&middle, "x");
    EXPECT_EQ(FindVar(&inner, "x"), middleX);
    VarRef* outerY = CreateVar(&outer, "Y_");
    EXPECT_EQ(FindVar(&inner, "y"), nullptr);
    EXPECT_EQ(FindVar(&inner, "y_"), outerY);
    FreeVarList(&middle);
    EXPECT_EQ(FindVar(&inner, "x"), outerX);
    FreeVarList(&inner);
    FreeVarList(&outer);
    EXPECT_EQ(FindVar(&inner, "x"), nullptr);
}

// The alias list reuses the owner's variable and its name string, taken from locals.head. Freeing
// the alias list must leave both the value 3 and the name text intact.
TEST(VarList, AliasListLeavesOwnersIntact) {
    VarList locals, aliases;
    InitVarList(&locals, nullptr);
    VarRef* count = CreateVar(&locals, "count");
    SetType(count, nullptr, KRO_INT, 0);
    SetLong(count, 3);
    InitVarList(&aliases, &locals);
    const char* name = locals.head->name;
    AddAlias(&aliases, count, name);
    EXPECT_EQ(FindVar(&aliases, "COUNT"), count);
    FreeVarList(&aliases);
    EXPECT_EQ(GetLong(count), 3);
    EXPECT_STREQ(locals.head->name, "count");
    FreeVarList(&locals);
}

// In these cases, a name with no lowercase letter is an environment name, and any lowercase letter
// makes it a global. So "path" goes to the globals and "PATH" to the environment. They are two
// distinct variables, even though the environment list itself matches "path" to PATH.
TEST(VarList, NamesChooseGlobalOrEnvironment) {
    struct Case { const char* name; bool environment; } cases[] = {
        {"PATH", true}, {"X_1", true}, {"_", true}, {"Path", false}, {"pAth", false}, {"x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsEnvironmentName(c.name), c.environment) << c.name;
    Interpreter interp{};
    VarList globals, environment;
    InitVarList(&globals, nullptr);
    InitVarList(&environment, nullptr);
    interp.globals = &globals;
    interp.environment = &environment;
    VarRef* path = CreateGlobal("path", &interp);
    VarRef* PATH = CreateGlobal("PATH", &interp);
    EXPECT_NE(path, PATH);
    EXPECT_EQ(FindGlobal("Path", &interp), path);
    EXPECT_EQ(FindGlobal("PATH", &interp), PATH);
    EXPECT_EQ(GlobalListFor(&interp, "PATH"), &environment);
    EXPECT_EQ(FindVar(&environment, "path"), PATH);
    FreeVarList(&globals);
    FreeVarList(&environment);
}

// With the flag clear, an "_argc" found only in the parent list is not reused and a new one is
// made. With the flag set, the one now in the globals is returned. The outer variable keeps its
// name either way. The flag is reset before the lists are freed.
TEST(VarList, FindOrCreateGlobalReusesOnlyWhenBound) {
    Interpreter interp{};
    VarList outer, globals;
    InitVarList(&outer, nullptr);
    InitVarList(&globals, &outer);
    interp.globals = &globals;
    VarRef* argc = CreateVar(&outer, "_argc");
    EXPECT_NE(FindOrCreateGlobal(&interp, "_argc"), argc);
    RunningBoundProgram = true;
    EXPECT_EQ(FindOrCreateGlobal(&interp, "_argc"), FindVar(&globals, "_argc"));
    EXPECT_NE(FindOrCreateGlobal(&interp, "_argv"), nullptr);
    RunningBoundProgram = false;
    EXPECT_EQ(NameOfVar(&outer, argc), std::string("_argc"));
    FreeVarList(&globals);
    FreeVarList(&outer);
}

// The member "inner" of the structure "outer" is created with no type. CheckDefined must fail and
// report 1607 with the dotted path of the member.
TEST(VarList, UndefinedGlobalIsNamedInMessage) {
    ErrorCatcher errors;
    VarList globals;
    InitVarList(&globals, nullptr);
    errors.interp.globals = &globals;
    VarRef* outer = CreateVar(&globals, "outer");
    SetType(outer, nullptr, KRO_STRUCT, 0);
    VarRef* inner = FindMember(GetMembers(outer), "inner", 1, KRO_UNKNOWN, 0);
    EXPECT_EQ(CheckDefined(inner, &errors.interp), 0);
    std::string text = errors.Text();
    EXPECT_NE(text.find("1607: Variable \"outer.inner\" is undefined."), std::string::npos) << text;
    FreeVarList(&globals);
}
