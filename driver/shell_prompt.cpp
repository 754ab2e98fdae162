// The shell's prompt: PROMPT with its $ codes, or "[Zintu  $P]: ".
#include <cstdio>
#include <cstdlib>
#include "driver/shell_internal.h"
#include "frontend/sourcefiles.h"

namespace {

const char kDefaultPrompt[] = "[Zintu  $P]: ";

// The working directory as an absolute path, or an empty string when AbsolutePath returns null.
std::string CurrentDirectory() {
    char* path = AbsolutePath(".");
    std::string text = path ? path : "";
    free(path);
    return text;
}

}  // namespace

std::string PromptText() {
    const char* format = getenv("PROMPT");
    if (format == nullptr) format = kDefaultPrompt;
    std::string text;
    // Characters other than $ are copied; each $ turns the next character into a code.
    for (const char* p = format; *p; p++) {
        if (*p != '$') {
            text += *p;
            continue;
        }
        // A $ at the very end ends the prompt.
        if (*++p == 0) break;
        // Codes are matched in either case, and an unknown code is copied itself, so "$$" gives
        // "$"; for example, "$P$G" in /home gives "/home>".
        switch (*p) {
        case 'e': case 'E': text += '\x1b'; break;
        case 'g': case 'G': text += '>'; break;
        case 'h': case 'H': text += '\b'; break;
        case 'p': case 'P': text += CurrentDirectory(); break;
        default: text += *p; break;
        }
    }
    return text;
}

// There is no newline, so input follows on the prompt's row, and the flush shows the prompt before
// input is read.
void ShowPrompt() {
    std::string text = PromptText();
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}
