// The C-call table's instance data: caches of libraries, procedures and
// signatures, the blocks CAlloc gave, the callbacks made, and what the
// CCall under way needs its callbacks to find.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Interpreter;
struct CSignature;
struct CCallState;

// One per (instance, function name, signature); never freed, since C may
// call it at any later time. `state` is cleared when the instance ends.
struct CCallbackRecord {
    std::atomic<CCallState*> state;
    std::string name;
    CSignature* signature;
    void* code;
};

struct CCallState {
    std::map<std::string, void*> libraries;      // name as given ("" the program)
    std::map<std::string, void*> procedures;     // library '\n' procedure
    std::map<std::string, CSignature*> signatures;
    std::map<uint64_t, uint64_t> blocks;          // CAlloc: address -> size
    std::vector<CCallbackRecord*> callbacks;
    int savedErrno = 0;
    // CCalls under way on this instance; read by callbacks on any thread.
    std::atomic<uint32_t> callDepth{0};
    Interpreter* callFrame = nullptr; // the innermost one's frame
    uint64_t thread = 0;              // the interpreter's thread
    bool callbackFailed = false;      // an error or exit inside a callback
    // Set by a callback called out of turn (maybe on another thread).
    std::atomic<CCallbackRecord*> strayCall{nullptr};
};

CCallState* CState(Interpreter* frame);
// Raises 6224 and gives false in a confined run.
bool CCallAllowed(Interpreter* frame);
// The parsed signature from the cache, or parsed now; raises 6213.
CSignature* CachedSignature(Interpreter* frame, CCallState* state, const char* text);
