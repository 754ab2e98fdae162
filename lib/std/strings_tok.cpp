// strtok: splitting a text into tokens across calls, with the string being
// split kept in the instance's own state.
#include "lib/core/library.h"
#include "lib/std/strings.h"

// A NULL (numeric 0) or empty first argument continues the previous string;
// any other value must be text and starts a new one.
static bool TakeString(Interpreter* frame, StrtokState* state) {
    VarRef* s = GetArgRaw(frame, 0);
    if (s == nullptr) return false;
    bool isZero = IsScalarRef(s) && IsNumeric(s) && IsNullOrZero(s);
    bool isEmpty = !IsScalarRef(s) && IsNullOrZero(s);
    if (isZero || isEmpty) return true;
    s = GetArg(frame, 0, CHECK_TEXT);
    if (s == nullptr) return false;
    VarRef* saved = AllocVarRef();
    DeriveRef(saved, s, 0, 0);
    if (state->saved != nullptr) FreeVar(state->saved);
    state->saved = saved;
    state->next = 0;
    return true;
}

void LibStrtok(Interpreter* frame) {
    StrtokState* state = static_cast<StrtokState*>(LibraryData(frame));
    if (!TakeString(frame, state)) return;
    if (state->saved == nullptr) {
        ReturnLong(frame, 0);
        return;
    }
    VarRef* delimiters = GetArg(frame, 1, CHECK_TEXT);
    if (delimiters == nullptr) return;
    bool isDelimiter[256] = {};
    ByteView set = BytesFrom(delimiters);
    for (uint32_t i = 0, n = TextLength(set); i < n; i++) isDelimiter[set.data[i]] = true;

    // The scan sees the text from where the previous one stopped: earlier
    // tokens end in the zeros written into the array.
    ByteView whole = BytesFrom(state->saved);
    uint32_t from = state->next < 0 ? whole.size : (uint32_t)state->next;
    if (from > whole.size) from = whole.size;
    ByteView rest{whole.data ? whole.data + from : nullptr, whole.size - from};
    uint32_t length = TextLength(rest);
    uint32_t at = 0;
    while (at < length && isDelimiter[rest.data[at]]) at++;
    if (at >= length) {
        state->next = (int32_t)(from + length);
        ReturnLong(frame, 0);
        return;
    }
    uint32_t start = at;
    while (at < length && !isDelimiter[rest.data[at]]) at++;
    if (at < length) {
        rest.data[at] = 0;   // the script's own array is cut, as C does
        at++;
    }
    state->next = (int32_t)(from + at);
    ReturnReference(frame, state->saved, (int32_t)(from + start));
}
