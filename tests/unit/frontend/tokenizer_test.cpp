// Token lists produced from Kro text: codes, partners, literal joining,
// function cut-out, and every translation error.
#include <gtest/gtest.h>
#include "reports/errors.h"
#include "helpers.h"
#include "tempdir.h"

namespace {

// Loads one Kro text into a fresh TestInstance. Tests can then read the load's success, everything
// it printed and the rendered token list of any registered function.
struct Translated {
    TestInstance instance;
    bool ok;
    std::string err;
    // Stderr is captured around the whole LoadSourceText call, so err holds every message the load
    // printed, including the leading and trailing newlines that the error tests compare.
    explicit Translated(const std::string& text) {
        testing::internal::CaptureStderr();
        ok = LoadSourceText(instance.interp, text.c_str());
        err = testing::internal::GetCapturedStderr();
    }
    std::string Global() const {
        FunctionRecord* r = instance.Function(kGlobalInitName);
        return r ? Render(Head(r->code)) : "<none>";
    }
    std::string Function(const char* name) const {
        FunctionRecord* r = instance.Function(name);
        return r ? Render(Head(r->code)) : "<none>";
    }
};

// A source text paired with the exact Render output expected for the global code.
struct Case {
    const char* source;
    const char* tokens;
};

// Each source must load cleanly, render exactly as listed and keep its partner links mutual. For
// example, in "f(a, g(b, c), (d, e))" each call opening renders as "f(" and its close as ")c", and
// commas directly inside a call render as ",a". The comma inside the plain grouping "(d, e)" stays
// ",". The expected texts also separate the conditional colon ":?" from the CASE colon ":case",
// and show that "a &&= b" splits into "&&" and "=".
TEST(Tokenizer, TokenCodes) {
    const Case cases[] = {
        {"x = 1;", "{ x = #1 ; }"},
        {"goto end;", "{ goto end ; }"},
        {"s.name", "{ s .name }"},
        {"s.f(x)", "{ s .f ( x ) }"},
        {"f(a, g(b, c), (d, e))", "{ f( a ,a g( b ,a c )c ,a ( d , e ) )c }"},
        {"i++ + j", "{ i ++ u+ j }"},
        {"a - -b", "{ a - u- b }"},
        {"x += 1; (y) -= 2", "{ x += #1 ; ( y ) -= #2 }"},
        {"x = -=y", "{ x = u- = y }"},
        {"a[i] - 1", "{ a [ i ] - #1 }"},
        {"a <<= 2 >>= 3 << >> && || == != <= >= !", "{ a <<= #2 >>= #3 << >> && || == != <= >= ! }"},
        {"a &&= b", "{ a && = b }"},
        {"a %= b *= c /= d &= e ^= f |= g ~h", "{ a %= b *= c /= d &= e ^= f |= g ~ h }"},
        {"a % b * c / d & e ^ f | g < h > i", "{ a % b * c / d & e ^ f | g < h > i }"},
        {"If WHILE Return For else do switch Break continue", "{ IF WHILE RETURN FOR ELSE DO SWITCH BREAK CONTINUE }"},
        {"a\\b x$ _tmp @q", "{ a\\b x$ _tmp @q }"},
        {"2abc", "{ #2 abc }"},
        {"017 08 0x1F .5 1e3", "{ #15 #8f #31 #0.5f #1000f }"},
        {"f\n(x)", "{ f( x )c }"},
        {"/* a /* b */ c */ x", "{ x }"},
        {"x // comment ) \ny", "{ x y }"},
        {"x ? y : z", "{ x ? y :? z }"},
        {"a ? b : c ? d : e", "{ a ? b :? c ? d :? e }"},
        {"x ? f(a) : (b)", "{ x ? f( a )c :? ( b ) }"},
        {"switch (a) { case 1: b; default: c; }",
         "{ SWITCH ( a ) { CASE #1 :case b ; DEFAULT :case c ; } }"},
        {"case x ? 1 : 2: y", "{ CASE x ? #1 :? #2 :case y }"},
        {"lbl: x; goto lbl;", "{ lbl: x ; goto lbl ; }"},
        {"{ inner: ; }", "{ { inner: ; } }"},
    };
    for (const Case& c : cases) {
        Translated t(c.source);
        EXPECT_TRUE(t.ok) << c.source << "\n" << t.err;
        EXPECT_EQ(t.Global(), c.tokens) << c.source;
        // The global record is dereferenced directly, because the load was expected to succeed in
        // the lines above.
        EXPECT_TRUE(PartnersMutual(t.instance.Function(kGlobalInitName)->code)) << c.source;
    }
}

TEST(Tokenizer, Literals) {
    const Case cases[] = {
        {"\"abc\" \"def\"", "{ \"abcdef\" }"},
        {"\"abc\"\n\n\"def\"", "{ \"abcdef\" }"},
        {"'a' \"bc\"", "{ \"abc\" }"},
        {"\"ab\" 'c'", "{ \"abc\" }"},
        {"\"ab\" 'c' \"d\"", "{ \"abcd\" }"},
        {"'a' 'b'", "{ {a,b} }"},
        {"'ab'", "{ {a,b} }"},
        {"'a'", "{ 'a' }"},
        {"\"\"", "{ \"\" }"},
        {"`a\\tb`", "{ \"a\\tb\" }"},
        {"\"a\\tb\"", "{ \"a\tb\" }"},
        {"\"a\\\"b\"", "{ \"a\"b\" }"},
        {"\"#include\" '/*'", "{ \"#include/*\" }"},
        {"1 \"a\"", "{ #1 \"a\" }"},
        {"\"a\" 1", "{ \"a\" #1 }"},
    };
    for (const Case& c : cases) {
        Translated t(c.source);
        EXPECT_TRUE(t.ok) << c.source << "\n" << t.err;
        EXPECT_EQ(t.Global(), c.tokens) << c.source;
    }
}

// One statement holds a call, an index, a grouping, a conditional and an empty block. Walking the
// whole list checks that every opening kind's partner carries its matching closing code.
TEST(Tokenizer, PartnersLinkBracketPairs) {
    Translated t("x = f(a[1], (b ? c : d)); { }");
    EXPECT_TRUE(t.ok);
    // The head is the block opening that wraps the whole global code, as every rendering in these
    // tests starts with "{".
    const Token* head = Head(t.instance.Function(kGlobalInitName)->code);
    EXPECT_EQ(head->code, TK_BLOCK_OPEN);
    for (const Token* k = head; k; k = k->next) {
        switch (k->code) {
        case TK_CALL_NAMED: EXPECT_EQ(k->partner->code, TK_CALL_CLOSE); break;
        case TK_INDEX_OPEN: EXPECT_EQ(k->partner->code, TK_INDEX_CLOSE); break;
        case TK_GROUP_OPEN: EXPECT_EQ(k->partner->code, TK_GROUP_CLOSE); break;
        case TK_COND: EXPECT_EQ(k->partner->code, TK_COND_COLON); break;
        case TK_BLOCK_OPEN: EXPECT_EQ(k->partner->code, TK_BLOCK_CLOSE); break;
        default: break;
        }
    }
    EXPECT_TRUE(PartnersMutual(head));
}

// Definitions are removed from the global code into their own records. The "void" before main
// stays behind as an ordinary global token. In the record, the parameter commas are gone ("f( a b
// )c"). The name "F" finds the record defined as f.
TEST(Tokenizer, FunctionsAreCutOut) {
    Translated t("void main() { x; }\ny; f(a, b) { return a; } z;");
    ASSERT_TRUE(t.ok) << t.err;
    EXPECT_EQ(t.Global(), "{ void y ; z ; }");
    EXPECT_EQ(t.Function("main"), "main( )c { x ; }");
    EXPECT_EQ(t.Function("F"), "f( a b )c { RETURN a ; }");
    FunctionRecord* f = t.instance.Function("f");
    // The record's code points at the body's "{", yet Head renders from "f(". So Head walks back
    // to the name and parameters that precede the body.
    EXPECT_EQ(f->code->code, TK_BLOCK_OPEN);
    EXPECT_EQ(f->kind, FUNCTION_SCRIPT);
    EXPECT_EQ(f->prepared, 0);
    // The global code is registered last, at the head of the table.
    EXPECT_STREQ(t.instance.interp->functions->head->record->name, kGlobalInitName);
}

// A "{" after an if condition, after an assigned call, or nested inside another block does not
// start a definition. So no records named f or g may appear.
TEST(Tokenizer, BlocksThatAreNotDefinitions) {
    const Case cases[] = {
        {"if (f()) { x; }", "{ IF ( f( )c ) { x ; } }"},
        {"x = f() { y; }", "{ x = f( )c { y ; } }"},
        {"{ g() { y; } }", "{ { g( )c { y ; } } }"},
    };
    for (const Case& c : cases) {
        Translated t(c.source);
        EXPECT_TRUE(t.ok) << c.source << t.err;
        EXPECT_EQ(t.Global(), c.tokens) << c.source;
        EXPECT_EQ(t.instance.Function("f"), nullptr);
        EXPECT_EQ(t.instance.Function("g"), nullptr);
    }
}

// A second load that defines the same name in another case creates a new record. The old record's
// token list is left intact.
TEST(Tokenizer, LaterDefinitionReplacesAndOldRecordStaysValid) {
    Translated t("f() { 1; }");
    FunctionRecord* old = t.instance.Function("f");
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(LoadSourceText(t.instance.interp, "F() { 2; }"));
    // The lookup ignores case: "F" was defined, and "f" finds it.
    FunctionRecord* now = t.instance.Function("f");
    EXPECT_NE(now, old);
    EXPECT_EQ(Render(Head(now->code)), "F( )c { #2 ; }");
    // A call token may still hold the replaced record.
    EXPECT_EQ(Render(Head(old->code)), "f( )c { #1 ; }");
    // Each load adds its own global-initialization record, so removing one still leaves another
    // registered under that name.
    EXPECT_TRUE(RemoveGlobalInitialization(t.instance.interp->functions));
    EXPECT_NE(t.instance.Function(kGlobalInitName), nullptr);  // the first load's
}

TEST(Tokenizer, MarkersOfAFileAndItsFunctions) {
    TempDir dir;
    std::string path = dir.Write("m.kro", "x;\n\n\n// note\nvoid\nf(a)\n{\n  y;\n} z;\nw;\n");
    TestInstance instance;
    // LoadSourceFile takes the address of a writable name pointer, so a heap copy is passed and
    // freed afterwards.
    char* name = strdup(path.c_str());
    ASSERT_TRUE(LoadSourceFile(instance.interp, &name));
    free(name);
    const std::string file = "F<" + path + ">";
    EXPECT_EQ(Render(Head(instance.Function(kGlobalInitName)->code), true),
              "{ " + file + " L1 x ; L5 void L9 z ; L10 w ; }");
    EXPECT_EQ(Render(Head(instance.Function("f")->code), true),
              file + " L7 f( a )c L7 { L8 y ; L9 }");
    EXPECT_EQ(instance.interp->sourceName, nullptr);  // cleared at the end
}

struct ErrorCase {
    const char* source;
    const char* message;
};

TEST(Tokenizer, TranslationErrorsStopAtTheFirst) {
    const ErrorCase cases[] = {
        {"x */ y", "1002: End comment (\"*/\") found, but no begin comment (\"/*\")."},
        {"x /* y", "1003: End-comment (\"*/\") never found."},
        {"x)", "1103: No matching \"(\" for \")\" in function \":Global Initialization:\"."},
        {"f() { x) }", "1103: No matching \"(\" for \")\" in function \"f\"."},
        {"x]", "1104: No matching array \"[\" for \"]\" in function \":Global Initialization:\"."},
        {"x; }", "1102: Mismatched \"}\" in function \":Global Initialization:\"."},
        {"x = \"abc", "1105: No terminating <\"> for string \"abc."},
        {"x = 'a\\'", "1105: No terminating <'> for string 'a\\'."},
        {"case: x", "1201: CASE statement without value in function \":Global Initialization:\"."},
        {"x ? : y", "1202: No matching conditional \"?\" or CASE for \":\" in function \":Global Initialization:\"."},
        {"1 : y", "1202: No matching conditional \"?\" or CASE for \":\" in function \":Global Initialization:\"."},
        {"x ? a; : y", "1202: No matching conditional \"?\" or CASE for \":\" in function \":Global Initialization:\"."},
        {"f(a, B) { }", "1401: Invalid parameter 2 declaration for function: f."},
        {"f(1) { }", "1401: Invalid parameter 1 declaration for function: f."},
        {"f(a) { x;", "1402: Function f is unfinished."},
        {"(x", "1101: Unmatched grouping \"(\" in function \":Global Initialization:\"; \")\" expected."},
        {"{ x", "1101: Unmatched block \"{\" in function \":Global Initialization:\"; \"}\" expected."},
        {"f(x", "1101: Unmatched function call \"(\" in function \":Global Initialization:\"; \")\" expected."},
        {"a[1", "1101: Unmatched array \"[\" in function \":Global Initialization:\"; \"]\" expected."},
        {"a ? b", "1101: Unmatched conditional \"?\" in function \":Global Initialization:\"; \":\" expected."},
        {"g() { (x }", "1101: Unmatched grouping \"(\" in function \"g\"; \")\" expected."},
        {"*/ ) ]", "1002: End comment (\"*/\") found, but no begin comment (\"/*\")."},
    };
    for (const ErrorCase& c : cases) {
        Translated t(c.source);
        EXPECT_FALSE(t.ok) << c.source;
        // Code given as text has no position line.
        EXPECT_EQ(t.err, std::string("\n") + c.message + "\n") << c.source;
        // Checked for every case, so each kind of error sets the interpreter's status and not only
        // its message.
        EXPECT_EQ(t.instance.interp->status, STATUS_ERROR);
    }
}

// An unmatched grouping inside g fails the load. Both g and the global code are still registered.
TEST(Tokenizer, ScopeErrorsStillRegisterTheScope) {
    Translated t("g() { (x }");
    EXPECT_FALSE(t.ok);
    EXPECT_NE(t.instance.Function("g"), nullptr);
    EXPECT_NE(t.instance.Function(kGlobalInitName), nullptr);
}

}  // namespace
