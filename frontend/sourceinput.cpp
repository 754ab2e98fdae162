// SourceInput: the line reader of files and texts, with the section filters
// of command files and #include, and the opened-files list of a translation.
#include "frontend/sourcefiles.h"
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "frontend/commandwords.h"
#include "values/characters.h"
#include "reports/errors.h"
#include "host/sandbox.h"

// --- SourceInput --------------------------------------------------------------

static SourceInput* NewSource(SourceInput* parent) {
    // inside starts true, since a source without a begin marker reads every line. A child takes
    // its parent's directory, file name and line, so text sources report the position of the file
    // they came from.
    SourceInput* s = static_cast<SourceInput*>(CheckedCalloc(1, sizeof(SourceInput)));
    s->parent = parent;
    s->inside = true;
    if (parent) {
        s->mainDir = parent->mainDir;
        s->fileName = parent->fileName;
        s->line = parent->line;
    }
    return s;
}

static SourceInput* Bottom(SourceInput* s) {
    while (s->parent) s = s->parent;
    return s;
}

// Case-insensitive, and it returns the list's own string so a source can point at it without
// owning it.
static const char* AlreadyOpened(SourceInput* bottom, const char* path) {
    for (OpenedFile* f = bottom->opened; f; f = f->next)
        if (strcasecmp(f->path, path) == 0) return f->path;
    return nullptr;
}

// The list takes ownership of path; the bottom source frees it in CloseSource.
static const char* RecordOpened(SourceInput* bottom, char* path) {
    OpenedFile* node = static_cast<OpenedFile*>(CheckedAlloc(sizeof(OpenedFile)));
    node->path = path;
    node->next = bottom->opened;
    bottom->opened = node;
    return path;
}

// An empty or null text gives a null field, so an empty #include field means "no such filter
// part".
static char* SetOwned(const char* text, uint32_t* length) {
    *length = text ? uint32_t(strlen(text)) : 0;
    return text && text[0] ? CheckedStrdup(text) : nullptr;
}

void SetLineFilter(SourceInput* source, const char* prefix, const char* beginMarker,
                   const char* endMarker) {
    free(source->prefix);
    free(source->beginMarker);
    free(source->endMarker);
    source->prefix = SetOwned(prefix, &source->prefixLength);
    source->beginMarker = SetOwned(beginMarker, &source->beginLength);
    source->endMarker = SetOwned(endMarker, &source->endLength);
    // Without a begin marker, reading starts inside the section.
    source->inside = source->beginMarker == nullptr;
}

static bool StartsWithBlankOrEnd(const char* p) {
    return *p == 0 || IsBlank(*p);
}

// Reads lines up to 999 characters until one holds a non-blank character.
static bool FirstLineIsExtproc(FILE* file) {
    char line[1000];
    while (fgets(line, sizeof line, file)) {
        const char* p = line;
        while (IsBlank(*p)) ++p;
        if (!*p) continue;
        // Only the first non-blank line decides.
        return strncasecmp(p, "EXTPROC", 7) == 0 && StartsWithBlankOrEnd(p + 7);
    }
    return false;
}

static void DetectCommandFile(SourceInput* s, const char* path) {
    PathParts parts = SplitPath(path);
    s->mainDir = static_cast<char*>(CheckedAlloc(size_t(parts.dirLength) + 1));
    memcpy(s->mainDir, path, size_t(parts.dirLength));
    s->mainDir[parts.dirLength] = 0;
    s->ownsMainDir = true;
    if (parts.extLength != 4 || strcasecmp(parts.ext, ".CMD") != 0) return;
    char head[2] = {0, 0};
    size_t got = fread(head, 1, 2, s->file);
    if (got == 2 && head[0] == '/' && head[1] == '*') {
        SetLineFilter(s, nullptr, "SIGNAL ZINTU_EXIT", "ZINTU_EXIT:");
    } else {
        rewind(s->file);
        if (FirstLineIsExtproc(s->file))
            SetLineFilter(s, nullptr, "EXTPROC", nullptr);
        else
            SetLineFilter(s, nullptr, "GOTO ZINTU_EXIT", ":ZINTU_EXIT");
    }
    // Detection consumed bytes, so reading starts over at the top.
    rewind(s->file);
}

static char* FindSourcePath(SourceInput* parent, const char* name) {
    const char* mainDir = parent ? parent->mainDir : nullptr;
    // Tried in this order: the working directory, the main file's directory, the program's
    // directory, then KROPATH and PATH; the first hit wins.
    const char* lists[5] = {".", mainDir, ProgramDir, getenv("KROPATH"), getenv("PATH")};
    for (const char* list : lists) {
        if (!list) continue;
        char* found = SearchFile(name, list, 0, nullptr);
        if (found) return found;
    }
    // A program file without an extension (a "#!" script) is taken as named.
    if (!parent && SplitPath(name).extLength == 0 && IsRegularFile(name)) return AbsolutePath(name);
    return nullptr;
}

SourceInput* OpenSourceFile(Interpreter* interp, SourceInput* parent, const char* name, bool* ok) {
    *ok = false;
    char* asked = CheckedStrdup(name);
    DropDoubledCmd(asked);
    SourceInput* s = NewSource(parent);
    SourceInput* bottom = Bottom(s);
    // The inherited name and line are reset, since this is a new file.
    s->fileName = nullptr;
    s->line = 0;
    if (strcmp(asked, "-") == 0) {
        s->file = stdin;
        s->isStdin = true;
        *ok = true;
    } else if (!SandboxAllowsPath(asked)) {
        // A confined run reads source only from its scratch directory.
    } else if (char* path = FindSourcePath(parent, asked)) {
        // A file already opened in this translation gets a source with neither FILE nor text, so
        // NextLine returns false at once: the file is read only once, yet the include still
        // succeeds.
        if (const char* seen = AlreadyOpened(bottom, path)) {
            s->fileName = seen;
            free(path);
            *ok = true;
        } else if ((s->file = fopen(path, "r")) != nullptr) {
            s->fileName = RecordOpened(bottom, path);
            // Command-file filters apply only to the top-level file.
            if (!parent) DetectCommandFile(s, path);
            *ok = true;
        } else {
            free(path);
        }
    }
    if (!*ok) {
        // The error names the file as it was asked for, and the half-built source is closed.
        ReportError(interp, MSG_0001, name);
        free(asked);
        CloseSource(s);
        return nullptr;
    }
    free(asked);
    s->capacity = kSourceLineLength + 1;
    s->buffer = static_cast<char*>(CheckedCalloc(s->capacity, 1));
    s->cursor = s->buffer;
    // The top-level source reads its first line now; included sources wait for SetLineFilter and
    // StartSource.
    if (!parent) StartSource(s);
    return s;
}

void StartSource(SourceInput* source) {
    if (!NextLine(source)) {
        source->buffer[0] = 0;
        source->cursor = source->buffer;
    }
}

// CR and LF become NULs in place, so CRLF leaves an empty line between. For "a\r\nb" the buffer is
// "a\0\0b": NextLine yields "a", "" and "b", then false once the cursor reaches textEnd. Text
// sources have no filters and do not count lines.
SourceInput* OpenSourceText(SourceInput* parent, const char* text) {
    SourceInput* s = NewSource(parent);
    size_t length = strlen(text);
    s->buffer = static_cast<char*>(CheckedAlloc(length + 1));
    memcpy(s->buffer, text, length + 1);
    for (size_t i = 0; i < length; ++i)
        if (s->buffer[i] == '\r' || s->buffer[i] == '\n') s->buffer[i] = 0;
    s->cursor = s->buffer;
    s->textEnd = s->buffer + length;
    return s;
}

// Reads one physical line whole, growing the buffer as needed. The line
// break is not part of the line: directives read to its end. A NUL byte
// ends the line's text as the tokenizer sees it.
static bool ReadPhysicalLine(SourceInput* s) {
    size_t length = 0;
    int c;
    while ((c = getc(s->file)) != EOF && c != '\n') {
        // The buffer grows before each byte is written, so room always remains for the NUL.
        if (length + 1 >= s->capacity) {
            s->capacity *= 2;
            s->buffer = static_cast<char*>(CheckedRealloc(s->buffer, s->capacity));
        }
        s->buffer[length++] = char(c);
    }
    // A last line without a newline is still returned; only an end of file with nothing read
    // stops.
    if (c == EOF && length == 0) return false;
    s->buffer[length] = 0;
    while (length > 0 && s->buffer[length - 1] == '\r') s->buffer[--length] = 0;
    // Skipped lines are counted too, so line numbers match the file.
    ++s->line;
    return true;
}

// A UTF-8 byte-order mark that editors put in front of a file is no text.
static char* SkipByteOrderMark(char* p) {
    return strncmp(p, "\xEF\xBB\xBF", 3) == 0 ? p + 3 : p;
}

static bool StartsWithMarker(const char* p, const char* marker, uint32_t length) {
    return marker && strncasecmp(p, marker, length) == 0;
}

bool NextLine(SourceInput* s) {
    // Text sources step to the next NUL-separated line. Sources with neither text nor file (a
    // repeated file, or one whose section has ended) give no lines.
    if (s->textEnd || !s->file) {
        if (!s->textEnd) return false;
        s->cursor += strlen(s->cursor) + 1;
        if (s->cursor < s->textEnd) return true;
        s->cursor = s->textEnd;
        return false;
    }
    for (;;) {
        if (!ReadPhysicalLine(s)) {
            s->buffer[0] = 0;
            s->cursor = s->buffer;
            return false;
        }
        char* p = s->line == 1 ? SkipByteOrderMark(s->buffer) : s->buffer;
        if (s->line == 1 && p[0] == '#' && p[1] == '!') continue;  // "#!" script line
        while (IsBlank(*p)) ++p;
        s->cursor = p;
        if (!*p) continue;
        // Outside a section, lines are dropped until one starts with the begin marker, and that
        // line is dropped too.
        if (!s->inside) {
            if (StartsWithMarker(p, s->beginMarker, s->beginLength)) s->inside = true;
            continue;
        }
        if (StartsWithMarker(p, s->endMarker, s->endLength)) {
            // With a begin marker, an end marker only leaves the section, so later sections are
            // read as well.
            if (!s->beginMarker) {
                // The section ends the source: no further line is read.
                s->buffer[0] = 0;
                s->cursor = s->buffer;
                if (!s->isStdin) fclose(s->file);
                s->file = nullptr;
                return false;
            }
            s->inside = false;
            continue;
        }
        // Only lines that start with the prefix are kept, without it: prefix "--" turns "--say"
        // into "say". A line that is only the prefix is skipped by the *p test.
        if (s->prefix) {
            if (!StartsWithMarker(p, s->prefix, s->prefixLength)) continue;
            p += s->prefixLength;
            s->cursor = p;
        }
        if (*p) return true;
    }
}

// Standard input stays open, only the bottom source frees the opened-files list, and mainDir is
// freed only by the source that owns it.
void CloseSource(SourceInput* source) {
    if (!source) return;
    free(source->buffer);
    free(source->prefix);
    free(source->beginMarker);
    free(source->endMarker);
    if (source->file && !source->isStdin) fclose(source->file);
    if (!source->parent) {
        OpenedFile* f = source->opened;
        while (f) {
            OpenedFile* next = f->next;
            free(f->path);
            free(f);
            f = next;
        }
    }
    if (source->ownsMainDir) free(source->mainDir);
    free(source);
}
