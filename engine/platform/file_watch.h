#pragma once
// Tells when a file is written: the folder that holds it is watched
// (inotify), so a file an editor replaces by renaming a new one over it is
// seen as well as one written in place.
#include <string>

class FileWatch {
public:
    FileWatch() = default;
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches `path` from now on (an earlier watch ends); false when the
    // folder cannot be watched.
    bool Start(const std::string& path);
    void Stop();
    // True when the file was written, or another file renamed over it,
    // since the last call. Never waits.
    bool Changed();

private:
    int fd = -1;
    std::string fileName;  // the last part of the path
};
