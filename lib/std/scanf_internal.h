// Character input of a scan and the floating field reader.
#pragma once
#include <cstdint>

struct ScanSource;

// The next character of the input, or EOF; ScanUnget puts one back.
int ScanGet(ScanSource* source);
void ScanUnget(ScanSource* source, int c);

// Skips white space and reads a floating field of at most `width`
// characters (0: no limit). 1 with the value, 0 for a field that is not a
// number (what it read stays read), EOF when the input ended first.
int ScanFloatField(ScanSource* source, int32_t width, double* value);
