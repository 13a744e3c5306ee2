#pragma once
// A reloaded event script is taken only when tesmar-check finds nothing in
// it, checked against what the running production has loaded.
#include <string>
#include <vector>

class Demo;

// "file:line: message" for each finding of tesmar-check in the demo's event
// script (as it now is on disk); empty when the script can be taken.
std::vector<std::string> EventScriptErrors(const Demo& demo);
