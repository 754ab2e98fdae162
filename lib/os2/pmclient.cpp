// Starting and talking to the companion. The request block, both event
// semaphores and every data block lie in one region that both processes map
// at the same address.
#include "lib/os2/pmclient.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "reports/errors.h"
#include "host/companionproc.h"
#include "host/sharedmem.h"
#include "lib/os2/pmprotocol.h"

using namespace pmwire;

namespace {

const char kCompanionProgram[] = "zintu2pm";
constexpr int kStartAttempts = 20;
constexpr int kStartPauseMs = 100;
constexpr int kStartTimeoutMs = 20000;
// A wait for the companion looks at it this often, so that one that ended
// is noticed instead of waited for without end.
constexpr int kWatchSliceMs = 100;
// How long a companion asked to quit may take before it is killed.
constexpr int kQuitGraceMs = 2000;
constexpr uint32_t kBlockAlign = 16;
// The error number given when the companion has ended under a wait.
constexpr int kCompanionGone = EPIPE;

void CloseRegion(PmConnection* c) {
    if (c->doneSem) EventSemClose(c->doneSem);
    if (c->requestSem) EventSemClose(c->requestSem);
    SharedRegionClose(c->region, kRegionSize, c->regionFd);
    delete c->pool;
    c->region = c->block = nullptr;
    c->doneSem = c->requestSem = nullptr;
    c->regionFd = -1;
    c->pool = nullptr;
}

int OpenRegion(PmConnection* c) {
    int error = 0;
    c->region = SharedRegionCreate(kRegionSize, &c->regionFd, &error);
    if (!c->region) return error;
    Put32(c->region, kHeaderMagic, kRegionMagic);
    Put32(c->region, kHeaderParent, uint32_t(CurrentProcess()));
    c->block = c->region + kBlockOffset;
    if (!EventSemCreate(c->region + kDoneSemOffset)) return errno;
    c->doneSem = c->region + kDoneSemOffset;
    if (!EventSemCreate(c->region + kRequestSemOffset)) return errno;
    c->requestSem = c->region + kRequestSemOffset;
    c->pool = new BlockPool;
    c->pool->freeRuns[kDataOffset] = kRegionSize - kDataOffset;
    return 0;
}

int Spawn(PmConnection* c) {
    char numbers[7][12];
    uint32_t values[3] = {PmAddress(c->block), PmAddress(c->doneSem), PmAddress(c->requestSem)};
    snprintf(numbers[0], sizeof numbers[0], "%u", kArgumentCount);
    for (int i = 0; i < 3; i++) {
        snprintf(numbers[1 + 2 * i], sizeof numbers[0], "%u", values[i] >> 16);
        snprintf(numbers[2 + 2 * i], sizeof numbers[0], "%u", values[i] & 0xFFFF);
    }
    char* argv[9] = {nullptr};
    for (int i = 0; i < 7; i++) argv[1 + i] = numbers[i];
    int rc = 0;
    for (int attempt = 1; attempt <= kStartAttempts; attempt++) {
        rc = StartCompanion(kCompanionProgram, argv, c->regionFd, kRegionFd, &c->pid);
        if (rc == 0) return 0;
        if (attempt < kStartAttempts) PauseMilliseconds(kStartPauseMs);
    }
    c->pid = 0;
    return rc;
}

// Waits for the done semaphore, watching the companion meanwhile: 0, or the
// error number (kCompanionGone when it ended).
int AwaitDone(PmConnection* c, int timeoutMs) {
    for (int waited = 0; timeoutMs < 0 || waited < timeoutMs; waited += kWatchSliceMs) {
        int rc = EventSemWait(c->doneSem, kWatchSliceMs);
        if (rc == 0) return 0;
        if (rc != ETIMEDOUT) return rc;
        if (!CompanionRunning(c->pid)) {
            c->pid = 0;
            return kCompanionGone;
        }
    }
    return ETIMEDOUT;
}

void ReadStartAnswer(PmConnection* c) {
    c->process = Get32(c->block, kStartProcess);
    c->thread = Get32(c->block, kStartThread);
    c->session = Get32(c->block, kStartSession);
    c->window = Get32(c->block, kStartWindow);
    c->switchHandle = Get32(c->block, kStartSwitch);
    c->hab = Get32(c->block, kStartHab);
}

void StopChild(PmConnection* c, int graceMs) {
    if (c->pid > 0) EndCompanion(c->pid, graceMs);
    c->pid = 0;
}

int Exchange(PmConnection* c, uint8_t code, int timeoutMs) {
    c->block[kCode] = code;
    int rc = EventSemReset(c->doneSem);
    if (rc == 0) rc = EventSemPost(c->requestSem);
    if (rc == 0) rc = AwaitDone(c, timeoutMs);
    return rc;
}

}  // namespace

uint32_t PmAddress(const void* place) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(place));
}

bool PmEnsureStarted(Interpreter* frame, PmConnection* c) {
    if (c->started) return true;
    int rc = OpenRegion(c);
    if (rc == 0) rc = Spawn(c);
    if (rc == 0) rc = AwaitDone(c, kStartTimeoutMs);
    if (rc != 0) {
        // A companion still starting is ended too: none outlives a failed start.
        StopChild(c, 0);
        CloseRegion(c);
        RuntimeError(frame, MSG_6208, rc);
        return false;
    }
    ReadStartAnswer(c);
    c->started = 1;
    return true;
}

void PmSendRequest(Interpreter* frame, PmConnection* c, uint8_t code) {
    int rc = Exchange(c, code, -1);
    if (rc == 0) return;
    StopChild(c, 0);
    FatalErrorAt(frame, MessageString(MSG_6209), rc);
}

uint8_t* PmMakeBlock(Interpreter* frame, PmConnection* c, const void* source, uint32_t size) {
    uint32_t need = (size + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
    if (need == 0) need = kBlockAlign;
    auto& runs = c->pool->freeRuns;
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        if (it->second < need) continue;
        uint32_t offset = it->first;
        uint32_t rest = it->second - need;
        runs.erase(it);
        if (rest) runs[offset + need] = rest;
        c->pool->inUse[offset] = need;
        uint8_t* block = c->region + offset;
        memset(block, 0, need);
        if (source && size) memcpy(block, source, size);
        return block;
    }
    FatalErrorAt(frame, MessageString(MSG_0003));
    return nullptr;
}

void PmReleaseBlock(PmConnection* c, uint8_t* block, void* destination, uint32_t length) {
    if (!block || !c->pool) return;
    if (destination && length) memcpy(destination, block, length);
    uint32_t offset = uint32_t(block - c->region);
    auto used = c->pool->inUse.find(offset);
    if (used == c->pool->inUse.end()) return;
    uint32_t size = used->second;
    c->pool->inUse.erase(used);
    // The companion holds no access of its own to a block (it maps the
    // whole region once), so no release request is needed.
    auto& runs = c->pool->freeRuns;
    auto next = runs.find(offset + size);
    if (next != runs.end()) {
        size += next->second;
        runs.erase(next);
    }
    auto after = runs.lower_bound(offset);
    if (after != runs.begin()) {
        auto prev = std::prev(after);
        if (prev->first + prev->second == offset) {
            prev->second += size;
            return;
        }
    }
    runs[offset] = size;
}

bool PmRequestQuietly(PmConnection* c, uint8_t code) {
    if (!c->started) return false;
    if (c->pid > 0 && Exchange(c, code, kQuitGraceMs) == 0) return true;
    StopChild(c, 0);
    c->started = 0;
    return false;
}

void PmShutdown(PmConnection* c) {
    if (PmRequestQuietly(c, REQ_QUIT)) StopChild(c, kQuitGraceMs);
    c->started = 0;
    CloseRegion(c);
}
