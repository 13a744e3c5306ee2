// How much each kind of finding matters, and the verdict and exit status of
// a whole check.
#include "check.h"

#include <cstring>

const char* const kFindingClearedBackground = "cleared-background";
const char* const kFindingDarkOverlay = "dark-overlay";
const char* const kFindingTranslucent = "translucent-material";

namespace {

struct KindSeverity {
    const char* const* kind;
    Severity severity;
};

// Every kind but these is a warning: the player ignores or misreads a line,
// or an event cannot fire. Errors stop the player; notes are valid lines
// that probably do not do what was meant. A missing preconfig.txt or scene
// file is an error too, said where it is found.
const KindSeverity kSeverities[] = {
    {&kFindingDisplay, Severity::Error},
    {&kFindingNoEffect, Severity::Note},
    {&kFindingClearedBackground, Severity::Note},
    {&kFindingDarkOverlay, Severity::Note},
    {&kFindingTranslucent, Severity::Note},
};

}  // namespace

Severity SeverityOfKind(const std::string& kind)
{
    for (const KindSeverity& k : kSeverities)
        if (kind == *k.kind)
            return k.severity;
    return Severity::Warning;
}

const char* SeverityWord(Severity severity)
{
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
    }
    return "warning";
}

std::string VerdictText(const std::vector<Finding>& findings)
{
    if (findings.empty())
        return "clean\n";
    uint64_t counts[3] = {0, 0, 0};
    for (const Finding& f : findings)
        counts[int(f.severity)]++;
    static const char* const kOne[] = {"error", "warning", "note"};
    static const char* const kMany[] = {"errors", "warnings", "notes"};
    std::string text;
    for (int s = 0; s < 3; ++s)
        if (counts[s])
            text += (text.empty() ? "" : ", ") + Counted(counts[s], kOne[s], kMany[s]);
    if (!counts[0] && !counts[1])
        text += " (no errors or warnings)";
    return text + "\n";
}

int FindingsStatus(const std::vector<Finding>& findings)
{
    for (const Finding& f : findings)
        if (f.severity != Severity::Note)
            return 1;
    return 0;
}
