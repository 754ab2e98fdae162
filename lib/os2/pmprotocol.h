// The wire between zintu2 and its companion zintu2pm: the shared region's
// layout, the request block's fields and the request codes. Both programs
// include this header and nothing else of each other.
#pragma once
#include <cstdint>
#include <cstring>

namespace pmwire {

// The region: a header, the two event semaphores, the request block, then
// data blocks. It is mapped at the same address in both processes, so every
// address inside it means the same on both sides.
constexpr uint32_t kRegionMagic = 0x4d50325a;
constexpr uint32_t kRegionSize = 64u << 20;   // sparse: untouched pages cost nothing
constexpr uint32_t kHeaderMagic = 0;          // 4 bytes
constexpr uint32_t kHeaderParent = 4;         // 4 bytes: pid of the interpreter
constexpr uint32_t kDoneSemOffset = 64;
constexpr uint32_t kRequestSemOffset = 128;
constexpr uint32_t kSemRoom = 64;
constexpr uint32_t kBlockOffset = 256;
constexpr uint32_t kBlockSize = 1021;
constexpr uint32_t kDataOffset = 4096;

// The region's descriptor number in the companion (handed down at start).
constexpr int kRegionFd = 3;
// The companion's command line: this count, then three values, each as its
// high and low 16 bits.
constexpr uint32_t kArgumentCount = 7;

enum RequestCode : uint8_t {
    REQ_CALL32 = 0,
    REQ_CALL16 = 1,
    REQ_COPY = 2,
    REQ_RELEASE = 3,
    REQ_QUIT = 4,
    REQ_LOAD = 5,
    REQ_FREE = 6,
    REQ_QUERY = 7,
    REQ_FIRST_UNKNOWN = 8
};

// Field offsets in the request block. Module handles and procedure
// addresses are the companion's own 64-bit values; data addresses lie in
// the region and take 32 bits.
constexpr uint32_t kCode = 0;
// start-up answer
constexpr uint32_t kStartProcess = 1, kStartThread = 5, kStartSession = 9, kStartWindow = 13,
                   kStartSwitch = 17, kStartHab = 21;
// 0: call. Slots are 8-byte values followed by one kind byte per slot. They
// may run on past the block into the room before the data blocks: slots of
// 8 bytes need more than the block to carry the 250 of a 32-bit system.
constexpr uint32_t kCallResult = 1, kCallAddress = 5, kCallPascal = 13, kCallCdecl = 17,
                   kCallCount = 21, kCallSlots = 25;
constexpr uint32_t kCallAreaSize = kDataOffset - kBlockOffset;
constexpr uint32_t kMaxCallSlots = (kCallAreaSize - kCallSlots) / 9;
// 2: copy; the answer says whether both ranges were accessible (1) or not (0)
constexpr uint32_t kCopyDestination = 1, kCopySource = 5, kCopyCount = 9, kCopyDone = 13;
// 3: release
constexpr uint32_t kReleaseAddress = 1;
// 5: load
constexpr uint32_t kLoadResult = 1, kLoadHandle = 5, kLoadName = 13;
constexpr uint32_t kMaxLoadName = kBlockSize - kLoadName - 1;
// 6: free
constexpr uint32_t kFreeHandle = 1;
// 7: query
constexpr uint32_t kQueryResult = 1, kQueryHandle = 5, kQueryOrdinal = 13, kQueryNameAddress = 17,
                   kQueryAddress = 21, kQueryName = 33;
constexpr uint32_t kMaxQueryName = kBlockSize - kQueryName - 1;

// Return codes the companion gives for requests 5 and 7, as the system's
// module services would.
constexpr uint32_t kLoadFailed = 2;
constexpr uint32_t kNoSuchProcedure = 127;
constexpr uint32_t kNoOrdinals = 182;

// Fields are little-endian, as on the host; memcpy keeps unaligned access
// defined.
inline uint32_t Get32(const uint8_t* block, uint32_t at) {
    uint32_t v;
    memcpy(&v, block + at, 4);
    return v;
}
inline uint64_t Get64(const uint8_t* block, uint32_t at) {
    uint64_t v;
    memcpy(&v, block + at, 8);
    return v;
}
inline void Put32(uint8_t* block, uint32_t at, uint32_t v) { memcpy(block + at, &v, 4); }
inline void Put64(uint8_t* block, uint32_t at, uint64_t v) { memcpy(block + at, &v, 8); }

}  // namespace pmwire
