// File variables and the standard I/O state: which values name a stream,
// visibility of streams between nested instances, and redirections of a
// standard stream put back onto the parent's file where it had left it.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "frame_helpers.h"
#include "lib/std/stdio_state.h"
#include "values/varlist.h"

namespace {

void Nothing(Interpreter*) {}
const LibFunction kTable[] = {{"probe", Nothing, 0, 0}, {nullptr, nullptr, 0, 0}};

// An instance with its own globals and the standard I/O state.
struct Instance {
    Interpreter interp{};
    VarList globals;
    explicit Instance(Instance* parent = nullptr) {
        InitVarList(&globals, parent ? &parent->globals : nullptr);
        interp.globals = &globals;
        if (parent)
            InheritLibraries(&interp, &parent->interp);
        else
            RegisterLibrary(&interp, kTable, StdioInit, StdioCleanup);
    }
    ~Instance() {
        FreeLibraries(&interp);
        FreeVarList(&globals);
    }
    StdioState* State() { return CurrentStdio(&interp); }
};

// Validates `value` from a built-in called in the instance.
bool Valid(Instance& in, VarRef* value, FileRef* file, std::string* err) {
    TestFrame f("fclose");
    f.interp.libraries = in.interp.libraries;
    f.interp.globals = in.interp.globals;
    testing::internal::CaptureStderr();
    bool ok = ValidateFileVar(&f.interp, value, file);
    *err = testing::internal::GetCapturedStderr();
    return ok;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileVariables, StandardStreamsAreGlobalsOfEachInstance) {
    Instance root;
    const struct { const char* name; FILE* stream; } cases[] = {
        {"stdin", stdin}, {"stdout", stdout}, {"stderr", stderr}};
    for (const auto& c : cases) {
        VarRef* v = FindVar(&root.globals, c.name);
        ASSERT_NE(v, nullptr) << c.name;
        FileRef file;
        std::string err;
        ASSERT_TRUE(Valid(root, v, &file, &err)) << c.name;
        EXPECT_EQ(file.stream, c.stream);
        EXPECT_NE(file.standard, STD_NONE);
    }
    Instance child(&root);
    VarRef* own = FindVar(&child.globals, "stdout");
    EXPECT_NE(own, FindVar(&root.globals, "stdout"));   // made in the child itself
    EXPECT_EQ(GetLong(own), STDOUT_ID);
}

TEST(FileVariables, OnlyLongScalarsNamingAnOpenStreamAreValid) {
    Instance root;
    FILE* stream = tmpfile();
    int32_t id = AddOpenFile(root.State(), stream);
    VarRef* asLong = NewLong(id);
    FileRef file;
    std::string err;
    ASSERT_TRUE(Valid(root, asLong, &file, &err));
    EXPECT_EQ(file.stream, stream);
    EXPECT_EQ(file.standard, STD_NONE);

    VarRef* asFloat = Float(id);
    VarRef* asByte = Byte(STDOUT_ID);
    VarRef* zero = NewLong(0);
    VarRef* array = NewVar(KRO_INT, 1);
    SetLongAt(array, id, 0);
    for (VarRef* bad : {asFloat, asByte, zero, array}) {
        EXPECT_FALSE(Valid(root, bad, &file, &err));
        EXPECT_NE(err.find("5102: File variable is not valid"), std::string::npos) << err;
    }
    // Once unlinked (closed), the value no longer names a stream.
    ASSERT_TRUE(Valid(root, asLong, &file, &err));
    RemoveOpenFile(&file);
    fclose(stream);
    EXPECT_FALSE(Valid(root, asLong, &file, &err));
    for (VarRef* r : {asLong, asFloat, asByte, zero, array}) FreeVar(r);
}

TEST(FileVariables, ValuesAreUniqueAndNestedInstancesSeeTheirParentsStreams) {
    Instance root;
    FILE* outer = tmpfile();
    int32_t outerId = AddOpenFile(root.State(), outer);
    VarRef* outerVar = NewLong(outerId);
    VarRef* innerVar = nullptr;
    {
        Instance child(&root);
        FILE* inner = tmpfile();
        int32_t innerId = AddOpenFile(child.State(), inner);
        EXPECT_NE(innerId, outerId);
        EXPECT_GT(innerId, STDERR_ID);
        innerVar = NewLong(innerId);
        FileRef file;
        std::string err;
        EXPECT_TRUE(Valid(child, outerVar, &file, &err));
        EXPECT_EQ(file.list, root.State());
        EXPECT_TRUE(Valid(child, innerVar, &file, &err));
        EXPECT_FALSE(Valid(root, innerVar, &file, &err));
    }   // the child's streams are closed with it
    FileRef file;
    std::string err;
    EXPECT_FALSE(Valid(root, innerVar, &file, &err));
    EXPECT_TRUE(Valid(root, outerVar, &file, &err));
    FreeVar(outerVar);
    FreeVar(innerVar);
}

// The values count on in the outermost instance: a nested one's closed
// stream does not hand its value to the next open of the parent, and two
// separate outermost instances (programs run one after the other in one
// process) each start from the same first value.
TEST(FileVariables, ValuesCountOnInTheOutermostInstanceOnly) {
    int32_t firstIds[2] = {0, 0};
    for (int32_t& firstId : firstIds) {
        Instance root;
        firstId = AddOpenFile(root.State(), tmpfile());
        int32_t childId = 0;
        {
            Instance child(&root);
            childId = AddOpenFile(child.State(), tmpfile());
        }
        int32_t nextId = AddOpenFile(root.State(), tmpfile());
        EXPECT_NE(childId, firstId);
        EXPECT_NE(nextId, childId);
        EXPECT_NE(nextId, firstId);
    }
    EXPECT_EQ(firstIds[0], firstIds[1]);
}

TEST(Redirection, PutBackRestoresTheParentsFileWithoutTruncatingIt) {
    char outerName[] = "/tmp/stdio_outerXXXXXX";
    char innerName[] = "/tmp/stdio_innerXXXXXX";
    close(mkstemp(outerName));
    close(mkstemp(innerName));
    fflush(stdout);
    {
        Instance root;
        ASSERT_TRUE(RedirectStdStream(root.State(), STD_OUT, outerName, "w"));
        fputs("before ", stdout);
        {
            Instance child(&root);
            EXPECT_EQ(child.State()->standard[STD_OUT].redirectedName,
                      root.State()->standard[STD_OUT].redirectedName);
            ASSERT_TRUE(RedirectStdStream(child.State(), STD_OUT, innerName, "w"));
            fputs("child", stdout);
        }   // the child's redirection ends with it
        fputs("after", stdout);
        fflush(stdout);
        // A failed reopen puts the stream back as the instance found it.
        EXPECT_FALSE(RedirectStdStream(root.State(), STD_OUT, "/nonexistent/dir/x", "w"));
        EXPECT_EQ(root.State()->standard[STD_OUT].redirectedName, nullptr);
        fputs("\n", stdout);
    }
    EXPECT_EQ(ReadFile(outerName), "before after");
    EXPECT_EQ(ReadFile(innerName), "child");
    unlink(outerName);
    unlink(innerName);
}

}  // namespace
