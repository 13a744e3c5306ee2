#pragma once
// The safe replacement of a file: the new bytes go to a file created beside
// it, which is renamed over it only once written whole and flushed, so a
// failed write leaves whatever was there as it was. The new file keeps the
// mode of the one it replaces, and is 0644 when there was none.
#include <cstdio>
#include <string>

class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement() { Abandon(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the file beside `path` (taken as written) and returns a stream
    // on it for binary writing; null, with the errno in Error(), when the
    // file cannot be created.
    FILE* Begin(const std::string& path);
    // Flushes, syncs and closes the stream, then renames the file over the
    // path. False, with the errno in Error(), when any step fails; the file
    // beside is then removed.
    bool Commit();
    // Closes and removes the file beside; the path is left untouched.
    void Abandon();

    int Error() const { return error; }

private:
    std::string target;
    std::string temporary;
    FILE* stream = nullptr;
    int error = 0;
};

// Replaces `path` with `bytes`. False, with the errno in *error, when the
// file beside cannot be created (*created false) or not be written whole and
// renamed (*created true).
bool ReplaceFile(const std::string& path, const std::string& bytes, int* error, bool* created);
