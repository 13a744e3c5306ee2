#pragma once
// The authoring tool's time display: the time as mm:ss.cc, the frames per
// second, whether it is paused, the last event fired, the next one due and
// the last error of a reloaded script, drawn with the bitmap font in the
// window's top left corner.
#include <string>

class Display;
class Demo;
struct ScriptEvent;

struct TimeDisplayText {
    double seconds = 0.0;
    double framesPerSecond = 0.0;
    bool paused = false;
    bool stopped = false;  // FX_STOP for DEMO fired: nothing after it plays
    std::string lastEvent;  // "" for none
    std::string nextEvent;
    std::string error;  // "file:line: message", or ""
};

// "mm:ss.cc" (minutes beyond 99 keep their digits).
std::string ClockText(double seconds);
// "12.50 SCENE intro FX_SHOW 1 2" as the script line reads.
std::string EventText(const ScriptEvent& e);
// The last event fired and the next one due, from the demo's script cursor.
void DescribeEvents(const Demo& demo, TimeDisplayText* text);
// The lines the display shows, top first.
std::string TimeDisplayLines(const TimeDisplayText& text);

// Draws the lines over the back buffer, every GL state it changes put back.
void DrawTimeDisplay(Display& display, const TimeDisplayText& text);
