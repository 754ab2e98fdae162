// Starting, watching and ending the companion with posix_spawn and waitpid,
// and the companion's view of its parent.
#include "host/companionproc.h"
#include "host/sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

extern char** environ;

namespace {

bool SelfDirectory(char* buffer, size_t size) {
    if (size < 2) return false;
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    if (n <= 0) return false;
    buffer[n] = 0;
    char* slash = strrchr(buffer, '/');
    if (!slash) return false;
    slash[1] = 0;
    return true;
}

}  // namespace

int StartCompanion(const char* name, char* argv[], int handedFd, int childFd, int* pid) {
    if (Sandboxed()) return EPERM;  // a confined run starts no programs
    // Next to this program first, so that a build or an installation uses
    // its own companion whatever PATH holds.
    std::string path;
    char dir[4096];
    if (SelfDirectory(dir, sizeof dir)) {
        path = std::string(dir) + name;
        if (access(path.c_str(), X_OK) != 0) path.clear();
    }
    if (path.empty()) path = name;
    argv[0] = const_cast<char*>(path.c_str());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // dup2 clears close-on-exec on the copy only when the numbers differ.
    int source = handedFd;
    if (handedFd == childFd) source = fcntl(handedFd, F_DUPFD_CLOEXEC, childFd + 1);
    posix_spawn_file_actions_adddup2(&actions, source, childFd);
    // A session of its own: the terminal's keys (Ctrl+C, Ctrl+Break, Ctrl+Z)
    // signal the terminal's process group, which is the interpreter's to
    // handle; the companion still ends with its parent (EndWithParent).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    int rc = strchr(path.c_str(), '/')
                 ? posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ)
                 : posix_spawnp(&child, path.c_str(), &actions, &attributes, argv, environ);
    argv[0] = nullptr;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (source != handedFd && source >= 0) close(source);
    if (rc == 0) *pid = child;
    return rc;
}

bool CompanionRunning(int pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r == 0 || (r < 0 && errno == EINTR);
}

void PauseMilliseconds(int ms) {
    timespec t{ms / 1000, long(ms % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void EndCompanion(int pid, int graceMs) {
    for (int waited = 0; waited < graceMs; waited += 10) {
        if (!CompanionRunning(pid)) return;
        PauseMilliseconds(10);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void EndWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

int ParentProcess() { return int(getppid()); }
int CurrentProcess() { return int(getpid()); }
