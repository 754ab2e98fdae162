// Built-ins that can run long on large input give up when Ctrl+C or
// termination has come: the flags stay set for the statement executor,
// which then ends the program, and no half-done result is handed out.
#include <string>

#include "frame_helpers.h"
#include "frontend/functiontable.h"
#include "host/signals.h"
#include "lib/os2/os2lib.h"
#include "lib/std/utilities.h"

namespace {

int compareCalls = 0;

void CompareLongs(Interpreter* frame) {
    compareCalls++;
    ReturnLong(frame, GetLong(GetArgRaw(frame, 0)) - GetLong(GetArgRaw(frame, 1)));
}

const LibFunction kCompare = {"cmp", CompareLongs, 2, 2};

// Runs `action` with the break flag set as the signal handler sets it.
template <typename Action>
void WithBreak(bool set, Action action) {
    BreakRequested = set;
    action();
    bool kept = BreakRequested;
    BreakRequested = 0;
    if (set) {
        EXPECT_TRUE(kept) << "the flag is the executor's to clear";
    }
}

// Sorts {3, 1, 2} with a built-in comparison: the handler calls made and the
// order left behind.
std::string SortWithBreak(bool set) {
    TestFrame f("qsort");
    f.interp.functions = CreateFunctionTable(nullptr);
    AddFunction(f.interp.functions, NewBuiltinFunction("cmp", &kCompare, nullptr));
    VarRef* array = f.Add(NewVar(KRO_INT, 1));
    const int32_t values[] = {3, 1, 2};
    for (int32_t i = 0; i < 3; i++) SetLongAt(array, values[i], i);
    f.Add(Text("cmp"));
    compareCalls = 0;
    WithBreak(set, [&] { LibQsort(&f.interp); });
    std::string order;
    for (int32_t i = 0; i < 3; i++) order += std::to_string(GetLongAt(array, i));
    FreeFunctionTable(f.interp.functions);
    return order;
}

TEST(StopFlags, SortGivesUpAndLeavesTheArray) {
    EXPECT_EQ(SortWithBreak(false), "123");
    EXPECT_GT(compareCalls, 0);
    EXPECT_EQ(SortWithBreak(true), "312");
    EXPECT_EQ(compareCalls, 0);
}

TEST(StopFlags, DirectoryWalkGivesNoResult) {
    for (bool set : {false, true}) {
        TestFrame f("Directory");
        f.Add(Text("*"));
        f.Add(NewLong(1));   // recursive: the test folder has entries
        WithBreak(set, [&] { LibDirectory(&f.interp); });
        EXPECT_EQ(f.interp.result == nullptr, set);
        EXPECT_FALSE(f.Failed());
    }
}

TEST(StopFlags, ProcessListGivesNoResult) {
    for (bool set : {false, true}) {
        TestFrame f("processlist");
        WithBreak(set, [&] { LibProcessList(&f.interp); });
        EXPECT_EQ(f.interp.result == nullptr, set);
        EXPECT_FALSE(f.Failed());
    }
}

TEST(StopFlags, TerminationStopsAsBreakDoes) {
    TestFrame f("Directory");
    f.Add(Text("*"));
    TerminateRequested = 1;
    LibDirectory(&f.interp);
    TerminateRequested = 0;
    EXPECT_EQ(f.interp.result, nullptr);
}

}  // namespace
