// The process environment table.
#include "host/environment.h"

extern char** environ;

char** ProcessEnvironment() { return environ; }

void SetProcessEnvironment(char** table) { environ = table; }
