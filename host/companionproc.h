// The companion process seen from both ends: starting it with a descriptor
// handed down, watching and ending it, and, inside it, watching its parent.
#pragma once
#include <cstddef>

// Starts the program `name` found in this program's own directory, else
// along PATH, with `argv` (argv[0] is replaced by the path used),
// `handedFd` becoming descriptor `childFd` in it, standard input and output
// on /dev/null. 0 and *pid, or the error number of the failure.
int StartCompanion(const char* name, char* argv[], int handedFd, int childFd, int* pid);
// False once the child has ended (it is then reaped).
bool CompanionRunning(int pid);
// Waits up to `graceMs` for the child to end, then kills it; reaps it.
void EndCompanion(int pid, int graceMs);
void PauseMilliseconds(int ms);

// In the companion: have the system end this process when its parent ends.
void EndWithParent();
// The current parent's process id.
int ParentProcess();
int CurrentProcess();
