/* Procedures for the DynamicLink and CCall tests: numbers in and out,
   cells, byte arrays and structures written through, a reader of more
   arguments than it is given, 64-bit values, addresses, errno, variadic
   arguments and callbacks. */
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdint.h>
#include <string.h>

int32_t add3(int32_t a, int32_t b, int32_t c) { return a + b + c; }

int32_t low16(int32_t a) { return a & 0xFFFF; }

/* Six integer registers and two stack slots: called with fewer, it must see
   zeros, not what the caller left behind. */
int64_t sum8(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g,
             int64_t h) {
    return a + b + c + d + e + f + g + h;
}

int32_t scaled(double d, int32_t k) { return (int32_t)(d * k); }

int32_t store7(int32_t* cell) {
    *cell = 7;
    return 1;
}

/* Stores a full 64-bit value: a cell must have room for it. */
int32_t store_wide(int64_t* cell) {
    *cell = 0x100000005LL;
    return 2;
}

/* Upper-cases a text in place and gives its length. */
int32_t shout(char* s) {
    int32_t n = 0;
    for (; s[n]; n++)
        if (s[n] >= 'a' && s[n] <= 'z') s[n] = (char)(s[n] - 32);
    return n;
}

struct Record {
    int32_t id;
    int16_t count;
    uint8_t flag;
    uint8_t pad;
    double weight;
};

/* Reads a structure and writes every field back changed. */
int32_t bump(struct Record* r) {
    int32_t before = r->id + r->count + r->flag;
    r->id += 1;
    r->count *= 2;
    r->flag = (uint8_t)!r->flag;
    r->weight *= 10;
    return before;
}

int64_t wide_result(void) { return 0x7FFFFFFF00000003LL; }

/* --- CCall ------------------------------------------------------------- */

int64_t echo64(int64_t v) { return v; }
uint64_t echo_u64(uint64_t v) { return v; }
int8_t echo8(int8_t v) { return v; }
uint16_t echo_u16(uint16_t v) { return v; }
uint32_t echo_u32(uint32_t v) { return v; }
float halve(float f) { return f / 2; }
bool is_even(int32_t n) { return n % 2 == 0; }

uint64_t two_to_53(void) { return 1ULL << 53; }
uint64_t two_to_53_plus_1(void) { return (1ULL << 53) + 1; }
int64_t minus_two_to_53_minus_1(void) { return -(int64_t)(1ULL << 53) - 1; }

/* An address above 4 GiB that no narrowing can keep. */
void* high_handle(void) { return (void*)(uintptr_t)0x7ffe12345678ULL; }
int32_t is_high_handle(void* p) { return p == (void*)(uintptr_t)0x7ffe12345678ULL; }
uint64_t address_of(void* p) { return (uint64_t)(uintptr_t)p; }

void* null_pointer(void) { return NULL; }
const char* null_text(void) { return NULL; }
const char* greeting(void) { return "hello from C"; }
int32_t is_null(const void* p) { return p == NULL; }

int32_t fail_with(int32_t code) {
    errno = code;
    return -1;
}

int64_t sum_variadic(int32_t count, ...) {
    va_list ap;
    va_start(ap, count);
    int64_t total = 0;
    for (int32_t i = 0; i < count; i++) total += va_arg(ap, int64_t);
    va_end(ap);
    return total;
}

double sum_doubles_variadic(int32_t count, ...) {
    va_list ap;
    va_start(ap, count);
    double total = 0;
    for (int32_t i = 0; i < count; i++) total += va_arg(ap, double);
    va_end(ap);
    return total;
}

int64_t sum_ints(const int32_t* v, size_t n) {
    int64_t total = 0;
    for (size_t i = 0; i < n; i++) total += v[i];
    return total;
}

double sum_floats(const double* v, size_t n) {
    double total = 0;
    for (size_t i = 0; i < n; i++) total += v[i];
    return total;
}

void fill_bytes(uint8_t* buffer, size_t n) {
    for (size_t i = 0; i < n; i++) buffer[i] = (uint8_t)('a' + i % 26);
}

/* Every kind of cell written through. */
void write_cells(int8_t* a, uint16_t* b, int64_t* c, double* d, float* f, void** p, uint32_t* u) {
    *a = (int8_t)(*a - 1);
    *b = (uint16_t)(*b + 1);
    *c = *c * 2;
    *d = *d / 4;
    *f = *f * 3;
    *p = high_handle();
    *u = 0xFFFFFFFFu;
}

void write_wide_cell(int64_t* c) { *c = (int64_t)(1ULL << 52) + 1; }

typedef int32_t (*Compare2)(int32_t, int32_t);

int32_t call_callback(Compare2 cb, int32_t a, int32_t b) { return cb(a, b) + cb(b, a) * 100; }

typedef double (*Mixed)(double, const char*, void*, int64_t);

double call_mixed(Mixed cb, double x, const char* s, void* p, int64_t n) { return cb(x, s, p, n); }

static Compare2 kept;

void keep_callback(Compare2 cb) { kept = cb; }
int32_t fire_kept(int32_t x) { return kept ? kept(x, x) : -1; }

struct ThreadCall {
    Compare2 cb;
    int32_t result;
};

static void* run_callback(void* p) {
    struct ThreadCall* call = (struct ThreadCall*)p;
    call->result = call->cb(1, 2);
    return NULL;
}

/* Calls the callback from a thread of its own and gives what it returned. */
int32_t fire_in_thread(Compare2 cb) {
    struct ThreadCall call = {cb, -1};
    pthread_t thread;
    if (pthread_create(&thread, NULL, run_callback, &call) != 0) return -2;
    pthread_join(thread, NULL);
    return call.result;
}

/* A record with the padding C puts between its fields. */
struct Padded {
    char tag;          /* 7 bytes of padding follow */
    double value;
    int16_t small;     /* 2 bytes of padding follow */
    int32_t count;
    int64_t big;
    void* link;
    uint64_t unsigned_big;
};

int32_t fill_padded(struct Padded* r) {
    int32_t seen = r->tag + r->small + r->count;
    r->tag = (char)(r->tag + 1);
    r->value = r->value * 2;
    r->small = (int16_t)-r->small;
    r->count = r->count + 1000;
    r->big = r->big * 3;
    r->link = r->link ? NULL : high_handle();
    r->unsigned_big = (1ULL << 53);
    return seen;
}

size_t padded_size(void) { return sizeof(struct Padded); }
