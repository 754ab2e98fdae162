// Finding and reading Kro source: path splitting, directory-list search,
// command search, and SourceInput, the line reader with command-file filters.
#pragma once
#include <cstdint>
#include <cstdio>
#include "host/files.h"

struct Interpreter;

// Longest path a search builds or returns.
constexpr int kMaxPath = 260;
// First size of a file source's line buffer; it grows to hold any line
// whole, since a split could cut a name or a number in two.
constexpr int kSourceLineLength = 1500;

struct PathParts {
    const char* dir;   // directory, including its trailing separator
    int dirLength;
    const char* name;  // name without extension
    int nameLength;
    const char* ext;   // at its dot
    int extLength;     // including the dot; 0 when there is none
};

// Separators are '/' and '\'; ':' is not one.
PathParts SplitPath(const char* path);

// A node of the list of files opened by one translation.
struct OpenedFile {
    OpenedFile* next;
    char* path;
};

struct SourceInput {
    SourceInput* parent;
    char* buffer;
    char* cursor;
    char* textEnd;
    const char* fileName;
    char* mainDir;
    uint32_t line;
    FILE* file;
    char* prefix;
    char* beginMarker;
    char* endMarker;
    uint32_t prefixLength, beginLength, endLength;
    OpenedFile* opened;
    // host additions
    bool ownsMainDir;   // the bottom file source frees mainDir
    bool inside;        // inside a filtered section
    bool started;       // a line has been read before
    bool isStdin;
    size_t capacity;    // of buffer, for file sources
};

// A new absolute path, "." and ".." removed lexically.
char* AbsolutePath(const char* path);

// Directory list entries are separated by ';' and ':'. Returns a new string.
char* SearchFile(const char* name, const char* dirList, int extCount, const char* const* exts);

SourceInput* OpenSourceFile(Interpreter* interp, SourceInput* parent, const char* name, bool* ok);
SourceInput* OpenSourceText(SourceInput* parent, const char* text);
void SetLineFilter(SourceInput* source, const char* prefix, const char* beginMarker,
                   const char* endMarker);
bool NextLine(SourceInput* source);
// Reads the first line of a file source after its filter is set (included
// files); an empty line when there is none.
void StartSource(SourceInput* source);
void CloseSource(SourceInput* source);
