// The low-4GiB arena: script-visible storage (array elements, data blocks)
// comes from regions mapped below 4 GiB, split into size classes with free
// lists for small blocks and page runs for large ones.
#include "host/lowmem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "host/memory.h"
#include "host/sandbox.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LOW_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define LOW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define LOW_POISON(p, n) ((void)(p), (void)(n))
#define LOW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr uint64_t kFourGiB = uint64_t(1) << 32;
constexpr size_t kPage = 4096;
// Reserving much costs only address space (MAP_NORESERVE); fewer regions keep
// page runs contiguous.
constexpr size_t kRegionSize = size_t(1) << 30;
constexpr size_t kMinRegionSize = size_t(16) << 20;
constexpr size_t kAlign = 16;
// Small blocks are carved from slabs; larger ones are whole page runs.
constexpr size_t kMaxSmall = 8192;
constexpr size_t kSlabSize = 64 * 1024;
// Freed page runs at least this big are handed back to the system.
constexpr size_t kReleaseThreshold = 256 * 1024;

// Four classes per doubling keep the waste of a small block under 25%.
constexpr int kClassCount = 64;

struct FreeChunk {
    FreeChunk* next;
};

struct Arena {
    uintptr_t bump = 0;          // untouched, zero memory of the current region
    uintptr_t bumpEnd = 0;
    uintptr_t nextHint = kFourGiB / 2;
    FreeChunk* freeLists[kClassCount] = {};
    uintptr_t slab = 0;
    uintptr_t slabEnd = 0;
    std::map<uintptr_t, size_t> runsByAddress;           // free page runs
    std::set<std::pair<size_t, uintptr_t>> runsBySize;
};

// The process's one arena (listed in host/process_state.h): storage moves
// between instances, so it cannot belong to one.
Arena& TheArena() {
    static Arena* arena = new Arena();
    return *arena;
}

size_t ClassSize(int cls) {
    if (cls < 8) return size_t(cls + 1) * 16;
    int octave = (cls - 8) / 4;           // 128 << octave .. 256 << octave
    size_t base = size_t(128) << octave;
    return base + base / 4 * size_t((cls - 8) % 4 + 1);
}

int ClassOf(size_t size) {
    if (size <= 128) return size == 0 ? 0 : int((size - 1) / 16);
    int cls = 8;
    while (ClassSize(cls) < size) cls++;
    return cls;
}

size_t RoundPages(size_t size) { return (size + kPage - 1) & ~(kPage - 1); }

void* MapLow(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED && IsLowAddress(p, size)) return p;
    if (p != MAP_FAILED) munmap(p, size);
    // The first 2 GiB are full: look for room between 2 and 4 GiB.
    Arena& a = TheArena();
    for (uintptr_t hint = a.nextHint; hint + size <= kFourGiB; hint += kMinRegionSize) {
        p = mmap(reinterpret_cast<void*>(hint), size, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) continue;
        if (p == reinterpret_cast<void*>(hint)) {
            a.nextHint = hint + size;
            return p;
        }
        munmap(p, size);   // an old kernel took the hint as a hint only
    }
    return nullptr;
}

// A fresh region for at least `need` bytes; the rest of the old one becomes a
// free run.
void NewRegion(size_t need) {
    Arena& a = TheArena();
    size_t size = need > kRegionSize ? RoundPages(need) : kRegionSize;
    void* p = nullptr;
    while (!(p = MapLow(size))) {
        if (size <= need || size / 2 < kMinRegionSize) MemoryExhausted();
        size = size / 2 < need ? RoundPages(need) : size / 2;
    }
    if (a.bumpEnd > a.bump) {
        a.runsByAddress[a.bump] = a.bumpEnd - a.bump;
        a.runsBySize.insert({a.bumpEnd - a.bump, a.bump});
    }
    a.bump = reinterpret_cast<uintptr_t>(p);
    a.bumpEnd = a.bump + size;
}

void RemoveRun(std::map<uintptr_t, size_t>::iterator it) {
    Arena& a = TheArena();
    a.runsBySize.erase({it->second, it->first});
    a.runsByAddress.erase(it);
}

void AddRun(uintptr_t start, size_t size) {
    Arena& a = TheArena();
    auto next = a.runsByAddress.lower_bound(start);
    if (next != a.runsByAddress.end() && start + size == next->first) {
        size += next->second;
        RemoveRun(next);
    }
    auto prev = a.runsByAddress.lower_bound(start);
    if (prev != a.runsByAddress.begin()) {
        --prev;
        if (prev->first + prev->second == start) {
            start = prev->first;
            size += prev->second;
            RemoveRun(prev);
        }
    }
    a.runsByAddress[start] = size;
    a.runsBySize.insert({size, start});
}

// Page runs: best fit among freed runs, else fresh memory from the region.
void* AllocPages(size_t size) {
    Arena& a = TheArena();
    auto fit = a.runsBySize.lower_bound({size, 0});
    if (fit != a.runsBySize.end()) {
        size_t runSize = fit->first;
        uintptr_t start = fit->second;
        RemoveRun(a.runsByAddress.find(start));
        if (runSize > size) AddRun(start + size, runSize - size);
        void* p = reinterpret_cast<void*>(start);
        LOW_UNPOISON(p, size);
        memset(p, 0, size);
        return p;
    }
    if (a.bumpEnd - a.bump < size) NewRegion(size);
    void* p = reinterpret_cast<void*>(a.bump);
    a.bump += size;
    return p;
}

void FreePages(void* p, size_t size) {
    if (size >= kReleaseThreshold) madvise(p, size, MADV_DONTNEED);
    LOW_POISON(p, size);
    AddRun(reinterpret_cast<uintptr_t>(p), size);
}

void* AllocSmall(int cls) {
    Arena& a = TheArena();
    size_t size = ClassSize(cls);
    if (FreeChunk* chunk = a.freeLists[cls]) {
        LOW_UNPOISON(chunk, size);
        a.freeLists[cls] = chunk->next;
        memset(chunk, 0, size);
        return chunk;
    }
    if (a.slabEnd - a.slab < size) {
        a.slab = reinterpret_cast<uintptr_t>(AllocPages(kSlabSize));
        a.slabEnd = a.slab + kSlabSize;
    }
    void* p = reinterpret_cast<void*>(a.slab);
    a.slab += size;
    return p;
}

void FreeSmall(void* p, int cls) {
    Arena& a = TheArena();
    FreeChunk* chunk = static_cast<FreeChunk*>(p);
    chunk->next = a.freeLists[cls];
    a.freeLists[cls] = chunk;
    // The link word stays readable; the rest traps use after free.
    LOW_POISON(static_cast<char*>(p) + sizeof(FreeChunk), ClassSize(cls) - sizeof(FreeChunk));
}

size_t BlockSize(size_t size) {
    return size <= kMaxSmall ? ClassSize(ClassOf(size)) : RoundPages(size);
}

}  // namespace

static_assert(kAlign == 16, "classes are multiples of 16");

void* LowAlloc(size_t size) {
    if (size >= kFourGiB) MemoryExhausted();
    ChargeMemory(BlockSize(size));
    if (size <= kMaxSmall) return AllocSmall(ClassOf(size));
    return AllocPages(RoundPages(size));
}

void LowFree(void* p, size_t size) {
    if (!p) return;
    RefundMemory(BlockSize(size));
    if (size <= kMaxSmall) FreeSmall(p, ClassOf(size));
    else FreePages(p, RoundPages(size));
}

// Bytes beyond oldSize are zero afterwards.
void* LowRealloc(void* p, size_t oldSize, size_t newSize) {
    if (!p) return LowAlloc(newSize);
    if (newSize >= kFourGiB) MemoryExhausted();
    size_t oldBlock = BlockSize(oldSize);
    size_t newBlock = BlockSize(newSize);
    char* bytes = static_cast<char*>(p);
    if (oldBlock == newBlock) {
        if (newSize > oldSize) memset(bytes + oldSize, 0, newSize - oldSize);
        return p;
    }
    if (oldSize > kMaxSmall && newSize > kMaxSmall && newBlock < oldBlock) {
        RefundMemory(oldBlock - newBlock);
        FreePages(bytes + newBlock, oldBlock - newBlock);
        return p;
    }
    void* q = LowAlloc(newSize);
    memcpy(q, p, oldSize < newSize ? oldSize : newSize);
    LowFree(p, oldSize);
    return q;
}

bool IsLowAddress(const void* p, size_t size) {
    uint64_t start = reinterpret_cast<uintptr_t>(p);
    return size <= kFourGiB && start <= kFourGiB - size;
}
