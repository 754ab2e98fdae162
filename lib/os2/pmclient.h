// The client side of the companion: starting it on first need, handing it
// one request at a time through the shared block, data blocks for what a
// request points at, and ending it with the instance.
#pragma once
#include <cstdint>
#include "lib/os2/os2state.h"

// Starts the companion unless it runs; raises 6208 and returns false when
// it cannot be started.
bool PmEnsureStarted(Interpreter* frame, PmConnection* connection);
// Hands over the request whose parameters are in the block and returns once
// it is answered. A companion that cannot be reached or has ended is fatal
// (6209): the process ends.
void PmSendRequest(Interpreter* frame, PmConnection* connection, uint8_t code);
// A zeroed block of `size` bytes in the shared region, filled from `source`
// when given; running out of room is fatal (0003).
uint8_t* PmMakeBlock(Interpreter* frame, PmConnection* connection, const void* source,
                     uint32_t size);
// Copies the block's first `length` bytes to `destination` when given,
// then frees the block.
void PmReleaseBlock(PmConnection* connection, uint8_t* block, void* destination,
                    uint32_t length);
// The 32-bit address of a place in the region, the same in both processes.
uint32_t PmAddress(const void* place);
// For the instance's end: a request that may not be answered (the
// companion may be gone) gives false instead of ending the process.
bool PmRequestQuietly(PmConnection* connection, uint8_t code);
// Ends the companion, if it runs, and frees the region.
void PmShutdown(PmConnection* connection);
