// Waiting for one key press on the console, as the fatal-error path does.
#pragma once

// Reads one key in raw mode when standard input is a terminal; otherwise
// returns at once, so that a piped or detached run never blocks.
void WaitForKey();
