// Files and directories beyond standard C, over the POSIX calls.
#include "host/files.h"
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsRegularFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool FileExists(const char* path) { return access(path, F_OK) == 0; }

char* WorkingDirectory() { return getcwd(nullptr, 0); }

bool ForEachDirectoryName(const char* dir, bool (*visit)(const char* name, void* data),
                          void* data) {
    DIR* d = opendir(dir[0] ? dir : ".");
    if (!d) return false;
    // readdir also yields "." and "..", so visit sees them too, unlike ReadDirectory which skips
    // both.
    while (dirent* entry = readdir(d))
        if (visit(entry->d_name, data)) break;
    closedir(d);
    // True even when visit stopped the listing early; only a failed opendir gives false.
    return true;
}

bool TruncateStreamFile(FILE* stream, long length) {
    return ftruncate(fileno(stream), length) == 0;
}

int KeepStreamFile(FILE* stream) { return dup(fileno(stream)); }

void RestoreStreamFile(FILE* stream, int kept) {
    // dup2 closes whatever file the stream's descriptor holds now and puts the kept file under the
    // same number, so the stream needs no reopening.
    dup2(kept, fileno(stream));
    close(kept);
}

bool StreamHasNoFile(FILE* stream) { return fileno(stream) < 0; }
