// Storage that scripts can see by address: kept in the low 4 GiB so every
// address fits a 32-bit Kro number. Kro programs take addresses of array
// data (to hand to shared libraries, to peek and poke, to store in a long),
// and a long is 32 bits: an ordinary heap address above 4 GiB would be cut
// and later point at someone else's memory. Only what scripts can reach by
// address (array storage, data blocks) comes from here; the interpreter's
// other records use the ordinary heap.
#pragma once
#include <cstddef>
#include <cstdint>

void* LowAlloc(size_t size);                       // zeroed; fatal 0003 when exhausted
void* LowRealloc(void* p, size_t oldSize, size_t newSize);
void LowFree(void* p, size_t size);
bool IsLowAddress(const void* p, size_t size);     // whole range below 4 GiB
