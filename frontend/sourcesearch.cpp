// Finding source: SplitPath and SearchFile along directory lists with
// case-insensitive names.
#include "frontend/sourcefiles.h"
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "frontend/commandwords.h"
#include "values/characters.h"
#include "reports/errors.h"
#include "host/files.h"

// The directory ends at the last '/' or '\', and the extension starts at the last dot of the rest.
// "/x/y.kro" gives dirLength 3, name "y" of length 1 and ext ".kro" of length 4; "a.b.kro" gives
// name "a.b"; without a dot, ext points at the terminating NUL with length 0.
PathParts SplitPath(const char* path) {
    PathParts parts = {};
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    const char* dot = strrchr(name, '.');
    size_t nameAll = strlen(name);
    parts.dir = path;
    parts.dirLength = int(name - path);
    parts.name = name;
    parts.nameLength = int(dot ? dot - name : nameAll);
    parts.ext = dot ? dot : name + nameAll;
    parts.extLength = int(dot ? strlen(dot) : 0);
    return parts;
}

// --- paths ------------------------------------------------------------------

// Collapses "." and ".." and doubled separators of an absolute path.
static void NormalizeInPlace(char* path) {
    char* out = path;
    const char* p = path;
    while (*p) {
        while (*p == '/') ++p;
        const char* seg = p;
        while (*p && *p != '/') ++p;
        size_t len = size_t(p - seg);
        if (len == 0 || (len == 1 && seg[0] == '.')) continue;
        if (len == 2 && seg[0] == '.' && seg[1] == '.') {
            while (out > path && *--out != '/') {
            }
            continue;
        }
        *out++ = '/';
        memmove(out, seg, len);
        out += len;
    }
    if (out == path) *out++ = '/';
    *out = 0;
}

// Found paths are absolute, so that a later change of directory or the
// opened-files comparison does not depend on how the file was named.
char* AbsolutePath(const char* path) {
    char* result;
    if (path[0] == '/') {
        result = CheckedStrdup(path);
    } else {
        char* cwd = WorkingDirectory();
        const char* base = cwd ? cwd : ".";
        size_t b = strlen(base), n = strlen(path);
        result = static_cast<char*>(CheckedAlloc(b + n + 2));
        memcpy(result, base, b);
        result[b] = '/';
        memcpy(result + b + 1, path, n + 1);
        free(cwd);
    }
    NormalizeInPlace(result);
    return result;
}

// State passed through ForEachDirectoryName to the callback.
struct CaseMatch {
    char* path;       // the directory, with room for the name after `at`
    size_t at;
    const char* file;
    size_t length;
    bool found = false;
};

// On a case-insensitive match, the entry's own spelling is written after the directory, and found
// records whether that path is a regular file.
static bool MatchesRegularFile(const char* name, void* data) {
    CaseMatch* m = static_cast<CaseMatch*>(data);
    if (strcasecmp(name, m->file) != 0) return false;
    memcpy(m->path + m->at, name, m->length + 1);
    m->found = IsRegularFile(m->path);
    return m->found;
}

// The file system is case sensitive but Kro file names are not: a name that
// does not exist as spelled is matched against its directory's entries.
static char* ExistingFile(const char* dir, size_t dirLength, const char* file) {
    size_t f = strlen(file);
    // A separator is added only when the directory lacks one; an empty directory leaves the name
    // relative to the working directory.
    bool needSep = dirLength > 0 && dir[dirLength - 1] != '/' && dir[dirLength - 1] != '\\';
    char* path = static_cast<char*>(CheckedAlloc(dirLength + f + 2));
    memcpy(path, dir, dirLength);
    size_t at = dirLength;
    if (needSep) path[at++] = '/';
    memcpy(path + at, file, f + 1);
    if (IsRegularFile(path)) return path;
    // Cutting the path at `at` leaves the directory itself for the listing. On success, path
    // carries the spelling found on disk.
    path[at] = 0;
    CaseMatch match{path, at, file, f};
    ForEachDirectoryName(path, MatchesRegularFile, &match);
    if (!match.found) {
        free(path);
        return nullptr;
    }
    return path;
}

static bool InList(const char* ext, int count, const char* const* exts) {
    for (int i = 0; i < count; ++i)
        if (strcasecmp(ext, exts[i]) == 0) return true;
    return false;
}

// Tries every candidate extension in one directory entry.
static char* SearchEntry(const char* entry, size_t entryLength, const char* base, int candCount,
                         const char* const* cands) {
    // The entry is a slice of the list and is not NUL-terminated, hence the explicit lengths;
    // entries longer than kMaxPath are skipped.
    if (entryLength > size_t(kMaxPath)) return nullptr;
    for (int i = 0; i < candCount; ++i) {
        char file[2 * kMaxPath + 2];
        snprintf(file, sizeof file, "%s%s", base, cands[i]);
        char* found = ExistingFile(entry, entryLength, file);
        if (found) {
            char* full = AbsolutePath(found);
            free(found);
            return full;
        }
    }
    return nullptr;
}

char* SearchFile(const char* name, const char* dirList, int extCount, const char* const* exts) {
    // Names with '?' or '*' are never searched.
    if (!name || !name[0] || !dirList || strpbrk(name, "?*")) return nullptr;
    PathParts parts = SplitPath(name);
    int fileLength = parts.nameLength + parts.extLength;
    if (fileLength == 0 || fileLength > kMaxPath) return nullptr;
    char base[kMaxPath + 1];
    memcpy(base, parts.name, size_t(parts.nameLength));
    base[parts.nameLength] = 0;
    const char* single[1] = {parts.ext};
    const char* const* cands = exts;
    int candCount = extCount;
    // A name with an extension is tried only with that one, and only if a given extension list
    // holds it. Otherwise every listed extension is tried in order: "prog" with {".kro", ".cmd"}
    // tries prog.kro, then prog.cmd, in each directory.
    if (parts.extLength > 0) {
        if (extCount > 0 && !InList(parts.ext, extCount, exts)) return nullptr;
        cands = single;
        candCount = 1;
    }
    if (candCount == 0) return nullptr;
    // A name that has a directory part is looked up only there, and the list is ignored.
    if (parts.dirLength > 0) return SearchEntry(parts.dir, size_t(parts.dirLength), base, candCount, cands);
    const char* p = dirList;
    while (*p) {
        // Entries are split at ';' and ':', and empty entries are skipped.
        size_t length = strcspn(p, ";:");
        if (length > 0) {
            char* found = SearchEntry(p, length, base, candCount, cands);
            if (found) return found;
        }
        p += length;
        if (*p) ++p;
    }
    return nullptr;
}
