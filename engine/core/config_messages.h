#pragma once
// The messages of configuration lines that are refused or ignored, in one
// style for the command rows and the registries alike:
// "FILE:LINE: what: detail" on stderr, FILE and LINE those of the line being
// run.

// Set by the configuration runner for each line it runs; "preconfig.txt" and
// line 0 outside it.
void SetConfigPosition(const char* path, int line);
// The line being run (0 outside the configuration).
int ConfigLineNumber();

// "FILE:LINE: what" and, when `detail` is not empty, ": detail".
void ConfigError(const char* what, const char* detail);
