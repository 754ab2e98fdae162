// The tokenizer: one pass over a Kro source (file or text) that builds the
// token lists of its functions and its global code into an instance's
// function table.
#pragma once

struct Interpreter;

// With isFile set, *source is a file name searched by the source rules; on
// success it is replaced by a fresh copy of the found path (the old string
// is freed). Otherwise *source is Kro text and stays as it is. Functions go
// into interp->functions, the global code last as ":Global Initialization:".
// Returns false after a reported error.
bool Tokenize(Interpreter* interp, char** source, bool isFile);

// The load steps of a program run.
bool LoadSourceFile(Interpreter* interp, char** path);
bool LoadSourceText(Interpreter* interp, const char* text);

// Deepest stack of included files and macro texts: a macro whose text names
// itself, directly or through others, stops here with message 1007.
constexpr int kMaxSourceDepth = 200;
