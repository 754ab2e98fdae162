// File permissions that the interpreter sets on files it writes.
#pragma once

// Adds execute rights wherever read rights are (as "chmod +x" under the
// usual mask would); false when the mode cannot be changed.
bool MarkExecutable(const char* path);
