/*
 * Steps a fake clock by hand to check Timer's elapsed milliseconds on both the counter and the
 * tick path, then runs once without the fake, where only loose bounds can hold.
 */
#include "platform/clock.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

namespace {

int64_t fakeCounter = 0;
uint32_t fakeTicks = 0;
bool fakeHasCounter = true;

bool FakeFrequency(int64_t* f)
{
    *f = 1000000;  // microseconds
    return fakeHasCounter;
}
int64_t FakeCounter() { return fakeCounter; }
uint32_t FakeTicks() { return fakeTicks; }
const TimeSource fake = {FakeFrequency, FakeCounter, FakeTicks};

struct FakeClock {
    FakeClock() { SetTimeSource(&fake); }
    // Runs even when a test leaves early, so the fake source never reaches the next test.
    ~FakeClock() { SetTimeSource(nullptr); }
};

}  // namespace

TEST(Timer, HighResolutionCountsFromStartAndReset)
{
    FakeClock clock;
    fakeHasCounter = true;
    fakeCounter = 5000000;
    Timer t;
    t.Start();
    EXPECT_EQ(t.highResolution, 1);
    EXPECT_DOUBLE_EQ(t.ElapsedMs(), 0.0);
    fakeCounter += 250000;  // 250 ms
    EXPECT_NEAR(t.ElapsedMs(), 250.0, 1e-3);
    t.Reset();
    fakeCounter += 1000;
    EXPECT_NEAR(t.ElapsedMs(), 1.0, 1e-5);
}

TEST(Timer, TickCountFallbackSurvivesA32BitWrap)
{
    FakeClock clock;
    fakeHasCounter = false;
    fakeTicks = 0xFFFFFF00u;
    Timer t;
    t.Start();
    EXPECT_EQ(t.highResolution, 0);
    // 0xFFFFFF00 + 0x200 leaves 0x100; unsigned subtraction of the start still gives 0x200, or 512
    // ms.
    fakeTicks += 0x200;  // wraps past 2^32
    EXPECT_DOUBLE_EQ(t.ElapsedMs(), 512.0);
    t.Reset();
    fakeTicks += 7;
    EXPECT_DOUBLE_EQ(t.ElapsedMs(), 7.0);
    // FakeClock puts back only the time source, not this global.
    fakeHasCounter = true;
}

TEST(Timer, RealClockAdvances)
{
    Timer t;
    t.Start();
    double a = t.ElapsedMs();
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 1000.0);
    double b = t.ElapsedMs();
    EXPECT_GE(b, a);
}
