// Environment variables as globals: the forms an environment string is read
// in, writing back into the table, and the update file in both forms.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include "helpers.h"
#include "values/conversions.h"
#include "values/environment.h"

namespace {

// Fixture holding one interpreter and one environment list. Each test builds the list through
// Start or CreateEnvironmentList, and TearDown frees it and unlinks every name TempName gave out.
// Tests that free the list themselves set env to nullptr afterwards, so TearDown never receives a
// pointer that was already freed.
struct Environment : testing::Test {
    Interpreter interp{};
    VarList* env = nullptr;
    // Paths given out by TempName, unlinked in TearDown whether or not the test ever created them.
    std::vector<std::string> files;

    // Builds an array shaped like environ, char pointers ending in nullptr, from the literals. The
    // const_cast is there because the list creator takes non-const char pointers. The list is also
    // stored in interp.environment, so calls that are given only the interpreter, such as ESet,
    // work on this list.
    void Start(std::vector<const char*> strings) {
        std::vector<char*> array;
        for (const char* s : strings) array.push_back(const_cast<char*>(s));
        array.push_back(nullptr);
        env = CreateEnvironmentList(array.data(), false);
        interp.environment = env;
    }
    void TearDown() override {
        FreeEnvironmentList(env);
        for (auto& f : files) unlink(f.c_str());
    }
    VarRef* Get(const char* name) { return GetEnvVar(env, &interp, name); }
    // EncodeValueText hands back a buffer that is released here with free, or null; null becomes
    // the empty string.
    std::string Encoded(VarRef* r) {
        char* text = EncodeValueText(r);
        std::string s = text ? text : "";
        free(text);
        return s;
    }
    // Copies the raw NAME=value strings of the list's table in their stored order, which the
    // update tests compare whole.
    std::vector<std::string> Table() {
        std::vector<std::string> out;
        for (int i = 0; i < env->envTable->count; i++) out.push_back(env->envTable->vars[i]);
        return out;
    }
    // The process id in the name keeps runs in parallel from sharing a file, and registering the
    // name gets it removed in TearDown.
    std::string TempName(const char* suffix) {
        std::string name = testing::TempDir() + "eset_" + std::to_string(getpid()) + suffix;
        files.push_back(name);
        return name;
    }
    // A file that cannot be opened reads as the empty string, because nothing can be streamed from
    // its rdbuf.
    static std::string Slurp(const std::string& name) {
        std::ifstream in(name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// A value becomes a literal only when the whole of it parses as one: 0x10 gives integer 16, 1.5 a
// float encoded with six decimals, {1, 2} an integer array, a double-quoted string its text with
// \t decoded, and 'x' a single byte. Trailing characters ("12abc", "12 "), inf, a path, and the
// empty value all stay text.
TEST_F(Environment, ValuesAreReadAsLiteralsOrText) {
    Start({"COUNT=5", "HEX=0x10", "MIXED=12abc", "RATE=1.5", "LIST={1, 2}", "QUOTED=\"a\\tb\"",
           "CHAR='x'", "DIRS=C:\\OS2;C:\\", "INF=inf", "SPACE=12 ", "EMPTY="});
    // dims is 0 for a scalar and 1 for text or a list; encoded is what EncodeValueText gives for
    // the value.
    struct { const char* name; int type; int dims; const char* encoded; } cases[] = {
        {"COUNT", KRO_INT, 0, "5"},        {"HEX", KRO_INT, 0, "16"},
        {"MIXED", KRO_BYTE, 1, "12abc"},   {"RATE", KRO_FLOAT, 0, "1.500000"},
        {"LIST", KRO_INT, 1, "{1,2}"},     {"QUOTED", KRO_BYTE, 1, "a\tb"},
        {"CHAR", KRO_BYTE, 0, "'x'"},      {"DIRS", KRO_BYTE, 1, "C:\\OS2;C:\\"},
        {"INF", KRO_BYTE, 1, "inf"},       {"SPACE", KRO_BYTE, 1, "12 "},
        {"EMPTY", KRO_BYTE, 1, ""},
    };
    for (auto& c : cases) {
        VarRef* r = Get(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->block->type, c.type) << c.name;
        EXPECT_EQ(RemainingDims(r), c.dims) << c.name;
        EXPECT_EQ(Encoded(r), c.encoded) << c.name;
    }
    EXPECT_EQ(GetByte(Get("CHAR")), 'x');
    // Names match without regard to case, and a second lookup returns the same VarRef as the
    // first.
    EXPECT_EQ(Get("COUNT"), Get("count"));   // looked up once, any case
}

// Dots build structure members and brackets build arrays: DATA.LIST[1]=2 makes a two-element list
// whose element 0 is 0. The member lookup for "name" finds NAME.
TEST_F(Environment, MembersAndIndexesBuildStructuresAndArrays) {
    Start({"DATA.NAME=x", "DATA.SIZE=3", "DATA.LIST[1]=2", "Path=/bin", "M[0]={1,2}",
           "M[1]={3,4}", "S[2].K=7"});
    VarRef* data = Get("DATA");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->block->type, KRO_STRUCT);
    MemberList* members = GetMembers(data);
    EXPECT_EQ(TextOf(FindMember(members, "name", 0, 0, 0)), "x");
    EXPECT_EQ(GetLong(FindMember(members, "SIZE", 0, 0, 0)), 3);
    VarRef* list = FindMember(members, "LIST", 0, 0, 0);
    EXPECT_EQ(GetLongAt(list, 0), 0);
    EXPECT_EQ(GetLongAt(list, 1), 2);
    // Each of M[0] and M[1] holds a two-element list, so M has two dimensions.
    EXPECT_EQ(RemainingDims(Get("M")), 2);
    EXPECT_EQ(TextOf(Get("PATH")), "/bin");
    VarRef* s = Get("S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->block->type, KRO_STRUCT);
    EXPECT_EQ(RemainingDims(s), 1);

    // Every name is written back in upper case (Path becomes PATH), and an indexed entry whose
    // element holds a single number is re-encoded as one whole list, DATA.LIST={0,2}.
    UpdateEnvironment(env);
    EXPECT_EQ(Table(), (std::vector<std::string>{"DATA.NAME=x", "DATA.SIZE=3",
                                                 "DATA.LIST={0,2}", "M[0]={1,2}", "M[1]={3,4}",
                                                 "PATH=/bin", "S[2].K=7"}));
}

// Each string is malformed: an empty member, a member starting with a digit, a non-numeric,
// unclosed or empty index, or no '='. The lookup fails, and stderr reports error 6090 together
// with the string.
TEST_F(Environment, MalformedStringsFailWith6090) {
    const char* bad[] = {"BAD.=1", "BAD.1X=2", "BAD[X]=1", "BAD[1=2", "BAD.", "BAD[1]", "BAD[]=1"};
    for (const char* s : bad) {
        Start({s});
        testing::internal::CaptureStderr();
        EXPECT_EQ(Get("BAD"), nullptr) << s;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ErrorNumber(err), 6090) << s;
        EXPECT_NE(err.find(s), std::string::npos);
        // The list is freed each round so that the next Start does not leak it.
        FreeEnvironmentList(env);
        env = nullptr;
        // The status is reset so that the next case starts with a running interpreter.
        interp.status = STATUS_RUNNING;
    }
}

// A chain of 100 members is accepted and one of 100000 is refused with 6090, so the depth limit
// lies between the two.
TEST_F(Environment, ADeepChainOfMembersIsRefused) {
    std::string deep = "DEEP";
    for (int i = 0; i < 100000; i++) deep += ".a";
    deep += "=1";
    std::string shallow = "SHALLOW";
    for (int i = 0; i < 100; i++) shallow += ".a";
    shallow += "=1";
    Start({deep.c_str(), shallow.c_str()});
    EXPECT_NE(Get("SHALLOW"), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Get("DEEP"), nullptr);
    EXPECT_EQ(ErrorNumber(testing::internal::GetCapturedStderr()), 6090);
}

// Only variables the program looked up are rewritten. Unread strings keep their places at the
// front, and the read ones follow. An undefined variable (GONE) and an empty text (BLANK) are
// dropped. RATE, although only read, is re-encoded as 1.500000. NEW, which is absent from the
// environment, is not added.
TEST_F(Environment, UpdateRewritesOnlyTheProgramsVariables) {
    Start({"COUNT=5", "RATE=1.5", "GONE=1", "other=x", "KEEP=y", "BLANK=z"});
    VarRef* count = Get("COUNT");
    SetLong(count, GetLong(count) + 1);
    Get("RATE");
    Undefine(Get("GONE"));
    VarRef* blank = Get("BLANK");
    PutByte(blank, 0, 0);   // now the empty text
    Get("NEW");             // not in the environment: stays undefined
    UpdateEnvironment(env);
    EXPECT_EQ(Table(), (std::vector<std::string>{"other=x", "KEEP=y", "COUNT=6", "RATE=1.500000"}));
}

// CreateEnvironmentList() with no arguments reads the process environment. Setting a variable
// leaves getenv unchanged until UpdateEnvironment publishes the table, and freeing the list gives
// the process its earlier value back.
TEST_F(Environment, UpdatePublishesTheTable) {
    setenv("ZINTU_TEST_COUNT", "5", 1);
    env = CreateEnvironmentList();
    interp.environment = env;
    VarRef* count = Get("ZINTU_TEST_COUNT");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(GetLong(count), 5);
    SetLong(count, 6);
    EXPECT_STREQ(getenv("ZINTU_TEST_COUNT"), "5");
    UpdateEnvironment(env);
    EXPECT_STREQ(getenv("ZINTU_TEST_COUNT"), "6");
    FreeEnvironmentList(env);
    env = nullptr;
    EXPECT_STREQ(getenv("ZINTU_TEST_COUNT"), "5");   // the process's own again
    unsetenv("ZINTU_TEST_COUNT");
}

// Each form first erases every variable that was read, using the name as spelled in the
// environment (Path), and then assigns those still defined, using the upper-case name. A .cmd name
// gives SET lines. A .sh name gives unset/export, with values in single quotes, ' written as '\''
// and $ left alone. A dotted name, which is no shell name, appears only as a comment. NAME is
// undefined, so it has only its erase line, and OTHER, never read, does not appear.
TEST_F(Environment, UpdateFileInBothForms) {
    Start({"COUNT=5", "Path=/bin", "OTHER=1", "DATA.SIZE=3", "NAME=old", "Q=x"});
    SetLong(Get("COUNT"), 6);
    Get("PATH");
    Get("DATA");
    Undefine(Get("NAME"));
    VarRef* q = Get("Q");
    // Builds a terminated text value and assigns it to Q; Assign reports success with 1, after
    // which the temporary is freed.
    VarRef* text = AllocVarRef();
    NewVar(text, KRO_BYTE, 1);
    MakeString(text->block);
    const char* quoted = "it's $HOME";
    PutData(text, quoted, 0, int32_t(strlen(quoted) + 1));
    ASSERT_EQ(Assign(q, &interp, text), 1);
    FreeVar(text);

    std::string set = TempName(".cmd");
    ASSERT_EQ(WriteESetFile(env, &interp, set.c_str()), 1);
    EXPECT_EQ(Slurp(set),
              "SET COUNT=\nSET Path=\nSET DATA.SIZE=\nSET NAME=\nSET Q=\n"
              "SET COUNT=6\nSET PATH=/bin\nSET DATA.SIZE=3\nSET Q=it's $HOME\n");

    std::string sh = TempName(".sh");
    interp.environment = env;
    ASSERT_EQ(ESet(&interp, sh.c_str()), 1);
    EXPECT_EQ(Slurp(sh),
              "unset COUNT\nunset Path\n# DATA.SIZE=\nunset NAME\nunset Q\n"
              "export COUNT='6'\nexport PATH='/bin'\n# DATA.SIZE=3\nexport Q='it'\\''s $HOME'\n");
}

// In the .cmd form a newline becomes a space, so the value cannot start a second command line. In
// the .sh form the newline stays inside the single quotes, where the shell keeps it as part of the
// value.
TEST_F(Environment, LineBreaksNeverStartANewLine) {
    Start({"V=1"});
    VarRef* v = Get("V");
    VarRef* text = AllocVarRef();
    NewVar(text, KRO_BYTE, 1);
    MakeString(text->block);
    const char* value = "a\nrm -rf x";
    PutData(text, value, 0, int32_t(strlen(value) + 1));
    ASSERT_EQ(Assign(v, &interp, text), 1);
    FreeVar(text);
    std::string set = TempName(".cmd");
    ASSERT_EQ(WriteESetFile(env, &interp, set.c_str()), 1);
    EXPECT_EQ(Slurp(set), "SET V=\nSET V=a rm -rf x\n");
    std::string sh = TempName(".sh");
    ASSERT_EQ(WriteESetFile(env, &interp, sh.c_str()), 1);
    EXPECT_EQ(Slurp(sh), "unset V\nexport V='a\nrm -rf x'\n");
}

// WriteESetAtEnd writes to the file named by ZINTU_ESET, in the shell form because the name ends
// in .sh. With an empty name the status stays running.
TEST_F(Environment, TheEndOfTheRunWritesTheFileNamedByZintuEset) {
    std::string name = TempName(".sh");
    setenv("ZINTU_ESET", name.c_str(), 1);
    setenv("ZINTU_TEST_N", "1", 1);
    env = CreateEnvironmentList();
    interp.environment = env;
    SetLong(Get("ZINTU_TEST_N"), 2);
    WriteESetAtEnd(&interp);
    EXPECT_EQ(Slurp(name), "unset ZINTU_TEST_N\nexport ZINTU_TEST_N='2'\n");
    // An empty name names no file: nothing is written and nothing reported.
    unlink(name.c_str());
    // The list is rebuilt after ZINTU_ESET changes.
    FreeEnvironmentList(env);
    setenv("ZINTU_ESET", "", 1);
    env = CreateEnvironmentList();
    interp.environment = env;
    WriteESetAtEnd(&interp);
    EXPECT_EQ(interp.status, STATUS_RUNNING);
    FreeEnvironmentList(env);
    env = nullptr;
    unsetenv("ZINTU_ESET");
    unsetenv("ZINTU_TEST_N");
}

// The directory does not exist, so opening the file fails: the call returns 0, error 6002 names
// the path, and no file appears.
TEST_F(Environment, UnopenableFileRaises6002) {
    Start({"A=1"});
    Get("A");
    std::string name = testing::TempDir() + "no_such_dir_zintu/eset.cmd";
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteESetFile(env, &interp, name.c_str()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ErrorNumber(err), 6002);
    EXPECT_NE(err.find(name), std::string::npos);
    EXPECT_NE(access(name.c_str(), F_OK), 0);
}

} // namespace
