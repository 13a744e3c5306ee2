// Small pieces of the check's wording.
#include "check.h"

#include <cstring>

std::string Counted(uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string WithArticle(const std::string& word)
{
    // The test for an empty word is needed: strchr also finds the closing zero, so an empty word
    // would otherwise count as starting with a vowel.
    const bool vowel = !word.empty() && strchr("aeiouAEIOU", word[0]) != nullptr;
    return (vowel ? "an " : "a ") + word;
}

std::string ExplainTabs(const std::string& message)
{
    if (message.find('\t') == std::string::npos)
        return message;
    std::string shown;
    // Makes the tab visible, as "DEMO<tab>x".
    for (char c : message)
        shown += c == '\t' ? std::string("<tab>") : std::string(1, c);
    return shown + " (a tab is part of the word: the player separates words with spaces only)";
}
