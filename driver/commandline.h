// The command line of zintu2: process-wide program paths, the text
// operations that turn the command text into words, and the usage text.
#pragma once
#include <cstdint>

struct Interpreter;

// How RunProgram reads the text it is given (1 and 2 are INTERP_FILE and
// INTERP_TEXT).
enum SourceKind { SOURCE_FILE = 1, SOURCE_TEXT = 2, SOURCE_GUESS = 3 };

extern char* ProgramDir;   // directory of the started zintu2, with its separator
extern char* ProgramName;  // the rest of that path
extern char* BindTarget;   // executable to write for /BIND=, or null

// Sets ProgramDir/ProgramName from a full path (main uses /proc/self/exe).
void SetProgramPaths(const char* fullPath);
void FreeProgramPaths();
char* ProgramPath();  // new string: ProgramDir followed by ProgramName

// Blanks here are space, tab, LF and CR.
bool IsBlank(char c);
// One of the 28 characters that end a word of Kro source.
bool IsOperatorChar(char c);

void TrimBlanks(char* text);
bool StripQuotes(char* text);
void ParseBindOption(char* text);
char** SplitArguments(const char* text, int* count);
void FreeArguments(int count, char** argv);
void DropDoubledCmd(char* word);
bool IsSourceFileName(int count, char** argv);
void AddDefaultExtension(char** first);
void ShowUsage(Interpreter* interp);

// The command text rebuilt from argv[1..]: words joined by single spaces, a
// word that is empty or holds a space or tab wrapped in double quotes.
char* BuildCommandText(int argc, char** argv);
