// Where the camera puts a known point on screen.
#include "render_scene.h"

#include <gtest/gtest.h>

namespace {

const Vec3 RED = {1, 0, 0};

// A small red marker at `where`, drawn on a black background.
GeomObject Marker(Vec3 where) { return Rectangle(where, 1.0f, 1.0f, 0); }

void ExpectMarkerAt(const std::array<double, 2>& expected, const char* what)
{
    Frame::Centroid c = Frame::Read().RedCentroid();
    ASSERT_GT(c.count, 4) << what;
    EXPECT_NEAR(c.x, expected[0], 0.75) << what;
    EXPECT_NEAR(c.y, expected[1], 0.75) << what;
}

}  // namespace

TEST(Camera, SceneWithoutCamerasIsSeenFromTheDefaultEyeWithTheDisplaysFieldOfView)
{
    BoxRecorder boxes;
    PrepareWindow(50.0f);
    const Vec3 where = {20, 0, 0};
    TestScene s({ShowsColour(RED)}, {Marker(where)});
    s->Draw();
    EXPECT_FLOAT_EQ(TestDisplay()->fieldOfView, 50.0f);
    ExpectMarkerAt(Project(where, {0, 50, 80}, {0, 0, 0}, 50.0f), "default view");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A track of 100 samples sliding sideways: sample i looks straight down -z
// from (x_i, 0, 50). Samples 5 and 6 lie far apart so that a tenth of a frame
// of interpolation would show.
TEST(Camera, TrackIsSampledWithThresholdInterpolationAndWrap)
{
    BoxRecorder boxes;
    auto xAt = [](int i) { return i == 0 ? -10.0f : i == 6 ? 20.0f : i == 99 ? 20.0f : 0.0f; };
    auto fovAt = [](int i) { return i == 0 ? 40.0f : i == 6 ? 80.0f : 60.0f; };
    Camera camera;
    camera.AllocSamples(100);
    for (int i = 0; i < 100; ++i)
        camera.SetSample(uint32_t(i), Key({xAt(i), 0, 50}, {xAt(i), 0, 0}, fovAt(i)));

    const Vec3 where = {5, 0, 0};
    struct Case {
        float frame;
        float eyeX;        // where the camera must sit
        float fieldOfView; // interpolated at every fraction
        float frameAfter;  // the scene's currentFrame after drawing
    };
    const Case cases[] = {
        {5.05f, 0.0f, 61.0f, 5.05f},   // within a tenth of a frame: on sample 5
        {5.5f, 10.0f, 70.0f, 5.5f},    // halfway between samples 5 and 6
        {100.0f, -10.0f, 40.0f, 0.0f}, // past the end: back to frame 0
        {99.5f, 5.0f, 50.0f, 99.5f},   // the last sample leads towards sample 0
    };
    TestScene s({ShowsColour(RED)}, {Marker(where)}, {camera});
    for (const Case& c : cases) {
        PrepareWindow();
        s->currentFrame = c.frame;
        s->Draw();
        EXPECT_NEAR(TestDisplay()->fieldOfView, c.fieldOfView, 1e-3) << c.frame;
        EXPECT_FLOAT_EQ(s->currentFrame, c.frameAfter) << c.frame;
        ExpectMarkerAt(Project(where, {c.eyeX, 0, 50}, {c.eyeX, 0, 0}, c.fieldOfView), "track");
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(Camera, CurrentCameraPastTheCamerasFallsBackToTheFirst)
{
    BoxRecorder boxes;
    PrepareWindow();
    const Vec3 where = {5, 0, 0};
    TestScene s({ShowsColour(RED)}, {Marker(where)},
                {StaticCamera({-8, 0, 50}, {-8, 0, 0}, 60.0f), StaticCamera({8, 0, 50}, {8, 0, 0}, 45.0f)});
    s->SetCurrentCamera(7);
    s->Draw();
    EXPECT_EQ(s->currentCamera, 0u);
    ExpectMarkerAt(Project(where, {-8, 0, 50}, {-8, 0, 0}, 60.0f), "first camera");

    PrepareWindow();
    s->SetCurrentCamera(1);
    s->Draw();
    ExpectMarkerAt(Project(where, {8, 0, 50}, {8, 0, 0}, 45.0f), "second camera");
}

TEST(Camera, RollTurnsThePictureAboutTheViewingAxis)
{
    BoxRecorder boxes;
    PrepareWindow();
    Camera camera = StaticCamera({0, 0, 50}, {0, 0, 0}, 60.0f);
    camera.roll = 90.0f;
    TestScene s({ShowsColour(RED)}, {Marker({10, 0, 0})}, {camera});
    s->Draw();
    // Rolled a quarter turn counter-clockwise, a point right of the centre
    // appears above it.
    ExpectMarkerAt(Project({0, 10, 0}, {0, 0, 50}, {0, 0, 0}, 60.0f), "rolled");
}
