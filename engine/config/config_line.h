#pragma once

// One tokenised line of preconfig.txt. Tokens are split at spaces only (a run
// of spaces is one separator); the line end stays on the last token and is
// removed by dropping the last character of the last argument.
enum : int {
    CONFIG_LINE_MAX = 149,  // characters of a line, its terminator included
    CONFIG_MAX_ARGS = 10,
    CONFIG_ARG_MAX = 99,
};

enum class ConfigLineStatus {
    Ok,
    Comment,        // first token "//"
    Ignored,        // neither LOAD nor SET
    TooManyArgs,    // more than CONFIG_MAX_ARGS arguments
    ArgTooLong,     // an argument longer than CONFIG_ARG_MAX
};

struct ConfigLine {
    const char* command = "";
    const char* object = "";
    const char* args[CONFIG_MAX_ARGS] = {};
    int argCount = 0;

    // A missing argument reads as an empty string.
    const char* Arg(int i) const { return i >= 1 && i <= argCount ? args[i - 1] : ""; }
};

// Tokenises `line` in place (it is modified).
ConfigLineStatus TokenizeConfigLine(char* line, ConfigLine* out);
