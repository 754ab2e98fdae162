// The command line of zintu2: /BIND= and the usage text.
#include "driver/commandline.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "frontend/messages.h"

char* BindTarget = nullptr;

void ParseBindOption(char* text) {
    if (strncasecmp(text, "/BIND=", 6) != 0) return;
    size_t end = 6;
    while (text[end] && !IsBlank(text[end])) ++end;
    if (end == 6) return;
    free(BindTarget);
    BindTarget = CopyRange(text + 6, end - 6);
    memset(text, ' ', end);
    TrimBlanks(text);
}

void ShowUsage(Interpreter*) {
    printf(MessageText[MSG_BANNER], KRO_VERSION_MAJOR, KRO_VERSION_MINOR);
    fputs(MessageText[5], stdout);
    fputs(MessageText[6], stdout);
    fputs(MessageText[7], stdout);
    printf(MessageText[8], "kro");
    printf(MessageText[9], "CMD", "GOTO ZINTU_EXIT", ":ZINTU_EXIT");
    printf(MessageText[10], "CMD", "SIGNAL ZINTU_EXIT", "ZINTU_EXIT:");
    fputs(MessageText[11], stdout);
    fputs(MessageText[12], stdout);
    fputs(MessageText[13], stdout);
    fflush(stdout);
}
