#include "stop_frame.h"

#include "audio/music.h"
#include "core/demo.h"
#include "core/dispatch.h"
#include "platform/frame_clock.h"
#include "timeline/event_script.h"

#include <cmath>
#include <cstdio>

StopFrame FindStopFrame(Demo& demo, uint32_t fps, std::string* error)
{
    StopFrame stop;
    // The first FX_STOP for DEMO in firing order: every event before it is
    // due no later, so it fires in the first dispatch whose clock reaches it.
    if (demo.eventScript)
        stop.hasStop = FindDemoStop(*demo.eventScript, &stop.time);
    if (!stop.hasStop)
        return stop;
    const bool hasMusic = demo.music && demo.music->HasStream();
    const double musicLength = hasMusic ? double(demo.music->GetLength()) : 0.0;
    char message[256];
    if (musicLength > 0.0 && double(stop.time) >= musicLength) {
        snprintf(message, sizeof message,
                 "the FX_STOP event for DEMO at %.3f s lies beyond the end of the looping music (%.3f s), "
                 "so it never fires: give --to S",
                 double(stop.time), musicLength);
        *error = message;
        return stop;
    }
    // The clock reaches the stop at its time or, with a looping music that
    // steps over it, perhaps on a later loop: one loop and a second past it
    // is as far as it is looked for. The frames well before its time cannot
    // reach it (the clock is their time, or the music's position before its
    // first loop).
    const double giveUpSeconds = double(stop.time) + musicLength + 1.0;
    const double firstCandidate = std::floor(double(stop.time) * fps) - 2.0;
    uint64_t n = firstCandidate > 0.0 ? uint64_t(firstCandidate) : 0;
    for (;; ++n) {
        FrameClockSetFrame(n);
        if (TimelineNow(demo) >= stop.time) {
            stop.fires = true;
            stop.frame = n;
            break;
        }
        if (double(n) / fps > giveUpSeconds) {
            snprintf(message, sizeof message, "the FX_STOP event for DEMO at %.3f s had not fired by %.3f s: give --to S",
                     double(stop.time), double(n) / fps);
            *error = message;
            break;
        }
    }
    FrameClockSetFrame(0);
    return stop;
}
