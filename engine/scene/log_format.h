/*
 * Formats each line into a stack buffer and goes to the heap only when the measured length does
 * not fit.
 */
#pragma once
// printf-style lines for the log sink, of any length.
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

inline void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void LogFormat(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0)
        return;
    // vsnprintf's count leaves out the terminator: 511 characters still fit, 512 take the heap
    // path.
    if (size_t(n) < sizeof small) {
        LogLine(small);
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    // The first pass used up args, so the list is started again.
    va_start(args, format);
    vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    LogLine(big.c_str());
}
