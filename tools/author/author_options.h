#pragma once
// tesmar-author's command line: [-C DIR] [--start T] [--paused].
#include "support/tool_support.h"

#include <string>

struct AuthorOptions {
    CommonOptions common;  // -C DIR, --help
    double start = 0.0;    // seconds
    bool paused = false;   // start paused at the first frame
};

extern const char* const kAuthorUsage;

// False with a message for a command line it cannot take.
bool ParseAuthorOptions(int argc, char** argv, AuthorOptions* options, std::string* error);
