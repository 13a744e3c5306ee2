#include "audio/music.h"
#include "core/demo.h"
#include "platform/clock.h"
#include "platform/frame_clock.h"
#include "scene/scene.h"
#include "support/sound_files.h"
#include "support/test_support.h"
#include "core/dispatch.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A counter at 2^20 ticks per second: the Timer's seconds-per-tick is exact,
// so a reading of n / 2^20 seconds is exactly that float.
const int64_t kTicksPerSecond = int64_t(1) << 20;
// A global because the time source is made of plain function pointers that carry no state of their
// own.
int64_t fakeCounter = 0;
bool FakeFrequency(int64_t* f)
{
    *f = kTicksPerSecond;
    return true;
}
int64_t FakeCounter() { return fakeCounter; }
// Milliseconds from the same counter, so both clocks agree. Multiplying first keeps the fraction,
// and at 1000 seconds the product is about 10^12, well within 64 bits.
uint32_t FakeTicks() { return uint32_t(fakeCounter * 1000 / kTicksPerSecond); }
const TimeSource kFakeSource = {FakeFrequency, FakeCounter, FakeTicks};

class DispatchTest : public ::testing::Test {
protected:
    Demo demo;
    TempDir dir{"dispatch"};
    BoxRecorder boxes;

    void SetUp() override
    {
        fakeCounter = 1000 * kTicksPerSecond;  // far from 0: the timer counts from its start
        // The source goes in before Start so that the timer takes its starting point from the fake
        // counter.
        SetTimeSource(&kFakeSource);
        demo.timer.Start();
    }

    void TearDown() override
    {
        for (uint32_t i = 0; i < demo.scenes.count; ++i) {
            demo.scenes[i]->Unload();
            delete demo.scenes[i];
        }
        demo.scenes.count = 0;
        delete demo.eventScript;
        demo.eventScript = nullptr;
        SetTimeSource(nullptr);
    }

    // What the SCRIPT command does.
    void Script(const std::string& text)
    {
        dir.Write("script.txt", text);
        demo.LoadScript(dir.File("script.txt").c_str());
        // Fetches the first event, because dispatching starts from currentEvent. For an empty
        // script this leaves it empty.
        demo.eventScript->Next(&demo.currentEvent);
    }

    // Sets the demo clock to `seconds` after the timer's start.
    void At(double seconds) { fakeCounter = 1000 * kTicksPerSecond + int64_t(std::llround(seconds * kTicksPerSecond)); }

    Scene* AddScene(const char* name, uint32_t cameras = 0, uint32_t objects = 0)
    {
        Scene* s = new Scene();
        s->SetName(name);
        if (cameras)
            s->InitCameras(cameras);
        if (objects)
            s->InitObjects(objects);
        s->info.frameSpeed = 30;  // a running scene clock: spins advance per update
        demo.scenes[demo.scenes.count++] = s;
        return s;
    }
};

TEST_F(DispatchTest, TheClockIsTheTimerWithoutMusic)
{
    At(0);
    EXPECT_EQ(TimelineNow(demo), 0.0f);
    At(2.75);
    EXPECT_EQ(TimelineNow(demo), 2.75f);
}

TEST_F(DispatchTest, AMusicWithoutAStreamLeavesTheTimerAsTheClock)
{
    demo.music = new Music();
    At(1.5);
    EXPECT_EQ(TimelineNow(demo), 1.5f);
    At(3);
    EXPECT_EQ(TimelineNow(demo), 3.0f);
    delete demo.music;
    demo.music = nullptr;
}

TEST_F(DispatchTest, AMusicWithAStreamIsTheClockAndWrapsTheFrameClock)
{
    ASSERT_TRUE(WriteToneWav(dir.File("tone.wav"), 44100, 1, 2.0, 440, 0.1));
    demo.music = new Music();
    demo.music->Init(0);
    demo.music->Load(dir.File("tone.wav").c_str());
    ASSERT_TRUE(demo.music->HasStream());
    // The tone lasts two seconds, so a reading of 7 could only have come from the timer.
    At(7);  // the timer is not the clock now
    EXPECT_EQ(TimelineNow(demo), demo.music->GetPosition());
    demo.music->SeekForward(0.5f);
    EXPECT_NEAR(TimelineNow(demo), 0.5f, 0.01f);

    demo.music->Release();
    delete demo.music;
    demo.music = nullptr;
}

TEST_F(DispatchTest, AMusicWithoutADeviceFollowsTheFrameClockAndWrapsIt)
{
    // A capture: no sound device, a frame clock installed before the music
    // loads and plays. The timeline reads the music, which reads the clock.
    ASSERT_TRUE(WriteToneWav(dir.File("tone.wav"), 44100, 1, 2.0, 440, 0.1));
    // The output switch and the frame clock are both global, so they are set before the music is
    // made and put back further down, or later tests would run silent and on the wrong clock.
    Music::SetOutputDisabled(true);
    FrameClockStart(10);
    demo.music = new Music();
    demo.music->Init(0);
    demo.music->Load(dir.File("tone.wav").c_str());
    ASSERT_TRUE(demo.music->HasStream());
    demo.music->Play();
    FrameClockSetFrame(19);
    EXPECT_NEAR(TimelineNow(demo), 1.9f, 1e-5f);
    // The clock runs on past the end: the looping music wraps it.
    FrameClockSetFrame(25);
    // Frame 25 at 10 frames per second is 2.5 seconds, and the two-second tone has started again,
    // leaving 0.5.
    EXPECT_NEAR(TimelineNow(demo), 0.5f, 1e-5f);
    FrameClockStop();
    Music::SetOutputDisabled(false);

    demo.music->Release();
    delete demo.music;
    demo.music = nullptr;
}

TEST_F(DispatchTest, TheFrameClockDrivesTheTimelineWhileActive)
{
    FrameClockStart(25);
    demo.timer.Start();  // as at start-up: the timer starts on the clock installed
    FrameClockSetFrame(50);
    EXPECT_EQ(TimelineNow(demo), 2.0f);
    FrameClockSetFrame(63);
    // 63 / 25 is 2.52, which binary cannot hold exactly. The expected value is worked out in
    // double and rounded once to float, and the clock must round the same way to compare equal.
    EXPECT_EQ(TimelineNow(demo), float(63.0 / 25.0));
    FrameClockStop();
}

TEST_F(DispatchTest, AnEventAtExactlyTheClockReadingFires)
{
    Scene* a = AddScene("a");
    Script("1.25 SCENE a FX_SHOW\n");
    // 1.25 seconds is 1310720 ticks, so this is 1310719. A float still holds that exactly, and the
    // reading is truly below 1.25 instead of rounding up to it.
    fakeCounter = 1000 * kTicksPerSecond + kTicksPerSecond * 5 / 4 - 1;  // one tick early
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_FALSE(a->visible);
    At(1.25);
    ASSERT_EQ(TimelineNow(demo), 1.25f);
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_TRUE(a->visible);
    // Once the last event has fired nothing takes its place, which is how a finished script looks.
    EXPECT_TRUE(demo.currentEvent.Empty());
}

TEST_F(DispatchTest, EventsOfOneFrameFireInTimeOrderAndLaterOnesWait)
{
    Scene* a = AddScene("a");
    // Sorted, these run hide at -2, saturate at 0, blur on at 0.1, show at 0.2, blur off at 0.3
    // and blur on at 5. Fired in file order, the first four lines would instead leave the scene
    // hidden and blur on.
    Script("0.3 DEMO d FX_BLUR 0\n"
           "0.2 SCENE a FX_SHOW\n"
           "0.1 DEMO d FX_BLUR 1\n"
           "-2 SCENE a FX_HIDE\n"
           "0 DEMO d FX_SATURATE 1\n"
           "5 DEMO d FX_BLUR 1\n");
    At(0);  // negative and zero times fire in the first frame
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_TRUE(demo.saturationEnabled);
    EXPECT_FALSE(a->visible);
    At(0.4);
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_TRUE(a->visible);          // the hide at -2 came before the show at 0.2
    EXPECT_FALSE(demo.blurEnabled);   // on at 0.1, off at 0.3
    // The event that is not yet due is already fetched and waits here for its time.
    EXPECT_EQ(demo.currentEvent.time, 5.0f);
    At(5);
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_TRUE(demo.blurEnabled);
    EXPECT_TRUE(demo.currentEvent.Empty());
    EXPECT_EQ(DispatchEvents(demo), 1);  // exhausted: nothing more, no harm
}

TEST_F(DispatchTest, FxStopEndsTheFrameAndStaysCurrent)
{
    Scene* a = AddScene("a", 0, 1);
    Scene* b = AddScene("b");
    // The four events at time 1 keep their order in the file, which is what places the blur before
    // the stop and the show and hide after it.
    Script("0 SCENE a FX_ROTATE_OBJ 0 3 0 1 0\n"
           "0 SCENE a FX_SHOW\n"
           "1 DEMO d FX_BLUR 1\n"
           "1 DEMO d FX_STOP\n"
           "1 SCENE b FX_SHOW\n"
           "1 SCENE a FX_HIDE\n");
    At(0);
    EXPECT_EQ(DispatchEvents(demo), 1);  // shown: its first update starts the scene clock
    ASSERT_TRUE(a->visible);
    At(0.5);
    EXPECT_EQ(DispatchEvents(demo), 1);  // the next update spins the object once
    const float spun = a->objects[0].spinAngle;
    // The spin is the speed per update, not per second: 3 after one update, although half a second
    // has passed.
    EXPECT_EQ(spun, 3.0f);

    At(1);
    EXPECT_EQ(DispatchEvents(demo), -1);
    EXPECT_TRUE(demo.blurEnabled);  // sorted before the stop: fired
    EXPECT_FALSE(b->visible);       // sorted after it: never fire
    EXPECT_TRUE(a->visible);
    EXPECT_EQ(a->objects[0].spinAngle, spun);  // no scene update in the stopping frame
    EXPECT_EQ(demo.currentEvent.fxCode, FX_STOP);

    At(2);
    // The stop event is never replaced, so each later call meets it again, returns -1 and gets no
    // further.
    EXPECT_EQ(DispatchEvents(demo), -1);
    EXPECT_FALSE(b->visible);
}

// before is written to the blur flag ahead of the event. Where the event should be ignored, before
// and after are equal; elsewhere they differ, so the change itself is visible.
struct FlagCase {
    std::string line;
    uint8_t before;
    uint8_t after;
};

TEST_F(DispatchTest, FxBlurIsOnOnlyForExactlyOne)
{
    const FlagCase cases[] = {
        {"0 DEMO d FX_BLUR 1\n", 0, 1},   {"0 DEMO d FX_BLUR 0.5\n", 1, 0}, {"0 DEMO d FX_BLUR 2\n", 1, 0},
        {"0 DEMO d FX_BLUR 0\n", 1, 0},   {"0 DEMO d fx_blur 1.0\n", 0, 1},
        {"0 DEMO d FX_BLUR\n", 1, 1},     // no P0: nothing happens
        {"0 DEMO d FX_BLUR x\n", 0, 0},   // P0 not a number: nothing happens
        {"0 SCENE d FX_BLUR 1\n", 0, 0},  // only for DEMO
    };
    // Each case loads its own one-line script, which also replaces the event left current by the
    // case before.
    for (const FlagCase& c : cases) {
        demo.blurEnabled = c.before;
        Script(c.line);
        At(0);
        EXPECT_EQ(DispatchEvents(demo), 1);
        EXPECT_EQ(demo.blurEnabled, c.after) << c.line;
    }
}

TEST_F(DispatchTest, FxChangeCamTruncatesAndFallsBackToCameraZero)
{
    Scene* s = AddScene("s", 3);
    ASSERT_EQ(s->cameraCount, 3u);
    struct {
        const char* param;
        uint32_t camera;
    } cases[] = {
        {"1.9", 1}, {"2.99", 2}, {"-1", 0}, {"3", 0}, {"-0.5", 0}, {"1e20", 0}, {"0", 0},
        {"inf", 2},  // not kept: nothing changes
    };
    for (auto& c : cases) {
        s->currentCamera = 2;
        if (std::string(c.param) == "0")
            s->currentCamera = 1;
        Script(std::string("0 SCENE S FX_CHANGE_CAM ") + c.param + "\n");
        At(0);
        DispatchEvents(demo);
        EXPECT_EQ(s->currentCamera, c.camera) << c.param;
    }
    // Without its parameter the event does nothing.
    s->currentCamera = 2;
    Script("0 SCENE s FX_CHANGE_CAM\n");
    DispatchEvents(demo);
    EXPECT_EQ(s->currentCamera, 2u);
}

TEST_F(DispatchTest, FxRollCamRollsTheCurrentCameraAndNeedsOne)
{
    Scene* s = AddScene("s", 2);
    Scene* bare = AddScene("bare");
    // All four events are due in the same dispatch. The camera change at time 0 sorts first, so
    // the roll reaches camera 1 and camera 0 keeps its 0.
    Script("0 SCENE s FX_CHANGE_CAM 1\n1 SCENE s FX_ROLL_CAM 30\n1 SCENE bare FX_ROLL_CAM 45\n1 SCENE bare FX_SHOW\n");
    At(1);
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_EQ(s->cameras[0].roll, 0.0f);
    EXPECT_EQ(s->cameras[1].roll, 30.0f);
    EXPECT_TRUE(bare->visible);  // the ignored roll held up nothing
}

TEST_F(DispatchTest, ObjectEventsOutOfRangeDoNothing)
{
    Scene* s = AddScene("s", 0, 2);
    ASSERT_EQ(s->objectCount, 2u);
    Script("0 SCENE s FX_ROTATE_OBJ 2 5 1 0 0\n"
           "0 SCENE s FX_ROTATE_OBJ -1 5 1 0 0\n"
           "0 SCENE s FX_ROTATE_OBJ 1e12 5 1 0 0\n"
           "0 SCENE s FX_ROTATE_OBJ 0 5 1 0\n"  // P4 missing
           "0 SCENE s FX_DINAMIC_OBJ 2 1 20 3 0 0.3\n"
           "0 SCENE s FX_DINAMIC_OBJ -0.9 1 20 3 0 0.3\n"  // truncates to 0: in range
           "0 SCENE s FX_DINAMIC_OBJ -3 1 20 3 0 0.3\n"
           "0 SCENE s FX_DINAMIC_OBJ 1 nan 20 3 0 0.3\n"  // P1 unreadable
           "0 SCENE s FX_ROTATE_OBJ 1.8 2.5 0 1 0\n"
           "0 SCENE s FX_SHOW\n");
    // Apart from the show, two lines take effect: the index -0.9 deforms object 0 and the index
    // 1.8 spins object 1. The final show proves that the rejected lines do not hold up the ones
    // behind them.
    At(0);
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_TRUE(s->visible);
    const GeomObject& o0 = s->objects[0];
    const GeomObject& o1 = s->objects[1];
    // Still 0 although one rotate line named object 0: a missing last parameter drops the whole
    // event, not just that axis value.
    EXPECT_EQ(o0.spinSpeed, 0.0f);
    EXPECT_EQ(o0.deformFlags, 1u);
    EXPECT_DOUBLE_EQ(o0.deformFrequency, 20.0);
    EXPECT_DOUBLE_EQ(o0.deformAmplitude, 3.0);
    EXPECT_DOUBLE_EQ(o0.deformOffset, 0.0);
    // Parameters are read as float and then widened, so the stored step is 0.3f as a double, which
    // differs from the double 0.3.
    EXPECT_DOUBLE_EQ(o0.deformStep, double(0.3f));
    EXPECT_EQ(o1.spinSpeed, 2.5f);
    EXPECT_EQ(o1.spinAxis[0], 0.0f);
    EXPECT_EQ(o1.spinAxis[1], 1.0f);
    EXPECT_EQ(o1.spinAxis[2], 0.0f);
    EXPECT_EQ(o1.deformFlags, 0u);
}

TEST_F(DispatchTest, TargetsNoRegistryHoldsAreSkipped)
{
    Scene* a = AddScene("Intro");
    Script("0 SCENE nobody FX_SHOW\n"
           "0 LAYER nolayer FX_SHOW\n"
           "0 PARTICLE nosystem FX_SHOW\n"
           "0 SCENE nobody FX_CHANGE_CAM 1\n"
           "0 SCENE INTRO FX_SHOW\n");
    At(0);
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_TRUE(a->visible);  // found without regard to case, after the misses
    EXPECT_TRUE(demo.currentEvent.Empty());
}

TEST_F(DispatchTest, EventsMissingTheirTimeKindOrCodeFireNothingAndBlockNothing)
{
    Scene* a = AddScene("a");
    Script("abc SCENE a FX_SHOW\n"
           "\n"
           "1 FOO a FX_SHOW\n"
           "1 SCENE a FX_BOGUS 1\n"
           "1 SCENE a\n"
           "1 DEMO\n"
           "1 demo\tx FX_STOP\n"
           "1 SCENE a FX_START 1\n"
           "1 SCENE a FX_SHAKE 1\n"
           "1 SCENE a FX_ALPHA 1\n"
           "1 SCENE a FX_MOVE 1\n"
           "1 SCENE a FX_EXPLODE 1\n"
           "1 SCENE a FX_RESIZE 2 2\n"
           "1 DEMO a FX_SHOW\n"
           "2 SCENE a FX_PB_ACTIVE 1\n");
    At(1);
    // The result must be 1: had the line with the tab counted as a stop, this would be -1 and the
    // event at time 2 would never be reached.
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_FALSE(a->visible);
    EXPECT_FALSE(a->pbufferActive);
    EXPECT_EQ(demo.currentEvent.time, 2.0f);
    At(2);
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_TRUE(a->pbufferActive);
    EXPECT_TRUE(demo.currentEvent.Empty());
}

TEST_F(DispatchTest, WithoutAScriptVisibleScenesStillUpdate)
{
    // Script is not called here, so the dispatcher has no event script at all and goes straight to
    // the scene updates.
    Scene* a = AddScene("a", 0, 1);
    Scene* hidden = AddScene("h", 0, 1);
    a->visible = 1;
    a->objects[0].spinSpeed = 2;
    hidden->objects[0].spinSpeed = 2;
    for (int frame = 0; frame < 3; ++frame)  // the first update starts the scene clock
        EXPECT_EQ(DispatchEvents(demo), 1);
    // Three dispatches give two spins of 2, since the first update only starts the scene clock.
    // The hidden scene has the same speed but is not updated.
    EXPECT_EQ(a->objects[0].spinAngle, 4.0f);
    EXPECT_EQ(hidden->objects[0].spinAngle, 0.0f);
}

TEST_F(DispatchTest, AnEmptyScriptFiresNothing)
{
    Script("");
    // Already empty after loading, before any dispatch, so even a very late time finds nothing to
    // fire.
    EXPECT_TRUE(demo.currentEvent.Empty());
    At(100);
    EXPECT_EQ(DispatchEvents(demo), 1);
    EXPECT_TRUE(demo.currentEvent.Empty());
}

}  // namespace
