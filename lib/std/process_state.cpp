// The process-wide state of the C library over Kro values (see
// process_state.h for why each is the process's and not an instance's).
#include "lib/std/process_state.h"

uint32_t RandomState = 1;
uint32_t TemporaryNameCounter = 0;
