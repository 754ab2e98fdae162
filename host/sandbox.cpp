// The sandbox switch and what it sets up: scratch directory, kernel
// confinement (Landlock), the wall-clock run budget and the memory budget.
#include "host/sandbox.h"
#include "host/process_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Files a script writes count against this, so one run cannot fill the disk.
constexpr rlim_t kMaxFileSize = rlim_t(64) << 20;

// --- Landlock ---------------------------------------------------------------
// The kernel ABI of later versions, declared here because older system
// headers stop at version 2; the values are fixed by the kernel.
struct RulesetAttr {
    // The kernel reads only as many leading fields as the size passed at ruleset creation, so a
    // shorter size keeps an older kernel from seeing fields it does not know.
    uint64_t handledFs;
    uint64_t handledNet;
    uint64_t scoped;
};
constexpr uint64_t kFsTruncate = 1ULL << 14;    // ABI 3
constexpr uint64_t kFsIoctlDev = 1ULL << 15;    // ABI 5
constexpr uint64_t kNetBindTcp = 1ULL << 0;     // ABI 4
constexpr uint64_t kNetConnectTcp = 1ULL << 1;
constexpr uint64_t kScopeAbstractUnix = 1ULL << 0;  // ABI 6
constexpr uint64_t kScopeSignal = 1ULL << 1;

// Only the rights of the kernel's ABI version may be named.
uint64_t HandledFsRights(int abi) {
    // Sets every bit from bit 0 up to and including MAKE_SYM, which covers the filesystem rights
    // of the first ABI in one step.
    uint64_t rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) rights |= kFsTruncate;
    if (abi >= 5) rights |= kFsIoctlDev;
    return rights;
}

constexpr uint64_t kReadRights = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

// The path is opened with O_PATH only to name it to the kernel. Returns false when the path cannot
// be opened or the kernel refuses the rule.
bool AddPathRule(int ruleset, const char* path, uint64_t rights) {
    int fd = open(path, O_PATH | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // Directory-only rights on a file make the kernel refuse the rule.
    if (fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode))
        rights &= LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                  LANDLOCK_ACCESS_FS_READ_FILE | kFsTruncate | kFsIoctlDev;
    landlock_path_beneath_attr rule = {rights, fd};
    bool ok = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
    close(fd);
    return ok;
}

// Reading stays allowed everywhere (the harness and the sanitizers read
// their files); writing only in the given directories; starting programs
// only below executableDir (the sanitizers' symbolizer) and the loader.
bool ConfineFiles(const char* scratch, const char* const* writable, const char* executableDir) {
    // A null attribute with the version flag asks for the highest supported ABI. A value below 1
    // means no Landlock, and the sandbox then runs without kernel confinement.
    int abi = int(syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION));
    if (abi < 1) return false;
    RulesetAttr attr = {HandledFsRights(abi), 0, 0};
    // The attribute size grows with the ABI: handledFs alone for versions 1 to 3, up to scoped
    // (excluded) for 4 and 5, and the whole struct from 6 on.
    size_t attrSize = sizeof attr.handledFs;
    if (abi >= 4) {
        attr.handledNet = kNetBindTcp | kNetConnectTcp;
        attrSize = offsetof(RulesetAttr, scoped);
    }
    if (abi >= 6) {
        attr.scoped = kScopeAbstractUnix | kScopeSignal;
        attrSize = sizeof attr;
    }
    int ruleset = int(syscall(SYS_landlock_create_ruleset, &attr, attrSize, 0));
    if (ruleset < 0) return false;
    uint64_t all = attr.handledFs;
    // Writable places get every handled right except execute: creating, removing, renaming and
    // truncating, but never starting a program.
    uint64_t write = all & ~(LANDLOCK_ACCESS_FS_EXECUTE);
    // Only the read rule on "/" and the scratch rule decide success. The /dev/null, library and
    // executable rules are best effort, and the writable loop stops once ok is false.
    bool ok = AddPathRule(ruleset, "/", kReadRights) && AddPathRule(ruleset, scratch, write);
    AddPathRule(ruleset, "/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE | kReadRights);
    for (const char* const* w = writable; ok && w && *w; w++) AddPathRule(ruleset, *w, write);
    if (executableDir) {
        AddPathRule(ruleset, executableDir, LANDLOCK_ACCESS_FS_EXECUTE | kReadRights);
        AddPathRule(ruleset, "/lib64", LANDLOCK_ACCESS_FS_EXECUTE | kReadRights);
        AddPathRule(ruleset, "/usr/lib64", LANDLOCK_ACCESS_FS_EXECUTE | kReadRights);
        AddPathRule(ruleset, "/lib/x86_64-linux-gnu", LANDLOCK_ACCESS_FS_EXECUTE | kReadRights);
        AddPathRule(ruleset, "/usr/lib/x86_64-linux-gnu", LANDLOCK_ACCESS_FS_EXECUTE | kReadRights);
    }
    // The kernel refuses restrict_self to an unprivileged process without no_new_privs. Once
    // applied, the restriction cannot be lifted and is inherited by children.
    ok = ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(ruleset);
    return ok;
}

// --- scratch directory ------------------------------------------------------
void RemoveEntries(int dirFd) {
    // The listing works on a duplicate because closedir closes the descriptor given to fdopendir,
    // and dirFd must stay open for unlinkat and for later resets.
    int listFd = dup(dirFd);
    if (listFd < 0) return;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return;
    }
    while (dirent* e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        // unlinkat without flags removes files and links but fails on a directory. A directory is
        // then opened without following links, emptied recursively and removed.
        if (unlinkat(dirFd, e->d_name, 0) == 0) continue;
        int sub = openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            RemoveEntries(sub);
            close(sub);
        }
        unlinkat(dirFd, e->d_name, AT_REMOVEDIR);
    }
    closedir(dir);
}

// Runs in signal context, so it only forwards to the callback, which must restrict itself to
// setting flags.
void OnBudgetSignal(int) {
    if (TheSandbox.budgetExpired) TheSandbox.budgetExpired();
}

}  // namespace

bool Sandboxed() { return TheSandbox.on; }
bool SandboxKernelConfined() { return TheSandbox.kernelConfined; }

bool EnterSandbox(const char* scratch, const char* const* writable, const char* executableDir) {
    // A second call changes nothing and keeps the first scratch directory.
    if (TheSandbox.on) return true;
    // Failing here or at the open below leaves `on` false, so the process stays unconfined.
    if (chdir(scratch) != 0) return false;
    TheSandbox.scratchFd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (TheSandbox.scratchFd < 0) return false;
    TheSandbox.on = true;
    // With standard input on the null device, a script that reads input gets end of file at once
    // instead of waiting.
    int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        close(null);
    }
    rlimit fileSize = {kMaxFileSize, kMaxFileSize};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    signal(SIGXFSZ, SIG_IGN);  // an oversized write fails instead of killing us
    signal(SIGPIPE, SIG_IGN);  // so does a write to a pipe whose reader is gone
    // "." is the scratch directory after the chdir above. The result is true even when kernel
    // confinement fails; SandboxKernelConfined reports that case.
    TheSandbox.kernelConfined = ConfineFiles(".", writable, executableDir);
    return true;
}

bool IsConfinedPath(const char* name) {
    // Splits on '/' and rejects any component that is exactly "..". For example, "a/../b" is
    // refused, while "a/..b" and "a//b" pass.
    if (!name || !name[0] || name[0] == '/') return false;
    for (const char* p = name; *p;) {
        const char* end = strchr(p, '/');
        size_t length = end ? size_t(end - p) : strlen(p);
        if (length == 2 && p[0] == '.' && p[1] == '.') return false;
        if (!end) break;
        p = end + 1;
    }
    return true;
}

bool SandboxAllowsPath(const char* name) { return !TheSandbox.on || IsConfinedPath(name); }

void ResetScratch() {
    // fchdir puts the working directory back in scratch even if a script moved away from it.
    if (TheSandbox.scratchFd < 0) return;
    fchdir(TheSandbox.scratchFd);
    RemoveEntries(TheSandbox.scratchFd);
}

void StartRunBudget(unsigned milliseconds, void (*expired)()) {
    // The handler and the timer are made once per process; later calls only rearm the timer. If
    // timer_create fails, no budget is armed.
    if (!TheSandbox.budgetTimerMade) {
        struct sigaction action = {};
        action.sa_handler = OnBudgetSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGVTALRM, &action, nullptr);
        sigevent event = {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGVTALRM;
        if (timer_create(CLOCK_MONOTONIC, &event, &TheSandbox.budgetTimer) != 0) return;
        TheSandbox.budgetTimerMade = true;
    }
    TheSandbox.budgetExpired = expired;
    itimerspec when = {};
    // For example, 2500 ms gives 2 s plus 500000000 ns; after that first expiry the timer fires
    // every 100 ms.
    when.it_value.tv_sec = milliseconds / 1000;
    when.it_value.tv_nsec = long(milliseconds % 1000) * 1000000;
    // Repeats, so that a run which cleared the flags is reminded.
    when.it_interval.tv_nsec = 100 * 1000000;
    timer_settime(TheSandbox.budgetTimer, 0, &when, nullptr);
}

void StopRunBudget() {
    if (!TheSandbox.budgetTimerMade) return;
    itimerspec off = {};
    // An all-zero itimerspec disarms the timer but keeps it for the next StartRunBudget.
    timer_settime(TheSandbox.budgetTimer, 0, &off, nullptr);
}

void SetMemoryBudget(size_t bytes, void (*exceeded)()) {
    TheSandbox.memoryLimit = bytes;
    TheSandbox.memoryExceeded = exceeded;
}

void ChargeMemory(size_t bytes) {
    size_t before = TheSandbox.memoryInUse;
    TheSandbox.memoryInUse += bytes;
    // Fires only when a charge moves usage from at or below the limit to above it. With a limit of
    // 100, going from 90 to 110 fires; a further charge to 115 does not; after a refund below 100,
    // the next crossing fires again.
    if (TheSandbox.memoryExceeded && TheSandbox.memoryInUse > TheSandbox.memoryLimit && before <= TheSandbox.memoryLimit) TheSandbox.memoryExceeded();
}

// Clamps at zero instead of wrapping when more is refunded than was charged.
void RefundMemory(size_t bytes) { TheSandbox.memoryInUse = bytes > TheSandbox.memoryInUse ? 0 : TheSandbox.memoryInUse - bytes; }

size_t MemoryInUse() { return TheSandbox.memoryInUse; }

int LowestFreeFile() {
    // dup returns the lowest free descriptor; closing it at once leaves nothing open. Returns -1
    // if dup fails.
    int fd = dup(STDIN_FILENO);
    if (fd >= 0) close(fd);
    return fd;
}

void SetFatalEscape(void (*escape)()) { TheSandbox.fatalEscape = escape; }
// Returns the function pointer set by SetFatalEscape, or null when none was set.
void (*FatalEscape())() { return TheSandbox.fatalEscape; }
