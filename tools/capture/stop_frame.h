#pragma once
// The frame whose dispatch fires the production's FX_STOP for DEMO on a frame
// clock, found before anything is drawn: from the event list and the
// timeline clock read at each frame's time, as the dispatch reads it.
#include <cstdint>
#include <string>

class Demo;

struct StopFrame {
    bool hasStop = false;  // the script has an FX_STOP for DEMO
    float time = 0.0f;     // its time
    bool fires = false;    // and it fires, at `frame`
    uint64_t frame = 0;
};

// For a started Demo on the frame clock at `fps`, at frame 0; leaves the
// clock at frame 0. When the stop never fires, `error` says why.
StopFrame FindStopFrame(Demo& demo, uint32_t fps, std::string* error);
