/*
 * Passes each line to the one installed hook, or drops it when there is none; formatted lines are
 * built on the stack if they fit, else on the heap.
 */
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

static LogHook logHook = nullptr;

void LogLine(const char* text)
{
    if (logHook && text)
        logHook(text);
}

void SetLogHook(LogHook hook) { logHook = hook; }

void LogFormat(const char* format, ...)
{
    if (!logHook)
        return;  // the line would be discarded anyway
    char small[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0)
        return;
    // The count leaves out the NUL: 511 characters fit, 512 do not.
    if (size_t(n) < sizeof small) {
        LogLine(small);
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    va_start(args, format);
    vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    LogLine(big.c_str());
}
