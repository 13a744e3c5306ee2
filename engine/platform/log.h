#pragma once

// The log sink. The engine keeps no log file: every line is discarded.
// A hook lets a caller see the lines that would have been logged.
void LogLine(const char* text);

using LogHook = void (*)(const char* text);
void SetLogHook(LogHook hook);  // null removes the hook
