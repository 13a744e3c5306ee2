#include "audio/music_feed.h"

#include "audio/music_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

int64_t Mod(int64_t a, int64_t m)
{
    int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// Decoded before Start returns: enough to know the file gives music and for
// the first frames' sound; the thread goes on ahead while the rest loads.
const int64_t kFirstFrames = MUSIC_OUTPUT_RATE / 10;
const int64_t kReadFrames = 4096;
const double kRate = MUSIC_OUTPUT_RATE;

// Reads the decoder through, keeping nothing: the frames it gives, at most `most`.
int64_t CountFrames(MusicDecoder& decoder, int64_t most)
{
    std::vector<float> scratch(size_t(kReadFrames) * size_t(decoder.Channels()));
    int64_t count = 0;
    while (count < most) {
        int64_t got = decoder.Read(scratch.data(), std::min(kReadFrames, most - count));
        if (got <= 0)
            break;
        count += got;
    }
    return count;
}

}  // namespace

MusicFeed::~MusicFeed()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stop = true;
    }
    wake.notify_all();
    progress.notify_all();
    if (decoding.joinable())
        decoding.join();
}

bool MusicFeed::Start(std::unique_ptr<MusicDecoder> opened, const std::string& name, std::string* why)
{
    path = name;
    const int rate = opened->SampleRate();
    if (rate < MUSIC_MIN_FILE_RATE || rate > MUSIC_MAX_FILE_RATE) {
        *why = "sample rate " + std::to_string(rate) + " Hz is out of range";
        return false;
    }
    const int64_t most = int64_t(rate) * MUSIC_MAX_SECONDS;
    int64_t length = opened->Frames();
    if (!(length > 0 && length <= most)) {
        // No length in the header, or one past belief: the file is read
        // through once for it. Nothing is kept, so it costs time, not memory.
        length = CountFrames(*opened, most);
        if (length >= most)
            fprintf(stderr, "tesmar: music: \"%s\" is longer than %d hours: it loops there\n", name.c_str(),
                    int(MUSIC_MAX_SECONDS / 3600));
        if (!opened->Open(name.c_str())) {  // back to its start, whether it can seek or not
            *why = opened->Error();
            return false;
        }
    }
    fileRate = rate;
    fileFrames = length;
    frames = OutputFramesFor(length, rate);
    if (frames <= 0) {
        *why = "no samples";
        return false;
    }
    whole = frames <= MUSIC_RING_FRAMES;
    ring.reset(new (std::nothrow) int16_t[MUSIC_FEED_BYTES / sizeof(int16_t)]);
    if (!ring) {
        *why = "not enough memory for the decoded music";
        return false;
    }
    decoder = std::move(opened);
    decoding = std::thread(&MusicFeed::Run, this);

    std::unique_lock<std::mutex> hold(lock);
    const int64_t first = std::min(frames, kFirstFrames);
    progress.wait(hold, [&] { return windowEnd >= first || realEnd >= 0; });
    if (realEnd == 0) {
        *why = error.empty() ? "no samples" : error;
        return false;  // the destructor stops the thread
    }
    started = true;
    if (realEnd >= 0 && realEnd < frames) {
        reported = true;
        ReportShortFile();
    }
    return true;
}

void MusicFeed::ReportShortFile() const
{
    fprintf(stderr, "tesmar: music: \"%s\": the decoding stopped at %.3f s of %.3f s%s%s; silence from there\n",
            path.c_str(), double(realEnd) / kRate, double(frames) / kRate, error.empty() ? "" : ": ", error.c_str());
}

// ---- Under the lock

int64_t MusicFeed::WindowFrame(int64_t at) const { return whole ? at : windowStart + Mod(at - windowStart, frames); }

bool MusicFeed::Near(int64_t at) const
{
    return whole || Mod(at - windowStart, frames) <= windowEnd - windowStart + MUSIC_AHEAD_FRAMES;
}

bool MusicFeed::WantsDecoding() const
{
    if (whole)
        return windowEnd < frames;
    return !Near(need) || windowEnd < WindowFrame(need) + MUSIC_AHEAD_FRAMES;
}

bool MusicFeed::Has(int64_t at, bool looping, int64_t count) const
{
    const int64_t want = looping ? count : std::min(count, frames - at);
    if (want <= 0)
        return true;
    if (whole)
        return windowEnd >= std::min(at + want, frames);
    const int64_t u = WindowFrame(at);
    return u + want <= windowEnd;
}

void MusicFeed::CopyHeld(int64_t at, bool looping, int64_t count, int16_t* out) const
{
    int64_t done = 0;
    if (whole) {
        while (done < count) {
            if (at >= frames) {
                if (!looping)
                    break;
                at = 0;
            }
            const int64_t n = std::min(count - done, frames - at);
            const int64_t have = std::clamp<int64_t>(windowEnd - at, 0, n);  // not decoded yet: silence
            memcpy(out + done * 2, ring.get() + at * 2, size_t(have) * 4);
            memset(out + (done + have) * 2, 0, size_t(n - have) * 4);
            done += n;
            at += n;
        }
    } else {
        const int64_t want = looping ? count : std::clamp<int64_t>(frames - at, 0, count);
        const int64_t u = WindowFrame(at);
        const int64_t have = u < windowEnd ? std::min(want, windowEnd - u) : 0;
        for (int64_t slot = u % MUSIC_RING_FRAMES; done < have; slot = 0) {
            const int64_t n = std::min(have - done, MUSIC_RING_FRAMES - slot);
            memcpy(out + done * 2, ring.get() + slot * 2, size_t(n) * 4);
            done += n;
        }
    }
    memset(out + done * 2, 0, size_t(count - done) * 4);
}

// ---- The readers

void MusicFeed::CopyPlaying(int64_t at, bool looping, int64_t count, int16_t* out)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        need = std::clamp<int64_t>(at, 0, frames - 1);
        CopyHeld(at, looping, count, out);
    }
    wake.notify_all();
}

void MusicFeed::WaitHeld(std::unique_lock<std::mutex>& hold, int64_t at, bool looping, int64_t count)
{
    while (!stop && !Has(at, looping, count)) {
        need = std::clamp<int64_t>(at, 0, frames - 1);
        wake.notify_all();
        progress.wait(hold);
    }
}

void MusicFeed::CopyWaiting(int64_t at, bool looping, int64_t count, int16_t* out)
{
    std::unique_lock<std::mutex> hold(lock);
    WaitHeld(hold, at, looping, count);
    CopyHeld(at, looping, count, out);
}

void MusicFeed::WaitFor(int64_t at, bool looping, int64_t count)
{
    std::unique_lock<std::mutex> hold(lock);
    WaitHeld(hold, at, looping, count);
}

void MusicFeed::Follow(int64_t at)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        need = std::clamp<int64_t>(at, 0, frames - 1);
    }
    wake.notify_all();
}

// ---- The decoding thread

void MusicFeed::Run()
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [&] { return stop || WantsDecoding(); });
        if (stop)
            return;
        int64_t from = windowEnd;
        int64_t at = Mod(from, frames);
        const bool silent = realEnd >= 0 && at >= realEnd;
        // A conversion starts at the file's start, or anywhere in the
        // silence past its end; elsewhere the window starts again at the
        // chunk that holds the frame wanted.
        if (!whole && (!Near(need) || !(at == 0 || silent))) {
            at = need;
            if (!(realEnd >= 0 && at >= realEnd))
                at = OutputFramesFor(ConvertChunkStart(at, fileRate), fileRate);
            windowStart = windowEnd = from = at;
        }
        const int64_t lapEnd = (from / frames + 1) * frames;  // frames past it belong to the next lap
        const bool fill = realEnd >= 0 && at >= realEnd;
        hold.unlock();
        if (fill)
            FillSilence(lapEnd);
        else
            DecodeFrom(at, lapEnd);
        hold.lock();
    }
}

bool MusicFeed::PutFrames(const int16_t* samples, int64_t count, int64_t lapEnd)
{
    std::unique_lock<std::mutex> hold(lock);
    if (!whole)
        wake.wait(hold, [&] { return stop || !Near(need) || windowEnd < WindowFrame(need) + MUSIC_AHEAD_FRAMES; });
    if (stop || !Near(need))
        return false;
    const int64_t take = std::min(count, lapEnd - windowEnd);
    if (take <= 0)
        return false;
    // The slots written are those of frames dropped from the window first,
    // so no reader sees them half written.
    windowStart = std::max(windowStart, windowEnd + take - MUSIC_RING_FRAMES);
    const int64_t at = windowEnd;
    hold.unlock();
    int64_t done = 0;
    for (int64_t slot = at % MUSIC_RING_FRAMES; done < take; slot = 0) {
        const int64_t n = std::min(take - done, MUSIC_RING_FRAMES - slot);
        memcpy(ring.get() + slot * 2, samples + done * 2, size_t(n) * 4);
        done += n;
    }
    hold.lock();
    windowEnd = at + take;
    hold.unlock();
    progress.notify_all();
    return take == count;
}

void MusicFeed::FillSilence(int64_t lapEnd)
{
    static const int16_t zeros[MUSIC_OUTPUT_RATE / 4 * MUSIC_OUTPUT_CHANNELS] = {};
    while (PutFrames(zeros, MUSIC_OUTPUT_RATE / 4, lapEnd)) {
    }
}

void MusicFeed::DecodeFrom(int64_t at, int64_t lapEnd, bool readThrough)
{
    int64_t from = 0;  // the window's end, where this conversion's frames go
    {
        std::lock_guard<std::mutex> hold(lock);
        from = windowEnd;
    }
    const int64_t chunkStart = ConvertChunkStart(at, fileRate);
    const int64_t readStart = ConvertReadStart(chunkStart, fileRate);
    if (!PositionDecoder(readStart, at, readThrough))
        return;
    int64_t skip = at - OutputFramesFor(chunkStart, fileRate);  // converted frames the window holds already
    bool took = true;
    int64_t fileEnd = 0;
    std::string why;
    const bool ok = ConvertStream(
        *decoder, chunkStart,
        [&](const int16_t* samples, int64_t count) {
            const int64_t drop = std::min(skip, count);
            skip -= drop;
            if (drop == count)
                return true;
            took = PutFrames(samples + drop * 2, count - drop, lapEnd);
            return took;
        },
        &fileEnd, &why);
    if (!took)
        return;  // moved, stopped, or at the end of the loop
    if (ok && !decoder->Error().empty())
        why = decoder->Error();  // a read error ends the decoding like the end of the file
    const int64_t end = std::min(OutputFramesFor(fileEnd, fileRate), frames);
    if (end < frames && readStart > 0 && !readThrough) {
        // Asked for a point past the real end, a decoder may land anywhere
        // and give anything: only reading from the start tells where the
        // file ends. What came after the seek is dropped.
        {
            std::lock_guard<std::mutex> hold(lock);
            windowEnd = from;
            windowStart = std::min(windowStart, from);
        }
        DecodeFrom(at, lapEnd, true);
        return;
    }
    LearnEnd(end, why);
}

bool MusicFeed::PositionDecoder(int64_t readStart, int64_t at, bool readThrough)
{
    if (!readThrough && decoder->Seek(readStart))
        return true;
    // The decoder cannot go there, broke trying, or is not trusted to: the
    // file is opened again and read up to there.
    if (!decoder->Open(path.c_str())) {
        LearnEnd(at, decoder->Error());
        return false;
    }
    std::vector<float> scratch(size_t(kReadFrames) * size_t(decoder->Channels()));
    int64_t read = 0;
    while (read < readStart) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (stop)
                return false;
        }
        int64_t got = decoder->Read(scratch.data(), std::min(kReadFrames, readStart - read));
        if (got <= 0)
            break;
        read += got;
    }
    if (read < readStart) {
        LearnEnd(std::min(OutputFramesFor(read, fileRate), at), decoder->Error());
        return false;
    }
    return true;
}

void MusicFeed::LearnEnd(int64_t end, const std::string& reason)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (realEnd >= 0 && realEnd <= end)
            return;
        realEnd = end;
        error = reason;
        if (started && realEnd < frames && !reported) {
            reported = true;
            ReportShortFile();
        }
    }
    progress.notify_all();
}
