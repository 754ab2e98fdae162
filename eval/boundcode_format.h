// The layout of bound data shared by its writer and its reader. All numbers
// are little-endian; a string is a count and that many bytes.
//
// Counts (lengths, slot counts, partner distances) are 16 bits, or the word
// kWideCount and 32 bits for larger ones; slots are signed 16 bits, or
// kWideSlot and 32 bits. So nothing a translated program holds is cut short
// while small programs keep their compact form.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint16_t kWideCount = 0xFFFF;
constexpr uint16_t kWideSlot = 0x8000;

constexpr uint16_t kFunctionStart = 0xFFFF;
constexpr uint16_t kFunctionEnd = 0xFFFE;
// Not part of a function: a 32-bit check over all bytes before it, so that a
// damaged file is refused before any of its code can run.
constexpr uint16_t kCheckRecord = 0xFFF0;

// Kinds of value records (0 to 4 are scalars of that type code).
constexpr uint16_t kValueEnvironment = 0xFFFA;
constexpr uint16_t kValueGlobal = 0xFFFB;
constexpr uint16_t kValueText = 0xFFFC;
constexpr uint16_t kValueBytes = 0xFFFD;

enum BoundOperand {
    OPERAND_NONE,
    OPERAND_TEXT,     // a string
    OPERAND_VALUE,    // a value record
    OPERAND_SLOT,     // a signed slot
    OPERAND_PARTNER,  // a count: the distance back to the opening partner
    OPERAND_REFUSED   // not a code of a translated program
};

BoundOperand BoundOperandOf(int code);
// The opening code that a closing code pairs with (any of two for ')').
bool PairsWith(int close, int open);
uint32_t BoundCheck(const uint8_t* data, size_t size);
