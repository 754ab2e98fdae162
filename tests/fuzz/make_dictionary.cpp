// Writes the fuzzing dictionary to standard output: the language's words and
// operators, and the name of every built-in and library constant as the
// root instance registers them, so the dictionary follows the tables.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "eval/interpreter.h"
#include "frontend/macros.h"
#include "lib/core/library.h"

namespace {

const char* const kWords[] = {
    "if", "else", "while", "do", "for", "switch", "case", "default", "break", "continue",
    "goto", "return", "main", "#define ", "#include ", "{", "}", "(", ")", "[", "]", ";",
    ",", ":", "?", ".", "=", "*=", "/=", "%=", "+=", "-=", "&=", "^=", "|=", "<<=", ">>=",
    "||", "&&", "|", "^", "&", "==", "!=", "<", "<=", ">", ">=", "<<", ">>", "+", "-", "*",
    "/", "%", "!", "~", "++", "--", "//", "/*", "*/", "\"", "'", "\\n", "\\0", "\\x",
    "0x", "1e308", "2147483647", "-2147483648", "4294967296", "0.5", "%d", "%s", "%c", "%f",
    "%x", "%*d", "%.*s", "%99999d", "%n", "%[", "...", "\n", "\r\n",
};

// The text between the quotes of a dictionary entry: quote, backslash and
// anything unprintable escaped.
std::string Quoted(const std::string& word) {
    std::string out = "\"";
    for (unsigned char c : word) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 32 || c > 126) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

int main() {
    std::set<std::string> words(std::begin(kWords), std::end(kWords));
    Interpreter* root = CreateRootInterpreter();
    for (LibraryEntry* e = root->libraries; e; e = e->next)
        for (const LibFunction* f = e->table; f && f->name; f++) words.insert(f->name);
    for (MacroTable* t = root->macros; t; t = t->parent)
        for (MacroEntry* m = t->entries; m; m = m->next) words.insert(m->name);
    DestroyInterpreter(root);
    free(root);
    for (const std::string& word : words) printf("%s\n", Quoted(word).c_str());
    return 0;
}
