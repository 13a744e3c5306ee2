#pragma once
// A file as found on disk: written again (or replaced), it is another file.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <tuple>

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;

    bool operator<(const FileStamp& o) const
    {
        return std::tie(device, inode, size, modifiedNs) < std::tie(o.device, o.inode, o.size, o.modifiedNs);
    }
    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
    }
};

// The stamp of a regular file; false when `path` is none.
bool StampFile(const std::string& path, FileStamp* stamp);
