// C addresses and 64-bit integers as Kro values: an address is a handle, an
// 8-byte byte array holding it (NULL is the long 0), and a 64-bit integer
// is a float, taken only while it is exact.
#pragma once
#include <cstdint>

struct Interpreter;
struct VarRef;

constexpr uint32_t kHandleSize = 8;
// The largest magnitude a float holds with every integer below it exact.
constexpr double kExactLimit = 9007199254740992.0;   // 2^53

// A new value for the address: a handle, or the long 0 for NULL.
VarRef* NewAddressValue(uint64_t address);
// True for a handle: a one-dimensional byte array, not text, holding
// exactly eight bytes from its reference on.
bool IsHandle(const VarRef* ref);
// The address a handle holds or 0 for a numeric 0; false for anything else.
bool ReadAddress(const VarRef* ref, uint64_t* address);

// A long or a whole float as a 64-bit integer. Raises 6218 beyond 2^53 and
// 6216 (naming `typeName`) for a fraction or a non-number, and gives false.
bool ReadInt64(Interpreter* frame, const VarRef* ref, const char* typeName, int64_t* out);
// Raises 6218 and gives false when the integer is beyond 2^53.
bool CheckExact(Interpreter* frame, int64_t value);
bool CheckExactUnsigned(Interpreter* frame, uint64_t value);
