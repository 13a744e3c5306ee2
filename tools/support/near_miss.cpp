/*
 * Compares words by a single edit and walks directories to find existing files a mistyped name may
 * have meant. SuggestWord takes the first match from NearestWord and has DidYouMean phrase it.
 * NearFiles splits a path into components and hands them to Search, which descends one folder per
 * call and gathers hits in a shared list.
 */
#include "support/near_miss.h"

#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

static char Lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// After the swap a is never the longer word, so only an extra letter in b needs handling. The
// first mismatch i decides the rest: "color" and "colour" part at i = 4, and skipping b's "u"
// leaves "r" on both sides.
bool OneEditApart(const std::string& a, const std::string& b)
{
    if (a.size() > b.size())
        return OneEditApart(b, a);
    if (b.size() - a.size() > 1)
        return false;
    size_t i = 0;
    while (i < a.size() && Lower(a[i]) == Lower(b[i]))
        ++i;
    if (i == a.size())
        return true;  // equal, or b has one more letter at the end
    // The length test must come first: std::equal reads as many characters from b as a has left.
    auto sameFrom = [&](size_t ia, size_t ib) {
        return a.size() - ia == b.size() - ib &&
               std::equal(a.begin() + long(ia), a.end(), b.begin() + long(ib),
                          [](char x, char y) { return Lower(x) == Lower(y); });
    };
    if (a.size() < b.size())
        return sameFrom(i, i + 1);  // b has one letter more at i
    if (sameFrom(i + 1, i + 1))
        return true;  // one letter changed
    // two neighbours swapped
    return i + 1 < a.size() && Lower(a[i]) == Lower(b[i + 1]) && Lower(a[i + 1]) == Lower(b[i]) &&
           sameFrom(i + 2, i + 2);
}

std::string NearestWord(const std::string& word, const std::vector<std::string>& words)
{
    for (const std::string& w : words)
        if (OneEditApart(word, w))
            return w;
    return "";
}

std::string DidYouMean(const std::vector<std::string>& candidates)
{
    if (candidates.empty())
        return "";
    std::string text = " (did you mean ";
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i > 0)
            text += i + 1 == candidates.size() ? " or " : ", ";
        text += candidates[i];
    }
    return text + "?)";
}

std::string SuggestWord(const std::string& word, const std::vector<std::string>& words)
{
    std::string near = NearestWord(word, words);
    return near.empty() ? "" : DidYouMean({near});
}

namespace {

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder that can't be opened gives an empty list, so the search simply ends there. readdir
// promises no order; sorting keeps the suggestions, and which of them survive the cut in
// NearFiles, the same between runs.
std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A leading dot doesn't start an extension: ".cfg" stays whole, while "a.b.txt" gives "a.b".
std::string Stem(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string Join(const std::string& dir, const std::string& name)
{
    return dir.empty() ? name : dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Candidates for components[at..] under `dir`, which exists.
void Search(const std::string& dir, const std::vector<std::string>& components, size_t at, int editsLeft,
            std::vector<std::string>* found)
{
    if (at == components.size()) {
        if (IsFile(dir))
            found->push_back(dir);
        return;
    }
    const std::string& want = components[at];
    const bool last = at + 1 == components.size();
    std::string exact = ResolvePath(Join(dir, want).c_str());
    bool exists = last ? IsFile(exact) : IsDirectory(exact);
    // An existing component costs no edit and rules out its siblings, even if the search fails
    // further down.
    if (exists) {
        Search(exact, components, at + 1, editsLeft, found);
        return;
    }
    if (editsLeft == 0)
        return;
    for (const std::string& entry : Entries(dir)) {
        std::string path = Join(dir, entry);
        // Only the last component may differ in its extension, so "helix.txt" can find
        // "helix.dat". Either kind of match spends the edit, and all later components must then
        // exist as ResolvePath finds them.
        bool near = OneEditApart(entry, want) || (last && strcasecmp(Stem(entry).c_str(), Stem(want).c_str()) == 0);
        if (near && (last ? IsFile(path) : IsDirectory(path)))
            Search(path, components, at + 1, editsLeft - 1, found);
    }
}

}  // namespace

std::vector<std::string> NearFiles(const std::string& name)
{
    std::string path = name;
    bool backslashes = path.find('\\') != std::string::npos;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<std::string> components;
    size_t start = 0;
    // Empty pieces are dropped, so "a//b/" gives "a" and "b". With no slash left, start becomes
    // size + 1 and ends the loop.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    std::vector<std::string> found;
    if (components.empty())
        return found;
    // One mistake per name: a second one is no near miss.
    Search(!path.empty() && path[0] == '/' ? "/" : "", components, 0, 1, &found);
    // The list is in search order, not ranked by closeness, so the first three stay.
    if (found.size() > 3)
        found.resize(3);
    if (backslashes)
        for (std::string& f : found)
            std::replace(f.begin(), f.end(), '/', '\\');
    return found;
}
