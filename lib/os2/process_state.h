// What the system services keep for the process rather than for one
// instance, each with the reason.
#pragma once

// The scan code of an extended key, kept for the next getch (0 when none
// waits). The keyboard is the process's: a key half read by one program is
// finished by whichever program reads next.
extern int PendingScanCode;
