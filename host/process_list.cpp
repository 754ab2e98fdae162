// Process listing from /proc: ids and parents from each stat file, the
// executable's name from the exe link, threads from the task folder.
#include "host/process_list.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include "host/signals.h"

namespace {

bool IsNumber(const char* name) {
    if (!*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// The fields after the command name of a stat file; the name itself may hold
// blanks and parentheses, so the scan starts after its last ')'.
bool ReadStatFields(const std::string& path, char* state, long* parent, long* priority) {
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    char buffer[1024];
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    buffer[n] = 0;
    const char* close = strrchr(buffer, ')');
    if (!close) return false;
    long skip;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt
    // utime stime cutime cstime priority
    return sscanf(close + 1, " %c %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld",
                  state, parent, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip,
                  &skip, &skip, &skip, &skip, priority) == 16;
}

std::string ExecutableName(const std::string& procDir) {
    char target[4096];
    ssize_t n = readlink((procDir + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0) return std::string();
    target[n] = 0;
    const char* slash = strrchr(target, '/');
    return slash ? slash + 1 : target;
}

std::vector<long> NumberedEntries(const std::string& dir) {
    std::vector<long> ids;
    DIR* d = opendir(dir.c_str());
    if (!d) return ids;
    while (dirent* entry = readdir(d))
        if (IsNumber(entry->d_name)) ids.push_back(atol(entry->d_name));
    closedir(d);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void ReadThreads(const std::string& procDir, std::vector<ThreadInfo>* threads) {
    int32_t slot = 0;
    for (long tid : NumberedEntries(procDir + "/task")) {
        char state = '?';
        long parent = 0, priority = 0;
        std::string stat = procDir + "/task/" + std::to_string(tid) + "/stat";
        if (!ReadStatFields(stat, &state, &parent, &priority)) continue;
        threads->push_back({int32_t(tid), ++slot, int32_t(priority), int32_t(uint8_t(state))});
    }
}

}  // namespace

bool ListProcesses(bool withThreads, std::vector<ProcessInfo>* processes) {
    DIR* probe = opendir("/proc");
    if (!probe) return false;
    closedir(probe);
    for (long pid : NumberedEntries("/proc")) {
        if (StopRequested()) break;  // the caller sees the flags too
        std::string dir = "/proc/" + std::to_string(pid);
        char state;
        long parent = 0, priority = 0;
        // A process that ended since the listing is passed over.
        if (!ReadStatFields(dir + "/stat", &state, &parent, &priority)) continue;
        ProcessInfo info{int32_t(pid), int32_t(parent), ExecutableName(dir), {}};
        if (withThreads) ReadThreads(dir, &info.threads);
        processes->push_back(std::move(info));
    }
    return true;
}

int32_t OwnProcessId() { return int32_t(getpid()); }
int32_t OwnSessionId() { return int32_t(getsid(0)); }
