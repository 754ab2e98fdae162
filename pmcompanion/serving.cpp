// The serving thread: answers the start-up, then takes one request at a
// time from the shared block until told to stop.
#include "host/companionproc.h"
#include "host/sharedmem.h"
#include "lib/os2/pmprotocol.h"
#include "pmcompanion/companion.h"

using namespace pmwire;

namespace {

// The serving thread is the process's second thread.
constexpr uint32_t kServingThreadOrdinal = 2;

// No switch list here: the switch handle and session are 0, as for a
// window without a switch entry.
void WriteStartAnswer(uint8_t* block) {
    Put32(block, kStartWindow, Companion.window->handle);
    Put32(block, kStartHab, Companion.mainAnchor);
    Put32(block, kStartThread, kServingThreadOrdinal);
    Put32(block, kStartProcess, uint32_t(CurrentProcess()));
    Put32(block, kStartSwitch, 0);
    Put32(block, kStartSession, 0);
}

void SetFinished() {
    {
        std::lock_guard<std::mutex> hold(Companion.finishLock);
        Companion.finished = 1;
    }
    Companion.finishedChanged.notify_all();
}

}  // namespace

void ServeRequests() {
    Companion.finished = 0;
    WriteStartAnswer(Companion.block);
    if (EventSemPost(Companion.doneSem) == 0) {
        while (!Companion.quit) {
            if (EventSemWait(Companion.requestSem, -1) != 0) break;
            EventSemReset(Companion.requestSem);
            if (Companion.quit) break;
            Companion.activity = 1;
            bool go = ServeRequest(Companion.block);
            EventSemPost(Companion.doneSem);
            if (!go) break;
        }
    }
    SetFinished();
    Companion.queue->Post(Companion.window, WM_QUIT, 0);
}
