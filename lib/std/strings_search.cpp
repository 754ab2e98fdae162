// Search built-ins of the string table. A found position comes back as a
// reference into the searched argument; nothing found gives the integer 0.
#include <cstring>
#include <string_view>
#include "lib/core/library.h"
#include "lib/std/strings.h"

static void ReturnFound(Interpreter* frame, const VarRef* base, int64_t offset) {
    if (offset < 0) {
        ReturnLong(frame, 0);
        return;
    }
    ReturnReference(frame, base, (int32_t)offset);
}

// Both arguments as characters, then marked as text.
static bool TwoTexts(Interpreter* frame, VarRef** s, VarRef** t) {
    *s = GetArg(frame, 0, CHECK_BYTES);
    if (*s == nullptr) return false;
    *t = GetArg(frame, 1, CHECK_BYTES);
    if (*t == nullptr) return false;
    MakeString((*s)->block);
    MakeString((*t)->block);
    return true;
}

static std::string_view TextView(const VarRef* ref) {
    ByteView view = BytesFrom(ref);
    return std::string_view(TextOf(view), TextLength(view));
}

// The terminating zero is searched as well.
void LibStrchr(Interpreter* frame) {
    VarRef* s = GetArg(frame, 0, CHECK_BYTES);
    if (s == nullptr) return;
    VarRef* c = GetArg(frame, 1, CHECK_NUMERIC);
    if (c == nullptr) return;
    MakeString(s->block);
    std::string_view text = TextView(s);
    char wanted = (char)GetByte(c);
    if (wanted == 0) {
        ReturnFound(frame, s, (int64_t)text.size());
        return;
    }
    size_t at = text.find(wanted);
    ReturnFound(frame, s, at == std::string_view::npos ? -1 : (int64_t)at);
}

void LibStrrchr(Interpreter* frame) {
    VarRef* s = GetArg(frame, 0, CHECK_TEXT);
    if (s == nullptr) return;
    VarRef* c = GetArg(frame, 1, CHECK_NUMERIC);
    if (c == nullptr) return;
    std::string_view text = TextView(s);
    char wanted = (char)GetLong(c);
    if (wanted == 0) {
        ReturnFound(frame, s, (int64_t)text.size());
        return;
    }
    size_t at = text.rfind(wanted);
    ReturnFound(frame, s, at == std::string_view::npos ? -1 : (int64_t)at);
}

// The C library's search takes linear time; a plain scan compares the whole
// wanted text at each position, which a long text of repeats makes slow.
void LibStrstr(Interpreter* frame) {
    VarRef *s, *sub;
    if (!TwoTexts(frame, &s, &sub)) return;
    std::string_view text = TextView(s), wanted = TextView(sub);
    const void* found = memmem(text.data(), text.size(), wanted.data(), wanted.size());
    ReturnFound(frame, s, found ? static_cast<const char*>(found) - text.data() : -1);
}

// The first position whose character is (or, with `inSet` false, is not) in
// the set: one pass over each, however long both are.
static size_t FirstInSet(std::string_view text, std::string_view set, bool inSet) {
    bool member[256] = {};
    for (char c : set) member[(unsigned char)c] = true;
    for (size_t i = 0; i < text.size(); i++)
        if (member[(unsigned char)text[i]] == inSet) return i;
    return std::string_view::npos;
}

void LibStrpbrk(Interpreter* frame) {
    VarRef *s, *set;
    if (!TwoTexts(frame, &s, &set)) return;
    size_t at = FirstInSet(TextView(s), TextView(set), true);
    ReturnFound(frame, s, at == std::string_view::npos ? -1 : (int64_t)at);
}

static size_t SpanLength(std::string_view text, size_t at) {
    return at == std::string_view::npos ? text.size() : at;
}

void LibStrspn(Interpreter* frame) {
    VarRef *s, *set;
    if (!TwoTexts(frame, &s, &set)) return;
    std::string_view text = TextView(s);
    ReturnLong(frame, (int32_t)SpanLength(text, FirstInSet(text, TextView(set), false)));
}

void LibStrcspn(Interpreter* frame) {
    VarRef *s, *set;
    if (!TwoTexts(frame, &s, &set)) return;
    std::string_view text = TextView(s);
    ReturnLong(frame, (int32_t)SpanLength(text, FirstInSet(text, TextView(set), true)));
}

// Without a count the whole array from the reference is searched (and it is
// marked as text); a count never reaches past the end of the array.
void LibMemchr(Interpreter* frame) {
    VarRef* buf = GetArg(frame, 0, CHECK_BYTES);
    if (buf == nullptr) return;
    VarRef* c = GetArg(frame, 1, CHECK_NUMERIC);
    if (c == nullptr) return;
    uint32_t limit = UINT32_MAX;
    if (ArgCount(frame) == 3) {
        VarRef* n = GetArg(frame, 2, CHECK_NUMERIC);
        if (n == nullptr) return;
        limit = (uint32_t)GetLong(n);
    } else {
        MakeString(buf->block);
    }
    ByteView view = BytesFrom(buf);
    if (limit > view.size) limit = view.size;
    const void* at = limit ? memchr(view.data, GetByte(c), limit) : nullptr;
    ReturnFound(frame, buf, at ? (const uint8_t*)at - view.data : -1);
}
