// The BindRecord: 18 bytes of initialised data that appear byte for byte in
// the executable file, found there by their tag when binding and filled in
// with where the bound data lies.
#include "eval/boundrecord.h"
#include <cstring>

// volatile: the loader's copy of the file decides the values, so the
// compiler must read them at run time rather than fold in the zeros; const:
// the process never changes them (a bind writes them into the new file).
__attribute__((used)) const volatile BindRecord zintu2BindRecord = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {'B', 'i', 'n', 'd', 'S', 't', 'a', 't', 's', 0}};

static uint32_t LittleEndian(const volatile uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

uint32_t BoundDataOffset() { return LittleEndian(zintu2BindRecord.dataOffset); }
uint32_t BoundDataLength() { return LittleEndian(zintu2BindRecord.dataLength); }

// Built at run time, so that the only copy of the pattern in the file is the
// record itself.
void UnboundRecordPattern(uint8_t pattern[kBindRecordSize]) {
    memset(pattern, 0, kBindRecordSize);
    const char tagHead[] = {'B', 'i', 'n', 'd'};
    memcpy(pattern + 8, tagHead, 4);
    memcpy(pattern + 12, "Stats", 5);
}
