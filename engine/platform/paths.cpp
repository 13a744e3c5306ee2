#include "platform/paths.h"

#include <dirent.h>
#include <cstring>
#include <set>
#include <strings.h>
#include <sys/stat.h>

static bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// Finds an entry of dir whose name equals component without regard to case.
// When several do ("Data" and "DATA"), the same one is taken on every run:
// the first in byte order, not the first the directory happens to list.
static bool FindCaseInsensitive(const std::string& dir, const std::string& component, std::string* found)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, component.c_str()) == 0 && (!ok || strcmp(e->d_name, found->c_str()) < 0)) {
            *found = e->d_name;
            ok = true;
        }
    }
    closedir(d);
    return ok;
}

static std::string ResolveName(const char* name)
{
    if (!name)
        return std::string();
    std::string path(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || Exists(path))
        return path;

    // Walk the components, fixing the case of each one that does not exist as written.
    std::string result;
    size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool matching = true;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        std::string component = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (component.empty()) {
            if (slash == path.size())
                break;
            continue;
        }
        std::string dir = result;
        std::string candidate = result.empty() || result.back() == '/' ? result + component : result + "/" + component;
        if (matching && !Exists(candidate) && component != "." && component != "..") {
            std::string found;
            if (FindCaseInsensitive(dir.empty() ? "." : dir, component, &found))
                candidate = result.empty() || result.back() == '/' ? result + found : result + "/" + found;
            else
                matching = false;  // the rest cannot exist; keep it as written
        }
        result = candidate;
        if (slash == path.size())
            break;
    }
    if (!path.empty() && path.back() == '/' && (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

namespace {
bool recording = false;
std::vector<std::string> resolvedPaths;  // in the order first resolved
std::set<std::string> resolvedSet;
}  // namespace

void RecordResolvedPaths() { recording = true; }

std::string ResolvePath(const char* name)
{
    std::string path = ResolveName(name);
    if (recording && !path.empty() && resolvedSet.insert(path).second)
        resolvedPaths.push_back(path);
    return path;
}

const std::vector<std::string>& ResolvedPaths() { return resolvedPaths; }

FILE* OpenDataFile(const char* name, const char* mode)
{
    if (!name)
        return nullptr;
    return fopen(ResolvePath(name).c_str(), mode);
}

bool ReadAndCloseStream(FILE* f, std::string* contents)
{
    std::string bytes;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, got);
    bool ok = !ferror(f);
    fclose(f);
    if (ok)
        contents->swap(bytes);
    return ok;
}

size_t DataFileSize(const char* name)
{
    struct stat st;
    if (!name || stat(ResolvePath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return size_t(st.st_size);
}
