// Pixels of hand-made scenes: fog, lights, translucency, culling, spin and
// objects whose material or indices are unusable.
#include "render_scene.h"

#include <gtest/gtest.h>

namespace {

const Vec3 RED = {1, 0, 0};
const Vec3 GREEN = {0, 1, 0};
const Vec3 WHITE = {1, 1, 1};

}  // namespace

TEST(SceneDraw, LinearFogFromTheConfigurationColoursByDepth)
{
    BoxRecorder boxes;
    const Vec3 farCentre = {-15, 0, 0};  // 100 from the eye
    const Vec3 nearCentre = {15, 0, 40}; // 60 from the eye
    TestScene s({ShowsColour(WHITE)},
                {Rectangle(farCentre, 6, 6, 0), Rectangle(nearCentre, 4, 4, 0)}, {Front()});
    s->SetName("niebla");
    DemoWith d({&s.scene});

    PrepareWindow();
    s->Draw();
    Frame before = Frame::Read();
    ExpectPixel(before.At(Seen(farCentre)), 255, 255, 255, "far, no fog");

    d.Run("SET ESCENA NIEBLA FOG 50 150 0.5 0 0 1\n");
    PrepareWindow();
    s->Draw();
    Frame after = Frame::Read();
    // Linear fog: f = (end - distance) / (end - start) of the object's colour.
    ExpectPixel(after.At(Seen(farCentre)), 128, 128, 255, "far, f = 0.5");
    ExpectPixel(after.At(Seen(nearCentre)), 230, 230, 255, "near, f = 0.9");
    glDisable(GL_FOG);
}

TEST(SceneDraw, OnlyLightNumbersZeroToSixLight)
{
    BoxRecorder boxes;
    auto MakeLight = [](int32_t number, std::vector<Vec3> track = {}) {
        Light l;
        LightKey k;
        k.lightNumber = number;
        for (int c = 0; c < 3; ++c)
            k.colour[c] = 1.0f;
        k.position[2] = 100.0f;  // at the eye, in front of the rectangle
        l.SetKey(k);
        if (!track.empty()) {
            l.AllocSamples(uint32_t(track.size()));
            for (uint32_t i = 0; i < track.size(); ++i) {
                LightKey sample;
                for (int a = 0; a < 3; ++a)
                    sample.position[a] = track[i][a];
                l.SetSample(i, sample);
            }
        }
        return l;
    };
    // Unlit, the white material shows only the light model's ambient 0.2.
    const int LIT = 255, UNLIT = 51;
    struct Case {
        const char* what;
        std::vector<Light> lights;
        float frame;
        int expected;
    };
    const Vec3 behind = {0, 0, -100}, front = {0, 0, 100};
    std::vector<Case> cases = {
        {"no lights: GL's default light", {}, 0, LIT},
        {"number 0", {MakeLight(0)}, 0, LIT},
        {"number 6", {MakeLight(6)}, 0, LIT},
        {"number 7", {MakeLight(7)}, 0, UNLIT},
        {"numbers 7 and 9", {MakeLight(7), MakeLight(9)}, 0, UNLIT},
        {"number -1", {MakeLight(-1)}, 0, UNLIT},
        {"track, frame 0.9 stays on sample 0 (behind)", {MakeLight(0, {behind, front})}, 0.9f, UNLIT},
        {"track, frame 1.0 on sample 1 (in front)", {MakeLight(0, {behind, front})}, 1.0f, LIT},
    };
    for (Case& c : cases) {
        TestScene s({LitWhite()}, {Rectangle({0, 0, 0}, 10, 10, 0)}, {Front()}, c.lights);
        s->currentFrame = c.frame;
        PrepareWindow();
        s->Draw();
        Pixel p = ReadPixel(160, 120);
        ExpectPixel(p, c.expected, c.expected, c.expected, c.what, 6);
    }
}

// Two overlapping rectangles, the near one drawn first. A translucent
// material writes no depth, so the far one still adds to it; an opaque one
// hides it.
TEST(SceneDraw, TranslucentMaterialBlendsWithDepthWritesOffOpaqueHides)
{
    BoxRecorder boxes;
    struct Case {
        float alpha;
        Pixel expected;
    };
    for (Case c : {Case{0.999f, {255, 255, 0, 0}}, Case{1.0f, {0, 255, 0, 0}}}) {
        MaterialInfo nearMaterial = ShowsColour(GREEN, c.alpha);
        MaterialInfo farMaterial = ShowsColour(RED, c.alpha);
        nearMaterial.blendMode = farMaterial.blendMode = 0;  // (ONE, ONE)
        GeomObject nearRect = Rectangle({0, 0, 40}, 3, 3, 0);  // seen 5 wide at z = 0
        GeomObject farRect = Rectangle({0, 0, 0}, 10, 10, 1);
        // Opaque objects are kept in arrival order, translucent ones reversed.
        std::vector<GeomObject> arrival =
            c.alpha < 1.0f ? std::vector<GeomObject>{farRect, nearRect} : std::vector<GeomObject>{nearRect, farRect};
        TestScene s({nearMaterial, farMaterial}, arrival, {Front()});
        ASSERT_EQ(s->Object(0).center[2], 40.0f) << "near rectangle first";
        PrepareWindow();
        s->Draw();
        Pixel p = ReadPixel(160, 120);
        ExpectPixel(p, c.expected.r, c.expected.g, c.expected.b, "alpha " + std::to_string(c.alpha));
        ExpectPixel(Frame::Read().At(Seen({8, 0, 0})), 255, 0, 0, "far rectangle around the near one");
    }
}

TEST(SceneDraw, TwoSidedMaterialShowsBackFaces)
{
    BoxRecorder boxes;
    for (int twoSided : {1, 0}) {
        MaterialInfo m = ShowsColour(GREEN);
        m.twoSided = uint8_t(twoSided);
        TestScene s({m}, {Rectangle({0, 0, 0}, 10, 10, 0, /*facingAway=*/true)}, {Front()});
        PrepareWindow();
        s->Draw();
        Pixel p = ReadPixel(160, 120);
        if (twoSided)
            ExpectPixel(p, 0, 255, 0, "two-sided back face");
        else
            ExpectPixel(p, 0, 0, 0, "culled back face");
    }
}

TEST(SceneDraw, SpinTurnsAnObjectAboutItsCentre)
{
    BoxRecorder boxes;
    FakeClock clock;
    const Vec3 centre = {15, 0, 0};
    GeomObject bar = Rectangle(centre, 10, 1.5f, 0);  // long along x
    bar.spinSpeed = 90.0f;
    bar.spinAxis[2] = 1.0f;
    TestScene s({ShowsColour(RED)}, {bar}, {Front()});
    s->info.frameSpeed = 30;

    s->Update();  // starts the clock, turns nothing
    PrepareWindow();
    s->Draw();
    Frame before = Frame::Read();

    clock.AdvanceMs(40);
    s->Update();  // one update: a quarter turn
    EXPECT_FLOAT_EQ(s->Object(0).spinAngle, 90.0f);
    PrepareWindow();
    s->Draw();
    Frame after = Frame::Read();

    const Vec3 alongX = {centre[0] + 7, 0, 0}, alongY = {centre[0], 7, 0};
    ExpectPixel(before.At(Seen(centre)), 255, 0, 0, "centre before");
    ExpectPixel(before.At(Seen(alongX)), 255, 0, 0, "bar along x before");
    ExpectPixel(before.At(Seen(alongY)), 0, 0, 0, "nothing above the centre before");
    ExpectPixel(after.At(Seen(centre)), 255, 0, 0, "centre after: it turns about it");
    ExpectPixel(after.At(Seen(alongX)), 0, 0, 0, "nothing along x after");
    ExpectPixel(after.At(Seen(alongY)), 255, 0, 0, "bar along y after");
}

// An object without a usable material, drawn after an opaque two-sided
// emissive one, must not inherit its culling or emission.
TEST(SceneDraw, ObjectWithoutMaterialDrawsWithTheNeutralState)
{
    BoxRecorder boxes;
    MaterialInfo twoSidedGreen = ShowsColour(GREEN);
    twoSidedGreen.twoSided = 1;
    const Vec3 first = {-20, 0, 0}, noneFront = {0, 0, 0}, pastEndBack = {20, 0, 0};
    TestScene s({twoSidedGreen},
                {Rectangle(first, 6, 6, 0), Rectangle(noneFront, 6, 6, -1),
                 Rectangle(pastEndBack, 6, 6, 7, /*facingAway=*/true)},
                {Front()});
    // Whatever slot the model gave them, the material object comes first.
    ASSERT_EQ(s->Object(0).materialRef, 0);
    PrepareWindow();
    s->Draw();
    Frame f = Frame::Read();
    ExpectPixel(f.At(Seen(first)), 0, 255, 0, "material object");
    Pixel grey = f.At(Seen(noneFront));
    EXPECT_GT(grey.r, 100) << "lit grey";
    EXPECT_NEAR(grey.r, grey.g, 2);
    EXPECT_NEAR(grey.g, grey.b, 2);
    ExpectPixel(f.At(Seen(pastEndBack)), 0, 0, 0, "back face culled again");
}

// Faces naming vertices outside their arrays are skipped; texture corners
// outside theirs read a safe texture vertex. The valid face still draws.
TEST(SceneDraw, FacesWithIndicesOutsideTheirArraysAreSkipped)
{
    BoxRecorder boxes;
    for (bool textured : {false, true}) {
        GeomObject o;
        o.SetMaterialRef(0);
        o.InitVertices(4);
        const float xy[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
        for (uint32_t i = 0; i < 4; ++i) {
            MeshVertex v;
            v.position[0] = xy[i][0];
            v.position[1] = xy[i][1];
            v.normal[2] = 1;
            o.SetVertex(i, v);
        }
        const int32_t corners[3][3] = {{0, 1, 2}, {0, 2, 99}, {0, 2, -1}};  // only the first is valid
        o.InitFaces(3);
        for (uint32_t i = 0; i < 3; ++i) {
            MeshFace f;
            for (int k = 0; k < 3; ++k) {
                f.vertexIndex[k] = corners[i][k];
                f.cornerNormal[k][2] = 1;
            }
            o.SetFace(i, f);
        }
        if (textured) {
            o.InitTexVertices(1);
            o.SetTexVertex(0, TexVertex());
            o.InitTexFaces(2);  // fewer texture faces than faces
            TexFace tf;
            tf.vertexIndex[0] = 0;
            tf.vertexIndex[1] = 50;
            tf.vertexIndex[2] = -3;
            o.SetTexFace(0, tf);
            o.SetTexFace(1, tf);
        }
        TestScene s({ShowsColour(RED)}, {o}, {Front()});
        s->Object(0).textured = textured ? 1 : 0;
        PrepareWindow();
        s->Draw();
        Frame f = Frame::Read();
        std::string what = textured ? "textured" : "untextured";
        ExpectPixel(f.At(Seen({5, -5, 0})), 255, 0, 0, what + ": valid face drawn");
        ExpectPixel(f.At(Seen({-5, 5, 0})), 0, 0, 0, what + ": bad faces skipped");
    }
}
