// Program start through posix_spawn, and the wait for its exit status.
#include "host/process_spawn.h"
#include "host/process_state.h"
#include "host/sandbox.h"
#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "host/terminal.h"

extern char** environ;

// Children started without waiting (UnwaitedChildren): each later start
// collects those that have ended, so that a script starting many of them
// leaves no pile of finished processes behind; only these pids are waited
// for, never others.

static void CollectEnded() {
    std::vector<pid_t> still;
    for (pid_t pid : UnwaitedChildren) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == 0) still.push_back(pid);
    }
    UnwaitedChildren.swap(still);
}

bool IsRunnableFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

static int32_t WaitForExit(pid_t child) {
    int status;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int32_t StartProgram(const char* path, char* const* argv, bool wait) {
    if (Sandboxed()) return -1;  // a confined run starts no programs
    CollectEnded();
    pid_t child;
    RestoreTerminal();  // a child gets the terminal as the user set it
    if (posix_spawn(&child, path, nullptr, nullptr, argv, environ) != 0) return -1;
    if (wait) return WaitForExit(child);
    UnwaitedChildren.push_back(child);
    return int32_t(child);
}
