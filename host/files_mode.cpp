// Execute rights for files the interpreter writes as programs.
#include "host/files_mode.h"
#include <sys/stat.h>

bool MarkExecutable(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    mode_t mode = info.st_mode & 07777;
    return chmod(path, mode | ((mode & 0444) >> 2)) == 0;
}
