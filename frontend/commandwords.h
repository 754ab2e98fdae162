// The command text as words, and the process-wide paths of the running
// program, shared by the driver and RunProgram.
#pragma once
#include <cstddef>
#include <cstdint>
#include "frontend/process_state.h"   // ProgramDir, ProgramName, BindTarget

// Sets ProgramDir/ProgramName from a full path (main uses the executable's own).
void SetProgramPaths(const char* fullPath);
void FreeProgramPaths();
char* ProgramPath();  // new string: ProgramDir followed by ProgramName

// A new string of the first `length` characters of text.
char* CopyRange(const char* text, size_t length);

void TrimBlanks(char* text);
// Takes a leading "/BIND=target" off the text into BindTarget.
void ParseBindOption(char* text);
bool StripQuotes(char* text);
char** SplitArguments(const char* text, int* count);
void FreeArguments(int count, char** argv);
void DropDoubledCmd(char* word);
bool IsSourceFileName(int count, char** argv);
void AddDefaultExtension(char** first);

// The command text rebuilt from argv[1..]: words joined by single spaces, a
// word that is empty or holds a space or tab wrapped in double quotes.
char* BuildCommandText(int argc, char** argv);
