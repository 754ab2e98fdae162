// The usage text of zintu2.
#include "driver/commandline.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "reports/messages.h"

// Writes the banner and message entries 5 to 13 to standard output in order; the interpreter
// argument is not used.
void ShowUsage(Interpreter*) {
    printf(MessageText[MSG_BANNER], KRO_VERSION_MAJOR, KRO_VERSION_MINOR);
    fputs(MessageText[5], stdout);
    fputs(MessageText[6], stdout);
    fputs(MessageText[7], stdout);
    // Only entries 8 to 10 go through printf, filled with the extension word and the label pairs
    // given here; the others are printed as they stand.
    printf(MessageText[8], "kro");
    printf(MessageText[9], "CMD", "GOTO ZINTU_EXIT", ":ZINTU_EXIT");
    printf(MessageText[10], "CMD", "SIGNAL ZINTU_EXIT", "ZINTU_EXIT:");
    fputs(MessageText[11], stdout);
    fputs(MessageText[12], stdout);
    fputs(MessageText[13], stdout);
    // The flush puts the whole text out before any later output.
    fflush(stdout);
}
