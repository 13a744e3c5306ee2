#pragma once
// What every tool shares: its name in messages, message boxes on stderr only,
// the options every tool takes (-C DIR, --help) and its exit statuses.
#include <initializer_list>
#include <string>
#include <vector>

enum : int {
    TOOL_EXIT_OK = 0,
    TOOL_EXIT_FAILED = 1,  // the work could not be done (message on stderr)
    TOOL_EXIT_USAGE = 2,   // bad command line
};

// Names the tool for its messages and sends every message box to stderr, so
// that a tool never waits on a user.
void StartTool(const char* name);
const char* ToolName();

// "NAME: text" on stderr.
void ToolError(const std::string& text);
// The same, then the usage on stderr; returns TOOL_EXIT_USAGE.
int UsageError(const std::string& text, const char* usage);

// The options every tool takes. TakeCommonOption looks at argv[*i]: -h,
// --help, -C DIR, -CDIR or --directory=DIR. True when it was one of them
// (*i then points at its last word); false with `error` empty when it was
// not, false with `error` set when it was but is incomplete.
struct CommonOptions {
    bool help = false;
    std::string directory;  // empty: the working directory
};
bool TakeCommonOption(int argc, char** argv, int* i, CommonOptions* options, std::string* error);
// The same, straight into a tool's own fields: --help sets `help`, -C DIR
// replaces `directory`.
bool TakeCommonOption(int argc, char** argv, int* i, bool* help, std::string* directory, std::string* error);

// A whole command line of the common options, the tool's flags (each sets
// its bool) and the words that are no option. Returns -1 to go on; else the
// status to exit with: TOOL_EXIT_OK once the usage is printed for --help,
// TOOL_EXIT_USAGE after a message for a bad option.
struct Flag {
    const char* name;
    bool* set;
};
int ParseToolCommandLine(int argc, char** argv, std::initializer_list<Flag> flags, const char* usage,
                         CommonOptions* common, std::vector<std::string>* words);

// Enters -C's folder (if one was given); false with a message when it cannot.
bool EnterDirectory(const CommonOptions& options);

// Where the tool runs the production, for messages: "the working directory",
// or the folder -C named ("DIR" (-C)).
std::string ProductionFolder(const std::string& directory);

// Whether the working directory holds a preconfig.txt the player can open;
// false with a message naming the production's folder (`directory`: what
// -C named, "" for none) when it does not. The player ends with
// EXIT_CONFIG_ERROR then, and so do the tools that run it.
bool FindConfiguration(const std::string& directory);

// "a.txt:12: text" for messages about a place in a file.
std::string FileLine(const std::string& file, int line, const std::string& text);

// `text` as one word of a POSIX shell, which is also how ffmpeg's concat
// lists quote: in single quotes, each ' as '\''.
std::string ShellQuote(const std::string& text);
