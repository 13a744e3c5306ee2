// The animation step of one layer, driven by a counter the test moves.
#include "layer_fixtures.h"
#include "layers/layer2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool AllFinite(const Layer2D& l)
{
    const float values[] = {l.x1, l.x2, l.y1, l.y2, l.centreX, l.centreY, l.alpha, l.scaleX, l.scaleY,
                            l.remainingAlphaSteps, l.remainingMoveSteps};
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    for (const LayerKey& k : l.keys) {
        const float keyValues[] = {k.moveStepX, k.moveStepY, k.alphaStep};
        for (float v : keyValues)
            if (!std::isfinite(v))
                return false;
    }
    return true;
}

// A layer at x 10..30, y 40..60.
Layer2D Placed()
{
    Layer2D l;
    l.MoveTo(10, 60);
    l.SetSize(20, 20);
    return l;
}

}  // namespace

// Steps come no closer than the interval; time beyond it is not carried over.
TEST(LayerStep, IntervalGatesTheSteps)
{
    FakeTime time;
    Layer2D l = Placed();
    ASSERT_TRUE(l.AddAlphaKey(0, 1, 10));
    l.SetStepInterval(20);
    l.Advance();  // starts the timer; 0 ms elapsed
    EXPECT_EQ(l.alpha, 0.0f);
    EXPECT_EQ(l.started, 1);
    time.AdvanceMs(19.5);
    l.Advance();
    EXPECT_EQ(l.alpha, 0.0f);
    time.AdvanceMs(1);
    l.Advance();  // 20.5 ms: a step, and the timer restarts
    EXPECT_FLOAT_EQ(l.alpha, 0.1f);
    time.AdvanceMs(39);  // 39 ms: one step only, the 19 beyond are dropped
    l.Advance();
    l.Advance();
    EXPECT_FLOAT_EQ(l.alpha, 0.2f);
    time.AdvanceMs(19);
    l.Advance();
    EXPECT_FLOAT_EQ(l.alpha, 0.2f);
    time.AdvanceMs(1.5);
    l.Advance();
    EXPECT_FLOAT_EQ(l.alpha, 0.3f);
}

// A key of 0 steps is passed over at its first step; its alpha from is used
// when it is the first alpha key; nothing becomes NaN or infinite.
TEST(LayerStep, KeysOfZeroStepsArePassedOver)
{
    FakeTime time;
    Layer2D l = Placed();
    ASSERT_TRUE(l.AddAlphaKey(0.3f, 1, 0));
    ASSERT_TRUE(l.AddAlphaKey(0.3f, 0.7f, 2));
    ASSERT_TRUE(l.AddMoveKey(100, 100, 0));
    ASSERT_TRUE(l.AddMoveKey(50, 80, 2));  // from x1 10, y2 60: 20 and 10 a step
    EXPECT_TRUE(AllFinite(l));
    l.Advance();  // passes both zero-step keys over
    EXPECT_EQ(l.alpha, 0.3f);
    EXPECT_EQ(l.x1, 10.0f);
    EXPECT_EQ(l.currentAlphaKey, 1u);
    EXPECT_EQ(l.currentMoveKey, 1u);
    l.Advance();
    EXPECT_FLOAT_EQ(l.alpha, 0.5f);
    EXPECT_EQ(l.x1, 30.0f);
    EXPECT_EQ(l.x2, 50.0f);
    EXPECT_EQ(l.y2, 70.0f);
    EXPECT_EQ(l.centreX, 40.0f);
    EXPECT_EQ(l.centreY, 60.0f);
    l.Advance();
    l.Advance();  // passes on from the last keys
    EXPECT_FLOAT_EQ(l.alpha, 0.7f);
    EXPECT_EQ(l.x1, 50.0f);
    EXPECT_FALSE(l.IsAnimating());
    EXPECT_TRUE(l.IsAnimated());
    EXPECT_TRUE(AllFinite(l));

    // Only zero-step keys, or negative ones: passed over at once.
    Layer2D z = Placed();
    ASSERT_TRUE(z.AddAlphaKey(0.4f, 0.4f, 0));  // 0 / 0
    ASSERT_TRUE(z.AddMoveKey(10, 60, -3));
    z.Advance();
    EXPECT_FALSE(z.IsAnimating());
    EXPECT_EQ(z.alpha, 0.4f);
    EXPECT_EQ(z.x1, 10.0f);
    EXPECT_TRUE(AllFinite(z));
}

// ResetAnimations goes back to the first keys without moving the rectangle
// back; a move played again runs from where the layer now is.
TEST(LayerStep, ResetAnimations)
{
    FakeTime time;
    Layer2D l = Placed();
    ASSERT_TRUE(l.AddMoveKey(30, 60, 2));  // 10 a step
    ASSERT_TRUE(l.AddAlphaKey(0.5f, 1, 1));
    for (int i = 0; i < 3; ++i)
        l.Advance();
    EXPECT_EQ(l.x1, 30.0f);
    EXPECT_FALSE(l.IsAnimating());
    l.ResetAnimations();
    EXPECT_EQ(l.currentMoveKey, 0u);
    EXPECT_EQ(l.currentAlphaKey, 0u);
    EXPECT_EQ(l.remainingMoveSteps, 2.0f);
    EXPECT_EQ(l.remainingAlphaSteps, 1.0f);
    EXPECT_EQ(l.alpha, 0.5f);
    EXPECT_EQ(l.x1, 30.0f);
    EXPECT_EQ(l.started, 1);
    EXPECT_TRUE(l.IsAnimating());
    l.Advance();
    l.Advance();
    EXPECT_EQ(l.x1, 50.0f);

    // Without keys it changes nothing.
    Layer2D plain = Placed();
    plain.SetAlpha(0.25f);
    plain.ResetAnimations();
    EXPECT_EQ(plain.alpha, 0.25f);
    EXPECT_EQ(plain.remainingAlphaSteps, 0.0f);
}

// UsePBufferTexture: a fresh record, marked loaded, naming the texture given.
TEST(LayerStep, UsePBufferTexture)
{
    for (uint32_t name : {0u, 5u}) {
        Layer2D l;
        l.texture.glName = 7;
        l.texture.sphereMap = 1;
        l.texture.uTiling = 3;
        l.texture.fileName[0] = 'x';
        l.UsePBufferTexture(name);
        EXPECT_EQ(l.texture.loaded, 1);
        EXPECT_EQ(l.texture.glName, name);
        EXPECT_EQ(l.texture.sphereMap, 0);
        EXPECT_EQ(l.texture.uTiling, 1.0f);
        EXPECT_EQ(l.texture.fileName[0], '\0');
    }
}
