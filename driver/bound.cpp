// The bound flag: whether this executable carries a translated program.
#include "values/varlist.h"

bool RunningBoundProgram = false;
