// Parsing C signatures: what each accepted one describes, and where each
// refused one goes wrong.
#include <gtest/gtest.h>

#include "lib/os2/csignature.h"

namespace {

// where is the 1-based column of the failure, one past the last character when the text ends too
// soon: "int" fails at 4. The plan is freed even for a variadic signature, which has none.
struct Parsed {
    CSignature s;
    bool ok;
    const char* problem = nullptr;
    int where = 0;
    explicit Parsed(const char* text) { ok = ParseSignature(text, &s, &problem, &where); }
    ~Parsed() { FreeCallPlan(s.plan); }
};

// Spaces around tokens are allowed, and (void) means no parameters. kroArguments can exceed the
// parameter count: the ptr signature has 5 parameters but takes 6 arguments. Only a variadic
// signature comes without a prebuilt call plan.
TEST(CSignature, Accepted) {
    struct Case {
        const char* text;
        CParamKind result;
        size_t params;
        uint32_t kroArguments;
        bool variadic;
    } cases[] = {
        {"int()", CP_SCALAR, 0, 0, false},
        {"void(void)", CP_VOID, 0, 0, false},
        {" double ( double x , double y ) ", CP_SCALAR, 2, 2, false},
        {"int(ptr db, str sql)", CP_SCALAR, 2, 2, false},
        {"ptr(struct* r, int*, ptr*, buf, file)", CP_PTR, 5, 6, false},
        {"str(str, ...)", CP_STR, 1, 1, true},
        {"size_t(ssize_t,off_t,time_t,ulong,long,bool,uchar,ushort,uint)", CP_SCALAR, 9, 9, false},
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        ASSERT_TRUE(p.ok) << c.text << ": " << p.problem;
        EXPECT_EQ(p.s.result.kind, c.result) << c.text;
        EXPECT_EQ(p.s.params.size(), c.params) << c.text;
        EXPECT_EQ(p.s.kroArguments, c.kroArguments) << c.text;
        EXPECT_EQ(p.s.variadic, c.variadic) << c.text;
        EXPECT_EQ(p.s.plan == nullptr, c.variadic) << c.text;
    }
}

// Here long is 64 bits and size_t is unsigned 64, while bool is an unsigned byte marked truth. The
// parameters int* and ptr* are of kind CP_CELL and travel as pointers.
TEST(CSignature, TypesAreThisPlatforms) {
    Parsed p("long(char, short, int, long, size_t, float, double, bool, int*, ptr*)");
    ASSERT_TRUE(p.ok);
    CType want[] = {CT_SINT8, CT_SINT16, CT_SINT32, CT_SINT64, CT_UINT64,
                    CT_FLOAT, CT_DOUBLE, CT_UINT8, CT_SINT32, CT_POINTER};
    for (size_t i = 0; i < 10; i++) EXPECT_EQ(p.s.params[i].type, want[i]) << i;
    EXPECT_TRUE(p.s.params[7].truth);
    EXPECT_EQ(p.s.params[8].kind, CP_CELL);
    EXPECT_EQ(p.s.params[9].kind, CP_CELL);
    EXPECT_EQ(TravelType(p.s.params[8]), CT_POINTER);
    EXPECT_EQ(p.s.result.type, CT_SINT64);
}

// Examples of the column: in "int(void x)" the failure is at the x, column 10, and in "int(int,)"
// it is at the ')' after the comma, column 9. buf is refused as a result, at column 4.
TEST(CSignature, Refused) {
    struct Case {
        const char* text;
        int where;
    } cases[] = {
        {"", 1},            {"int", 4},          {"int(", 5},        {"int(int", 8},
        {"integer()", 1},   {"int(int,)", 9},    {"buf()", 4},       {"int(void x)", 10},
        {"int(...)", 5},    {"int(int, ...", 13}, {"int(str*)", 8},  {"int(struct)", 11},
        {"int() x", 7},     {"int(int int)", 9}, {"file()", 5},      {"int(int,,int)", 9},
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_NE(p.problem, nullptr) << c.text;
        EXPECT_EQ(p.where, c.where) << c.text << ": " << (p.problem ? p.problem : "");
    }
}

}  // namespace
