#pragma once
// A data file's bytes in memory, found through the path resolver: mapped
// read-only straight from the page cache where the system allows it, read
// whole otherwise (pipes, special files). Bytes come as stored: no CR LF
// translation. A NUL byte always follows them, so that scanners can stop at
// it: the zeros after the end of the file in its last mapped page, a zero page
// mapped behind a file that fills its last page, or the copy's terminator.
#include <cstddef>
#include <string>

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the file cannot be opened or read (a directory, say).
    bool Open(const char* name);
    void Close();

    // Null while nothing is open.
    const char* Data() const { return data; }
    size_t Size() const { return size; }

private:
    void* mapping = nullptr;
    size_t mappingSize = 0;
    std::string copy;
    const char* data = nullptr;
    size_t size = 0;
};
