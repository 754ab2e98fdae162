// Scanning one step of a format against a text without the C library's
// stream set-up, for the pieces that make up most formats.
#pragma once

// The piece is literal text, at most one conversion (%ld, %lu, %c or
// %<width>ms) and a final %n; `target` receives the conversion as the C
// library would store it, `consumed` the %n count (-1 when not reached) and
// `result` the C library's return value. False, touching nothing, for any
// other piece or a number too long to be sure of: the caller then asks the
// C library.
bool ScanTextPiece(const char* input, const char* piece, void* target, int* consumed,
                   int* result);
