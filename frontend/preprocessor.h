// The preprocessor: #include and #define, run by the tokenizer at the point
// where they stand.
#pragma once

struct Interpreter;
struct SourceInput;

// Reads the directive at the '#' under the cursor of *top and runs it. An
// #include pushes the included file on *top. Returns false after a
// reported error.
bool HandleDirective(SourceInput** top, Interpreter* interp);
