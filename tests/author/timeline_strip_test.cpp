// The rules of tesmar-author's timeline strip and loop, without a window:
// the time the strip's end stands for, the columns' times, the loop's order
// and the music's peaks column by column.
#include "author/loop_range.h"
#include "author/music_peaks.h"
#include "author/timeline_strip.h"
#include "support/sound_files.h"
#include "support/test_support.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(TimelineStrip, EndIsTheStopBeforeTheMusicEndsElseTheMusicElseTheLastEvent)
{
    TempDir dir("strip-end");
    struct Case {
        const char* name;
        const char* script;  // nullptr: no script
        double music;        // 0: no music
        double end;
    } cases[] = {
        {"stop before the music ends", "1 SCENE a FX_SHOW\n12.5 DEMO demo FX_STOP\n30 SCENE a FX_HIDE\n", 60.0, 12.5},
        {"the first stop counts", "20 DEMO demo FX_STOP\n8 DEMO demo FX_STOP\n", 60.0, 8.0},
        {"stop at the music's end never fires", "60 DEMO demo FX_STOP\n", 60.0, 60.0},
        {"stop past it", "75 DEMO demo FX_STOP\n", 60.0, 60.0},
        {"a stop for a scene is no stop", "10 SCENE a FX_STOP\n", 60.0, 60.0},
        {"no stop: the music", "1 SCENE a FX_SHOW\n90 SCENE a FX_HIDE\n", 60.0, 60.0},
        {"no script: the music", nullptr, 42.0, 42.0},
        {"no music: the stop", "5 SCENE a FX_SHOW\n7 DEMO demo FX_STOP\n", 0.0, 7.0},
        {"no music, no stop: the last event", "5 SCENE a FX_SHOW\n2 SCENE a FX_HIDE\n", 0.0, 5.0},
        {"nothing: no strip", "", 0.0, 0.0},
        {"a stop at 0: no strip", "0 DEMO demo FX_STOP\n", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EventScript script;
        if (c.script) {
            dir.Write("script.txt", c.script);
            script.Load(dir.File("script.txt").c_str());
            script.Sort();
        }
        EXPECT_DOUBLE_EQ(StripEnd(c.script ? &script : nullptr, c.music), c.end) << c.name;
    }
}

TEST(TimelineStrip, ColumnsStandForTimesAcrossTheWindow)
{
    StripGeometry strip;
    strip.width = 800;
    strip.height = 600;
    strip.end = 9.0;
    ASSERT_TRUE(strip.Shown());
    EXPECT_DOUBLE_EQ(strip.ColumnTime(0), 0.0);
    EXPECT_DOUBLE_EQ(strip.ColumnTime(600), 6.75);
    // Every column's own time lies in that column.
    for (int32_t x = 0; x < strip.width; ++x)
        ASSERT_EQ(strip.ColumnOf(strip.ColumnTime(x)), x) << x;
    EXPECT_EQ(strip.ColumnOf(6.75 + 0.011), 600);
    EXPECT_EQ(strip.ColumnOf(9.0), 799) << "the end is on the last column";
    EXPECT_EQ(strip.ColumnOf(-0.01), -1);
    EXPECT_EQ(strip.ColumnOf(9.01), -1);
    // The bottom 24 rows, from the top of the window down.
    struct Point {
        int32_t x, y;
        bool on;
    } points[] = {{0, 576, true}, {799, 599, true}, {400, 575, false}, {800, 590, false}, {-1, 590, false},
                  {10, 600, false}};
    for (const Point& p : points)
        EXPECT_EQ(strip.Holds(p.x, p.y), p.on) << p.x << "," << p.y;
    strip.end = 0.0;
    EXPECT_FALSE(strip.Shown());
    EXPECT_FALSE(strip.Holds(10, 590)) << "no strip: nothing to click";
    EXPECT_EQ(strip.ColumnOf(0.0), -1);
}

TEST(LoopRange, BothSidesMakeALoopInOrder)
{
    struct Step {
        char side;  // '[', ']' or 'x' (cleared)
        double at;
        bool active;
        double start, end;
    };
    const std::vector<Step> steps = {
        {'[', 5.0, false, 5.0, 0.0},  {']', 7.0, true, 5.0, 7.0}, {']', 3.0, true, 3.0, 5.0},
        {'[', 8.0, true, 5.0, 8.0},   {'x', 0.0, false, 0.0, 0.0}, {']', 2.0, false, 0.0, 2.0},
        {'[', 4.0, true, 2.0, 4.0},
    };
    LoopRange loop;
    for (const Step& s : steps) {
        if (s.side == '[')
            loop.SetStart(s.at);
        else if (s.side == ']')
            loop.SetEnd(s.at);
        else
            loop.Clear();
        EXPECT_EQ(loop.Active(), s.active) << s.side << s.at;
        EXPECT_EQ(loop.start, s.start) << s.side << s.at;
        EXPECT_EQ(loop.end, s.end) << s.side << s.at;
    }
    // [2, 4]: going past 4 goes back; up to it, and before 2, plays on.
    EXPECT_FALSE(loop.Passed(1.0));
    EXPECT_FALSE(loop.Passed(4.0));
    EXPECT_TRUE(loop.Passed(4.001));
    loop.Clear();
    loop.SetStart(1.0);
    EXPECT_FALSE(loop.Passed(100.0)) << "a start alone is no loop";
}

void WaitDone(const MusicPeaks& peaks)
{
    for (int i = 0; i < 500 && !peaks.Done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(peaks.Done());
}

// 2 s at 8000 Hz: a second of silence, half a second of the left channel at
// full scale, half a second of the right one at half of it.
TEST(MusicPeaks, EachColumnGetsTheLoudestChannelsPeakOfItsTime)
{
    TempDir dir("peaks");
    const int rate = 8000;
    std::vector<int16_t> pcm(size_t(rate) * 2 * 2, 0);
    for (int f = rate; f < rate * 3 / 2; ++f)
        pcm[size_t(f) * 2] = int16_t(f % 2 ? 32767 : -32767);
    for (int f = rate * 3 / 2; f < rate * 2; ++f)
        pcm[size_t(f) * 2 + 1] = int16_t(f % 2 ? 16384 : -16384);
    ASSERT_TRUE(WritePcm16(dir.File("music.wav"), rate, 2, pcm));

    MusicPeaks peaks;
    peaks.Start(dir.File("music.wav"));
    WaitDone(peaks);
    StripGeometry strip;
    strip.width = 4;
    strip.height = 100;
    strip.end = 2.0;
    std::vector<float> got;
    peaks.ColumnPeaks(strip, &got);
    const float half = 16384.0f / 32768.0f;
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], 0.0f);
    EXPECT_EQ(got[1], 0.0f);
    EXPECT_NEAR(got[2], 1.0f, 1.0f / 255);
    EXPECT_NEAR(got[3], half, 1.0f / 255);

    // Columns of 0.3125 s reaching past the music's 2 s: the last two are
    // not known; a column holding some of the loud part takes its peak.
    strip.width = 8;
    strip.end = 2.5;
    peaks.ColumnPeaks(strip, &got);
    const std::vector<float> expected = {0, 0, 0, 1, 1, half};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t x = 0; x < expected.size(); ++x)
        EXPECT_NEAR(got[x], expected[x], 1.0f / 255) << x;

    // A file that cannot be read has no peaks, and says it is done.
    peaks.Start(dir.File("missing.wav"));
    WaitDone(peaks);
    peaks.ColumnPeaks(strip, &got);
    EXPECT_TRUE(got.empty());
}

}  // namespace
