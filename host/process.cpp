// This process's end and path, and waited-for commands, over POSIX calls.
#include "host/process.h"
#include "host/sandbox.h"
#include "host/memory.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "host/terminal.h"

extern char** environ;

void ExitNow(int status) { _exit(status); }

char* ExecutablePath(const char* argv0) {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        path[n] = 0;
        return CheckedStrdup(path);
    }
    char* resolved = realpath(argv0, nullptr);
    return resolved ? resolved : CheckedStrdup(argv0);
}

int32_t RunAndWait(const char* program, char* const* argv) {
    if (Sandboxed()) return -1;  // a confined run starts no programs
    pid_t child;
    RestoreTerminal();  // a child gets the terminal as the user set it
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return -1;
    int status;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
