/*
 * Turns the staged segments back into one capture's output. The records are read in order and must
 * form one unbroken run of frames before anything is written. Frames are gathered by hard link in
 * a folder inside the staging folder, the music is written for the whole range, the videos are
 * joined, and the frames' folder is then renamed into place. The staging folder is removed only
 * after all of that has succeeded, so the segments survive a failed join.
 */
#include "join_segments.h"

#include "staged_segments.h"

#include "capture/frame_writer.h"
#include "capture/music_writer.h"
#include "capture/segment_record.h"
#include "capture/video_writer.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every segment's record, checked to follow on from the one before.
bool ReadRecords(const FarmOptions& o, uint32_t n, std::vector<SegmentRecord>* records, std::string* error)
{
    // The count comes from folder names, so a lone folder 3-of-8 makes n 8, and the other seven
    // must have readable records too or the join stops here.
    for (uint32_t k = 1; k <= n; ++k) {
        SegmentRecord r;
        if (!ReadSegmentRecord(SegmentFolder(o, k, n), &r, error))
            return false;
        if (r.segment != k || r.segments != n) {
            *error = "\"" + SegmentFolder(o, k, n) + "\" holds segment " + std::to_string(r.segment) + "/" +
                     std::to_string(r.segments);
            return false;
        }
        // Segments without frames are passed over: if 1 ends at frame 99 and 2 is empty, 3 has to
        // start at 100. An empty segment is still held to the same fps and music.
        const SegmentRecord* before = nullptr;
        for (const SegmentRecord& p : *records)
            if (p.hasFrames)
                before = &p;
        if (before && ((r.hasFrames && r.first != before->last + 1) || r.fps != before->fps ||
                       r.music != before->music)) {
            *error = "segment " + std::to_string(k) + "/" + std::to_string(n) +
                     " does not follow on from the segments before it (other capture options?)";
            return false;
        }
        records->push_back(r);
    }
    return true;
}

}  // namespace

bool JoinSegments(const FarmOptions& o, std::string* error)
{
    uint32_t n = 0;
    if (!CheckOutputFree(o, error) || !StagedSegmentCount(o, &n, error))
        return false;
    if (n == 0) {
        *error = "\"" + StagingFolder(o) + "\" holds no segments to join";
        return false;
    }
    std::vector<SegmentRecord> records;
    if (!ReadRecords(o, n, &records, error))
        return false;
    uint64_t first = 0, last = 0;
    bool any = false;
    std::vector<std::string> videos;
    std::vector<uint64_t> videoFrames;
    for (uint32_t k = 1; k <= n; ++k) {
        const SegmentRecord& r = records[k - 1];
        if (!r.hasFrames)
            continue;
        if (!any)
            first = r.first;
        last = r.last;
        any = true;
        videos.push_back(fs::absolute(SegmentFolder(o, k, n) + "/video.mkv").string());
        // Both ends are included: frames 100 to 199 are 100 frames.
        videoFrames.push_back(r.last - r.first + 1);
    }
    if (!any) {
        *error = "the segments hold no frame";
        return false;
    }
    const SegmentRecord& whole = records.front();
    const std::string stage = StagingFolder(o);
    std::error_code ec;

    // The frames and the WAV, in a folder of the staging's until the end.
    const std::string joined = stage + "/joined";
    std::string wavPath;
    if (WritesFrames(o)) {
        // link() does not replace an existing name, so whatever an earlier failed join left here
        // has to go first.
        fs::remove_all(joined, ec);
        fs::create_directories(joined, ec);
        if (ec) {
            *error = "cannot make \"" + joined + "\": " + ec.message();
            return false;
        }
        // Linked, not moved: a join that fails leaves the segments whole.
        for (uint32_t k = 1; k <= n; ++k) {
            const SegmentRecord& r = records[k - 1];
            // Frames keep their numbers from the whole capture, so consecutive segments do not
            // collide in the one folder.
            for (uint64_t f = r.first; r.hasFrames && f <= r.last; ++f) {
                const std::string from = FramePath(SegmentFolder(o, k, n), f), to = FramePath(joined, f);
                if (link(from.c_str(), to.c_str()) != 0) {
                    *error = "cannot link \"" + from + "\" to \"" + to + "\": " + strerror(errno);
                    return false;
                }
            }
        }
        if (!whole.music.empty())
            wavPath = joined + "/music.wav";
    }
    VideoWriter video;
    // The join copies the segments' streams: the encoding only matters to the segments.
    if (WritesVideo(o)) {
        std::string ffmpeg = FindFfmpeg(error);
        if (ffmpeg.empty() || !video.Prepare(ffmpeg, o.videoPath, VideoEncoding{}, error))
            return false;
        // When frames are wanted too, the video takes the WAV in the joined folder; otherwise the
        // music needs a scratch file, which is removed again after the join.
        if (wavPath.empty() && !whole.music.empty())
            wavPath = video.ScratchPath("-music.wav");
    }
    // The music is written once, over the whole range, as one capture writes it.
    if (!wavPath.empty() && !WriteMusicWav(whole.music.c_str(), first, last, whole.fps, wavPath, error))
        return false;
    if (WritesVideo(o)) {
        // The result is held until the scratch WAV is removed, so that file goes on failure as
        // well as on success.
        const bool made = video.Join(videos, videoFrames, whole.fps, wavPath, error);
        if (!WritesFrames(o) && !wavPath.empty())
            unlink(wavPath.c_str());
        if (!made)
            return false;
    }
    if (WritesFrames(o)) {
        const fs::path out = FarmOutput(o);
        // A bare name such as "out" has no parent to make. An error here is not checked, as the
        // rename below then fails and reports it.
        if (out.has_parent_path())
            fs::create_directories(out.parent_path(), ec);
        // Onto an empty folder or none; a folder that filled meanwhile stays.
        if (rename(joined.c_str(), out.c_str()) != 0) {
            *error = "cannot move the frames into \"" + out.string() + "\": " + strerror(errno) + " (they are in \"" +
                     joined + "\")";
            return false;
        }
    }
    fs::remove_all(stage, ec);
    fprintf(stderr, "tesmar-farm: joined %u segments: frames %06" PRIu64 " to %06" PRIu64 "%s%s%s%s\n", n, first,
            last, WritesFrames(o) ? " in " : "", WritesFrames(o) ? FarmOutput(o).c_str() : "",
            WritesVideo(o) ? ", the video " : "", WritesVideo(o) ? o.videoPath.c_str() : "");
    return true;
}
