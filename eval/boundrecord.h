// The BindRecord of this executable and the pattern of an unbound one.
#pragma once
#include <cstdint>

constexpr int kBindRecordSize = 18;

struct BindRecord {
    uint8_t dataOffset[4];  // little-endian file offset of the bound data; 0 unbound
    uint8_t dataLength[4];  // little-endian length of the bound data
    char tag[10];           // "BindStats" and a NUL
};
static_assert(sizeof(BindRecord) == kBindRecordSize, "the record is 18 bytes in the file");

extern const volatile BindRecord zintu2BindRecord;

uint32_t BoundDataOffset();
uint32_t BoundDataLength();
// Two zero words and the tag, as the record stands in an unbound executable.
void UnboundRecordPattern(uint8_t pattern[kBindRecordSize]);
