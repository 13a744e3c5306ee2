/*
 * Keeps the current configuration path and line number in file-wide state, which ConfigError puts
 * before each message on stderr.
 */
#include "core/config_messages.h"

#include <cstdio>

namespace {

char configPath[256] = "preconfig.txt";
int lineNumber = 0;

}  // namespace

void SetConfigPosition(const char* path, int line)
{
    // Copied, so the caller's string may go; cut to 255 characters.
    snprintf(configPath, sizeof configPath, "%s", path ? path : "preconfig.txt");
    lineNumber = line;
}

void ConfigError(const char* what, const char* detail)
{
    fprintf(stderr, "%s:%d: %s%s%s\n", configPath, lineNumber, what, detail && *detail ? ": " : "",
            detail ? detail : "");
}

int ConfigLineNumber() { return lineNumber; }
