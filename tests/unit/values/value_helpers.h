// Shared helpers of the value tests: owned references, a bare instance for
// error reports, and the span of an array as a pair.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include "eval/interpreter.h"
#include "values/datablock.h"

// A VarRef owned by the test, released at scope end.
struct Ref {
    VarRef* r;
    explicit Ref(int type = KRO_UNKNOWN, int dims = 0) : r(AllocVarRef()) { NewVar(r, type, dims); }
    explicit Ref(VarRef* adopted) : r(adopted) {}
    ~Ref() { FreeVar(r); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    VarRef* operator->() const { return r; }
    operator VarRef*() const { return r; }
};

inline std::pair<int32_t, int32_t> Span(VarRef* r) {
    int32_t low = 0;
    int32_t high = GetSpan(r, &low);
    return {low, high};
}

// A zeroed instance: enough for ReportError, which records the status.
struct ErrorCatcher {
    Interpreter interp{};
    ErrorCatcher() { testing::internal::CaptureStderr(); }
    std::string Text() { return testing::internal::GetCapturedStderr(); }
    // The message printed, checked by its four-digit number.
    void ExpectMessage(const char* number) {
        std::string text = Text();
        EXPECT_NE(text.find(number), std::string::npos) << text;
        EXPECT_EQ(interp.status, STATUS_ERROR);
    }
};
