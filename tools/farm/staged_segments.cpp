/*
 * Names the staging folder's contents and answers what state they are in. StagedSegmentCount finds
 * N from the folder names, while IncompleteSegments goes by the records inside, so a folder that
 * exists may still need capturing. CheckOutputFree looks at the final output instead and guards it
 * against being overwritten.
 */
#include "staged_segments.h"

#include "capture/segment_record.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

std::string SegmentFolder(const FarmOptions& o, uint32_t k, uint32_t n)
{
    return StagingFolder(o) + "/" + SegmentFolderName(k, n);
}

std::string SegmentLog(const FarmOptions& o, uint32_t k, uint32_t n) { return SegmentFolder(o, k, n) + ".log"; }

bool StagedSegmentCount(const FarmOptions& o, uint32_t* segments, std::string* error)
{
    *segments = 0;
    std::error_code ec;
    const std::string stage = StagingFolder(o);
    if (!fs::is_directory(stage, ec))
        return true;
    for (const auto& entry : fs::directory_iterator(stage, ec)) {
        uint32_t k = 0, n = 0;
        char end = 0;
        const std::string name = entry.path().filename().string();
        // sscanf returns 2 only when nothing follows the second number, and the comparison drops
        // spellings that it accepts but SegmentFolderName would not produce.
        if (!entry.is_directory(ec) || sscanf(name.c_str(), "%" SCNu32 "-of-%" SCNu32 "%c", &k, &n, &end) != 2 ||
            name != SegmentFolderName(k, n))
            continue;
        if (*segments && n != *segments) {
            *error = "\"" + stage + "\" holds segments of " + std::to_string(*segments) + " and of " +
                     std::to_string(n) + ": remove it and capture again";
            return false;
        }
        *segments = n;
    }
    return true;
}

bool CheckOutputFree(const FarmOptions& o, std::string* error)
{
    std::error_code ec;
    const std::string dir = FarmOutput(o);  // the frames' folder when WritesFrames
    if (WritesFrames(o) && fs::exists(dir, ec) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec))) {
        *error = "\"" + FarmOutput(o) + "\" exists and is not an empty folder; it is not overwritten (remove it "
                 "or choose another --out)";
        return false;
    }
    // symlink_status does not follow links, so a dangling link at this path counts as existing
    // too.
    if (WritesVideo(o) && fs::exists(fs::symlink_status(o.videoPath, ec))) {
        *error = "--video: \"" + o.videoPath + "\" exists; remove it or choose another name (it is not overwritten)";
        return false;
    }
    return true;
}

std::vector<uint32_t> IncompleteSegments(const FarmOptions& o, uint32_t n)
{
    std::vector<uint32_t> left;
    for (uint32_t k = 1; k <= n; ++k) {
        SegmentRecord record;
        std::string error;
        // The error text is dropped: an unreadable record just means the segment is still to do.
        // One that names another K or N is treated the same way.
        if (!ReadSegmentRecord(SegmentFolder(o, k, n), &record, &error) || record.segment != k ||
            record.segments != n)
            left.push_back(k);
    }
    return left;
}
