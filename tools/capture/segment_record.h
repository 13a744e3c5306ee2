#pragma once
// What a segment's capture leaves for the join, in the file "done" it writes
// last into its folder: which segment, its frames, the rate and the music.
#include <cstdint>
#include <string>

struct SegmentRecord {
    uint32_t segment = 0;  // K of --segment K/N
    uint32_t segments = 0;  // N
    bool hasFrames = false;  // an empty segment has none
    uint64_t first = 0, last = 0;
    uint32_t fps = 0;
    std::string music;  // the music file as the configuration names it; "" for none
};

// "K-of-N": a segment's folder among the staged ones.
std::string SegmentFolderName(uint32_t segment, uint32_t segments);

// Written beside its name and renamed, so that a "done" is always whole.
bool WriteSegmentRecord(const std::string& folder, const SegmentRecord& record, std::string* error);
// False when the folder holds no whole record (`error` says what is wrong).
bool ReadSegmentRecord(const std::string& folder, SegmentRecord* record, std::string* error);
