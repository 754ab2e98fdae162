// SplitFileName, FullPath and Directory: file specifications cut into parts,
// completed against the current directory, and matched against directories.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "frontend/sourcefiles.h"
#include "host/files_directory.h"
#include "host/signals.h"
#include "lib/core/library.h"
#include "lib/os2/os2lib.h"
#include "lib/std/strings.h"

namespace {

constexpr uint32_t kAttributeMask = 0x37;
constexpr uint32_t kDefaultInclude = FILE_ARCHIVE | FILE_SUBDIR | FILE_READONLY;
// Entries with these bits are listed only when the search asks for them.
constexpr uint32_t kSelectiveBits = FILE_HIDDEN | FILE_SYSTEM | FILE_SUBDIR;
constexpr size_t kMaxSpec = 259;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// '*' matches any run and '?' any one character; letters match in any case.
// On a mismatch only the last '*' takes one more character: an earlier one
// never needs to, so the match takes time in proportion to the pattern
// times the name however many stars there are.
bool MatchWildcard(const char* pattern, const char* name) {
    const char* afterStar = nullptr;  // the pattern after the last '*' seen
    const char* starName = nullptr;   // where that '*' began matching
    while (*name) {
        if (*pattern == '*') {
            afterStar = ++pattern;
            starName = name;
        } else if (*pattern && (*pattern == '?' || LowerAscii(*pattern) == LowerAscii(*name))) {
            ++pattern;
            ++name;
        } else if (afterStar) {
            pattern = afterStar;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return !*pattern;
}

// A final ".*" also matches names without any dot, so "*.*" lists everything.
bool MatchesSpec(const std::string& pattern, const std::string& name) {
    if (MatchWildcard(pattern.c_str(), name.c_str())) return true;
    size_t n = pattern.size();
    return n >= 2 && pattern.compare(n - 2, 2, ".*") == 0 && name.find('.') == std::string::npos &&
           MatchWildcard(pattern.substr(0, n - 2).c_str(), name.c_str());
}

// The directory part as the system opens it: '\' written the old way is '/'.
std::string SystemDir(const std::string& dir) {
    std::string path = dir;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

struct Search {
    VarRef* array;
    int32_t count;
    uint32_t include;   // (include | required) & mask
    uint32_t required;  // required & mask
    bool stopped;       // Ctrl+C or termination came during the walk
};

void AddEntry(Search* search, const std::string& dir, const DirectoryEntry& entry) {
    VarRef* element = NewElementRef(search->array, search->count++);
    std::string name = dir + entry.name;
    SetTextMember(element, "name", name.data(), int32_t(name.size()));
    SetLongMember(element, "attrib", int32_t(entry.attributes & kAttributeMask));
    SetLongMember(element, "size", int32_t(entry.size));
    SetLongMember(element, "Access", int32_t(entry.accessTime));
    SetLongMember(element, "Write", int32_t(entry.writeTime));
    SetLongMember(element, "Create", int32_t(entry.changeTime));
    FreeVar(element);
}

// Only folders are passed over for a name beginning with "..": a file such
// as "..notes" is listed like any other.
bool IsSkippedFolder(const DirectoryEntry& entry) {
    return (entry.attributes & FILE_SUBDIR) && entry.name.compare(0, 2, "..") == 0;
}

bool IsTaken(const Search& search, const DirectoryEntry& entry) {
    uint32_t a = entry.attributes & kAttributeMask;
    if ((a & kSelectiveBits & ~search.include) != 0) return false;
    if ((a & search.required) != search.required) return false;
    return !IsSkippedFolder(entry);
}

// A directory's own matches first, then each subdirectory's, depth first. A
// folder reached through a symbolic link is not descended, so that a link
// back up the tree cannot make the walk endless.
void ListDirectory(Search* search, const std::string& dir, const std::string& pattern,
                   bool recurse) {
    std::vector<DirectoryEntry> entries;
    if (search->stopped) return;
    bool read = ReadDirectory(SystemDir(dir), &entries);
    if ((search->stopped = StopRequested()) || !read) return;
    for (const DirectoryEntry& entry : entries)
        if (IsTaken(*search, entry) && MatchesSpec(pattern, entry.name)) AddEntry(search, dir, entry);
    if (!recurse) return;
    for (const DirectoryEntry& entry : entries) {
        if (!(entry.attributes & FILE_SUBDIR) || entry.isLink || IsSkippedFolder(entry)) continue;
        ListDirectory(search, dir + entry.name + "/", pattern, true);
    }
}

bool OptionalWhole(Interpreter* frame, uint32_t index, uint32_t* value) {
    if (ArgCount(frame) <= index) return true;
    VarRef* arg = GetArg(frame, index, CHECK_WHOLE);
    if (!arg) return false;
    *value = uint32_t(GetLong(arg));
    return true;
}

}  // namespace

void LibSplitFileName(Interpreter* frame) {
    VarRef* spec = GetArg(frame, 0, CHECK_TEXT);
    if (!spec) return;
    PathParts parts = SplitPath(GetStringPtr(spec));
    VarRef* result = NewVar(KRO_STRUCT, 0);
    SetTextMember(result, "dir", parts.dir, parts.dirLength);
    SetTextMember(result, "name", parts.name, parts.nameLength);
    SetTextMember(result, "ext", parts.ext, parts.extLength);
    ReturnVar(frame, result, RESULT_HANDED);
}

// Completed lexically: the named file need not exist. A final separator that
// was given is kept, as the name of a folder written that way.
void LibFullPath(Interpreter* frame) {
    VarRef* spec = GetArg(frame, 0, CHECK_TEXT);
    if (!spec) return;
    std::string path = SystemDir(GetStringPtr(spec));
    if (path.size() > kMaxSpec) {
        ReturnLong(frame, 0);
        return;
    }
    if (path.empty()) path = ".";
    bool finalSeparator = path.size() > 1 && path.back() == '/';
    char* full = AbsolutePath(path.c_str());
    std::string result = full;
    free(full);
    if (finalSeparator && result != "/") result += '/';
    if (result.size() > kMaxSpec) {
        ReturnLong(frame, 0);
        return;
    }
    ReturnText(frame, result.data(), result.size());
}

void LibDirectory(Interpreter* frame) {
    std::string spec;
    int recurse = 0;
    uint32_t include = kDefaultInclude, required = 0;
    if (ArgCount(frame) >= 1) {
        VarRef* arg = GetArg(frame, 0, CHECK_TEXT);
        if (!arg) return;
        spec = GetStringPtr(arg);
    }
    if (ArgCount(frame) >= 2) {
        VarRef* flag = GetArgRaw(frame, 1);
        if (!flag || !GetBool(flag, frame, &recurse)) return;
    }
    if (!OptionalWhole(frame, 2, &include) || !OptionalWhole(frame, 3, &required)) return;
    PathParts parts = SplitPath(spec.c_str());
    std::string dir(parts.dir, size_t(parts.dirLength));
    std::string pattern(parts.name);
    Search search{NewVar(KRO_STRUCT, 1), 0, (include | required) & kAttributeMask,
                  required & kAttributeMask, false};
    if (!pattern.empty()) ListDirectory(&search, dir, pattern, recurse != 0);
    // A walk cut short by Ctrl+C or termination is no answer.
    if (search.stopped) {
        FreeVar(search.array);
        return;
    }
    if (search.count == 0) {
        FreeVar(search.array);
        ReturnLong(frame, 0);
        return;
    }
    ReturnVar(frame, search.array, RESULT_HANDED);
}
