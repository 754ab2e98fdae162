// FindCommand and RunCommand: the command search shared by the shell and
// spawn, and the choice between running Kro source here and starting a
// process.
#include "lib/os2/commands.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "frontend/commandwords.h"
#include "values/characters.h"
#include "frontend/sourcefiles.h"
#include "eval/interpreter.h"
#include "reports/errors.h"
#include "host/process_spawn.h"
#include "lib/core/library.h"

constexpr const char* kCommandExts[] = {".KRO", ".COM", ".EXE", ".CMD", ".BAT"};
constexpr const char* kKroExt[] = {".KRO"};

// A name that is an executable file as given is found whatever its
// extension: with a directory part there, else along PATH.
static char* FindExecutableAsGiven(const char* word) {
    if (strchr(word, '/')) return IsRunnableFile(word) ? AbsolutePath(word) : nullptr;
    const char* path = getenv("PATH");
    for (const char* p = path ? path : ""; *p;) {
        size_t length = strcspn(p, ";:");
        if (length > 0 && length <= size_t(kMaxPath)) {
            char candidate[2 * kMaxPath + 2];
            snprintf(candidate, sizeof candidate, "%.*s/%s", int(length), p, word);
            if (IsRunnableFile(candidate)) return AbsolutePath(candidate);
        }
        p += length;
        if (*p) ++p;
    }
    return nullptr;
}

char* FindCommand(Interpreter*, const char* word) {
    char buffer[kMaxPath + 1];
    // No longer word can name a file: refuse it rather than overrun.
    if (strlen(word) > size_t(kMaxPath)) return nullptr;
    strcpy(buffer, word);
    char* name = buffer;
    if (name[0] == '"' || name[0] == '\'') {
        char quote = *name++;
        size_t length = strlen(name);
        if (length > 0 && name[length - 1] == quote) name[length - 1] = 0;
    }
    const char* lists[4] = {".", ProgramDir ? ProgramDir : "", getenv("KROPATH"), getenv("PATH")};
    for (int i = 0; i < 4; ++i) {
        bool kroOnly = i == 2;
        char* found = SearchFile(name, lists[i], kroOnly ? 1 : 5, kroOnly ? kKroExt : kCommandExts);
        if (found) return found;
    }
    return name[0] ? FindExecutableAsGiven(name) : nullptr;
}

static bool IsKroPath(const char* path) {
    size_t length = strlen(path);
    return length >= 5 && strcasecmp(path + length - 4, ".KRO") == 0;
}

static char* CommandWord(const char* commandLine) {
    size_t length = strcspn(commandLine, " \t");
    char* word = static_cast<char*>(CheckedAlloc(length + 1));
    memcpy(word, commandLine, length);
    word[length] = 0;
    return word;
}

// The program runs with its own globals; its words reach _argv as they
// stand (a vector) or split by the command-line rules (a line).
static int RunKroProgram(Interpreter* interp, const char* found, const char* commandLine,
                         char* const* argv, int32_t* status) {
    const int flags = INTERP_FILE | INTERP_NOINHERIT_GLOBAL;
    if (!argv) return RunProgram(interp, commandLine, true, flags, nullptr, status) ? 1 : 0;
    int count = 0;
    while (argv[count]) ++count;
    const char** words = static_cast<const char**>(CheckedCalloc(size_t(count) + 1, sizeof(char*)));
    words[0] = found;
    for (int i = 1; i < count; ++i) words[i] = argv[i];
    ArgumentWords given = {count, words};
    bool ok = RunProgram(interp, found, true, flags, nullptr, status, &given);
    free(words);
    return ok ? 1 : 0;
}

// A line goes to the command processor with the found program in place of
// its first word, passed as $0 so that the path is never parsed as shell
// text; the rest of the line keeps the processor's meaning (redirection,
// pipes), as a line typed at a prompt should.
static int32_t RunLineInProcessor(const char* found, const char* commandLine) {
    const char* processor = getenv("COMSPEC");
    if (!processor || !*processor) processor = "/bin/sh";
    const char* rest = commandLine + strcspn(commandLine, " \t");
    size_t length = strlen(rest) + 8;
    char* script = static_cast<char*>(CheckedAlloc(length));
    snprintf(script, length, "\"$0\"%s", rest);
    char* words[] = {const_cast<char*>(processor), const_cast<char*>("-c"), script,
                     const_cast<char*>(found), nullptr};
    char* processorPath = strchr(processor, '/') ? nullptr : FindExecutableAsGiven(processor);
    int32_t status = StartProgram(processorPath ? processorPath : processor, words, true);
    free(processorPath);
    free(script);
    return status;
}

int RunCommand(Interpreter* interp, int mode, const char* commandLine, char* const* argv,
               int32_t* status) {
    *status = -1;
    char* word = argv ? CheckedStrdup(argv[0] ? argv[0] : "") : CommandWord(commandLine);
    char* found = FindCommand(interp, word);
    free(word);
    if (!found) return 1;
    int result = 1;
    if (IsKroPath(found)) {
        result = RunKroProgram(interp, found, commandLine, argv, status);
    } else {
        ExportEnvironment(interp);
        fflush(nullptr);
        *status = argv ? StartProgram(found, argv, mode != P_NOWAIT)
                       : RunLineInProcessor(found, commandLine);
    }
    free(found);
    return result;
}
