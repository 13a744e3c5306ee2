/*
 * Splits a line into command, object and arguments without allocating: NextToken writes
 * terminators into the caller's buffer and ConfigLine keeps pointers into it, so the buffer has to
 * outlive the result.
 */
#include "config/config_line.h"

#include <cstring>
#include <strings.h>

// strtok with " " as the only delimiter, without its hidden state.
static char* NextToken(char** cursor)
{
    char* p = *cursor;
    while (*p == ' ')
        ++p;
    if (*p == '\0') {
        *cursor = p;
        return nullptr;
    }
    char* start = p;
    while (*p != '\0' && *p != ' ')
        ++p;
    // When the token ends the line, the cursor stays on the terminator, so the next call returns
    // null.
    if (*p == ' ')
        *p++ = '\0';
    *cursor = p;
    return start;
}

ConfigLineStatus TokenizeConfigLine(char* line, ConfigLine* out)
{
    *out = ConfigLine();
    char* cursor = line;
    char* command = NextToken(&cursor);
    if (!command)
        return ConfigLineStatus::Ignored;
    out->command = command;
    if (strcmp(command, "//") == 0)
        return ConfigLineStatus::Comment;
    if (strcasecmp(command, "LOAD") != 0 && strcasecmp(command, "SET") != 0)
        return ConfigLineStatus::Ignored;
    char* object = NextToken(&cursor);
    if (!object)
        return ConfigLineStatus::Ignored;
    out->object = object;
    while (char* arg = NextToken(&cursor)) {
        if (out->argCount == CONFIG_MAX_ARGS)
            return ConfigLineStatus::TooManyArgs;
        out->args[out->argCount++] = arg;
    }
    if (out->argCount > 0) {
        char* last = const_cast<char*>(out->args[out->argCount - 1]);
        size_t n = strlen(last);
        if (n > 0)
            last[n - 1] = '\0';
    }
    // Checked after the last character is dropped, so a final argument of 99 characters plus its
    // line feed still passes.
    for (int i = 0; i < out->argCount; ++i)
        if (strlen(out->args[i]) > size_t(CONFIG_ARG_MAX))
            return ConfigLineStatus::ArgTooLong;
    return ConfigLineStatus::Ok;
}
