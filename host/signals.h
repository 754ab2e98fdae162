// Break and terminate flags, set asynchronously by the signal handler and
// polled by the statement executor, the shell and RunProgram.
#pragma once
#include "host/process_state.h"   // BreakRequested, TerminateRequested

// Installs the handler for SIGINT, SIGQUIT and SIGTERM (also done at static
// initialisation, so that it is in place before main runs).
void InstallBreakHandler();
