#pragma once
// Suggestions for names that match nothing: words one edit away (a letter
// added, dropped, changed or two neighbours swapped, ignoring case), and for
// file names also the same name with another extension.
#include <string>
#include <vector>

// True when a and b are at most one edit apart, ignoring ASCII case.
bool OneEditApart(const std::string& a, const std::string& b);

// The first of `words` one edit away from `word`, or "".
std::string NearestWord(const std::string& word, const std::vector<std::string>& words);

// " (did you mean X?)" for the first of `words` one edit away from `word`, or "".
std::string SuggestWord(const std::string& word, const std::vector<std::string>& words);

// " (did you mean X?)" / " (did you mean X or Y?)", or "" for no candidates.
std::string DidYouMean(const std::vector<std::string>& candidates);

// For a data file name that does not resolve: existing files the name may
// have meant, written in the name's own style (backslashes when it used
// them), through the path resolver's folders.
std::vector<std::string> NearFiles(const std::string& name);
