/*
 * Works out the timeline strip's pixels in memory. StripEnd chooses the time at the right edge,
 * StripGeometry uses it to turn times into columns and back, and PaintStrip lays the picture down
 * from back to front, later layers covering earlier ones. Painting goes through FillColumn, which
 * ignores columns outside the strip, so the -1 that ColumnOf gives for a time off the strip needs
 * no test by the caller.
 */
#include "timeline_strip.h"

#include "loop_range.h"

#include "timeline/event_script.h"

#include <algorithm>
#include <cmath>

namespace {

// One colour per target kind, in TargetKind's order.
const StripColour kTickColours[] = {
    {255, 80, 80},    // DEMO
    {80, 200, 255},   // SCENE
    {120, 255, 120},  // LAYER
    {255, 160, 255},  // PARTICLE
};
const StripColour kUnknownKind = {200, 200, 200};

// Fills rows [bottom, top) of column x.
void FillColumn(std::vector<uint8_t>* rgb, int32_t width, int32_t x, int32_t bottom, int32_t top, StripColour c)
{
    if (x < 0 || x >= width)
        return;
    for (int32_t row = std::max(bottom, 0); row < std::min(top, int32_t(STRIP_HEIGHT)); ++row) {
        // Row 0 is the bottom one and rows are packed without padding: at width 100, column 5 of
        // row 2 starts at byte (2 * 100 + 5) * 3 = 615.
        uint8_t* p = rgb->data() + (size_t(row) * size_t(width) + size_t(x)) * 3;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
}

}  // namespace

const StripColour kStripBackground = {24, 24, 28};
const StripColour kStripLoopInside = {36, 48, 96};
const StripColour kStripLoopEdge = {255, 200, 0};
const StripColour kStripWave = {130, 130, 140};
const StripColour kStripPlayhead = {255, 255, 255};

StripColour TickColour(int32_t targetKind)
{
    const int32_t kinds = int32_t(sizeof kTickColours / sizeof kTickColours[0]);
    return targetKind >= 0 && targetKind < kinds ? kTickColours[targetKind] : kUnknownKind;
}

// With 60 s of music, a stop at 40 s gives 40 and one at 70 s gives 60; without music the stop at
// 70 s gives 70.
double StripEnd(const EventScript* script, double musicLength)
{
    // Written as a negation so that NaN also counts as no music.
    if (!(musicLength > 0.0))
        musicLength = 0.0;
    float stop = 0.0f;
    // A stop at or past the end of the looping music never fires.
    if (script && FindDemoStop(*script, &stop) && (musicLength == 0.0 || double(stop) < musicLength))
        return std::max(0.0, double(stop));
    if (musicLength > 0.0)
        return musicLength;
    // The largest time is searched for, so the events need not be in order; with no events the
    // result stays 0 and the strip is not shown.
    double last = 0.0;
    if (script)
        for (uint32_t i = 0; i < script->count; ++i)
            last = std::max(last, double(script->events[i].time));
    return last;
}

double StripGeometry::ColumnTime(int32_t x) const
{
    return width > 0 ? double(x) / double(width) * end : 0.0;
}

int32_t StripGeometry::ColumnOf(double seconds) const
{
    if (!Shown() || !(seconds >= 0.0 && seconds <= end))
        return -1;
    // The margin keeps a column's own time in that column despite rounding.
    const double x = std::floor(seconds / end * double(width) + 1e-9);
    // The end itself would land one column too far: at width 800, seconds == end gives 800 and is
    // held to 799.
    return std::min(int32_t(x), width - 1);
}

bool StripGeometry::Holds(int32_t x, int32_t y) const
{
    return Shown() && x >= 0 && x < width && y >= height - STRIP_HEIGHT && y < height;
}

void PaintStrip(const StripView& view, std::vector<uint8_t>* rgb)
{
    const StripGeometry& g = view.geometry;
    // Cleared before the test, so a strip that is not shown leaves the vector empty, which
    // DrawStrip checks.
    rgb->clear();
    if (!g.Shown())
        return;
    const int32_t w = g.width;
    rgb->resize(size_t(w) * STRIP_HEIGHT * 3);
    const LoopRange* loop = view.loop;
    // The columns inside the loop, as far as the strip reaches.
    int32_t loopFirst = 0, loopLast = -1;
    if (loop && loop->Active() && loop->start <= g.end) {
        loopFirst = g.ColumnOf(loop->start);
        // A loop running past the right edge is cut to it, as ColumnOf would give -1 for its end
        // and no column would count as inside.
        loopLast = g.ColumnOf(std::min(loop->end, g.end));
    }
    for (int32_t x = 0; x < w; ++x) {
        const bool inside = x >= loopFirst && x <= loopLast;
        FillColumn(rgb, w, x, 0, STRIP_HEIGHT, inside ? kStripLoopInside : kStripBackground);
        if (size_t(x) < view.peaks.size()) {
            // A peak of 0.5 reaches 5 rows and fills rows 7 to 16; a peak of 0 fills none.
            const int32_t reach = int32_t(std::lround(std::clamp(view.peaks[size_t(x)], 0.0f, 1.0f) * kStripWaveReach));
            FillColumn(rgb, w, x, kStripWaveMiddle - reach, kStripWaveMiddle + reach, kStripWave);
        }
    }
    if (view.script)
        for (uint32_t i = 0; i < view.script->count; ++i) {
            const ScriptEvent& e = view.script->events[i];
            FillColumn(rgb, w, g.ColumnOf(e.time), kStripTickBottom, STRIP_HEIGHT, TickColour(e.targetKind));
        }
    // An edge is drawn as soon as it is set, even while the loop is not active.
    if (loop && loop->hasStart)
        FillColumn(rgb, w, g.ColumnOf(loop->start), 0, STRIP_HEIGHT, kStripLoopEdge);
    if (loop && loop->hasEnd)
        FillColumn(rgb, w, g.ColumnOf(loop->end), 0, STRIP_HEIGHT, kStripLoopEdge);
    FillColumn(rgb, w, g.ColumnOf(view.playhead), 0, STRIP_HEIGHT, kStripPlayhead);
}
