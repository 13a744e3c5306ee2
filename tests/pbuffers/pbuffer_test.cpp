// Off-screen buffers on the test window: their size, their texture table,
// copies drawn on the window, release, and the failures that end the process.
#include "glx_probe.h"

#include "platform/display.h"
#include "platform/pbuffer.h"
#include "render/gl_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <vector>

namespace {

// The size of level `level` of the bound 2D texture.
void TextureSize(GLuint texture, int level, GLint* w, GLint* h)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, h);
}

// A quad over the whole window showing `texture`, nothing else applied.
void DrawTextureOverWindow(GLuint texture)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

}  // namespace

// The size is read back from the window system after creation, and the
// textures of the table take it; the window stays current.
TEST(PBuffer, SizeQueriedBackAndUsedForTextures)
{
    TestDisplay();
    void* windowContext = CurrentGlxContext();
    unsigned long windowDrawable = CurrentGlxDrawable();
    PBuffer buffer(300, 200, PBUFFER_DEPTH, "medio");
    buffer.Create(true);
    EXPECT_EQ(CurrentGlxContext(), windowContext);
    EXPECT_EQ(CurrentGlxDrawable(), windowDrawable);
    ASSERT_NE(buffer.pbufferHandle, 0u);
    ASSERT_NE(buffer.renderContext, nullptr);
    EXPECT_EQ(static_cast<void*>(buffer.window.glContext), windowContext);
    EXPECT_EQ(buffer.window.drawable, windowDrawable);

    unsigned w = 0, h = 0;
    GlxDrawableSize(buffer.pbufferHandle, &w, &h);
    EXPECT_EQ(buffer.width, int(w));
    EXPECT_EQ(buffer.height, int(h));
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 200u);

    // At least 8 bits per colour channel and a depth buffer.
    buffer.MakeCurrent();
    GLint bits[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_DEPTH_BITS, &bits[3]);
    buffer.window.MakeCurrent();
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_GE(bits[3], 1);

    ASSERT_TRUE(buffer.AddTexture("copia"));
    GLuint texture = buffer.FindTexture("copia");
    ASSERT_NE(texture, 0u);
    GLint tw = 0, th = 0;
    TextureSize(texture, 0, &tw, &th);
    EXPECT_EQ(tw, buffer.width);
    EXPECT_EQ(th, buffer.height);
    // Filled with black, and no mipmap levels the copies would leave stale.
    std::vector<unsigned char> pixels(size_t(tw) * th * 3, 7);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    size_t nonZero = 0;
    for (unsigned char c : pixels)
        nonZero += c != 0;
    EXPECT_EQ(nonZero, 0u);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(PBuffer, TextureTableHoldsTenAndFindsNamesInAnyCase)
{
    TestDisplay();
    PBuffer buffer(16, 16, PBUFFER_DEPTH, "tabla");
    buffer.Create(true);
    const char* names[10] = {"LPBuffer", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    for (const char* n : names)
        ASSERT_TRUE(buffer.AddTexture(n)) << n;
    EXPECT_EQ(buffer.textureCount, 10u);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_TRUE(glIsTexture(buffer.textures[i].texture)) << names[i];
        for (uint32_t j = 0; j < i; ++j)
            EXPECT_NE(buffer.textures[i].texture, buffer.textures[j].texture);
    }

    EXPECT_EQ(buffer.FindTexture("lpbuffer"), buffer.textures[0].texture);
    EXPECT_EQ(buffer.FindTexture("LPBUFFER"), buffer.textures[0].texture);
    EXPECT_EQ(buffer.FindTexture("NUEVE"), buffer.textures[9].texture);
    EXPECT_EQ(buffer.FindTexture("diez"), 0u);
    EXPECT_EQ(buffer.FindTexture(nullptr), 0u);

    // The eleventh is refused and makes no texture: the next name GL hands
    // out follows the one handed out just before it.
    GLuint before = 0, after = 0;
    glGenTextures(1, &before);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_FALSE(buffer.AddTexture("diez"));
    glGenTextures(1, &after);
    EXPECT_EQ(after, before + 1);
    GLint boundAfter = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfter);
    EXPECT_EQ(boundAfter, bound);
    EXPECT_EQ(buffer.textureCount, 10u);
    EXPECT_EQ(buffer.FindTexture("diez"), 0u);
    glDeleteTextures(1, &before);
    glDeleteTextures(1, &after);
}

TEST(PBuffer, ReleaseOfABufferNeverCreatedDoesNothing)
{
    TestDisplay();
    PBuffer never(64, 64, PBUFFER_DEPTH, "nunca");
    EXPECT_EQ(never.pbufferHandle, 0u);
    EXPECT_EQ(never.renderContext, nullptr);
    EXPECT_EQ(never.deviceContext, nullptr);
    EXPECT_EQ(never.width, 64);
    never.Release();
    never.Release();
    EXPECT_EQ(never.pbufferHandle, 0u);

    // A created one is released once; a second release does nothing.
    PBuffer made(8, 8, PBUFFER_DEPTH, "hecho");
    made.Create(true);
    made.Release();
    EXPECT_EQ(made.pbufferHandle, 0u);
    EXPECT_EQ(made.renderContext, nullptr);
    made.Release();
    // The window is still the one drawn into.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Pixel p = ReadPixel(5, 5);
    EXPECT_EQ(p.g, 255);
}

// A picture drawn in the buffer, copied into a texture made in the window's
// context, then drawn on the window: the texture is shared, and the window's
// own picture was never touched by the drawing in the buffer.
TEST(PBuffer, CopiedTextureDrawnOnTheWindow)
{
    Display* display = TestDisplay();
    const int W = int(display->Width()), H = int(display->Height());
    PBuffer buffer(64, 32, PBUFFER_DEPTH, "copia");
    buffer.Create(true);
    buffer.MakeCurrent();
    SetPBufferInitialState(buffer.width, buffer.height);
    buffer.window.MakeCurrent();
    ASSERT_TRUE(buffer.AddTexture("imagen"));

    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Left half red, right half green, bottom-left quarter of the left half white.
    buffer.MakeCurrent();
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 32, 32);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(32, 0, 32, 32);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, 16, 16);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    buffer.CopyToTexture("IMAGEN");
    buffer.window.MakeCurrent();

    EXPECT_EQ(ReadPixel(W / 4, H / 2).b, 255) << "the window kept its own picture";
    EXPECT_EQ(ReadPixel(W / 4, H / 2).r, 0);

    DrawTextureOverWindow(buffer.FindTexture("imagen"));
    struct Probe {
        int x, y;
        Pixel expected;
    };
    // Texel centres well inside each region (bilinear filtering mixes only
    // the same colour there).
    const Probe probes[] = {
        {W / 8, H / 8, {255, 255, 255, 0}},
        {W * 3 / 8, H * 3 / 4, {255, 0, 0, 0}},
        {W * 3 / 4, H / 4, {0, 255, 0, 0}},
        {W * 7 / 8, H * 7 / 8, {0, 255, 0, 0}},
    };
    for (const Probe& probe : probes) {
        Pixel p = ReadPixel(probe.x, probe.y);
        EXPECT_EQ(p.r, probe.expected.r) << probe.x << "," << probe.y;
        EXPECT_EQ(p.g, probe.expected.g) << probe.x << "," << probe.y;
        EXPECT_EQ(p.b, probe.expected.b) << probe.x << "," << probe.y;
    }
}

// The buffer's context starts from its own state, not the window's.
TEST(PBuffer, ContextInitialStateIsItsOwn)
{
    TestDisplay();
    PBuffer buffer(128, 64, PBUFFER_DEPTH, "estado");
    buffer.Create(true);
    buffer.MakeCurrent();
    SetPBufferInitialState(buffer.width, buffer.height);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    GLint depthFunc = 0, viewport[4] = {};
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_VIEWPORT, viewport);
    bool depthTest = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE);
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    unsigned char pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    buffer.window.MakeCurrent();

    EXPECT_FLOAT_EQ(clear[0], 0);
    EXPECT_FLOAT_EQ(clear[3], 0.5f);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_TRUE(depthTest);
    EXPECT_FALSE(cull);
    EXPECT_EQ(viewport[2], 128);
    EXPECT_EQ(viewport[3], 64);
    // gluPerspective(70, 2, 1, 5000): f = 1 / tan(35 degrees).
    const double f = 1.0 / tan(35.0 * M_PI / 180.0);
    EXPECT_NEAR(projection[0], f / 2.0, 1e-6);
    EXPECT_NEAR(projection[5], f, 1e-6);
    EXPECT_NEAR(projection[10], (5000.0 + 1.0) / (1.0 - 5000.0), 1e-6);
    EXPECT_EQ(pixel[0], 0);

    // The window's state is as it was.
    GLint windowDepthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &windowDepthFunc);
    EXPECT_EQ(windowDepthFunc, GL_LESS);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

// The failures end the process with status 255 and a message naming the GLX
// step. Each runs in a fresh copy of the test program with a window of its own.
class PBufferFailure : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PBufferFailure, NoConfigurationForTheMode)
{
    // No GLX implementation here offers colour-index pbuffers.
    EXPECT_EXIT(
        {
            TestDisplay();
            PBuffer buffer(64, 64, PBUFFER_COLOR_INDEX | PBUFFER_DEPTH, "indexado");
            buffer.Create(true);
        },
        ::testing::ExitedWithCode(255),
        "pbuffer creation error:  glXChooseFBConfig\\(\\) found no suitable frame buffer configuration");
}

TEST_F(PBufferFailure, SizesOutsideWhatTheConfigurationAllows)
{
    for (int size : {0, -3, 1000000}) {
        EXPECT_EXIT(
            {
                TestDisplay();
                PBuffer buffer(size, 32, PBUFFER_DEPTH, "tamano");
                buffer.Create(true);
            },
            ::testing::ExitedWithCode(255),
            "pbuffer creation error:  glXCreatePbuffer\\(\\) failed\nerror:  .*is outside the sizes")
            << size;
    }
}

TEST_F(PBufferFailure, NoWindowCurrent)
{
    EXPECT_EXIT(
        {
            TestDisplay();
            ReleaseCurrentGlxContext();
            PBuffer buffer(64, 64, PBUFFER_DEPTH, "sin ventana");
            buffer.Create(true);
        },
        ::testing::ExitedWithCode(255), "pbuffer creation error:  no window is current");
}

TEST_F(PBufferFailure, MakeCurrentOfABufferNeverCreated)
{
    EXPECT_EXIT(
        {
            TestDisplay();
            PBuffer buffer(64, 64, PBUFFER_DEPTH, "nunca");
            buffer.MakeCurrent();
        },
        ::testing::ExitedWithCode(255),
        "PBuffer::MakeCurrent\\(\\) failed: glXMakeContextCurrent\\(\\) could not make the off-screen buffer "
        "\"nunca\" current");
}

TEST_F(PBufferFailure, WindowMakeCurrentOnAGoneWindow)
{
    EXPECT_EXIT(
        {
            TestDisplay();
            PBuffer buffer(64, 64, PBUFFER_DEPTH, "huerfano");
            buffer.Create(true);
            WINDOW gone = buffer.window;
            gone.drawable = buffer.pbufferHandle + 0x1000;  // no such drawable
            gone.MakeCurrent();
        },
        ::testing::ExitedWithCode(255), "WINDOW::MakeCurrent\\(\\) failed: glXMakeContextCurrent\\(\\)");
}
