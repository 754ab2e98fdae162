// Token nodes: creation, destruction with their owned operands, and
// marker-aware walking.
#include "frontend/token.h"
#include <cstdlib>
#include "reports/instance.h"
#include "reports/errors.h"
#include "values/datablock.h"

// CheckedCalloc zeroes the node, so its links, partner and operand start null. Given `after`, the
// node is spliced in between it and its old successor; otherwise it starts a list of its own.
Token* NewToken(Token* after) {
    Token* t = static_cast<Token*>(CheckedCalloc(1, sizeof(Token)));
    t->code = TK_PENDING;
    if (after) {
        t->prev = after;
        t->next = after->next;
        if (after->next) after->next->prev = t;
        after->next = t;
    }
    return t;
}

static bool OwnsText(int code) {
    return code == TK_FILE || code == TK_NAME || code == TK_LABEL || code == TK_GOTO ||
           code == TK_CALL_NAMED || code == TK_MEMBER;
}

void DestroyToken(Token* token) {
    if (!token) return;
    // Text operands of these codes are heap strings owned by the token. This includes a name that
    // was later turned into a call name or a label.
    if (OwnsText(token->code)) {
        free(token->operand.text);
    } else if (token->code == TK_VALUE && token->operand.ref && Holders(token->operand.ref) == 0) {
        // Only literals belong to the token; a variable's reference belongs to its list.
        FreeVar(token->operand.ref);
    }
    // Joining the two neighbours lets a token be taken from the middle of a list, as
    // CheckParameters does with argument commas.
    if (token->prev) token->prev->next = token->next;
    if (token->next) token->next->prev = token->prev;
    free(token);
}

// Returns null for a null token, or when only markers lie before it.
Token* PreviousToken(Token* token, Interpreter* interp) {
    Token* t = token ? token->prev : nullptr;
    while (t) {
        if (interp) interp->position = t;
        if (!IsMarker(t)) return t;
        t = t->prev;
    }
    return nullptr;
}

Token* NextToken(Token* token, Interpreter* interp) {
    Token* t = token ? token->next : nullptr;
    while (t) {
        if (interp) interp->position = t;
        if (!IsMarker(t)) return t;
        t = t->next;
    }
    return nullptr;
}

void DestroyList(Token* anyToken) {
    if (!anyToken) return;
    Token* t = anyToken;
    while (t->prev) t = t->prev;
    while (t) {
        Token* next = t->next;
        t->prev = nullptr;  // the neighbours are going too: skip the unlinking work
        t->next = nullptr;
        DestroyToken(t);
        t = next;
    }
}
