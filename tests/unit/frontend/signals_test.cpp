// The break handler only raises the flags that the interpreter polls.
#include <gtest/gtest.h>
#include <csignal>
#include "host/signals.h"

namespace {

TEST(Signals, FlagsPerSignal) {
    struct {
        int signal;
        int breakFlag, terminateFlag;
    } cases[] = {{SIGINT, 1, 0}, {SIGQUIT, 1, 0}, {SIGINT, 1, 0}, {SIGTERM, 1, 1}};
    InstallBreakHandler();
    for (auto& c : cases) {
        BreakRequested = 0;
        TerminateRequested = 0;
        raise(c.signal);  // a second Ctrl+C is caught as well
        EXPECT_EQ(BreakRequested, c.breakFlag) << c.signal;
        EXPECT_EQ(TerminateRequested, c.terminateFlag) << c.signal;
    }
    struct sigaction now;
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);  // termination is caught once
    InstallBreakHandler();
    BreakRequested = 0;
    TerminateRequested = 0;
}

}  // namespace
