// Character classes shared by value conversion, the front end and the
// command line.
#include "values/characters.h"
#include <cstring>

constexpr char kOperatorChars[] = "+-<>&|=!*/%^~?:,{};()[].'\"`#";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsOperatorChar(char c) { return c != 0 && strchr(kOperatorChars, c) != nullptr; }

