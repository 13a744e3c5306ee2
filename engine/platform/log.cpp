#include "platform/log.h"

static LogHook logHook = nullptr;

void LogLine(const char* text)
{
    if (logHook && text)
        logHook(text);
}

void SetLogHook(LogHook hook) { logHook = hook; }
