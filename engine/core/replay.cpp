#include "core/replay.h"

#include "audio/music.h"
#include "core/demo.h"
#include "core/dispatch.h"
#include "platform/frame_clock.h"
#include "platform/pbuffer.h"

#include "timeline/event_script.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

void SetFrame(Demo& demo, uint64_t n, uint32_t fps)
{
    FrameClockSetFrame(n);
    // The music's position is the timeline clock: it follows the frames. A
    // paused music is put at each frame's time (at a rate dividing 44100
    // every frame starts on a whole sample); a playing one, with no sound
    // device, runs on the frame clock from frame 0, as it does in a capture
    // that runs every frame.
    const bool runsOnFrameClock = demo.music && demo.music->playing && Music::OutputDisabled();
    if (demo.music && (!runsOnFrameClock || n == 0))
        demo.music->SetPosition(double(n) / double(fps));
}

void KeepBlurPicture(const Demo& demo, uint64_t frame, ReplayCache* cache)
{
    const PBuffer* buffer = demo.FindPBuffer(BLUR_BUFFER_NAME);
    if (!buffer || cache->blurPictures.count(frame))
        return;
    if (cache->blurPictures.size() >= REPLAY_KEPT_BLUR_PICTURES)
        cache->blurPictures.erase(cache->blurPictures.begin());  // the earliest goes first
    std::vector<unsigned char> rgb;
    if (buffer->ReadTexture(BLUR_LAYER_NAME, &rgb))
        cache->blurPictures[frame] = std::move(rgb);
}

// The latest kept picture from before `frame`, or none.
const std::pair<const uint64_t, std::vector<unsigned char>>* KeptBefore(const ReplayCache& cache, uint64_t frame)
{
    auto it = cache.blurPictures.lower_bound(frame);
    if (it == cache.blurPictures.begin())
        return nullptr;
    return &*std::prev(it);
}

// One run from the configured state: frames 0 to `frame` - 1 replayed.
// Returns the frame reached: `frame`, or the one whose dispatch stopped the demo.
uint64_t Run(Demo& demo, const DemoState& configured, uint64_t frame, uint32_t fps, ReplayCache* cache,
             ReplayResult* result)
{
    RestoreDemoState(demo, configured);
    FrameClockStart(fps);
    SetFrame(demo, 0, fps);
    const auto* kept = KeptBefore(*cache, frame);
    const uint64_t drawFrom = kept ? kept->first + 1 : 0;
    result->framesDrawn = 0;
    result->keptFrom = kept ? kept->first : 0;
    uint64_t runLength = 0;  // blurred frames drawn in a row
    for (uint64_t n = 0; n < frame; ++n) {
        SetFrame(demo, n, fps);
        const bool blurred = demo.BlurPassActive();
        if (blurred && n >= drawFrom) {
            demo.ComposeFrame(FrameMode::BlurOnly);
            ++result->framesDrawn;
            if (++runLength % REPLAY_BLUR_PICTURE_EVERY == 0)
                KeepBlurPicture(demo, n, cache);
        } else {
            demo.ComposeFrame(FrameMode::Undrawn);
            if (runLength > 0)
                KeepBlurPicture(demo, n - 1, cache);  // a run ended: the picture stays until the next
            runLength = 0;
        }
        if (kept && n == kept->first)
            demo.FindPBuffer(BLUR_BUFFER_NAME)->WriteTexture(BLUR_LAYER_NAME, kept->second);
        if (DispatchEvents(demo) == -1) {
            cache->stopKnown = true;
            cache->stopFrame = n;
            return n;
        }
    }
    if (runLength > 0)
        KeepBlurPicture(demo, frame - 1, cache);
    return frame;
}

}  // namespace

void ReplayCache::ForgetFrom(double seconds, uint32_t fps)
{
    // A picture kept after frame n was drawn after the dispatches of frames
    // 0 to n - 1, whose timeline times are at most n / fps.
    for (auto it = blurPictures.begin(); it != blurPictures.end();)
        it = double(it->first) / fps >= seconds ? blurPictures.erase(it) : std::next(it);
    if (stopKnown && double(stopFrame) / fps >= seconds)
        stopKnown = false;
}

static bool SameEvent(const ScriptEvent& a, const ScriptEvent& b)
{
    if (a.fieldsSet != b.fieldsSet || a.paramsSet != b.paramsSet || a.time != b.time ||
        a.targetKind != b.targetKind || a.fxCode != b.fxCode || strcmp(a.targetName, b.targetName) != 0)
        return false;
    for (int p = 0; p < 20; ++p)
        if (a.params[p] != b.params[p])
            return false;
    return true;
}

double ScriptsAgreeUntil(const EventScript* a, const EventScript* b)
{
    const uint32_t na = a && a->events ? a->count : 0, nb = b && b->events ? b->count : 0;
    const double never = std::numeric_limits<double>::infinity();
    for (uint32_t i = 0; i < std::max(na, nb); ++i) {
        const ScriptEvent* ea = i < na ? &a->events[i] : nullptr;
        const ScriptEvent* eb = i < nb ? &b->events[i] : nullptr;
        if (ea && eb && SameEvent(*ea, *eb))
            continue;
        // Events without a time sort first and fire nothing, but shift what
        // follows: count them as differing from the start.
        double t = never;
        for (const ScriptEvent* e : {ea, eb})
            if (e)
                t = std::min(t, e->Has(EVENT_HAS_TIME) ? double(e->time) : -never);
        return t;
    }
    return never;
}

size_t ReplayCache::Bytes() const
{
    size_t bytes = sizeof *this;
    for (const auto& p : blurPictures)
        bytes += p.second.capacity() + sizeof p;
    return bytes;
}

ReplayResult ReplayToFrame(Demo& demo, const DemoState& configured, uint64_t frame, uint32_t fps,
                           ReplayCache* cache, const PBuffer* target)
{
    ReplayResult result;
    if (cache->stopKnown)
        frame = std::min(frame, cache->stopFrame);
    // A stop met on the way: the frame to show is the stop frame, drawn
    // before its dispatch, so the replay runs again to it.
    uint64_t reached = Run(demo, configured, frame, fps, cache, &result);
    if (reached < frame) {
        frame = reached;
        Run(demo, configured, frame, fps, cache, &result);
    }
    SetFrame(demo, frame, fps);
    demo.ComposeFrame(FrameMode::Drawn, target);
    result.frame = frame;
    return result;
}
