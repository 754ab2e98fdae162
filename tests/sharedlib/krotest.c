/* Procedures for the DynamicLink tests: numbers in and out, cells, byte
   arrays and structures written through, and a reader of more arguments
   than it is given. */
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
