// Bound token code: what is written reads back, and data damaged in any
// byte or cut anywhere is refused without reading past its end.
#include <gtest/gtest.h>
#include <cstdlib>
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

}  // namespace
