// Storage that scripts can see by address: kept in the low 4 GiB so every
// address fits a 32-bit Kro number.
#pragma once
#include <cstddef>
#include <cstdint>

void* LowAlloc(size_t size);                       // zeroed; fatal 0003 when exhausted
void* LowRealloc(void* p, size_t oldSize, size_t newSize);
void LowFree(void* p, size_t size);
bool IsLowAddress(const void* p, size_t size);     // whole range below 4 GiB
