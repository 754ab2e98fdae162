// The predefined constants of the library: #define macros in the root's
// macro table, grouped by the table that introduces them.
#include "lib/core/library.h"
#include <cstdio>
#include <cstring>
#include "frontend/macros.h"
#include "reports/messages.h"

void DefineDataLibraryConstants(Interpreter* frame) {
    static constexpr struct { const char* name; int32_t value; } constants[] = {
        {"UWORD8", -1}, {"SWORD8", -2}, {"UWORD16", -3}, {"SWORD16", -4},
        {"UWORD24", -5}, {"SWORD24", -6}, {"UWORD32", -7}, {"SWORD32", -8},
        {"FLOAT32", -9}, {"FLOAT64", -10}, {"FLOAT80", -11},
        {"SWORD64", -12}, {"UWORD64", -13}, {"POINTER64", -14}, {"BIG_ENDIAN", 0},
        {"KRO_UNKNOWN", 0}, {"KRO_STRUCT", 1}, {"KRO_BYTE", 2}, {"KRO_INT", 3},
        {"KRO_FLOAT", 4}, {"FATTR_NORMAL", 0}, {"FATTR_RDONLY", 1}, {"FATTR_HIDDEN", 2},
        {"FATTR_SYSTEM", 4}, {"FATTR_SUBDIR", 16}, {"FATTR_ARCHIVE", 32},
        {"VERSION_MAJOR", KRO_VERSION_MAJOR}, {"VERSION_MINOR", KRO_VERSION_MINOR},
        {"INTERP_FILE", INTERP_FILE}, {"INTERP_TEXT", INTERP_TEXT},
        {"INTERP_NOINHERIT_LOCAL", INTERP_NOINHERIT_LOCAL}, {"INTERP_LOAD", INTERP_LOAD},
        {"INTERP_NOINHERIT_GLOBAL", INTERP_NOINHERIT_GLOBAL},
        {"P_WAIT", 0}, {"P_NOWAIT", 3}, {"P_OVERLAY", 0},
    };
    // Each number is turned into decimal text by DefineConstant, so every entry becomes a plain
    // macro; equal values stay indistinguishable to a script (P_WAIT and P_OVERLAY are both 0, as
    // are BIG_ENDIAN and KRO_UNKNOWN).
    for (const auto& c : constants) DefineConstant(frame, c.name, c.value);
    char version[40];
    // The double quotes are part of the macro text, so the name expands to a string literal; %02d
    // pads the minor number, so major 3 and minor 7 give a literal ending in 3.07.
    snprintf(version, sizeof version, "\"zintu2 %d.%02d\"", KRO_VERSION_MAJOR, KRO_VERSION_MINOR);
    DefineText(frame, "VERSION_STRING", version);
}

void DefineSystemConstants(Interpreter* frame) {
    DefineConstant(frame, "BIT16", 16);
    DefineConstant(frame, "BIT32", 32);
    DefineConstant(frame, "CDECL", 55);
    DefineConstant(frame, "STDCALL", 66);
    DefineConstant(frame, "PASCAL", 77);
}

void DefineStdioConstants(Interpreter* frame) {
    DefineConstant(frame, "EOF", -1);
    DefineConstant(frame, "SEEK_SET", 0);
    DefineConstant(frame, "SEEK_CUR", 1);
    DefineConstant(frame, "SEEK_END", 2);
}

void DefineUtilityConstants(Interpreter* frame) {
    DefineConstant(frame, "NULL", 0);
    DefineConstant(frame, "FALSE", 0);
    DefineConstant(frame, "TRUE", 1);
    DefineConstant(frame, "EXIT_SUCCESS", 0);
    DefineConstant(frame, "EXIT_FAILURE", 255);
    DefineConstant(frame, "RAND_MAX", 32767);
}

void DefineTimeConstants(Interpreter* frame) {
    DefineConstant(frame, "CLOCKS_PER_SEC", 100);
}

// The value goes through long so that it matches %ld; 16 bytes hold the longest int32_t text,
// -2147483648, which is 11 characters plus the terminating zero.
void DefineConstant(Interpreter* frame, const char* name, int32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    DefineText(frame, name, text);
}

// The macro lands in this frame's own macro table, with lengths taken by strlen, so both name and
// text must be zero-terminated; a later definition of the same name is left to DefineMacro.
void DefineText(Interpreter* frame, const char* name, const char* text) {
    DefineMacro(frame->macros, name, strlen(name), text, strlen(text));
}
