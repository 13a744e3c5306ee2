#pragma once
// The timeline strip of the display: the bottom STRIP_HEIGHT rows of the
// window across its whole width, column x standing for the time
// x / width * end. It shows the music's waveform, a tick per event coloured
// by its target kind, the loop range and the playhead.
#include <cstdint>
#include <vector>

class EventScript;
struct LoopRange;

constexpr int32_t STRIP_HEIGHT = 24;

// The time the strip's right edge stands for: the first FX_STOP for DEMO
// when it fires before the music ends, else the music's length (0 for no
// music), else the last event's time. 0: there is no strip.
double StripEnd(const EventScript* script, double musicLength);

struct StripGeometry {
    int32_t width = 0;  // the window's
    int32_t height = 0;
    double end = 0.0;   // StripEnd

    bool Shown() const { return width > 0 && height >= STRIP_HEIGHT && end > 0.0; }
    // The time column x stands for.
    double ColumnTime(int32_t x) const;
    // The column standing for `seconds`; -1 outside 0 to end.
    int32_t ColumnOf(double seconds) const;
    // Whether the window pixel (x, y from the top) lies on the strip.
    bool Holds(int32_t x, int32_t y) const;
};

struct StripColour {
    uint8_t r, g, b;
    bool operator==(const StripColour&) const = default;
};
// An event's tick, by its target kind (one row of a table per kind).
StripColour TickColour(int32_t targetKind);
extern const StripColour kStripBackground;
extern const StripColour kStripLoopInside;  // the background inside the loop range
extern const StripColour kStripLoopEdge;    // the columns of its start and end
extern const StripColour kStripWave;
extern const StripColour kStripPlayhead;

// Rows of the strip from its bottom: the waveform centred on kStripWaveMiddle
// (a peak of 1 reaching kStripWaveReach rows up and down), the ticks on the
// rows from kStripTickBottom up.
constexpr int32_t kStripWaveMiddle = 12;
constexpr int32_t kStripWaveReach = 10;
constexpr int32_t kStripTickBottom = 18;

// The strip at a moment.
struct StripView {
    StripGeometry geometry;
    std::vector<float> peaks;  // 0 to 1, column by column; columns past its end not yet known
    const EventScript* script = nullptr;
    const LoopRange* loop = nullptr;
    double playhead = 0.0;  // seconds
};

// The strip's pixels as RGB rows from its bottom up, geometry.width wide and
// STRIP_HEIGHT high; empty when the strip is not shown.
void PaintStrip(const StripView& view, std::vector<uint8_t>* rgb);

// Draws the strip over the bottom rows of the back buffer, every GL state it
// changes put back (timeline_strip_drawing.cpp).
void DrawStrip(const StripView& view);
