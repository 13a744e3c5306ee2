#pragma once
// What reading one data file may allocate. A file states counts and lengths
// that cost memory (vertices, samples, events): the reader takes them from
// one allowance for the whole file, so that a few bytes announcing millions
// of records cannot cost more than the allowance, however the records are
// spread over arrays, objects or tracks.
//
// The allowance is a fixed floor plus a constant times the file's size. The
// constant comes from the records: the costliest record for the least text
// that can ask for it is an event of the timeline (356 bytes for a line of 17
// characters, 21 bytes a byte) and a mesh vertex or face with the copies the
// scene set-up makes of it (112 bytes for a line of at least 10 characters).
// Real exports spend far more text on each record than that.
#include <cstddef>
#include <cstdint>

enum : size_t {
    READ_FLOOR_BYTES = size_t(64) << 20,
    READ_BYTES_PER_FILE_BYTE = 24,
};

class ReadBudget {
public:
    explicit ReadBudget(size_t fileBytes = 0) { Reset(fileBytes); }

    void Reset(size_t fileBytes)
    {
        size_t scaled = fileBytes > (SIZE_MAX - READ_FLOOR_BYTES) / READ_BYTES_PER_FILE_BYTE
                            ? SIZE_MAX
                            : READ_FLOOR_BYTES + fileBytes * READ_BYTES_PER_FILE_BYTE;
        total = scaled;
        left = scaled;
    }

    size_t Total() const { return total; }
    size_t Left() const { return left; }

    // How many of `count` records of `recordBytes` each fit in what is left;
    // takes them. The caller allocates that many (or fewer).
    uint32_t Take(uint32_t count, size_t recordBytes)
    {
        if (recordBytes == 0)
            return count;
        size_t most = left / recordBytes;
        uint32_t n = count < most ? count : uint32_t(most);
        left -= size_t(n) * recordBytes;
        return n;
    }

private:
    size_t total = 0;
    size_t left = 0;
};
