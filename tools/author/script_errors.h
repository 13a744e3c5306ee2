#pragma once
// What counts as a broken event script line for a reload: a line that fires
// nothing the way it is written.
#include <string>
#include <vector>

// "file:line: message" for each broken line of the script at `path` (shown
// as `shownPath`); empty when the script can be taken. A file that cannot be
// read is one error at line 0.
std::vector<std::string> EventScriptErrors(const std::string& path, const std::string& shownPath);
