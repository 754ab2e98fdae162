// Break and terminate flags, set asynchronously by the signal handler and
// polled by the statement executor, the shell and RunProgram.
#pragma once
#include "host/process_state.h"   // BreakRequested, TerminateRequested

// For work that can run long on large input (walks, sorts, scans): whether
// to give up now. The flags stay set for the statement executor, which ends
// the program as for any Ctrl+C or termination.
inline bool StopRequested() { return BreakRequested || TerminateRequested; }

// Installs the handler for SIGINT, SIGQUIT and SIGTERM (also done at static
// initialisation, so that it is in place before main runs).
void InstallBreakHandler();
