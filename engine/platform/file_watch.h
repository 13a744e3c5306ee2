#pragma once
// Tells when files are written: the folders that hold them are watched
// (inotify), so a file an editor replaces by renaming a new one over it, or
// one copied over, is seen as well as one written in place.
#include <map>
#include <set>
#include <string>
#include <vector>

class FileWatch {
public:
    FileWatch() = default;
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches `path` too from now on; false when its folder cannot be
    // watched. A file that does not exist yet is seen once it is made.
    bool Add(const std::string& path);
    void Stop();
    // The watched paths (as given to Add) written, or renamed over, since
    // the last call, each once. Never waits.
    std::vector<std::string> Changed();
    // The descriptor to wait on (poll) for a change; -1 before any Add.
    int Descriptor() const { return fd; }

private:
    int fd = -1;
    std::map<int, std::string> folders;                  // by watch descriptor
    std::map<std::string, int> watchOf;                  // by folder
    std::map<std::string, std::set<std::string>> names;  // folder: its watched names
};
