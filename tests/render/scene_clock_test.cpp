// The scene clock: frames by time through the integer divisor, spins by update.
#include "render_scene.h"

#include <gtest/gtest.h>

// Each case runs the scene through four updates: one that starts the clock, then three whose
// elapsed times differ, which separates time-driven frames from update-driven spin.
TEST(SceneClock, AdvancesByTheIntegerDivisorAndSpinsPerUpdate)
{
    BoxRecorder boxes;
    struct Case {
        int32_t frameSpeed;
        float framesAfterASecond;
        float spinAfterThreeUpdates;
    };
    // The sign of the speed reverses frames but not spin: -30 ends near frame -30.3, yet still
    // turns +30.
    const Case cases[] = {
        {30, 1000.0f / 33.0f, 30.0f},  // 1000 / 30 truncates to 33 ms per frame
        {25, 25.0f, 30.0f},
        {1000, 1000.0f, 30.0f},
        {2000, 1000.0f, 30.0f},  // the divisor would be 0: one frame per millisecond
        {-30, -1000.0f / 33.0f, 30.0f},
        {0, 0.0f, 0.0f},          // frozen: no frame, no spin
    };
    for (const Case& c : cases) {
        // A new clock for each case puts the counter back to one second, and it outlives the scene
        // declared after it.
        FakeClock clock;
        GeomObject spinning = Rectangle({0, 0, 0}, 1, 1, 0);
        spinning.spinSpeed = 10.0f;
        TestScene s({ShowsColour({1, 1, 1})}, {spinning});
        s->info.frameSpeed = c.frameSpeed;

        clock.AdvanceMs(5000);  // time before the first update does not count
        s->Update();
        EXPECT_TRUE(s->clockStarted);
        EXPECT_EQ(s->currentFrame, 0.0f);
        EXPECT_EQ(s->Object(0).spinAngle, 0.0f) << "the first update only starts the clock";

        // 400 + 600 ms make the full second behind the expected frames; at speed 30 that is 1000 /
        // 33, about 30.3.
        clock.AdvanceMs(400);
        s->Update();
        clock.AdvanceMs(600);
        s->Update();
        EXPECT_NEAR(s->currentFrame, c.framesAfterASecond, 1e-3) << c.frameSpeed;
        EXPECT_TRUE(std::isfinite(s->currentFrame));
        // One millisecond turns the object by the same 10 as the 600 ms step did, giving 3 * 10 =
        // 30.
        clock.AdvanceMs(1);
        s->Update();
        EXPECT_FLOAT_EQ(s->Object(0).spinAngle, c.spinAfterThreeUpdates) << c.frameSpeed;
    }
}

TEST(SceneClock, FrameSpeedZeroFreezesWhatIsDrawn)
{
    BoxRecorder boxes;
    FakeClock clock;
    Camera camera;
    camera.AllocSamples(2);
    camera.SetSample(0, Key({0, 0, 50}, {0, 0, 0}, 60.0f));
    // Eye and target both move 30 along x, so reaching this sample would shift the marker on
    // screen.
    camera.SetSample(1, Key({30, 0, 50}, {30, 0, 0}, 60.0f));
    GeomObject marker = Rectangle({0, 0, 0}, 2, 2, 0);
    marker.spinSpeed = 45.0f;
    marker.spinAxis[2] = 1;
    TestScene s({ShowsColour({1, 0, 0})}, {marker}, {camera});
    s->info.frameSpeed = 0;
    s->Update();
    PrepareWindow();
    s->Draw();
    Frame first = Frame::Read();
    for (int i = 0; i < 5; ++i) {
        clock.AdvanceMs(700);
        s->Update();
    }
    PrepareWindow();
    s->Draw();
    Frame later = Frame::Read();
    EXPECT_EQ(s->currentFrame, 0.0f);
    EXPECT_EQ(s->Object(0).spinAngle, 0.0f);
    Frame::Centroid a = first.RedCentroid(), b = later.RedCentroid();
    // Without red pixels both centroids would be (0, 0) with count 0, and the comparisons below
    // would pass on blank frames.
    ASSERT_GT(a.count, 4);
    EXPECT_EQ(a.count, b.count);
    EXPECT_DOUBLE_EQ(a.x, b.x);
    EXPECT_DOUBLE_EQ(a.y, b.y);
}
