// Memory shared with a companion process: one region mapped at the same low
// address in both processes, and event semaphores that live inside it.
#pragma once
#include <cstddef>
#include <cstdint>

// Room an event semaphore takes in the region.
constexpr size_t kEventSemSize = 64;

// Creates a zeroed region below 2 GiB; null on failure with *error set.
// *fd is the region's descriptor, closed on exec.
uint8_t* SharedRegionCreate(uint32_t size, int* fd, int* error);
// Maps the region of `fd` at exactly `base`; null when the descriptor is not
// such a region of `size` bytes or the address is taken.
uint8_t* SharedRegionAttach(int fd, uintptr_t base, uint32_t size);
void SharedRegionClose(uint8_t* base, uint32_t size, int fd);

// Event semaphores: posted or reset; a wait returns once posted (0), after
// `timeoutMs` (ETIMEDOUT), or with another error number. A negative
// timeout waits without limit.
bool EventSemCreate(void* at);
void EventSemClose(void* at);
int EventSemPost(void* at);
int EventSemReset(void* at);
int EventSemWait(void* at, int timeoutMs);

// Copies within this process without faulting: false when either range is
// not accessible.
bool CopyMemoryChecked(uintptr_t destination, uintptr_t source, size_t size);
