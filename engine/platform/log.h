#pragma once

// The log sink. The engine keeps no log file: every line is discarded.
// A hook lets a caller see the lines that would have been logged.
void LogLine(const char* text);

// A printf-style line of any length for the sink.
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogHook = void (*)(const char* text);
void SetLogHook(LogHook hook);  // null removes the hook
