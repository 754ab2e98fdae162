// Handlers of the system-services table, shared between the files that hold
// them and the table itself.
#pragma once

struct Interpreter;

void LibDynamicLink(Interpreter* frame);
void LibPMDynamicLink(Interpreter* frame);
void LibPMInfo(Interpreter* frame);
void LibPMpeek(Interpreter* frame);
void LibPMpoke(Interpreter* frame);
