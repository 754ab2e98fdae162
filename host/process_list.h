// The processes of the system and this process's own identity, read from
// /proc and the process calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ThreadInfo {
    int32_t id;
    int32_t slot;      // 1-based position among the process's threads
    int32_t priority;  // the kernel's priority value
    int32_t state;     // the state letter (R, S, D, ...) as a character code
};

struct ProcessInfo {
    int32_t id;
    int32_t parent;
    std::string name;  // file name of the executable; empty when unreadable
    std::vector<ThreadInfo> threads;
};

// Every process in ascending id order; threads are read only when wanted.
// False when the process table cannot be read at all.
bool ListProcesses(bool withThreads, std::vector<ProcessInfo>* processes);

int32_t OwnProcessId();
int32_t OwnSessionId();
