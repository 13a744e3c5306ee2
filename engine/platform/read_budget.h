#pragma once
// What the data files of a production may make the player allocate. A file
// states counts and lengths that cost memory (vertices, samples, events,
// particles): the readers take them from one allowance for the whole
// production, so that a few bytes announcing millions of records cannot cost
// more than the allowance, however the records are spread over arrays,
// objects, tracks or files.
//
// The allowance is a fixed floor plus a constant times the bytes of every
// file read (a file read twice counts twice). The constant comes from the
// records: the costliest record for the least text that can ask for it is an
// event of the timeline with the sort's scratch (534 bytes for a line of 17
// characters, 32 bytes a byte) and a mesh vertex or face with the copies the
// scene set-up makes of it (112 bytes for a line of at least 10 characters).
// Real exports spend far more text on each record than that, so each file
// pays for its records with its own bytes; the floor is what a scene's
// animation tracks (sized by its last frame, not by its text) and the
// records of a fixed size (the music's ring) share.
#include <cstddef>
#include <cstdint>

enum : size_t {
    READ_FLOOR_BYTES = size_t(64) << 20,
    READ_BYTES_PER_FILE_BYTE = 32,
    // What the animation tracks leave of the allowance for the records of a
    // fixed size that later lines may load.
    READ_RESERVE_BYTES = size_t(8) << 20,
};

class ReadBudget {
public:
    // The floor alone; each file read adds to it (AddFile).
    ReadBudget() = default;
    // The floor and one file of `fileBytes`: a reader used alone.
    explicit ReadBudget(size_t fileBytes) { AddFile(fileBytes); }

    // A file of `fileBytes` was read: its share joins the allowance.
    void AddFile(size_t fileBytes)
    {
        size_t share = fileBytes > SIZE_MAX / READ_BYTES_PER_FILE_BYTE ? SIZE_MAX : fileBytes * READ_BYTES_PER_FILE_BYTE;
        total = share > SIZE_MAX - total ? SIZE_MAX : total + share;
        left = share > SIZE_MAX - left ? SIZE_MAX : left + share;
    }

    size_t Total() const { return total; }
    size_t Left() const { return left; }
    // What is left beyond the reserve: what open-ended records may take.
    size_t LeftAboveReserve() const { return left > READ_RESERVE_BYTES ? left - READ_RESERVE_BYTES : 0; }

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

    // Takes `bytes` when they fit; false (taking nothing) when not.
    bool TakeBytes(size_t bytes)
    {
        if (bytes > left)
            return false;
        left -= bytes;
        return true;
    }

    // Gives back `bytes` taken for a record of a fixed size that is freed
    // before the production ends (a music stream another file replaces).
    void Give(size_t bytes) { left = bytes > total - left ? total : left + bytes; }

private:
    size_t total = READ_FLOOR_BYTES;
    size_t left = READ_FLOOR_BYTES;
};
