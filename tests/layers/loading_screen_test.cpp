// LOAD LOAD_SCREEN: the picture is on the window before the next line of the
// configuration runs, and its layer "LOADSCREEN" stays registered, hidden,
// for the timeline to show.
#include "config/config.h"
#include "core/demo.h"
#include "layer_fixtures.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "platform/display.h"
#include "platform/log.h"
#include "support/x11_client.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

const Rgb kPicture = {220, 180, 60};

// What the window showed while the line after LOAD_SCREEN ran: read when
// that line's image fails to load (its log line).
struct SeenDuringNextLine {
    bool seen = false;
    int darkPixels = -1;
};
SeenDuringNextLine seen;

// Pixels of the window, as the X server holds it, that are dark.
int WindowDarkPixels()
{
    unsigned long window = WaitForX11Window("Tesmar Engine", getpid(), 2000);
    return window ? X11DarkPixels(window, 0, 0, 320, 240) : -1;
}

void LookAtTheWindow(const char* line)
{
    if (seen.seen || !strstr(line, "siguiente.bmp"))
        return;
    seen.seen = true;
    seen.darkPixels = WindowDarkPixels();
}

}  // namespace

TEST(LoadingScreen, ShownBeforeTheNextLineAndKeptHidden)
{
    Display* display = TestDisplay(320, 240);
    auto demo = std::make_unique<Demo>();
    demo->display = display;
    TempDir dir("loadscreen");
    WriteUniformImage(dir.File("data/texturas/carga.bmp"), kPicture);
    dir.Write("preconfig.txt",
              "LOAD LOAD_SCREEN data\\texturas\\carga.bmp\n"
              "LOAD LAYER2D data\\texturas\\siguiente.bmp BOARD siguiente\n");
    // A black window to begin with.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Display::SwapBuffers();
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(WindowDarkPixels(), 320 * 240);

    SetLogHook(LookAtTheWindow);
    EXPECT_TRUE(RunConfigLines(*demo, dir.File("preconfig.txt").c_str()));
    SetLogHook(nullptr);

    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.darkPixels, 0) << "the picture did not cover the window";

    // The layer stays: a hidden BACKGROUND named "LOADSCREEN", first in the
    // registry, covering the window and one pixel past it.
    ASSERT_EQ(demo->layers.count, 2u);
    Layer2D* l = demo->FindLayer("loadscreen");
    ASSERT_EQ(l, demo->layers[0]);
    EXPECT_STREQ(l->Name(), "LOADSCREEN");
    EXPECT_EQ(l->visible, 0);
    EXPECT_EQ(l->alphaFunc, 99);
    EXPECT_EQ(l->x2, 321.0f);
    EXPECT_EQ(l->y1, 241.0f);

    demo->layers.ReleaseAll(DestroyLayer);
    demo->display = nullptr;
}

// The timeline shows it like any other layer.
TEST(LoadingScreen, TheTimelineCanShowIt)
{
    LayerProduction p(160, 120, "LOAD LOAD_SCREEN data\\texturas\\carga.bmp\n", "0.0 LAYER LoadScreen FX_SHOW\n");
    WriteUniformImage(p.dir.File("data/texturas/carga.bmp"), kPicture);
    ASSERT_TRUE(p.Capture(0, 1));
    CapturedFrame hidden = p.Frame(0), shown = p.Frame(1);
    ASSERT_FALSE(hidden.Empty());
    ASSERT_FALSE(shown.Empty());
    EXPECT_TRUE(Near(hidden.At(80, 60), {0, 0, 0})) << "the first frame clears the window; the layer is hidden";
    EXPECT_TRUE(Near(shown.At(80, 60), kPicture));
    EXPECT_TRUE(Near(shown.At(0, 0), kPicture));
    EXPECT_TRUE(Near(shown.At(159, 119), kPicture));
}
