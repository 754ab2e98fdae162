// libFuzzer target: each input is the text of one Kro program, translated and
// run in this process inside the sandbox, with the process-wide state the
// interpreter touches put back between inputs.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cfenv>
#include <csignal>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "eval/interpreter.h"
#include "frontend/commandwords.h"
#include "host/sandbox.h"
#include "host/signals.h"
#include "lib/std/utilities.h"

extern char** environ;

namespace {

// Wall time a program may run. Mutation makes endless loops often, and each
// costs the whole budget, so it bounds the executions per second; most
// golden scripts end within it even on a busy machine.
constexpr unsigned kRunMilliseconds = 100;
// Script storage a program may hold before it is stopped; well under the
// -rss_limit_mb that run.sh gives.
constexpr size_t kMemoryBudget = size_t(256) << 20;

std::string scratchDir;
std::vector<std::string> writableDirs;
std::string symbolizerDir;
char** originalEnviron;
// The harness's own reports: standard error as it was at the start, since
// libFuzzer's -close_fd_mask sends the programs' output to the null device.
FILE* reports = stderr;
int freeFileBaseline = -1;
size_t storageBaseline = 0;

void Rebase() {
    freeFileBaseline = LowestFreeFile();
    storageBaseline = MemoryInUse();
}

// --- fatal errors -----------------------------------------------------------
// A fatal error (out of memory, a size beyond 4 GiB) jumps back here. The
// run's state is abandoned, not freed: it may be half built. So that the
// leak checker does not report it later, every block the run allocated and
// still holds is marked as ignored; that needs the list of them.
jmp_buf escapePoint;
constexpr size_t kTrackedMax = size_t(1) << 20;
const volatile void** trackedBlocks;
size_t trackedCount = 0;
bool tracking = false;

void OnMalloc(const volatile void* p, size_t) {
    if (tracking && trackedCount < kTrackedMax) trackedBlocks[trackedCount++] = p;
}
void OnFree(const volatile void*) {}

[[noreturn]] void EscapeFatal() { longjmp(escapePoint, 1); }

void AbandonRun() {
    tracking = false;
    for (size_t i = 0; i < trackedCount; i++) {
        const void* p = const_cast<const void*>(trackedBlocks[i]);
        if (__sanitizer_get_ownership(p)) __lsan_ignore_object(p);
    }
    environ = originalEnviron;
    Rebase();
}

// --- budgets ----------------------------------------------------------------
void StopProgram() {
    BreakRequested = 1;
    TerminateRequested = 1;
}

// --- setup ------------------------------------------------------------------
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Absolute(const std::string& path) {
    char* full = realpath(path.c_str(), nullptr);
    std::string result = full ? full : path;
    free(full);
    return result;
}

std::string WithCurrentDir(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char* cwd = getcwd(nullptr, 0);
    std::string result = std::string(cwd ? cwd : ".") + "/" + path;
    free(cwd);
    return result;
}

// The run leaves the working directory for the scratch one, after which
// libFuzzer would not find the inputs and directories named relative to
// where it started: give it full paths.
void MakePathsAbsolute(int argc, char** argv) {
    static std::vector<std::string> rewritten;
    rewritten.reserve(size_t(argc));
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg[0] != '-') {
            rewritten.push_back(WithCurrentDir(arg));
        } else {
            size_t equals = arg.find('=');
            bool isPath = arg.rfind("-artifact_prefix=", 0) == 0 ||
                          arg.rfind("-exact_artifact_path=", 0) == 0;
            if (!isPath) continue;
            rewritten.push_back(arg.substr(0, equals + 1) + WithCurrentDir(arg.substr(equals + 1)));
        }
        argv[i] = rewritten.back().data();
    }
}

// libFuzzer writes new inputs to the corpus directories and findings beside
// the artifact prefix (or the working directory): those stay writable.
void NoteWritableDirs(int argc, char** argv) {
    bool artifactsNamed = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg[0] != '-') {
            writableDirs.push_back(Absolute(arg));
            continue;
        }
        for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
            size_t n = strlen(flag);
            if (arg.compare(0, n, flag) != 0) continue;
            std::string value = arg.substr(n);
            bool isDir = !value.empty() && value.back() == '/';
            writableDirs.push_back(Absolute(isDir ? value : DirectoryOf(value)));
            artifactsNamed = true;
        }
    }
    if (!artifactsNamed) writableDirs.push_back(Absolute("."));
}

// The sanitizers start their symbolizer to print reports: the one program
// the sandbox lets start. Its real directory, or empty when there is none.
std::string SymbolizerDir() {
    if (const char* given = getenv("ASAN_SYMBOLIZER_PATH"))
        if (given[0]) return DirectoryOf(Absolute(given));
    const char* path = getenv("PATH");
    std::string list = path ? path : "";
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string candidate = list.substr(start, end - start) + "/llvm-symbolizer";
        if (access(candidate.c_str(), X_OK) == 0) return DirectoryOf(Absolute(candidate));
        start = end + 1;
    }
    return "";
}

void MakeScratch() {
    const char* given = getenv("ZINTU_FUZZ_SCRATCH");
    if (given && given[0]) {
        scratchDir = Absolute(given);
        return;
    }
    char name[] = "/tmp/zintu2-fuzz-XXXXXX";
    if (mkdtemp(name)) scratchDir = name;
}

// Entered at the first input, not at initialisation: libFuzzer's own driver
// modes (-jobs, -minimize_crash) start programs and never run an input.
void EnterOnce() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    std::vector<const char*> writable;
    for (const std::string& dir : writableDirs) writable.push_back(dir.c_str());
    writable.push_back(nullptr);
    if (scratchDir.empty() ||
        !EnterSandbox(scratchDir.c_str(), writable.data(),
                      symbolizerDir.empty() ? nullptr : symbolizerDir.c_str())) {
        fprintf(reports, "fuzz_kro: cannot enter the scratch directory \"%s\"\n",
                scratchDir.c_str());
        abort();
    }
    if (!SandboxKernelConfined())
        fprintf(reports, "fuzz_kro: kernel confinement unavailable; built-ins are confined only\n");
    std::string programPath = scratchDir + "/zintu2";
    SetProgramPaths(programPath.c_str());
    SetFatalEscape(EscapeFatal);
    SetMemoryBudget(kMemoryBudget, StopProgram);
    trackedBlocks = static_cast<const volatile void**>(calloc(kTrackedMax, sizeof(void*)));
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    Rebase();
}

// --- one input --------------------------------------------------------------
void ResetProcessState() {
    BreakRequested = 0;
    TerminateRequested = 0;
    environ = originalEnviron;
    SeedRandom(1);
    fesetenv(FE_DFL_ENV);
    clearerr(stdin);
    clearerr(stdout);
    clearerr(stderr);
    ResetScratch();
}

// A run that ends cleanly must leave no file open and no script storage
// held. The interpreter makes a few things once per process on first use,
// so a difference counts only if a second run of the same input makes it
// again; then it is reported as a crash of this input.
bool LeftNothing() {
    return LowestFreeFile() == freeFileBaseline && MemoryInUse() == storageBaseline;
}

void ReportLeftovers() {
    if (LowestFreeFile() != freeFileBaseline)
        fprintf(reports, "fuzz_kro: the program left file %d open\n", freeFileBaseline);
    if (MemoryInUse() != storageBaseline)
        fprintf(reports, "fuzz_kro: %zu bytes of script storage were not freed\n",
                MemoryInUse() - storageBaseline);
    abort();
}

// False when the run ended by a fatal error (its state abandoned).
bool RunText(const char* text) {
    trackedCount = 0;
    tracking = true;
    Interpreter* root = CreateRootInterpreter();
    StartRunBudget(kRunMilliseconds, StopProgram);
    bool clean = setjmp(escapePoint) == 0;
    if (clean) {
        int32_t exitCode = 0;
        RunProgram(root, text, true, INTERP_TEXT, nullptr, &exitCode);
        StopRunBudget();
        tracking = false;
        DestroyInterpreter(root);
        free(root);
        fflush(stdout);
    } else {
        StopRunBudget();
        AbandonRun();
    }
    ResetProcessState();
    return clean;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    originalEnviron = environ;
    // The interpreter takes these at start-up, and libFuzzer keeps a handler
    // it finds: give them back so that Ctrl+C and SIGTERM stop the fuzzer
    // (the run budget is what ends a program).
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    if (FILE* copy = fdopen(dup(2), "w")) {
        setvbuf(copy, nullptr, _IONBF, 0);
        reports = copy;
    }
    MakePathsAbsolute(*argc, *argv);
    NoteWritableDirs(*argc, *argv);
    MakeScratch();
    symbolizerDir = SymbolizerDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterOnce();
    // The program is text: it ends at the first zero byte, as a file would
    // be read by the translator.
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(strlen(text.c_str()));
    if (RunText(text.c_str()) && !LeftNothing()) {
        Rebase();
        if (RunText(text.c_str()) && !LeftNothing()) ReportLeftovers();
    }
    return 0;
}
