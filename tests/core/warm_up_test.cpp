// The warm-up at the end of loading draws every pass where nobody sees it:
// afterwards the window's pixels, the blur's buffer and picture, the GL
// state of both contexts and the production itself are as they were.
#include "core/demo.h"
#include "core/demo_state.h"
#include "layers/layer2d.h"
#include "platform/display.h"
#include "platform/pbuffer.h"
#include "scene/scene.h"
#include "support/gl_state_probe.h"
#include "support/png_file.h"
#include "support/production.h"
#include "support/test_demo.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The state the pass table does not name but a frame could leave behind:
// the scissor, the viewport, the current colour, the matrix mode, the
// active unit, the projection and model-view matrices.
std::vector<float> OtherState()
{
    std::vector<float> v;
    v.push_back(glIsEnabled(GL_SCISSOR_TEST) ? 1.0f : 0.0f);
    GLint ints[4] = {};
    for (GLenum name : {GL_SCISSOR_BOX, GL_VIEWPORT}) {
        glGetIntegerv(name, ints);
        v.insert(v.end(), ints, ints + 4);
    }
    for (GLenum name : {GL_MATRIX_MODE, GL_ACTIVE_TEXTURE_ARB}) {
        glGetIntegerv(name, ints);
        v.push_back(float(ints[0]));
    }
    GLfloat floats[16] = {};
    glGetFloatv(GL_CURRENT_COLOR, floats);
    v.insert(v.end(), floats, floats + 4);
    for (GLenum name : {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX}) {
        glGetFloatv(name, floats);
        v.insert(v.end(), floats, floats + 16);
    }
    return v;
}

struct ContextState {
    GlStateFields fields;
    std::vector<float> other;
    bool operator==(const ContextState& o) const
    {
        return memcmp(&fields, &o.fields, sizeof fields) == 0 && other == o.other;
    }
};

ContextState ReadContext(const Display& display) { return {ReadGlState(display), OtherState()}; }

std::vector<unsigned char> ReadRgba(int width, int height)
{
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Every byte of an RGBA picture, pixel by pixel, against one colour.
bool AllPixels(const std::vector<unsigned char>& rgba, const unsigned char (&colour)[4])
{
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (memcmp(&rgba[i], colour, 4) != 0)
            return false;
    return true;
}

// A production with something in every pass, all of it hidden: the quad
// scene, a background, a main and an overlay layer. The window is the test
// window's size.
void WriteHiddenProduction(const TempDir& dir)
{
    ProductionFiles files;
    files.script = "";
    WriteProduction(dir, files);
    EXPECT_TRUE(WriteSolidPng(dir.File("data/blanco.png"), 32, 32, 255, 255, 255));
    std::string config = ReadFileBytes(dir.File("preconfig.txt"));
    config += "LOAD LAYER2D data\\blanco.png BACKGROUND fondo\n"
              "LOAD LAYER2D data\\blanco.png BOARD tablero\n"
              "SET LAYER2D tablero ALPHA_ANIMATION 0 1 30\n"
              "LOAD LAYER2D data\\blanco.png OVERLAY marco\n";
    dir.Write("preconfig.txt", config);
}

}  // namespace

TEST(WarmUp, LeavesPixelsGlStateAndProductionAsTheyWere)
{
    TempDir dir("warmup");
    WriteHiddenProduction(dir);
    TestDemo t;
    t.RunConfigIn(dir.Path());
    Demo& demo = t.demo;
    ASSERT_EQ(demo.scenes.count, 1u);
    ASSERT_EQ(demo.layers.count, 3u);
    demo.FinishLoading();  // the first warm-up
    PBuffer* blur = demo.FindPBuffer(BLUR_BUFFER_NAME);
    ASSERT_NE(blur, nullptr);
    Display& display = *demo.display;
    const int w = display.Width(), h = display.Height();

    // A window painted with a colour no pass draws, a current colour and
    // matrices of its own, and the production's state as loading left it.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 3, -2, 5, -7, 11);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    const std::vector<unsigned char> painted = ReadRgba(w, h);
    const ContextState windowBefore = ReadContext(display);
    blur->MakeCurrent();
    const ContextState bufferBefore = ReadContext(display);
    blur->window.MakeCurrent();
    DemoState configured;
    SaveDemoState(demo, &configured);

    demo.WarmUpPasses();

    EXPECT_TRUE(ReadRgba(w, h) == painted) << "the warm-up reached the window's pixels";
    EXPECT_TRUE(ReadContext(display) == windowBefore) << "the window's GL state changed";
    blur->MakeCurrent();
    EXPECT_TRUE(ReadContext(display) == bufferBefore) << "the blur buffer's GL state changed";
    const unsigned char opaqueBlack[4] = {0, 0, 0, 255};
    EXPECT_TRUE(AllPixels(ReadRgba(BLUR_BUFFER_SIZE, BLUR_BUFFER_SIZE), opaqueBlack))
        << "the blur buffer is no longer black as it was made";
    blur->window.MakeCurrent();
    std::vector<unsigned char> picture;
    ASSERT_TRUE(blur->ReadTexture(BLUR_LAYER_NAME, &picture));
    EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](unsigned char b) { return b == 0; }))
        << "the blur's kept picture is no longer black";

    // Nothing was shown and the blur is off: the next frame is the clear
    // colour everywhere, and the configured state is unchanged.
    EXPECT_EQ(demo.blurEnabled, 0);
    EXPECT_FALSE(demo.scenes[0]->visible);
    for (Layer2D* layer : demo.layers)
        EXPECT_FALSE(layer->visible) << layer->name;
    demo.DrawFrame();
    EXPECT_TRUE(AllPixels(ReadRgba(w, h), opaqueBlack)) << "the frame after the warm-up shows something hidden";
    RestoreDemoState(demo, configured);
    RestoreTestWindowState(display);
}
