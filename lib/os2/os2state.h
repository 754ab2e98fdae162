// The system-services table's instance data: the modules loaded for
// DynamicLink and PMDynamicLink, and the connection to the companion.
#pragma once
#include <cstdint>
#include <map>

struct Interpreter;

struct ModuleEntry {
    ModuleEntry* next;
    uint64_t handle;      // this process's module, or the companion's
    uint32_t inCompanion;
    char* name;           // base name: the cache key
};

// Data blocks are carved from the shared region: free runs by offset.
struct BlockPool {
    std::map<uint32_t, uint32_t> freeRuns;   // offset -> size
    std::map<uint32_t, uint32_t> inUse;      // offset -> size
};

struct PmConnection {
    uint32_t started;
    uint8_t* block;          // the request block
    void* doneSem;
    void* requestSem;
    uint32_t window;
    uint32_t process;
    uint32_t thread;
    uint32_t session;
    uint32_t switchHandle;
    uint32_t hab;
    // host
    uint8_t* region;
    int regionFd;
    int pid;                 // the companion child, 0 when none
    BlockPool* pool;
};

struct Os2LibState {
    ModuleEntry* modules;
    Interpreter* owner;
    PmConnection companion;
};

Os2LibState* SystemState(Interpreter* frame);
