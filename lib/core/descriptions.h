// Data descriptions: the Kro values that lay out binary data (byte counts,
// the UWORD8..FLOAT80 codes, structures of them), and the conversions
// between Kro values and such bytes.
#pragma once
#include <cstdint>

struct Interpreter;
struct VarRef;

enum DataCode {
    UWORD8 = -1, SWORD8 = -2, UWORD16 = -3, SWORD16 = -4, UWORD24 = -5, SWORD24 = -6,
    UWORD32 = -7, SWORD32 = -8, FLOAT32 = -9, FLOAT64 = -10, FLOAT80 = -11,
    // Eight-byte fields of C: integers read as exact floats, addresses as
    // handles.
    SWORD64 = -12, UWORD64 = -13, POINTER64 = -14,
    LAST_CODE = POINTER64
};

// Byte size of a description; raises 5116 and returns false when invalid.
bool DescriptionSize(Interpreter* frame, const VarRef* description, uint32_t* size);

// True when the description is a plain byte count (a number >= 0).
bool IsByteCount(const VarRef* description);

// Writes `value` laid out by `description` into `size` bytes at `destination`
// (size is DescriptionSize of the description).
bool ConvertToBytes(Interpreter* frame, uint8_t* destination, uint32_t size,
                    VarRef* description, VarRef* value, bool bigEndian);

// Reads bytes laid out by `description` from `source` into `result`.
// `byteCount` overrides a plain byte-count description (fread of a short
// read); pass a negative number to use the description's own count.
bool ConvertFromBytes(Interpreter* frame, VarRef* result, const uint8_t* source,
                      VarRef* description, bool bigEndian, int64_t byteCount = -1);

// The truth of the global _BigEndianMode as the frame sees it (false when
// it is missing or not a number).
bool BigEndianMode(Interpreter* frame);
