// Helpers shared by the string, utility and time built-ins: byte views of
// arguments, growing destinations, references into arguments and new texts.
#pragma once
#include <cstddef>
#include <cstdint>

struct Interpreter;
struct VarRef;

// The elements of a one-dimensional byte array from a reference to the end
// of the array. Empty (data null) when the reference lies outside the span.
struct ByteView {
    uint8_t* data;
    uint32_t size;
};

ByteView BytesFrom(const VarRef* ref);
// Bytes before the first zero, never past the view.
uint32_t TextLength(ByteView view);
inline const char* TextOf(ByteView view) { return view.data ? (const char*)view.data : ""; }

// The destination rule: the argument becomes a one-dimensional byte array
// (an undefined one too); false after SetType raised 1609 or 1610.
bool PrepareDestination(Interpreter* frame, VarRef* dst);
// Writes n bytes at offset k, growing the array and never shortening it.
// The source may lie in the destination's own storage.
void WriteBytes(VarRef* dst, const void* source, int32_t k, int32_t n);

// The result is a plain reference seeing `base`'s array `offset` further on.
void ReturnReference(Interpreter* frame, const VarRef* base, int32_t offset);
// A new temporary holding the text and its terminating zero, marked as text.
VarRef* NewText(const char* text, size_t length);
void ReturnText(Interpreter* frame, const char* text, size_t length);

// The strtok state of an instance: the string being split (owned, or null)
// and where the next scan starts, as an offset from that reference, so that
// the script growing the array in between cannot leave it dangling.
struct StrtokState {
    VarRef* saved;
    int32_t next;
};

// Handlers of the string table, by concern.
void LibStrlen(Interpreter* frame);
void LibStrlwr(Interpreter* frame);
void LibStrupr(Interpreter* frame);
void LibStrerror(Interpreter* frame);
void LibStrcmp(Interpreter* frame);
void LibStricmp(Interpreter* frame);
void LibMemcmp(Interpreter* frame);
void LibMemicmp(Interpreter* frame);
void LibStrchr(Interpreter* frame);
void LibStrrchr(Interpreter* frame);
void LibStrstr(Interpreter* frame);
void LibStrpbrk(Interpreter* frame);
void LibStrspn(Interpreter* frame);
void LibStrcspn(Interpreter* frame);
void LibMemchr(Interpreter* frame);
void LibStrtok(Interpreter* frame);
void LibStrcpy(Interpreter* frame);
void LibStrcat(Interpreter* frame);
void LibStrncat(Interpreter* frame);
void LibMemcpy(Interpreter* frame);
void LibMemset(Interpreter* frame);
