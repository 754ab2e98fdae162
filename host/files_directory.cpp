// Directory entries through opendir and stat. The attributes are mapped
// from the file's kind and mode: SUBDIR for folders, RDONLY when the owner
// may not write (whoever runs, so root sees it too), HIDDEN for dot names,
// SYSTEM for what is neither file nor folder, ARCHIVE for regular files.
#include "host/files_directory.h"
#include "host/signals.h"
#include "host/sandbox.h"
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

static uint32_t AttributesOf(const std::string& name, const struct stat& info) {
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= FILE_SUBDIR;
    else if (S_ISREG(info.st_mode)) attributes |= FILE_ARCHIVE;
    else attributes |= FILE_SYSTEM;
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_READONLY;
    if (name[0] == '.') attributes |= FILE_HIDDEN;
    return attributes;
}

bool ReadDirectory(const std::string& dir, std::vector<DirectoryEntry>* entries) {
    if (!dir.empty() && !SandboxAllowsPath(dir.c_str())) return false;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    // Ctrl+C or termination ends a long listing early; the caller sees the
    // flags as well.
    while (dirent* e = StopRequested() ? nullptr : readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string path = dir + e->d_name;
        struct stat info, link;
        if (lstat(path.c_str(), &link) != 0) continue;
        // A link reports what it points at; a dangling one reports itself.
        bool isLink = S_ISLNK(link.st_mode);
        if (!isLink || stat(path.c_str(), &info) != 0) info = link;
        entries->push_back({e->d_name, AttributesOf(e->d_name, info), int64_t(info.st_size),
                            int64_t(info.st_atime), int64_t(info.st_mtime),
                            int64_t(info.st_ctime), isLink});
    }
    closedir(d);
    return true;
}
