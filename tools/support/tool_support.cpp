/*
 * Gives the command-line tools their common start-up, option parsing, error output and small text
 * helpers. A tool calls StartTool first, since the name it stores prefixes each later message.
 * ParseToolCommandLine tries every word as a common option, then as one of the tool's flags, and
 * keeps the rest as plain words. EnterDirectory then has to run before FindConfiguration, which
 * looks in the current folder.
 */
#include "support/tool_support.h"

#include "platform/exit.h"
#include "platform/message_box.h"
#include "platform/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static std::string toolName = "tesmar";

void StartTool(const char* name)
{
    toolName = name;
    // Passes the stored copy's characters, which outlive the caller's string; a second StartTool
    // call may invalidate them.
    SetProgramName(toolName.c_str());
    SetMessageBoxStderrOnly(true);
}

const char* ToolName() { return toolName.c_str(); }

void ToolError(const std::string& text)
{
    fprintf(stderr, "%s: %s\n", toolName.c_str(), text.c_str());
    fflush(stderr);
}

int UsageError(const std::string& text, const char* usage)
{
    ToolError(text);
    fputs(usage, stderr);
    return TOOL_EXIT_USAGE;
}

bool TakeCommonOption(int argc, char** argv, int* i, CommonOptions* options, std::string* error)
{
    // Callers tell "not a common option" from "incomplete option" by whether this is empty, so an
    // old message must not remain.
    error->clear();
    std::string arg = argv[*i];
    if (arg == "-h" || arg == "--help") {
        options->help = true;
        return true;
    }
    std::string dir;
    if (arg == "-C" || arg == "--directory") {
        if (*i + 1 >= argc) {
            *error = arg + " needs a folder";
            return false;
        }
        // Steps onto the folder's word, so that the caller's loop does not take it for an argument
        // of its own.
        dir = argv[++*i];
    } else if (arg.rfind("--directory=", 0) == 0) {
        dir = arg.substr(12);
    } else if (arg.rfind("-C", 0) == 0) {
        dir = arg.substr(2);
    } else {
        return false;
    }
    // Reached by "--directory=" or an empty word after -C. Refusing it lets an empty directory
    // mean "not given" elsewhere.
    if (dir.empty()) {
        *error = "-C: the folder name is empty";
        return false;
    }
    options->directory = dir;
    return true;
}

bool TakeCommonOption(int argc, char** argv, int* i, bool* help, std::string* directory, std::string* error)
{
    CommonOptions common;
    if (!TakeCommonOption(argc, argv, i, &common, error))
        return false;
    *help |= common.help;
    if (!common.directory.empty())
        *directory = common.directory;
    return true;
}

int ParseToolCommandLine(int argc, char** argv, std::initializer_list<Flag> flags, const char* usage,
                         CommonOptions* common, std::vector<std::string>* words)
{
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (TakeCommonOption(argc, argv, &i, common, &error))
            continue;
        if (!error.empty())
            return UsageError(error, usage);
        std::string arg = argv[i];
        bool known = false;
        for (const Flag& f : flags)
            if (arg == f.name)
                *f.set = known = true;
        if (known)
            continue;
        // A lone "-" counts as a plain word.
        if (arg.size() > 1 && arg[0] == '-')
            return UsageError("unknown option \"" + arg + "\"", usage);
        words->push_back(arg);
    }
    // Acted on only after the whole line is parsed, so a bad option anywhere gives a usage error
    // even beside --help.
    if (common->help) {
        fputs(usage, stdout);
        return TOOL_EXIT_OK;
    }
    return -1;
}

bool EnterDirectory(const CommonOptions& options)
{
    if (options.directory.empty())
        return true;
    // Changes the folder for the whole process: relative paths opened afterwards start from there.
    if (chdir(options.directory.c_str()) != 0) {
        ToolError("-C " + options.directory + ": " + strerror(errno));
        return false;
    }
    return true;
}

std::string ProductionFolder(const std::string& directory)
{
    return directory.empty() ? std::string("the working directory") : "\"" + directory + "\" (-C)";
}

bool FindConfiguration(const std::string& directory)
{
    if (FILE* f = OpenTextFile("preconfig.txt")) {
        fclose(f);
        return true;
    }
    ToolError("cannot open the configuration \"preconfig.txt\" in " + ProductionFolder(directory));
    return false;
}

std::string FileLine(const std::string& file, int line, const std::string& text)
{
    return file + ":" + std::to_string(line) + ": " + text;
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
