// Layers drawn in the test window through the pass verbs, their pixels
// computed from the blending rules: the blend-table entries of the alpha
// functions, the alpha functions that turn blending off in the main pass,
// and an alpha animation going on from where its last key left it.
#include "layer_fixtures.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "platform/display.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

namespace {

// A layer over x 0..w, y 0..h of the window, showing `texture`.
Layer2D LayerOver(unsigned texture, float w, float h, float alphaFunc, float alpha)
{
    Layer2D l;
    l.x2 = w, l.y1 = h;
    l.centreX = w / 2, l.centreY = h / 2;
    l.texture.glName = texture;
    l.texture.loaded = 1;
    l.SetAlphaFunc(alphaFunc);
    l.SetAlpha(alpha);
    l.SetVisible(true);
    return l;
}

void ClearWindow(Pixel c)
{
    glClearColor(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, float(c.a) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
}

// The frame's order: background pass, then the main pass, in the 2D projection.
void DrawBackgroundAndMain(Layer2D* const* layers, uint32_t count)
{
    TestDisplay()->Ortho2D();
    DrawLayers(layers, count, LayerPass::Background);
    DrawLayers(layers, count, LayerPass::Main);
}

::testing::AssertionResult NearPixel(Pixel got, Pixel want, int tolerance = 3)
{
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), expected ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

}  // namespace

// A layer of colour T at alpha 0.5 over the window's picture D, for each
// alpha function: the fragment is T dimmed by the alpha, with alpha 0.5,
// blended with the factors of the function's entry (the window's alpha
// counts as 1 when it keeps none).
TEST(LayerWindow, BlendTableEntriesOfTheAlphaFunctions)
{
    TestDisplay();
    const Pixel T = {200, 120, 40, 255};
    const Pixel D = {40, 60, 100, 0};
    const unsigned texture = MakeSolidTexture(T.r, T.g, T.b);
    const bool saturateTaken = SaturateDestinationAccepted();
    for (const BlendRule& e : kBlendRules) {
        if (e.number <= 1 || e.number == 6 || e.number == 7)
            continue;  // shown by the captured frames (layer_draw_test.cpp)
        SCOPED_TRACE("alpha function " + std::to_string(e.number));
        ClearWindow(D);
        const Pixel under = ReadPixel(20, 20);  // as the window holds it (alpha 255 without alpha bits)
        glBlendFunc(GL_ONE, GL_ZERO);           // the function in force before
        Layer2D layer = LayerOver(texture, 40, 40, float(e.number), 0.5f);
        Layer2D* registry[] = {&layer};
        DrawBackgroundAndMain(registry, 1);
        const Pixel fragment = {T.r / 2, T.g / 2, T.b / 2, 128};
        const bool refused = e.number == 5 && !saturateTaken;
        const Pixel want = refused ? fragment : BlendPixel(fragment, under, e.source, e.destination);
        EXPECT_TRUE(NearPixel(ReadPixel(20, 20), want));
        EXPECT_TRUE(NearPixel(ReadPixel(60, 20), under)) << "beside the layer";
        // Without destination alpha the saturating factor is 0 on colour,
        // which no pixel tells from GL_ZERO: the factors in force say it.
        const BlendRule used = CurrentBlendFactors();
        EXPECT_EQ(used.source, refused ? unsigned(GL_ONE) : e.source);
        EXPECT_EQ(used.destination, refused ? unsigned(GL_ZERO) : e.destination);
    }
    GLuint name = texture;
    glDeleteTextures(1, &name);
}

// Alpha functions 90 to 98 and 100 to 127 draw in the main pass with
// blending off: registered before a full-window background (99), such a
// layer still lies over it, showing its colour dimmed by its alpha alone.
// 89 still blends, with the function in force (here adding).
TEST(LayerWindow, AlphaFunctionsFromNinetyTurnBlendingOffInTheMainPass)
{
    Display& display = *TestDisplay();
    const Pixel C = {200, 120, 40, 255}, B = {40, 60, 100, 255};
    const unsigned layerTexture = MakeSolidTexture(C.r, C.g, C.b), backgroundTexture = MakeSolidTexture(B.r, B.g, B.b);
    for (int f : {89, 90, 91, 95, 98, 100, 101, 110, 120, 126, 127}) {
        SCOPED_TRACE("alpha function " + std::to_string(f));
        ClearWindow({0, 0, 0, 255});
        glBlendFunc(GL_ONE, GL_ONE);
        Layer2D layer = LayerOver(layerTexture, 40, 40, float(f), 0.5f);
        Layer2D background = LayerOver(backgroundTexture, float(display.Width() + 1), float(display.Height() + 1),
                                       99, 1.0f);
        Layer2D* registry[] = {&layer, &background};
        DrawBackgroundAndMain(registry, 2);
        const Pixel dimmed = {C.r / 2, C.g / 2, C.b / 2, 128};
        const Pixel want = f < 90 ? BlendPixel(dimmed, B, GL_ONE, GL_ONE) : dimmed;
        EXPECT_TRUE(NearPixel(ReadPixel(20, 20), want));
        EXPECT_TRUE(NearPixel(ReadPixel(100, 100), B)) << "the background beside the layer";
    }
    GLuint names[] = {layerTexture, backgroundTexture};
    glDeleteTextures(2, names);
}

// Two alpha keys, 0 -> 1 over 2 steps and 0.2 -> 0 over 2 steps, a step on
// every draw: the second key goes on from 1, where the first left it, not
// from its own start 0.2. A white layer added over black shows the alpha.
TEST(LayerWindow, AlphaAnimationGoesOnFromWhereTheLastKeyLeftIt)
{
    TestDisplay();
    FakeTime time;
    const unsigned white = MakeSolidTexture(255, 255, 255);
    Layer2D layer = LayerOver(white, 40, 40, 0, 1.0f);
    ASSERT_TRUE(layer.AddAlphaKey(0, 1, 2));
    ASSERT_TRUE(layer.AddAlphaKey(0.2f, 0, 2));
    Layer2D* registry[] = {&layer};
    // Draw by draw: two steps of the first key, the still step passing to
    // the second, two steps of the second from 1, then the last key has
    // played and the layer is no longer drawn.
    const double alphas[] = {0.5, 1.0, 1.0, 0.9, 0.8, 0.0};
    for (size_t n = 0; n < std::size(alphas); ++n) {
        SCOPED_TRACE("draw " + std::to_string(n + 1));
        ClearWindow({0, 0, 0, 255});
        DrawBackgroundAndMain(registry, 1);
        const int v = int(std::lround(255 * alphas[n]));
        EXPECT_TRUE(NearPixel(ReadPixel(20, 20), {v, v, v, 255}));
        time.AdvanceMs(16);
    }
    GLuint name = white;
    glDeleteTextures(1, &name);
}
