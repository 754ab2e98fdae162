// Values: the reference-counted DataBlock that holds every Kro value and the
// VarRef handle through which variables, elements and temporaries reach it.
#pragma once
#include <cstddef>
#include <cstdint>

struct Interpreter;

enum KroType : int8_t {
    KRO_UNKNOWN = 0,
    KRO_STRUCT = 1,
    KRO_BYTE = 2,
    KRO_INT = 3,
    KRO_FLOAT = 4
};

extern const uint8_t ElementSize[5];

struct DataBlock;
struct VarRef;

// Most member names are short: they live in the record itself, so making
// and freeing a member allocates nothing for its name.
constexpr size_t kInlineMemberName = 16;

struct Member {
    Member* next;
    char* name;    // shortName, or a heap copy of a longer name
    VarRef* ref;   // holders 1
    char shortName[kInlineMemberName];
};

// First member, plus a tail for constant-time appends.
struct MemberList {
    Member* first;
    Member* last;
};

struct ArraySlot {
    DataBlock* sub;
    int32_t offset;
};

struct ParentLink {
    ParentLink* next;
    DataBlock* parent;   // not counted
    int32_t index;
};

union BlockValue {
    uint8_t b;
    int32_t l;
    double f;
    MemberList* members;
    void* storage;   // dims >= 1: the element at minIndex, null when count is 0
};

// Storage of arrays lies in the low 4 GiB (scripts see its addresses).
// `capLow`/`capHigh` count spare elements before and after the logical span
// so that growth at either end is amortised constant time.
struct DataBlock {
    int32_t refCount;
    int8_t type;
    uint8_t elemSize;
    uint8_t isText;
    uint8_t dims;
    BlockValue value;
    uint32_t count;
    int32_t minIndex;
    ParentLink* parents;
    uint32_t capLow;
    uint32_t capHigh;
};

constexpr uint16_t REF_ELEMENT = 0x8000;
constexpr uint16_t REF_HOLDERS = 0x7FFF;

struct VarRef {
    DataBlock* block;
    int32_t index;
    uint16_t flags;    // REF_ELEMENT | holders
    uint8_t inMember;  // 1: the ref of a structure member (the only refs an array can reach)
    int32_t literal;   // 1 for a string constant of the source text
};

struct Location {
    DataBlock* block;
    int32_t offset;
};

// --- derived notions -------------------------------------------------------
inline int IsElement(const VarRef* r) { return (r->flags & REF_ELEMENT) != 0; }
inline int RemainingDims(const VarRef* r) { return r->block->dims - IsElement(r); }
inline int IsScalarRef(const VarRef* r) { return RemainingDims(r) == 0; }
inline int IsLvalue(const VarRef* r) { return r->flags != 0; }
inline int IsDefinedRef(const VarRef* r) { return r->block->type != KRO_UNKNOWN; }
inline int Holders(const VarRef* r) { return r->flags & REF_HOLDERS; }

// --- VarRef storage (pooled) -------------------------------------------------
VarRef* AllocVarRef();            // zeroed
void FreeVarRefRecord(VarRef* r); // returns the record only; no release

// --- operations --------------------------------------------------------------
void NewVar(VarRef* ref, int type, int dims);
void NewLong(VarRef* ref, int32_t value);
VarRef* DeriveRef(VarRef* newRef, const VarRef* source, int32_t offset, int asElement);
VarRef* NewElementRef(const VarRef* source, int32_t offset);
Location Resolve(const VarRef* ref);

void ReadValue(const VarRef* ref, int type, void* buffer);
void WriteValue(VarRef* ref, int type, const void* buffer);
void ReadElement(VarRef* ref, int type, void* buffer, int32_t i);
void WriteElement(VarRef* ref, int type, const void* buffer, int32_t i);

uint8_t GetByte(const VarRef* ref);
int32_t GetLong(const VarRef* ref);
double GetFloat(const VarRef* ref);
uint8_t GetByteAt(VarRef* ref, int32_t i);
int32_t GetLongAt(VarRef* ref, int32_t i);
double GetFloatAt(VarRef* ref, int32_t i);
void SetByte(VarRef* ref, uint8_t value);
void SetLong(VarRef* ref, int32_t value);
void SetFloat(VarRef* ref, double value);
void PutByte(VarRef* ref, uint8_t value, int32_t i);
void SetLongAt(VarRef* ref, int32_t value, int32_t i);
void SetFloatAt(VarRef* ref, double value, int32_t i);
void PutData(VarRef* ref, const void* source, int32_t offset, int32_t n);

// Null when ref + offset lies outside the stored span (a stale reference).
void* GetElementPtr(const VarRef* ref, int32_t offset);
inline char* GetStringPtr(const VarRef* ref) { return static_cast<char*>(GetElementPtr(ref, 0)); }
void* GetDataPtr(const VarRef* ref);
// A byte array (or a reference into its stored span) already marked as text
// and ending in a zero: what a text check leaves as it is.
bool IsPlainText(const VarRef* ref);

int CheckDefined(const VarRef* ref, Interpreter* interp);
// How CheckDefined names the variable in its message: the path (at most
// kVariableNameLimit characters) of `target` seen from the frame, or false.
constexpr size_t kVariableNameLimit = 99;
using VariableNamer = bool (*)(Interpreter* frame, const VarRef* target, char* path);
void SetVariableNamer(VariableNamer namer);
int GetBool(const VarRef* ref, Interpreter* interp, int* truth);
int IsNullOrZero(const VarRef* ref);
int32_t GetSpan(const VarRef* ref, int32_t* lowest);
void SetSpan(VarRef* ref, int32_t low, int32_t high);
int SetType(VarRef* ref, Interpreter* interp, int type, int dims);
int Assign(VarRef* destination, Interpreter* interp, VarRef* source);
int AssignText(VarRef* destination, Interpreter* interp, VarRef* source);
// As Assign, for a source that is a temporary about to be freed: a structure
// gives up its members to the destination instead of being copied.
int AssignMoving(VarRef* destination, Interpreter* interp, VarRef* source);
// For a variable about to be freed (a function's local being returned): a
// structure's members move into `into`, a new variable, leaving `from` an
// empty structure. False, changing nothing, for anything else.
bool MoveStructureOut(VarRef* from, VarRef* into);
void Undefine(VarRef* ref);
// Element k of the one-dimensional array at ref takes what element order[k]
// held, for k below n (order is a permutation of 0..n-1). False, changing
// nothing, when the array no longer covers those elements.
bool PermuteElements(const VarRef* ref, const uint32_t* order, uint32_t n);
void EmptyArray(VarRef* ref);

MemberList* GetMembers(const VarRef* ref);
VarRef* NextMember(MemberList* list, VarRef* previous, const char** name);
VarRef* FindMember(MemberList* list, const char* name, int create, int type, int dims);
// A member added at the end of a list known not to hold its name yet.
VarRef* NewMember(MemberList* list, const char* name, int type, int dims);
void ClearMembers(MemberList* list);

void MakeString(DataBlock* block);
void ReleaseBlock(DataBlock* block);
void FreeVar(VarRef* ref);
