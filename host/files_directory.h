// Reading a directory: each entry's name with the attributes and times that
// the directory built-ins report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Attribute bits of a directory entry.
enum FileAttribute : uint32_t {
    FILE_READONLY = 1,
    FILE_HIDDEN = 2,
    FILE_SYSTEM = 4,
    FILE_SUBDIR = 16,
    FILE_ARCHIVE = 32
};

struct DirectoryEntry {
    std::string name;
    uint32_t attributes;
    int64_t size;
    int64_t accessTime, writeTime, changeTime;  // calendar seconds
    bool isLink;  // a symbolic link (a folder reached through one is not descended)
};

// Every entry of `dir` ("" is the current directory) except "." and "..",
// in the order the system gives them. False when it cannot be read.
bool ReadDirectory(const std::string& dir, std::vector<DirectoryEntry>* entries);
