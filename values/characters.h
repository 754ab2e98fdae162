// Character classes shared by value conversion, the front end and the
// command line.
#pragma once

// Blanks here are space, tab, LF and CR.
bool IsBlank(char c);
// One of the 28 characters that end a word of Kro source.
bool IsOperatorChar(char c);
