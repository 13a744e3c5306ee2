#pragma once
// Replaying a production to a frame: the configured state put back, then the
// frames before it run on the frame clock without being drawn (their
// dispatch, updates and every state change their drawing makes), except the
// blurred frames whose pictures the blur trail still holds, which are drawn;
// then the frame itself is drawn. For tools that jump about in a production.
#include "core/demo_state.h"

#include <cstdint>
#include <vector>

// Blurred frames drawn before the target: each leaves 80 % of the last one,
// so the 30th before weighs 0.8^30, about a thousandth (under half a level).
enum : uint32_t { REPLAY_DRAWN_BLUR_FRAMES = 30 };

// What replays learnt about the timeline, reused until the script changes.
struct ReplayCache {
    std::vector<uint8_t> blurred;  // per frame from 0: drawn through the blur pass
    bool stopKnown = false;
    uint64_t stopFrame = 0;  // the frame whose dispatch fires FX_STOP for DEMO
    void Clear() { *this = ReplayCache(); }
};

struct ReplayResult {
    uint64_t frame = 0;        // the frame drawn: the one asked for, or the stop frame before it
    uint64_t framesDrawn = 0;  // frames drawn before it for the blur trail
    uint32_t passes = 0;       // 2 when the first run drew too few of them
};

// Leaves the frame clock installed at the frame drawn and the music (paused
// by the caller) at its time. The window's back buffer holds the frame.
ReplayResult ReplayToFrame(Demo& demo, const DemoState& configured, uint64_t frame, uint32_t framesPerSecond,
                           ReplayCache* cache);
