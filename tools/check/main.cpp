// tesmar-check: reads a production's preconfig.txt and event script the way
// the player does and reports every line it would ignore or misread.
#include "check.h"

#include "support/tool_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

static const char* const kUsage =
    "usage: tesmar-check [-C DIR] [--json] [PRODUCTION]\n"
    "       tesmar-check --reference\n"
    "Reads preconfig.txt and the event script of a production (the folder\n"
    "PRODUCTION, by default the working directory) the way the player does and\n"
    "reports, one per line as FILE:LINE: MESSAGE [KIND], every line the player\n"
    "would ignore or misread, every data file that is not found, every name no\n"
    "earlier line loads and every event that can never fire, then a summary of\n"
    "what loads. Line 0 stands for the file as a whole.\n"
    "  -C DIR     change to DIR first\n"
    "  --json     print the findings as a JSON array of objects with file, line,\n"
    "             kind and message (the summary goes to stderr)\n"
    "  --reference  print the reference of both languages (docs/reference.md)\n"
    "             and read no production\n"
    "  -h, --help this help\n"
    "Exit status: 0 clean, 1 findings, 2 a bad command line.\n";

int main(int argc, char** argv)
{
    StartTool("tesmar-check");
    CommonOptions common;
    bool json = false, reference = false;
    std::vector<std::string> words;
    int status = ParseToolCommandLine(argc, argv, {{"--json", &json}, {"--reference", &reference}}, kUsage, &common,
                                      &words);
    if (status >= 0)
        return status;
    if (reference) {
        fputs(ReferenceText().c_str(), stdout);
        return TOOL_EXIT_OK;
    }
    if (words.size() > 1)
        return UsageError("one production folder at a time (\"" + words[0] + "\" and \"" + words[1] + "\")", kUsage);
    const std::string production = words.empty() ? "" : words[0];
    if (!EnterDirectory(common))
        return TOOL_EXIT_USAGE;
    ProductionCheck check;
    if (!production.empty()) {
        if (chdir(production.c_str()) != 0) {
            ToolError(production + ": " + strerror(errno));
            return TOOL_EXIT_USAGE;
        }
        check.prefix = production.back() == '/' ? production : production + "/";
    }

    CheckConfiguration(check);
    CheckEventScript(check);

    std::string summary = SummaryText(check);
    std::string verdict = check.findings.empty() ? "clean\n"
                                                 : std::to_string(check.findings.size()) +
                                                       (check.findings.size() == 1 ? " finding\n" : " findings\n");
    if (json) {
        fputs(FindingsJson(check.findings).c_str(), stdout);
        fputs((summary + verdict).c_str(), stderr);
    } else {
        fputs((FindingsText(check.findings) + summary + verdict).c_str(), stdout);
    }
    return check.findings.empty() ? TOOL_EXIT_OK : TOOL_EXIT_FAILED;
}
