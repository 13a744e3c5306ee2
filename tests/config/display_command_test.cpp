// LOAD DISPLAY run as a configuration line: the window, the GL state the
// frame loop starts from, and a second DISPLAY line.
#include "config/config.h"
#include "core/demo.h"
#include "platform/display.h"
#include "support/test_support.h"
#include "support/x11_client.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void RunLine(Demo& demo, const std::string& line)
{
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    ExecuteConfigLine(demo, buffer.data());
}

void Quad(float x0, float y0, float x1, float y1, float z, bool counterClockwise)
{
    glBegin(GL_QUADS);
    if (counterClockwise) {
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
    } else {
        glVertex3f(x0, y0, z);
        glVertex3f(x0, y1, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x1, y0, z);
    }
    glEnd();
}

}  // namespace

// The only test of this program that opens the window: it sees the state
// exactly as the DISPLAY line leaves it.
TEST(DisplayCommand, StateAfterDisplayAndASecondDisplay)
{
    LogRecorder log;
    auto demo = std::make_unique<Demo>();

    // Fullscreen at the desktop's own size, so that no video mode changes.
    int w = 0, h = 0;
    ASSERT_TRUE(X11ScreenSize(&w, &h));
    RunLine(*demo, "load display " + std::to_string(w) + " " + std::to_string(h) + " 32 yes\n");
    ASSERT_NE(demo->display, nullptr);
    Display* display = demo->display;
    EXPECT_EQ(display->Width(), uint32_t(w));
    EXPECT_EQ(display->Height(), uint32_t(h));
    EXPECT_EQ(display->bitsPerPixel, 32u);
    EXPECT_EQ(display->fullscreen, 1);
    SDL_Surface* screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->flags & SDL_FULLSCREEN);
    EXPECT_NE(log.Joined().find("-> La inicializacion grafica fue correcta.\n-> Inicializando fuentes.\n"),
              std::string::npos);

    // The state the DISPLAY sequence sets over Display::InitGL's.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint v = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &v);
    EXPECT_EQ(v, GL_BACK);
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_LESS);
    glGetIntegerv(GL_SHADE_MODEL, &v);
    EXPECT_EQ(v, GL_SMOOTH);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &v);
    EXPECT_EQ(v, GL_NICEST);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &v);
    EXPECT_EQ(v, 1);
    glGetIntegerv(GL_MATRIX_MODE, &v);
    EXPECT_EQ(v, GL_MODELVIEW);
    GLfloat f[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, f);
    EXPECT_FLOAT_EQ(f[0], 0);
    EXPECT_FLOAT_EQ(f[1], 0);
    EXPECT_FLOAT_EQ(f[2], 0);
    EXPECT_FLOAT_EQ(f[3], 1);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, f);
    EXPECT_FLOAT_EQ(f[0], 1.0f);  // 1000000 clamped
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], w);
    EXPECT_EQ(viewport[3], h);
    // The extensions were checked and their entry points resolved.
    EXPECT_NE(glActiveTextureARB, nullptr);
    EXPECT_NE(glMultiTexCoord2fARB, nullptr);

    // A black frame: the DISPLAY line cleared it.
    Pixel p = ReadPixel(w / 2, h / 2);
    EXPECT_EQ(p.r + p.g + p.b, 0);

    // Back faces are culled, and the nearer of two faces wins.
    glDisable(GL_TEXTURE_2D);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    Quad(-1, -1, 1, 1, -5, false);  // clockwise on screen: a back face
    p = ReadPixel(w / 2, h / 2);
    EXPECT_EQ(p.r, 0) << "a back face was drawn";
    glColor3f(0, 1, 0);
    Quad(-1, -1, 1, 1, -5, true);
    glColor3f(0, 0, 1);
    Quad(-2, -2, 2, 2, -10, true);  // behind the green one
    p = ReadPixel(w / 2, h / 2);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.b, 0);
    glEnable(GL_TEXTURE_2D);

    // A second DISPLAY, before anything was loaded, reopens the same Display
    // as a window of the new size and colour depth.
    // The numbers go through atoi: trailing junk and fractions are cut off.
    RunLine(*demo, "LOAD DISPLAY 200px 100.9 16 NO\n");
    EXPECT_EQ(demo->display, display);
    EXPECT_EQ(display->Width(), 200u);
    EXPECT_EQ(display->Height(), 100u);
    EXPECT_EQ(display->fullscreen, 0);
    screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->flags & SDL_FULLSCREEN);
    EXPECT_EQ(screen->w, 200);
    EXPECT_EQ(screen->h, 100);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 100);
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    p = ReadPixel(199, 99);
    EXPECT_EQ(p.r + p.g + p.b, 0);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(ReadPixel(199, 99).r, 255);
    glClearColor(0, 0, 0, 1);

    // A size of 0 is SDL's desktop size, which the Display then holds.
    RunLine(*demo, "LOAD DISPLAY 0 0 32 NO\n");
    EXPECT_EQ(display->Width(), uint32_t(w));
    EXPECT_EQ(display->Height(), uint32_t(h));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], w);
    EXPECT_EQ(viewport[3], h);
    // atoi's reading: "1e3" is 1; only a number beyond int is refused, and
    // the window stays as it was.
    RunLine(*demo, "LOAD DISPLAY 1e3 60 32 NO\n");
    EXPECT_EQ(display->Width(), 1u);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 1);
    ::testing::internal::CaptureStderr();
    RunLine(*demo, "LOAD DISPLAY 4294967297 60 32 NO\n");
    std::string refused = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, "preconfig.txt:0: not a whole number in the int range, line ignored: 4294967297\n");
    EXPECT_EQ(display->Width(), 1u);
    RunLine(*demo, "LOAD DISPLAY 200 100 32 NO\n");

    // Once resources are loaded into the window's context, a new video mode
    // could take them away with it: a third DISPLAY is refused.
    demo->scenes.count = 1;  // stands for a loaded scene; the entry is never read
    ::testing::internal::CaptureStderr();
    RunLine(*demo, "LOAD DISPLAY 300 200 32 NO\n");
    std::string err = ::testing::internal::GetCapturedStderr();
    demo->scenes.count = 0;
    EXPECT_EQ(err, "preconfig.txt:0: the display is already open and holds loaded resources; second LOAD DISPLAY "
                   "ignored\n");
    EXPECT_EQ(display->Width(), 200u);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 200);
    static Display* keep = display;  // the Display lives until the process ends
    (void)keep;
    demo->display = nullptr;
}
