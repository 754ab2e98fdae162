// What the parts of the shell share: the prompt, the two ways of reading a
// line, and the filter functions that scripts register.
#pragma once
#include <string>

struct Interpreter;

// The prompt as PROMPT (or the default) expands it.
std::string PromptText();
void ShowPrompt();

// One line typed at the terminal, edited with the cursor keys; false when
// there is none (end of input, termination).
bool EditLine(Interpreter* shell, std::string* line);
// One line of input that is not a terminal, read as it is.
bool ReadPlainLine(std::string* line);

// The editor's state as the character filter sees and may change it.
struct KeyState {
    std::string line;
    int cursor;
    int key;
    bool extended;
    bool printable;
};

// Defines _SHELL_ and registers the shell's table (ShellFilterCommand,
// ShellFilterCharacter) in the shell's instance, which keeps the filters.
void RegisterShellTable(Interpreter* root);
bool HasCommandFilter(const Interpreter* shell);
void FilterCommand(Interpreter* shell, std::string* line);
bool WantsCharacterFilter(const Interpreter* shell, bool printable);
// What the character filter asks of the editor.
enum FilterOutcome {
    FILTER_GO_ON,    // handle the key as the state now holds it
    FILTER_REDRAW,   // the same, after writing the line again
    FILTER_FAILED    // an error was reported: the prompt and line start afresh
};
FilterOutcome FilterCharacter(Interpreter* shell, KeyState* state);
