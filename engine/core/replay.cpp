#include "core/replay.h"

#include "audio/music.h"
#include "core/demo.h"
#include "core/dispatch.h"
#include "platform/frame_clock.h"

#include <algorithm>

namespace {

// The blurred frames before `frame` that must be drawn, as far as the cache
// knows them: the last REPLAY_DRAWN_BLUR_FRAMES of them. Frames the cache does
// not know yet are drawn when they are that close to the target.
std::vector<uint8_t> FramesToDraw(const ReplayCache& cache, uint64_t frame)
{
    std::vector<uint8_t> draw(frame, 0);
    const uint64_t known = std::min<uint64_t>(cache.blurred.size(), frame);
    uint32_t kept = 0;
    for (uint64_t n = frame; n > known && kept < REPLAY_DRAWN_BLUR_FRAMES; --n, ++kept)
        draw[n - 1] = 1;
    for (uint64_t n = known; n > 0 && kept < REPLAY_DRAWN_BLUR_FRAMES; --n)
        if (cache.blurred[n - 1]) {
            draw[n - 1] = 1;
            ++kept;
        }
    return draw;
}

// Every frame the complete cache says must be drawn was drawn.
bool Covered(const ReplayCache& cache, uint64_t frame, const std::vector<uint8_t>& drawn)
{
    const std::vector<uint8_t> needed = FramesToDraw(cache, frame);
    for (uint64_t n = 0; n < frame; ++n)
        if (needed[n] && !drawn[n])
            return false;
    return true;
}

void SetFrame(Demo& demo, uint64_t n, uint32_t fps)
{
    FrameClockSetFrame(n);
    // The music's position is the timeline clock: it follows the frames. At
    // a rate dividing 44100 every frame starts on a whole sample.
    if (demo.music)
        demo.music->SetPosition(double(n) / double(fps));
}

// One run from the configured state: frames 0 to `frame` - 1 replayed.
// Returns the frame reached: `frame`, or the one whose dispatch stopped the demo.
uint64_t Run(Demo& demo, const DemoState& configured, uint64_t frame, uint32_t fps, ReplayCache* cache,
             const std::vector<uint8_t>& draw, uint64_t* drawnCount)
{
    RestoreDemoState(demo, configured);
    FrameClockStart(fps);
    if (cache->blurred.size() < frame)
        cache->blurred.resize(frame, 0);
    *drawnCount = 0;
    for (uint64_t n = 0; n < frame; ++n) {
        SetFrame(demo, n, fps);
        cache->blurred[n] = demo.BlurPassActive() ? 1 : 0;
        if (draw[n]) {
            demo.DrawFrame();
            ++*drawnCount;
        } else {
            demo.AdvanceFrame();
        }
        if (DispatchEvents(demo) == -1) {
            cache->stopKnown = true;
            cache->stopFrame = n;
            cache->blurred.resize(n);
            return n;
        }
    }
    return frame;
}

}  // namespace

ReplayResult ReplayToFrame(Demo& demo, const DemoState& configured, uint64_t frame, uint32_t fps,
                           ReplayCache* cache)
{
    ReplayResult result;
    for (;;) {
        if (cache->stopKnown)
            frame = std::min(frame, cache->stopFrame);
        std::vector<uint8_t> draw = FramesToDraw(*cache, frame);
        ++result.passes;
        uint64_t reached = Run(demo, configured, frame, fps, cache, draw, &result.framesDrawn);
        // A stop met on the way: the frame to show is the stop frame, drawn
        // before its dispatch, so the replay runs again to it.
        if (reached < frame) {
            frame = reached;
            continue;
        }
        if (Covered(*cache, frame, draw) || result.passes >= 3)
            break;
    }
    SetFrame(demo, frame, fps);
    demo.DrawFrame();
    result.frame = frame;
    return result;
}
