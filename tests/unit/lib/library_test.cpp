// The library framework: the argument checks and their 5002 message with the
// failing variable's name, the count check of a call, results, and the
// registration of tables in instances.
#include <functional>
#include <vector>

#include "frame_helpers.h"
#include "lib/os2/builtin_tables.h"
#include "frontend/macros.h"
#include "values/varlist.h"

namespace {

// Runs an action with stderr captured and returns what it printed, so each test can search the
// error text.
std::string Captured(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

// Each case puts one value into a fresh frame named "probe" and asks GetArg for argument 0 under
// one check code. A null reason means the value must come back with nothing printed. Otherwise
// GetArg returns null, the frame fails, and a 5002 message names parameter 1 with the reason. In
// the table, WHOLE accepts bytes and longs but not floats, and scalar checks refuse arrays with
// their own reason. TEXT wants a one-dimensional byte array, while BYTES refuses an emptied one.
TEST(Checks, EachCodeAcceptsItsValuesAndNamesTheReason) {
    const char* array = "Must not be an array";
    const struct {
        int check;
        std::function<VarRef*()> value;
        const char* reason;   // null: accepted
    } cases[] = {
        {CHECK_NONE, [] { return NewVar(KRO_UNKNOWN, 0); }, nullptr},
        {CHECK_WHOLE, [] { return Byte(1); }, nullptr},
        {CHECK_WHOLE, [] { return NewLong(1); }, nullptr},
        {CHECK_WHOLE, [] { return Float(1); }, "Must be a whole number"},
        {CHECK_WHOLE, [] { return NewVar(KRO_INT, 1); }, array},
        {CHECK_NUMERIC, [] { return Float(1); }, nullptr},
        {CHECK_NUMERIC, [] { return NewVar(KRO_UNKNOWN, 0); }, "Must be numeric"},
        {CHECK_NUMERIC, [] { return Text("1"); }, array},
        {CHECK_LONG, [] { return NewLong(1); }, nullptr},
        {CHECK_LONG, [] { return Byte(1); }, "Must be LONG"},
        {CHECK_STRUCT, [] { return NewVar(KRO_STRUCT, 0); }, nullptr},
        {CHECK_STRUCT, [] { return NewLong(1); }, "Must be a structure"},
        {CHECK_STRUCT, [] { return NewVar(KRO_STRUCT, 1); }, array},
        {CHECK_TEXT, [] { return Text("ab"); }, nullptr},
        {CHECK_TEXT, [] { return NewLong(1); }, "Must be an array of characters"},
        {CHECK_TEXT, [] { return NewVar(KRO_INT, 1); }, "Must be an array of characters"},
        {CHECK_TEXT, [] { return NewVar(KRO_BYTE, 2); }, "Must be an array of characters"},
        {CHECK_BYTES, [] { return NewVar(KRO_BYTE, 1); }, nullptr},
        {CHECK_BYTES, [] {
             // A one-dimensional byte array made empty, which BYTES rejects even though the same
             // array is accepted before emptying.
             VarRef* r = NewVar(KRO_BYTE, 1);
             EmptyArray(r);
             return r;
         }, "Must be an array of characters"},
        {CHECK_ARRAY, [] { return NewVar(KRO_FLOAT, 2); }, nullptr},
        {CHECK_ARRAY, [] { return NewLong(1); }, "Must be an array"},
        {CHECK_ARRAY, [] { return NewVar(KRO_UNKNOWN, 0); }, "Must be an array"},
    };
    for (const auto& c : cases) {
        TestFrame f("probe");
        f.Add(c.value());
        VarRef* got = nullptr;
        // The index is zero-based while the message counts from one, so argument 0 appears as
        // "parameter 1".
        std::string err = Captured([&] { got = GetArg(&f.interp, 0, c.check); });
        if (!c.reason) {
            EXPECT_NE(got, nullptr) << c.check;
            EXPECT_EQ(err, "") << c.check;
            continue;
        }
        EXPECT_EQ(got, nullptr) << c.check << " " << c.reason;
        EXPECT_TRUE(f.Failed());
        std::string expected = std::string("5002: Error with parameter 1 in function \"probe\": ") +
                               c.reason + ".";
        // The expected text is searched for rather than compared, so any other text printed with
        // the message does not matter.
        EXPECT_NE(err.find(expected), std::string::npos) << err;
    }
}

// Raw bytes "abc" are stored without a zero. After a TEXT check the block is marked as text and
// reads back as "abc". A BYTES check on "xy" leaves isText at 0.
TEST(Checks, TextIsMarkedAndTerminated) {
    TestFrame f("probe");
    VarRef* raw = f.Add(NewVar(KRO_BYTE, 1));
    PutData(raw, "abc", 0, 3);   // no terminating zero yet
    ASSERT_NE(GetArg(&f.interp, 0, CHECK_TEXT), nullptr);
    EXPECT_EQ(raw->block->isText, 1);
    EXPECT_EQ(TextOf(raw), "abc");
    VarRef* bytes = f.Add(NewVar(KRO_BYTE, 1));
    PutData(bytes, "xy", 0, 2);
    ASSERT_NE(GetArg(&f.interp, 1, CHECK_BYTES), nullptr);
    EXPECT_EQ(bytes->block->isText, 0);
}

// The message names the variable behind an argument: a global by its name, and a member by its
// dotted path from the global, as in rec.inner.size.
TEST(Checks, MessageNamesAGlobalAndAMemberPath) {
    VarList globals;
    InitVarList(&globals, nullptr);
    VarRef* n = CreateVar(&globals, "count");
    SetType(n, nullptr, KRO_INT, 0);
    VarRef* s = CreateVar(&globals, "rec");
    SetType(s, nullptr, KRO_STRUCT, 0);
    VarRef* inner = FindMember(GetMembers(s), "inner", 1, KRO_STRUCT, 0);
    VarRef* member = FindMember(GetMembers(inner), "size", 1, KRO_INT, 0);

    const struct { VarRef* value; const char* expected; } cases[] = {
        {n, "parameter 1 (count) in function \"strlen\""},
        {member, "parameter 1 (rec.inner.size) in function \"strlen\""},
    };
    for (const auto& c : cases) {
        TestFrame f("strlen");
        f.interp.globals = &globals;
        // The refs are pushed borrowed because the variables belong to globals, which FreeVarList
        // releases at the end. Since Add is bypassed, argCount is set by hand.
        PushBorrowedRef(&f.stack, c.value);
        f.interp.argCount = 1;
        std::string err = Captured([&] { GetArg(&f.interp, 0, CHECK_TEXT); });
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
    // A copy of a variable has no name; CheckVar names no parameter.
    TestFrame f("strlen");
    f.interp.globals = &globals;
    // A value made with NewLong is not in the frame's stack, so the test frees it itself.
    VarRef* copy = NewLong(3);
    std::string err = Captured([&] { CheckVar(&f.interp, copy, CHECK_TEXT); });
    EXPECT_NE(err.find("5002: Error with parameter in function \"strlen\": Must be an array"),
              std::string::npos) << err;
    FreeVar(copy);
    FreeVarList(&globals);
}

// Only one argument was pushed, so asking for index 1 returns null and prints 1404 with the
// one-based number 2.
TEST(Checks, MissingArgumentIs1404) {
    TestFrame f("fopen");
    f.Add(Text("name"));
    std::string err = Captured([&] { EXPECT_EQ(GetArgRaw(&f.interp, 1), nullptr); });
    EXPECT_NE(err.find("1404: Expected parameter 2 has not been passed to function \"fopen\"."),
              std::string::npos) << err;
}

int handlerCalls = 0;
// Returns its own argument count, so a test can see both that the handler ran and how many
// arguments it saw.
void CountingHandler(Interpreter* frame) {
    handlerCalls++;
    ReturnLong(frame, static_cast<int32_t>(ArgCount(frame)));
}

// The two numbers in each entry act as the least and most counts accepted. strlen (1, 1) takes
// only 1. printf (1, ARGS_ANY) takes 4 or 100 but not 0. fgets (1, 3) takes 3 but not 4. A
// rejected count never runs the handler and leaves no result. Its 5001 message uses the table
// entry's name.
TEST(Calls, ArgumentCountIsCheckedBeforeTheHandler) {
    const LibFunction entries[] = {
        {"strlen", CountingHandler, 1, 1},
        {"printf", CountingHandler, 1, ARGS_ANY},
        {"fgets", CountingHandler, 1, 3},
    };
    const struct { int entry; int count; bool accepted; } cases[] = {
        {0, 0, false}, {0, 1, true}, {0, 2, false}, {1, 0, false}, {1, 4, true},
        {1, 100, true}, {2, 3, true}, {2, 4, false},
    };
    for (const auto& c : cases) {
        const LibFunction& e = entries[c.entry];
        TestFrame f("STRLEN");   // the record's spelling; messages use the table's
        for (int i = 0; i < c.count; i++) f.Add(NewLong(i));
        handlerCalls = 0;
        // After an accepted call, LibraryData returns the pointer passed as CallLibraryFunction's
        // third argument.
        int marker = 0;
        std::string err = Captured([&] { CallLibraryFunction(&f.interp, &e, &marker); });
        EXPECT_EQ(handlerCalls, c.accepted ? 1 : 0) << e.name << " " << c.count;
        if (c.accepted) {
            EXPECT_EQ(f.Result(), c.count);
            EXPECT_EQ(LibraryData(&f.interp), &marker);
        } else {
            std::string expected = "5001: Invalid parameter count " + std::to_string(c.count) +
                                   " passed to function \"" + e.name + "\".";
            EXPECT_NE(err.find(expected), std::string::npos) << err;
            EXPECT_EQ(f.interp.result, nullptr);
        }
    }
}

// COPIED stores a new variable with the same text. BORROWED stores the caller's own pointer.
// ReturnFloat stores a handed result, so the frame's destructor frees that result while the test
// frees mine itself.
TEST(Results, HandedCopiedAndBorrowed) {
    TestFrame f;
    VarRef* mine = Text("hi");
    ReturnVar(&f.interp, mine, RESULT_COPIED);
    ASSERT_NE(f.interp.result, mine);
    EXPECT_EQ(TextOf(f.interp.result), "hi");
    ReturnVar(&f.interp, mine, RESULT_BORROWED);   // replaces (and frees) the copy
    EXPECT_EQ(f.interp.result, mine);
    ReturnFloat(&f.interp, 2.5);
    EXPECT_EQ(f.interp.resultMode, RESULT_HANDED);
    EXPECT_DOUBLE_EQ(GetFloat(f.interp.result), 2.5);
    FreeVar(mine);
}

std::vector<std::string> events;
// The root gets depth 0 because nothing is inherited, and a child gets the parent's depth plus
// one. The heap int lives until RecordCleanup deletes it.
void* RecordInit(Interpreter*, void* inherited) {
    int depth = inherited ? *static_cast<int*>(inherited) + 1 : 0;
    events.push_back("init " + std::to_string(depth));
    return new int(depth);
}
void RecordCleanup(Interpreter*, void* data) {
    events.push_back("cleanup " + std::to_string(*static_cast<int*>(data)));
    delete static_cast<int*>(data);
}
void Nothing(Interpreter*) {}

// Both tables hold the same name in different case. Each table ends with a null entry, and only
// the first table has init and cleanup hooks. Lookups ignore case and try the newest table first,
// so "SHARED" finds "Shared". The owner entry carries the data that its init returned.
TEST(Registration, NewestFirstInheritedInReverseAndCleanedNewestFirst) {
    const LibFunction first[] = {{"alpha", Nothing, 0, 0}, {"shared", Nothing, 0, 0}, {nullptr, nullptr, 0, 0}};
    const LibFunction second[] = {{"beta", Nothing, 0, 0}, {"Shared", Nothing, 0, 0}, {nullptr, nullptr, 0, 0}};
    Interpreter root{};
    events.clear();
    RegisterLibrary(&root, first, RecordInit, RecordCleanup);
    RegisterLibrary(&root, second, nullptr, nullptr);
    LibraryEntry* owner = nullptr;
    const LibFunction* found = FindLibraryFunction(&root, "SHARED", &owner);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "Shared");   // the newest table first
    EXPECT_EQ(FindLibraryFunction(&root, "ALPHA", &owner), &first[0]);
    EXPECT_EQ(*static_cast<int*>(owner->data), 0);
    EXPECT_EQ(FindLibraryFunction(&root, "gamma", &owner), nullptr);

    Interpreter child{};
    InheritLibraries(&child, &root);
    // In the child the inherited tables are in reverse order, so the older table's "shared" is
    // found first.
    EXPECT_STREQ(FindLibraryFunction(&child, "shared", &owner)->name, "shared");
    EXPECT_EQ(*static_cast<int*>(owner->data), 1);   // init got the parent's data
    FreeLibraries(&child);
    FreeLibraries(&root);
    // The events show that init ran again for the child with the root's data, and that cleanup ran
    // on the child before the root.
    EXPECT_EQ(events, (std::vector<std::string>{"init 0", "init 1", "cleanup 1", "cleanup 0"}));
}

TEST(Constants, DefinedAsMacroTextsInTheRootTable) {
    Interpreter root{};
    VarList globals;
    InitVarList(&globals, nullptr);
    root.globals = &globals;
    root.macros = CreateMacroTable(nullptr);
    // Each name must be defined in the root's macro table with exactly the listed text.
    // VERSION_STRING must be a quoted text, and _SHELL_ must be absent.
    RegisterBuiltinTables(&root);
    const struct { const char* name; const char* text; } cases[] = {
        {"_OS2_", "1"}, {"UWORD8", "-1"}, {"FLOAT80", "-11"}, {"KRO_FLOAT", "4"},
        {"FATTR_ARCHIVE", "32"}, {"VERSION_MAJOR", "2"}, {"VERSION_MINOR", "11"},
        {"INTERP_NOINHERIT_GLOBAL", "32"}, {"P_NOWAIT", "3"}, {"P_OVERLAY", "0"},
        {"PASCAL", "77"}, {"EOF", "-1"}, {"SEEK_END", "2"}, {"EXIT_FAILURE", "255"},
        {"RAND_MAX", "32767"}, {"CLOCKS_PER_SEC", "100"}, {"errno", "__errno()"},
    };
    for (const auto& c : cases) {
        const char* text = FindMacro(root.macros, c.name);
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_STREQ(text, c.text) << c.name;
    }
    const char* version = FindMacro(root.macros, "VERSION_STRING");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version[0], '"');
    EXPECT_EQ(FindMacro(root.macros, "_SHELL_"), nullptr);
    FreeLibraries(&root);
    FreeMacroTable(root.macros);
    FreeVarList(&globals);
}

}  // namespace
