// strftime: a broken-down time formatted into a growing text destination,
// within an optional maximum size.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/strings.h"
#include "lib/std/time_tm.h"

// The maximum size when the script gives none.
constexpr int32_t kDefaultMaxSize = 1000;

// Length of the formatted text when it fits in `maxSize` bytes with its
// zero, or -1. C strftime returns 0 both for an empty text and for one that
// does not fit; a final marker character appended to the format tells them
// apart. The buffer grows only as far as the text needs.
static int64_t FormatTime(const char* format, size_t formatLength, const struct tm* tm,
                          int32_t maxSize, char** text) {
    *text = nullptr;
    if (maxSize < 1) return -1;
    char* marked = static_cast<char*>(CheckedAlloc(formatLength + 2));
    memcpy(marked, format, formatLength);
    marked[formatLength] = '!';
    marked[formatLength + 1] = 0;
    size_t limit = (size_t)maxSize + 1;   // room for the marker
    size_t size = limit < 256 ? limit : 256;
    char* buffer = nullptr;
    size_t produced = 0;
    for (;;) {
        buffer = static_cast<char*>(CheckedRealloc(buffer, size));
        produced = strftime(buffer, size, marked, tm);
        if (produced > 0 || size >= limit) break;
        size = size * 2 < limit ? size * 2 : limit;
    }
    free(marked);
    if (produced == 0) {
        free(buffer);
        return -1;
    }
    *text = buffer;
    return (int64_t)produced - 1;
}

void LibStrftime(Interpreter* frame) {
    uint32_t count = ArgCount(frame);
    int32_t maxSize = kDefaultMaxSize;
    if (count == 4) {
        VarRef* size = GetArg(frame, 1, CHECK_NUMERIC);
        if (size == nullptr) return;
        maxSize = GetLong(size);
    }
    VarRef* format = GetArg(frame, count - 2, CHECK_TEXT);
    if (format == nullptr) return;
    VarRef* structure = GetArg(frame, count - 1, CHECK_STRUCT);
    if (structure == nullptr) return;
    VarRef* dst = GetArgRaw(frame, 0);
    if (dst == nullptr) return;

    struct tm tm;
    ReadTm(structure, &tm);
    ByteView formatBytes = BytesFrom(format);
    char* text;
    int64_t length = FormatTime(TextOf(formatBytes), TextLength(formatBytes), &tm, maxSize, &text);
    // Text that does not fit leaves the destination as it was, not even
    // made a byte array.
    if (length < 0) {
        ReturnLong(frame, 0);
        return;
    }
    if (!PrepareDestination(frame, dst)) {
        free(text);
        return;
    }
    MakeString(dst->block);
    text[length] = 0;
    WriteBytes(dst, text, 0, (int32_t)length + 1);
    free(text);
    ReturnLong(frame, (int32_t)length);
}
