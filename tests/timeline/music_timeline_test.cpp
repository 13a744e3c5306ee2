// A real preconfig.txt with SOUND and SCRIPT, started in this program as the
// player starts it: the music is the timeline's clock, so the scene the
// script shows at 0.5 s appears in the first frame whose dispatch reads the
// music at 0.5 s or later, and not before.
#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "scene/scene.h"
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_demo.h"
#include "support/test_support.h"
#include "core/dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

const float kShowAt = 0.5f;
const float kWatchUntil = 0.8f;  // a few frames past the event, far from the 3 s loop point

}  // namespace

TEST(MusicTimeline, TheScriptShowsTheSceneWhenTheMusicReachesItsTime)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");  // a device that plays in real time, silently
    BoxRecorder boxes;
    TempDir dir("music-timeline");
    ProductionFiles files;
    files.sound = "data/musica/tema.wav";
    files.script = "0.5 SCENE quad FX_SHOW\n";
    ASSERT_TRUE(WriteToneWav(dir.File(files.sound), 44100, 2, 3.0, 440, 0.2));
    WriteProduction(dir, files);

    TestDemo t;
    Demo& demo = t.demo;
    {
        InFolder in(dir.Path());
        StartDemo(demo);  // configuration, music started, timer started
    }
    ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].caption;
    ASSERT_NE(demo.music, nullptr);
    ASSERT_TRUE(demo.music->HasStream());
    EXPECT_FLOAT_EQ(demo.music->GetLength(), 3.0f);
    Scene* scene = demo.FindScene("quad");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->visible);
    const unsigned w = files.width, h = files.height;

    // The frame loop's order: dispatch, then the next frame is drawn. The
    // position is read on both sides of each dispatch; one that straddles
    // 0.5 s may go either way and is not judged.
    int hiddenFrames = 0, shownFrames = 0;
    float before = 0.0f, previous = 0.0f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (before < kWatchUntil && std::chrono::steady_clock::now() < deadline) {
        before = demo.music->GetPosition();
        ASSERT_EQ(DispatchEvents(demo), 1);
        const float after = demo.music->GetPosition();
        ASSERT_GE(before, previous);  // no loop, no step back: the readings order the dispatches
        ASSERT_GE(after, before);
        previous = after;

        demo.DrawFrame();
        const Pixel corner = ReadPixel(2, 2);
        const Pixel centre = ReadPixel(int(w / 2), int(h / 2));
        if (after < kShowAt) {
            ++hiddenFrames;
            EXPECT_FALSE(scene->visible) << "dispatched at " << before << " .. " << after << " s";
            EXPECT_TRUE(IsBlack(corner)) << corner.r << "," << corner.g << "," << corner.b;
        } else if (before >= kShowAt) {
            ++shownFrames;
            EXPECT_TRUE(scene->visible) << "dispatched at " << before << " .. " << after << " s";
            EXPECT_TRUE(IsSceneBackground(corner)) << corner.r << "," << corner.g << "," << corner.b;
            EXPECT_TRUE(IsRed(centre)) << centre.r << "," << centre.g << "," << centre.b;
        }
        if (::testing::Test::HasFailure())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // about a frame's pace
    }
    EXPECT_GE(before, kWatchUntil) << "the music did not reach " << kWatchUntil << " s in time";
    EXPECT_GT(hiddenFrames, 0);
    EXPECT_GT(shownFrames, 0);
    EXPECT_TRUE(demo.currentEvent.Empty());  // the one event has fired
}
