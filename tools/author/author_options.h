#pragma once
// tesmar-author's command line: [--start T] [--paused].
#include <string>

struct AuthorOptions {
    double start = 0.0;  // seconds
    bool paused = false;  // start paused at the first frame
    bool help = false;
};

enum : int {
    AUTHOR_EXIT_USAGE = 2,
};

extern const char* const kAuthorUsage;

// False with a message for a command line it cannot take.
bool ParseAuthorOptions(int argc, char** argv, AuthorOptions* options, std::string* error);
