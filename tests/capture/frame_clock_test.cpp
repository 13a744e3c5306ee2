// The frame clock: every Timer reads exactly n / fps while it is installed,
// and the real clock comes back when it is stopped.
#include "platform/clock.h"
#include "platform/frame_clock.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

namespace {

struct FrameClockScope {
    explicit FrameClockScope(uint32_t fps) { FrameClockStart(fps); }
    ~FrameClockScope() { FrameClockStop(); }
};

// n * 1000 / fps milliseconds, rounded once to a float.
float ExactMs(uint64_t n, uint32_t fps) { return float((long double)n * 1000.0L / fps); }

}  // namespace

TEST(FrameClock, TimersReadExactFrameTimes)
{
    for (uint32_t fps : {24u, 25u, 30u, 50u, 60u, 144u}) {
        FrameClockScope scope(fps);
        Timer fromZero;
        fromZero.Start();
        FrameClockSetFrame(7);
        Timer fromSeven;
        fromSeven.Start();
        for (uint64_t n = 7; n < 200000; n += 7) {
            FrameClockSetFrame(n);
            ASSERT_EQ(float(fromZero.ElapsedMs()), ExactMs(n, fps)) << fps << " fps, frame " << n;
            ASSERT_EQ(float(fromSeven.ElapsedMs()), ExactMs(n - 7, fps)) << fps << " fps, frame " << n;
            ASSERT_EQ(FrameClockSeconds(), float((long double)n / fps)) << fps << " fps, frame " << n;
        }
    }
}

TEST(FrameClock, ResetCountsFromItsFrame)
{
    FrameClockScope scope(60);
    Timer t;
    t.Start();
    FrameClockSetFrame(90);
    EXPECT_EQ(float(t.ElapsedMs()), 1500.0f);
    t.Reset();
    EXPECT_EQ(t.ElapsedMs(), 0.0);
    FrameClockSetFrame(93);
    EXPECT_EQ(float(t.ElapsedMs()), 50.0f);
    EXPECT_EQ(FrameClockFrame(), 93u);
    EXPECT_EQ(FrameClockFps(), 60u);
    // The tick-count fallback reads whole milliseconds of the same clock.
    EXPECT_EQ(CurrentTimeSource().tickCountMs(), 1550u);
}

TEST(FrameClock, StopRestoresTheRealClock)
{
    {
        FrameClockScope scope(30);
        EXPECT_TRUE(FrameClockActive());
        FrameClockSetFrame(3000);  // 100 s
        Timer t;
        t.Start();
        EXPECT_EQ(t.ElapsedMs(), 0.0);  // frozen between frames
    }
    EXPECT_FALSE(FrameClockActive());
    EXPECT_EQ(FrameClockSeconds(), 0.0f);
    int64_t frequency = 0;
    ASSERT_TRUE(CurrentTimeSource().queryFrequency(&frequency));
    EXPECT_NE(frequency, int64_t(1) << 32);
    Timer real;
    real.Start();
    double before = real.ElapsedMs();
    while (real.ElapsedMs() == before) {
    }
    EXPECT_GT(real.ElapsedMs(), before);
}
