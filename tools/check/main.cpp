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

// The exit codes described at the end are those main returns, and --list follows a different rule
// from the findings, so text and returns have to change together.
static const char* const kUsage =
    "usage: tesmar-check [-C DIR] [--json] [--list] [PRODUCTION]\n"
    "       tesmar-check --reference\n"
    "Reads preconfig.txt and the event script of a production (the folder\n"
    "PRODUCTION, by default the working directory) the way the player does and\n"
    "reports, one per line as FILE:LINE: SEVERITY: MESSAGE [KIND], every line\n"
    "the player would ignore or misread, every data file that is not found,\n"
    "every name no earlier line loads and every event that can never fire,\n"
    "then a summary of what loads. Line 0 stands for the file as a whole. An\n"
    "error stops the player, a warning is a line it ignores or misreads or an\n"
    "event that cannot fire, a note a valid line that probably does not do what\n"
    "was meant.\n"
    "  -C DIR     change to DIR first\n"
    "  --json     print the findings as a JSON array of objects with file, line,\n"
    "             kind, severity and message (the summary goes to stderr)\n"
    "  --list     print what the production loads instead: every data file\n"
    "             the player reads, the scenes with their objects, cameras and\n"
    "             lights numbered as the events number them, the layers, the\n"
    "             particle systems, the buffers, the music and the events\n"
    "             (with --json as one JSON object)\n"
    "  --reference  print the reference of both languages (docs/reference.md)\n"
    "             and read no production\n"
    "  -h, --help this help\n"
    "Exit status: 0 without errors and warnings (notes alone give 0), 1 with\n"
    "them, 2 a bad command line; with --list 0 once preconfig.txt is read, else 1.\n";

// Settles the command line first, then enters the production's folder, runs the three checks on
// one ProductionCheck and prints either the listing or the findings.
int main(int argc, char** argv)
{
    StartTool("tesmar-check");
    CommonOptions common;
    bool json = false, list = false, reference = false;
    std::vector<std::string> words;
    // A negative status means go on; any other value is the exit code to end with.
    int status = ParseToolCommandLine(argc, argv, {{"--json", &json}, {"--list", &list}, {"--reference", &reference}},
                                      kUsage, &common, &words);
    if (status >= 0)
        return status;
    // Comes before any change of directory, so the reference can be printed without a production
    // at hand.
    if (reference) {
        fputs(ReferenceText().c_str(), stdout);
        return TOOL_EXIT_OK;
    }
    if (words.size() > 1)
        return UsageError("one production folder at a time (\"" + words[0] + "\" and \"" + words[1] + "\")", kUsage);
    const std::string production = words.empty() ? "" : words[0];
    // Has to come before the change to the production's folder: with "-C demos intro" the folder
    // intro is looked up inside demos.
    if (!EnterDirectory(common))
        return TOOL_EXIT_USAGE;
    ProductionCheck check;
    if (!production.empty()) {
        if (chdir(production.c_str()) != 0) {
            ToolError(production + ": " + strerror(errno));
            return TOOL_EXIT_USAGE;
        }
        // The working directory is now the production, so the prefix serves only to show paths as
        // the user would write them. Both "intro" and "intro/" give "intro/"; without an argument
        // it stays empty.
        check.prefix = production.back() == '/' ? production : production + "/";
    }

    CheckConfiguration(check);
    CheckEventScript(check);
    CheckIntent(check);

    if (list) {
        // Without preconfig.txt there is nothing to list. The findings go to stderr, so stdout
        // stays empty even with --json.
        if (!check.configRead) {
            fputs(FindingsText(check.findings).c_str(), stderr);
            return TOOL_EXIT_FAILED;
        }
        // Findings are neither printed nor counted here: a listing succeeds even when the
        // production has errors.
        fputs((json ? ListJson(check) : ListText(check)).c_str(), stdout);
        return TOOL_EXIT_OK;
    }
    std::string summary = SummaryText(check);
    std::string verdict = VerdictText(check.findings);
    if (json) {
        // Only the array goes to stdout, so that another program can parse it as it stands.
        fputs(FindingsJson(check.findings).c_str(), stdout);
        fputs((summary + verdict).c_str(), stderr);
    } else {
        fputs((FindingsText(check.findings) + summary + verdict).c_str(), stdout);
    }
    return FindingsStatus(check.findings) == 0 ? TOOL_EXIT_OK : TOOL_EXIT_FAILED;
}
