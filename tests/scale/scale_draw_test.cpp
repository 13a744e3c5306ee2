// Drawing at scale 2 inside the test program: the window's context draws
// into a frame twice the window's size each way, where the loading screen
// and the font keep their place in the window's units, and the off-screen
// buffers are made twice as large.
#include "scale_fixtures.h"
#include "support/test_demo.h"

#include "config/config.h"
#include "core/demo.h"
#include "layers/font.h"
#include "platform/display.h"
#include "platform/pbuffer.h"
#include "render/output_size.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The frame drawn so far, as the capture reads it.
Image ReadFrame()
{
    Image image;
    image.width = int(Output().width);
    image.height = int(Output().height);
    image.rgb.resize(size_t(image.width) * image.height * 3);
    glReadBuffer(OutputReadBuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return image;
}

}  // namespace

// The only test of this program that draws in-process: the scale is set
// before its window opens.
TEST(ScaledDrawing, LoadingScreenFontAndBuffersInTheWindowsUnits)
{
    SetOutputScale(2.0);
    TempDir dir("scaledraw");
    // Every cell of the glyph sheet has a colour, none black.
    std::string sheet = "P6\n256 256\n255\n";
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int cell = (y / 16) * 16 + x / 16;
            sheet += char(60 + cell % 100);
            sheet += char(60 + (cell * 7) % 100);
            sheet += char(60 + (cell * 13) % 100);
        }
    dir.Write("data/texturas/font.jpg", sheet);
    const Rgb picture = {220, 180, 60};
    WriteUniformPicture(dir, "data/texturas/carga.ppm", 8, 8, picture);
    dir.Write("preconfig.txt", "LOAD DISPLAY 120 90 32 NO\n"
                               "LOAD LOAD_SCREEN data\\texturas\\carga.ppm\n"
                               "LOAD PBUFFER extra 100 50\n");
    Demo demo;
    Demo::active = &demo;
    {
        InFolder in(dir.Path());
        RunConfigScript(demo, "preconfig.txt");
        demo.FinishLoading();
    }
    ASSERT_NE(demo.display, nullptr);
    EXPECT_EQ(demo.display->Width(), 120u);  // the production's units stay the window's

    // The frame: 240 x 180, a framebuffer object of the window's context.
    EXPECT_EQ(Output().width, 240u);
    EXPECT_EQ(Output().height, 180u);
    GLint framebuffer = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_NE(framebuffer, 0);
    EXPECT_EQ(viewport[2], 240);
    EXPECT_EQ(viewport[3], 180);

    // The loading screen covers the whole frame, as it covers the window.
    Image frame = ReadFrame();
    EXPECT_TRUE(HasExactRect(frame, {0, 0, 240, 180}, picture, {-1, -1, -1}));

    // Buffers twice their asked size each way, the blur's 512 x 512 too.
    const PBuffer* extra = demo.FindPBuffer("extra");
    const PBuffer* blur = demo.FindPBuffer(BLUR_BUFFER_NAME);
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(extra->width, 200);
    EXPECT_EQ(extra->height, 100);
    EXPECT_EQ(blur->width, 1024);
    EXPECT_EQ(blur->height, 1024);

    // "A" at (10, 20): one 16 x 16 glyph quad from the pen, in the window's
    // units, so 32 x 32 pixels from (20, 40). Every pixel of it shows some
    // cell of the sheet (its edges may take a neighbouring cell's colour);
    // the ring around it stays black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Font::Print(*demo.display, 10, 20, "A", 0, 1.0f);
    frame = ReadFrame();
    for (int y = 39; y <= 72; ++y)
        for (int x = 19; x <= 52; ++x) {
            Rgb c = ColourAt(frame, x, y);
            bool inside = x >= 20 && x < 52 && y >= 40 && y < 72;
            if (inside)
                ASSERT_GE(c.r + c.g + c.b, 180) << x << ", " << y;
            else
                ASSERT_EQ(c.r + c.g + c.b, 0) << x << ", " << y;
        }

    demo.Shutdown();
    delete demo.display;  // the player's lives as long as the process
    demo.display = nullptr;
    Demo::active = nullptr;
    SetOutputScale(1.0);
}
