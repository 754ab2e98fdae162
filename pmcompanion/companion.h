// The companion's process-wide state, shared by its main thread (the object
// window and its timer) and its serving thread (the requests).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pmcompanion/msgqueue.h"

struct CompanionState {
    uint8_t* region;
    uint8_t* block;
    void* doneSem;
    void* requestSem;
    uint32_t mainAnchor;
    MessageQueue* queue;
    Window* window;
    int parent;                       // the interpreter's process id
    // Flags one thread writes and the other reads; atomic so that each
    // read sees the other thread's latest write.
    std::atomic<uint32_t> quit{0};
    std::atomic<uint32_t> activity{0};
    std::atomic<uint32_t> finished{1};
    std::mutex finishLock;
    std::condition_variable finishedChanged;
};

extern CompanionState Companion;

// The serving thread's body.
void ServeRequests();
// One request at the block's offset 0; false when serving is to stop.
bool ServeRequest(uint8_t* block);
