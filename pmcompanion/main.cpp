// zintu2pm: the companion that zintu2 starts to do work in a process of its
// own. Its main thread reads the command line, maps the shared region, runs
// an object window whose timer checks that the interpreter still lives, and
// ends once the serving thread has stopped or the interpreter has gone.
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/companionproc.h"
#include "host/sharedmem.h"
#include "lib/os2/pmprotocol.h"
#include "pmcompanion/companion.h"

using namespace pmwire;

CompanionState Companion;

namespace {

const char kClassName[] = "Zintu2PM";
constexpr uint32_t kWindowId = 100;
constexpr size_t kQueueSize = 100;
constexpr uint32_t kLivenessTimer = 1;
constexpr uint32_t kLivenessIntervalMs = 30000;
constexpr int kWakeAttempts = 10;
constexpr int kWakePauseMs = 23456;
constexpr uint32_t kMainAnchor = 1;

// A command-line value: two decimal 16-bit halves; 0 when malformed.
uint32_t HalvesValue(const char* high, const char* low) {
    char* end = nullptr;
    unsigned long h = strtoul(high, &end, 10);
    if (!*high || *end || h > 0xFFFF) return 0;
    unsigned long l = strtoul(low, &end, 10);
    if (!*low || *end || l > 0xFFFF) return 0;
    return uint32_t(h << 16 | l);
}

// The region is handed down as a descriptor; the numbers must name its
// block and semaphores, and its header the parent that started us.
bool AttachRegion(int argc, char** argv) {
    if (argc != 8 || strcmp(argv[1], "7") != 0) return false;
    uint32_t block = HalvesValue(argv[2], argv[3]);
    uint32_t done = HalvesValue(argv[4], argv[5]);
    uint32_t request = HalvesValue(argv[6], argv[7]);
    if (!block || !done || !request || block < kBlockOffset) return false;
    uintptr_t base = block - kBlockOffset;
    if (done != base + kDoneSemOffset || request != base + kRequestSemOffset) return false;
    uint8_t* region = SharedRegionAttach(kRegionFd, base, kRegionSize);
    if (!region) return false;
    if (Get32(region, kHeaderMagic) != kRegionMagic ||
        int(Get32(region, kHeaderParent)) != ParentProcess()) {
        SharedRegionClose(region, kRegionSize, -1);
        return false;
    }
    Companion.region = region;
    Companion.block = region + kBlockOffset;
    Companion.doneSem = region + kDoneSemOffset;
    Companion.requestSem = region + kRequestSemOffset;
    Companion.parent = ParentProcess();
    return true;
}

// At each tick: a request served since the last one, or a parent that is
// still ours, means the interpreter lives. Once it has ended we have been
// handed to another parent.
uintptr_t CompanionWindowProc(Window* window, uint32_t message, uintptr_t param) {
    if (message != WM_TIMER || param != kLivenessTimer)
        return DefaultWindowProc(window, message, param);
    bool alive = Companion.activity || ParentProcess() == Companion.parent;
    if (!alive) window->queue->Post(window, WM_QUIT, 0);
    Companion.activity = 0;
    return 0;
}

void RunMessageLoop() {
    Message message;
    while (Companion.queue->Get(&message)) DispatchMessage(message);
}

// Wakes a serving thread that waits for a request so that it sees quit; one
// busy in a procedure is given time, then left to end with the process.
bool AwaitServingThread() {
    for (int i = 0; i < kWakeAttempts && !Companion.finished; i++) {
        EventSemPost(Companion.requestSem);
        std::unique_lock<std::mutex> hold(Companion.finishLock);
        Companion.finishedChanged.wait_for(hold, std::chrono::milliseconds(kWakePauseMs),
                                           [] { return Companion.finished != 0; });
    }
    return Companion.finished != 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Ending with the interpreter at once; the timer below is the check for
    // systems where that request is not honoured.
    EndWithParent();
    if (!AttachRegion(argc, argv)) return 1;
    Companion.mainAnchor = kMainAnchor;
    Companion.queue = new MessageQueue(kQueueSize);
    std::thread serving;
    if (RegisterWindowClass(kClassName, CompanionWindowProc) &&
        (Companion.window = CreateObjectWindow(Companion.queue, kClassName, kWindowId))) {
        serving = std::thread(ServeRequests);
        if (Companion.queue->StartTimer(Companion.window, kLivenessTimer, kLivenessIntervalMs))
            RunMessageLoop();
    }
    Companion.quit = 1;
    bool stopped = AwaitServingThread();
    if (serving.joinable()) {
        if (stopped) serving.join();
        else serving.detach();
    }
    if (Companion.window && stopped) DestroyObjectWindow(Companion.window);
    if (!stopped) _Exit(0);   // the serving thread is still in a procedure
    SharedRegionClose(Companion.region, kRegionSize, kRegionFd);
    return 0;
}
