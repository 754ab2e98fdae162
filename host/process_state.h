// What host/ keeps for the process rather than for one instance. Each record
// here describes the process itself (its signals, terminal, children,
// confinement and memory), which every instance running in it shares; an
// instance's own state lives in its records, never here. The one other
// process-wide store of host/, the low-memory arena's free lists, is kept
// private to host/lowmem.cpp, whose layout nobody else needs: storage is
// handed from instance to instance (a value made by a nested program lives
// on in its parent), so the arena cannot belong to one.
#pragma once
#include <sys/types.h>
#include <termios.h>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

// Raised by the signal handler and polled by every running instance: a
// signal is sent to the process, and a termination ends every nested
// program with the outermost.
extern volatile sig_atomic_t BreakRequested;
extern volatile sig_atomic_t TerminateRequested;

// The terminal on standard input and output, one per process whichever
// instance reads keys or moves the cursor; its mode must be put back on every
// way out of the process.
struct TerminalRecord {
    termios ownMode;                   // the mode before the first raw scope
    volatile sig_atomic_t rawActive;   // raw now (the signal handler reads it)
    int rawDepth;                      // nested raw scopes
    bool exitHookInstalled;
    // Bytes looked at and given back (an escape sequence that turned out to
    // be none, keys typed while the terminal answered a cursor query).
    static constexpr int kQueueSize = 256;
    uint8_t queued[kQueueSize];
    int queueStart;
    int queueCount;
    bool queryUnanswered;              // asked once, got no answer: not again
};
extern TerminalRecord TheTerminal;

// Children started without waiting: they are the process's, and any later
// start, from whichever instance, collects those that have ended.
extern std::vector<pid_t> UnwaitedChildren;

// The confinement of a fuzzing or test harness: it covers the whole process
// (file names, the budgets of time and memory), set up once before any
// instance runs.
struct SandboxRecord {
    bool on;
    bool kernelConfined;
    int scratchFd;                 // the scratch directory, -1 when none
    void (*budgetExpired)();
    timer_t budgetTimer;
    bool budgetTimerMade;
    size_t memoryLimit;            // 0: no limit
    size_t memoryInUse;            // script storage of the process
    void (*memoryExceeded)();
    void (*fatalEscape)();
};
extern SandboxRecord TheSandbox;

// Installed once by the error reports (message 0003) above host/: memory
// runs out for the process, not for one instance.
extern void (*OutOfMemoryHook)();
