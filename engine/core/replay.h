#pragma once
// Replaying a production to a frame: the configured state put back, then the
// frames before it run on the frame clock through the frame composition
// undrawn (Demo::ComposeFrame: the drawing's own state steps, without its GL
// submission) and their dispatch, then the frame itself drawn. A blurred frame lays the blur's last picture over its
// own, and in 8 bits that trail never quite forgets where it came from (a
// still picture settles up to two levels either side, depending on what came
// before), so every blurred frame is drawn, from the last picture an earlier
// replay kept on. For tools that jump about in a production.
#include "core/demo_state.h"

#include <cstdint>
#include <map>
#include <vector>

// Pictures of the blur kept by replays, each the size of the blur buffer.
enum : uint32_t {
    REPLAY_KEPT_BLUR_PICTURES = 32,
    REPLAY_BLUR_PICTURE_EVERY = 60,  // blurred frames between two kept inside a long run
};

// What replays learnt about the production, reused until its script changes.
struct ReplayCache {
    // The blur's picture after drawing frame n, for frames that end a run of
    // blurred frames or fall every REPLAY_BLUR_PICTURE_EVERY frames in one.
    std::map<uint64_t, std::vector<unsigned char>> blurPictures;
    bool stopKnown = false;
    uint64_t stopFrame = 0;  // the frame whose dispatch fires FX_STOP for DEMO
    void Clear() { *this = ReplayCache(); }
    // Forgets what frames at `seconds` and later may have learnt: after a new
    // script that fires the same events as the old one before then.
    void ForgetFrom(double seconds, uint32_t framesPerSecond);
    size_t Bytes() const;
};

class EventScript;
class PBuffer;
// The time from which two sorted scripts may fire something different: the
// time of the first event in which they differ (infinity when they do not).
// A frame's state depends only on the events fired before it, and the
// timeline never runs ahead of the frames' own time.
double ScriptsAgreeUntil(const EventScript* a, const EventScript* b);

struct ReplayResult {
    uint64_t frame = 0;        // the frame drawn: the one asked for, or the stop frame before it
    uint64_t framesDrawn = 0;  // blurred frames drawn before it
    uint64_t keptFrom = 0;     // the frame whose kept blur picture the replay started from (0: none)
};

// Leaves the frame clock installed at the frame drawn and the music (paused
// by the caller) at its time. The window's back buffer holds the frame, or,
// given a `target` (Demo::ComposeFrame), that off-screen frame does.
ReplayResult ReplayToFrame(Demo& demo, const DemoState& configured, uint64_t frame, uint32_t framesPerSecond,
                           ReplayCache* cache, const PBuffer* target = nullptr);
