// Bound token code: what is written reads back, and data damaged in any
// byte or cut anywhere is refused without reading past its end.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "eval/boundcode.h"
#include "eval/boundcode_format.h"
#include "frontend/functiontable.h"
#include "eval/interpreter.h"
#include "frontend/token.h"
#include "frontend/tokenizer.h"

namespace {

const char kProgram[] =
    "limit = 3; HOME_COPY = HOME;\n"
    "main(argc, argv) {\n"
    "    s = \"text\" 'x'; b = 'ab'; n = -7; f = 2.5;\n"
    "    for (i = 0; i < limit; i++) { t[i] = i ? s : \"none\"; }\n"
    "    switch (n) { case -7: break; default: goto out; }\n"
    "out:\n"
    "    return helper(argv[0], n)[0];\n"
    "}\n"
    "helper(a, b) { return a; }\n";

// An instance of its own under the root, as RunProgram makes one.
struct Instance {
    Interpreter* record;
    explicit Instance(Interpreter* root) {
        record = static_cast<Interpreter*>(calloc(1, sizeof(Interpreter)));
        InitFrame(record, root, nullptr, nullptr, 0, OWNS_ALL);
    }
    ~Instance() {
        DestroyInterpreter(record);
        free(record);
    }
};

struct BoundCode : ::testing::Test {
    Interpreter* root = CreateRootInterpreter();
    ~BoundCode() override {
        DestroyInterpreter(root);
        free(root);
    }
    std::string Encode(const char* source) {
        Instance source_instance(root);
        EXPECT_TRUE(LoadSourceText(source_instance.record, source));
        std::string data;
        EXPECT_TRUE(EncodeProgram(source_instance.record, &data));
        return data;
    }
    bool Decode(const std::string& data) {
        Instance loaded(root);
        return DecodeProgram(loaded.record, reinterpret_cast<const uint8_t*>(data.data()),
                             data.size());
    }
};

// The body of the data with a check record made for it, so that the
// reader's own checks are what is tested.
std::string WithCheck(const std::string& body) {
    uint32_t check = BoundCheck(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    std::string data = body;
    data += char(kCheckRecord & 0xFF);
    data += char(kCheckRecord >> 8);
    for (int i = 0; i < 4; i++) data += char((check >> (8 * i)) & 0xFF);
    return data;
}

TEST_F(BoundCode, ReadsBackWhatWasWritten) {
    std::string data = Encode(kProgram);
    Instance loaded(root);
    ASSERT_TRUE(DecodeProgram(loaded.record, reinterpret_cast<const uint8_t*>(data.data()),
                              data.size()));
    FunctionRecord* helper = LookupFunction(loaded.record->functions, "helper");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->paramCount, 2);
    EXPECT_TRUE(helper->prepared);
    ASSERT_NE(helper->code, nullptr);
    EXPECT_EQ(helper->code->code, TK_BLOCK_OPEN);
    EXPECT_NE(helper->code->partner, nullptr);
    EXPECT_NE(LookupFunction(loaded.record->functions, "main"), nullptr);
    EXPECT_NE(LookupFunction(loaded.record->functions, kGlobalInitName), nullptr);
}

TEST_F(BoundCode, AnyChangedByteFailsTheCheck) {
    std::string data = Encode(kProgram);
    for (size_t i = 0; i < data.size(); i++) {
        std::string damaged = data;
        damaged[i] = char(damaged[i] ^ 0x21);
        EXPECT_FALSE(Decode(damaged)) << "byte " << i;
    }
}

TEST_F(BoundCode, EveryCutIsRefused) {
    std::string data = Encode(kProgram);
    for (size_t n = 0; n < data.size(); n++) EXPECT_FALSE(Decode(data.substr(0, n))) << n;
}

// With the check made to match, the reader's bounds and partner checks must
// hold on their own: any cut body and any changed byte is refused or read
// whole, never past its end (the sanitizer build watches the reads).
TEST_F(BoundCode, DamageBehindAValidCheckIsStillSafe) {
    std::string data = Encode(kProgram);
    std::string body = data.substr(0, data.size() - 6);
    // A cut right after a function's end marker leaves whole functions.
    for (size_t n = 1; n < body.size(); n++) {
        bool wholeFunctions = n >= 2 && body.compare(n - 2, 2, "\xFE\xFF") == 0;
        if (!wholeFunctions) {
            EXPECT_FALSE(Decode(WithCheck(body.substr(0, n)))) << n;
        }
    }
    const uint8_t values[] = {0x00, 0x01, 0x7F, 0xFE, 0xFF};
    for (size_t i = 0; i < body.size(); i++) {
        for (uint8_t v : values) {
            std::string damaged = body;
            damaged[i] = char(v);
            Decode(WithCheck(damaged));
        }
    }
}

TEST_F(BoundCode, RefusesWhatNoTranslationMakes) {
    const std::string function = std::string("\xFF\xFF\x01\x00" "f" "\x00\x00\x00\x00", 9);
    struct Case {
        const char* what;
        std::string tokens;
    } cases[] = {
        {"a call token with a cached callee", std::string("\x0A\x00\x1F\x00\x0B\x00\x02\x00", 8)},
        {"an unknown code", std::string("\x0A\x00\x99\x7F\x0B\x00\x02\x00", 8)},
        {"a brace that is never closed", std::string("\x0A\x00", 2)},
        {"a partner further back than the list", std::string("\x0A\x00\x0B\x00\x05\x00", 6)},
        {"a ')' paired with a '{'", std::string("\x0A\x00\x08\x00\x01\x00", 6)},
        {"a body that does not start with '{'", std::string("\x0E\x00", 2)},
        {"a scalar of the structure type",
         std::string("\x0A\x00\x06\x00\x01\x00\x0B\x00\x02\x00", 10)},
    };
    for (const Case& c : cases) {
        std::string body = function + c.tokens + std::string("\xFE\xFF", 2);
        EXPECT_FALSE(Decode(WithCheck(body))) << c.what;
    }
    std::string good = function + std::string("\x0A\x00\x0B\x00\x01\x00\xFE\xFF", 8);
    EXPECT_TRUE(Decode(WithCheck(good)));
}

// Past what 16 bits hold: more locals than a signed 16-bit slot reaches,
// and a closing brace more than 65535 tokens from its partner. Both must
// come back as they were, not cut short.
TEST_F(BoundCode, WideCountsAndSlotsReadBack) {
    const int32_t kLocals = 40000, kFiller = 70000;
    Instance source(root);
    Token* open = NewToken(nullptr);
    open->code = TK_BLOCK_OPEN;
    Token* last = open;
    for (int32_t i = 0; i < kFiller; i++) {
        last = NewToken(last);
        last->code = TK_SEMICOLON;
    }
    Token* local = NewToken(last);
    local->code = TK_LOCAL;
    local->operand.slot = kLocals - 2;  // the last local, one parameter before it
    Token* close = NewToken(local);
    close->code = TK_BLOCK_CLOSE;
    open->partner = close;
    close->partner = open;
    FunctionRecord* record = NewScriptFunction("wide", open);
    record->prepared = 1;
    record->paramCount = 1;
    record->names = static_cast<char**>(calloc(size_t(kLocals), sizeof(char*)));
    for (int32_t i = 0; i < kLocals; i++) {
        char name[16];
        snprintf(name, sizeof name, "v%d", i);
        record->names[i] = strdup(name);
    }
    record->nameCount = kLocals;
    AddFunction(source.record->functions, record);
    std::string data;
    ASSERT_TRUE(EncodeProgram(source.record, &data));

    Instance loaded(root);
    ASSERT_TRUE(DecodeProgram(loaded.record, reinterpret_cast<const uint8_t*>(data.data()),
                              data.size()));
    FunctionRecord* back = LookupFunction(loaded.record->functions, "wide");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nameCount, kLocals);
    EXPECT_EQ(back->paramCount, 1);
    EXPECT_STREQ(back->names[kLocals - 1], "v39999");
    ASSERT_NE(back->code, nullptr);
    const Token* end = back->code->partner;
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->code, TK_BLOCK_CLOSE);
    ASSERT_EQ(end->prev->code, TK_LOCAL);
    EXPECT_EQ(end->prev->operand.slot, kLocals - 2);
}

// A slot outside the function's parameters and locals is refused: it would
// index past the frame.
TEST_F(BoundCode, RefusesASlotOutsideTheFunction) {
    // one name, no parameters: only slot 0 exists
    const std::string head = std::string("\xFF\xFF\x01\x00" "f" "\x01\x00\x00\x00\x01\x00" "a", 12);
    struct Case {
        const char* what;
        std::string slot;
        bool valid;
    } cases[] = {
        {"slot 0", std::string("\x00\x00", 2), true},
        {"slot 1", std::string("\x01\x00", 2), false},
        {"slot -1", std::string("\xFF\xFF", 2), false},
        {"a wide slot 0", std::string("\x00\x80\x00\x00\x00\x00", 6), true},
        {"a wide slot past the names", std::string("\x00\x80\x00\x00\x01\x00", 6), false},
    };
    for (const Case& c : cases) {
        std::string body = head + std::string("\x0A\x00\x07\x00", 4) + c.slot +
                           std::string("\x0B\x00\x02\x00\xFE\xFF", 6);
        EXPECT_EQ(Decode(WithCheck(body)), c.valid) << c.what;
    }
}

}  // namespace
