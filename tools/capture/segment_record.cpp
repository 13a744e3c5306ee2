/*
 * Keeps a segment's record as a short text of keyword lines: segment, frames, fps and music. The
 * writer fills a partial file and renames it; the reader takes the lines in whatever order they
 * come, passes over those it does not know, and insists on all four kinds. Both functions share
 * this format, so a change to a line on one side needs the same on the other.
 */
#include "segment_record.h"

#include "capture_options.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string SegmentFolderName(uint32_t segment, uint32_t segments)
{
    return std::to_string(segment) + "-of-" + std::to_string(segments);
}

bool WriteSegmentRecord(const std::string& folder, const SegmentRecord& r, std::string* error)
{
    const std::string path = folder + "/" + kSegmentDoneName;
    const std::string partial = path + ".partial";
    std::ostringstream text;
    text << "segment " << r.segment << "/" << r.segments << "\n";
    if (r.hasFrames)
        text << "frames " << r.first << " " << r.last << "\n";
    else
        text << "frames none\n";
    text << "fps " << r.fps << "\n";
    text << "music " << r.music << "\n";
    FILE* f = fopen(partial.c_str(), "wb");
    const std::string bytes = text.str();
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the file only in fclose, so its result counts too. It stands before
    // `ok` so that a short write still closes the file.
    ok = f && fclose(f) == 0 && ok;
    if (!ok || rename(partial.c_str(), path.c_str()) != 0) {
        unlink(partial.c_str());
        *error = "cannot write \"" + path + "\": " + strerror(errno);
        return false;
    }
    return true;
}

bool ReadSegmentRecord(const std::string& folder, SegmentRecord* record, std::string* error)
{
    const std::string path = folder + "/" + kSegmentDoneName;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "\"" + path + "\" is missing: the segment is not complete";
        return false;
    }
    // Filled here first: on failure the caller's record stays as it was.
    SegmentRecord r;
    std::string line, frames;
    bool haveSegment = false, haveFrames = false, haveFps = false, haveMusic = false;
    while (std::getline(in, line)) {
        if (line.rfind("music ", 0) == 0) {
            r.music = line.substr(6);
            haveMusic = true;
        } else if (sscanf(line.c_str(), "segment %" SCNu32 "/%" SCNu32, &r.segment, &r.segments) == 2) {
            haveSegment = true;
        } else if (line == "frames none") {
            haveFrames = true;
        } else if (sscanf(line.c_str(), "frames %" SCNu64 " %" SCNu64, &r.first, &r.last) == 2) {
            // A range that runs backwards, such as "frames 9 3", leaves haveFrames false, and the
            // record is refused below.
            r.hasFrames = haveFrames = r.first <= r.last;
        } else if (sscanf(line.c_str(), "fps %" SCNu32, &r.fps) == 1) {
            haveFps = true;
        }
    }
    if (!haveSegment || !haveFrames || !haveFps || !haveMusic) {
        *error = "\"" + path + "\" is not a segment's record";
        return false;
    }
    *record = r;
    return true;
}
