// The process environment as one table of "NAME=value" strings, which the
// environment globals read at start and publish for started programs.
#pragma once

char** ProcessEnvironment();
// Makes `table` (null-ended, kept alive by the caller) the process's own.
void SetProcessEnvironment(char** table);
