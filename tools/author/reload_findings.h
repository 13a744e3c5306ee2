#pragma once
// What tesmar-check finds in the files a reload would take: a file with an
// error is refused, one with warnings or notes is taken.
#include "check/check.h"

#include <string>
#include <vector>

class Demo;

// The findings in the demo's event script as it now is on disk, checked
// against what the running production has loaded; a script that cannot be
// read is an error.
std::vector<Finding> EventScriptFindings(const Demo& demo);
// The findings in the whole production as it now is on disk: preconfig.txt,
// the data files it names and the event script.
std::vector<Finding> ProductionFindings();
// "file:line: message".
std::string FindingLine(const Finding& finding);
