/*
 * Opens a 320 by 240 window through TestDisplay and compares what Display says and does with what
 * OpenGL and SDL report for themselves. Drawing is judged by pixels read back, projections by the
 * matrix GL holds, and input by events pushed into SDL's queue and collected with PollInput. GL
 * state outlives a test, so those that change the clear colour, field of view or projection set
 * them again before they end. The pixel positions and matrix values hold for this window size
 * only.
 */
#include "platform/display.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

TEST(Display, WindowStateAfterOpen)
{
    Display* d = TestDisplay(320, 240);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint cull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, GL_BACK);
    // No clear colour is set first, so the black read below checks the colour already in the
    // context.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Pixel p = ReadPixel(160, 120);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
    // A red clear reads back red: the read-back sees the real back buffer.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    p = ReadPixel(10, 10);
    EXPECT_EQ(p.r, 255);
    glClearColor(0, 0, 0, 1);
}

// sdl12-compat's OpenGL scaling is turned off by the program: drawing goes
// to the window's own framebuffer, which is what is read back and what the
// off-screen buffers switch back to.
TEST(Display, DrawsStraightIntoTheWindowsFramebuffer)
{
    TestDisplay(320, 240);
    ASSERT_NE(getenv("SDL12COMPAT_OPENGL_SCALING"), nullptr);
    EXPECT_STREQ(getenv("SDL12COMPAT_OPENGL_SCALING"), "0");
    // Starts at -1 so that a query that writes nothing cannot pass for 0, the window's own
    // framebuffer.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    SDL_Surface* screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    EXPECT_TRUE(screen->flags & SDL_OPENGL);
    EXPECT_FALSE(screen->flags & SDL_FULLSCREEN);
}

// GL returns the matrix by columns: 0, 5 and 10 are the x, y and z scales, 12 and 13 the x and y
// translation.
static void ProjectionMatrix(GLfloat m[16]) { glGetFloatv(GL_PROJECTION_MATRIX, m); }

TEST(Display, PerspectiveAndOrtho2D)
{
    Display* d = TestDisplay(320, 240);
    EXPECT_EQ(d->Width(), 320u);
    EXPECT_EQ(d->Height(), 240u);
    EXPECT_FLOAT_EQ(d->fieldOfView, 70.0f);
    EXPECT_FLOAT_EQ(d->nearPlane, 1.0f);
    EXPECT_FLOAT_EQ(d->farPlane, 30000.0f);
    GLfloat m[16];
    GLint mode = 0;

    d->Perspective();
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    ProjectionMatrix(m);
    // Half of the 70 degree angle gives f = 1.428, so m[5] is 1.428 and m[0] is 1.428 / 1.333 =
    // 1.071.
    double f = 1.0 / tan(35.0 * M_PI / 180.0);
    EXPECT_NEAR(m[5], f, 1e-5);
    EXPECT_NEAR(m[0], f / (320.0 / 240.0), 1e-5);  // aspect 4:3
    EXPECT_NEAR(m[10], -(30000.0 + 1.0) / (30000.0 - 1.0), 1e-5);

    // The matrix is read with no Perspective() call in between, so the setter itself must load the
    // new projection.
    d->SetFieldOfView(45.0f);
    EXPECT_FLOAT_EQ(d->fieldOfView, 45.0f);
    ProjectionMatrix(m);
    EXPECT_NEAR(m[5], 1.0 / tan(22.5 * M_PI / 180.0), 1e-5);
    d->SetFieldOfView(70.0f);

    // One unit is one pixel, origin bottom left, y upwards.
    d->Ortho2D();
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    ProjectionMatrix(m);
    // x = 0 lands on -1 and x = 320 on 320 * 0.00625 - 1 = 1, the two edges of clip space.
    EXPECT_NEAR(m[0], 2.0 / 320.0, 1e-7);
    EXPECT_NEAR(m[5], 2.0 / 240.0, 1e-7);
    EXPECT_NEAR(m[12], -1.0, 1e-6);
    EXPECT_NEAR(m[13], -1.0, 1e-6);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // This resets the modelview matrix only because Ortho2D left that mode selected; in projection
    // mode it would wipe the matrix under test.
    glLoadIdentity();
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);  // the pixel square x 10..11, y 20..21
    glVertex2f(10, 20);
    glVertex2f(11, 20);
    glVertex2f(11, 21);
    glVertex2f(10, 21);
    glEnd();
    glPopAttrib();
    EXPECT_EQ(ReadPixel(10, 20).g, 255);
    EXPECT_EQ(ReadPixel(11, 20).g, 0);
    EXPECT_EQ(ReadPixel(10, 21).g, 0);
    EXPECT_EQ(ReadPixel(9, 20).g, 0);
    // Row 219 is 239 - 20, where the square would show if y ran downwards.
    EXPECT_EQ(ReadPixel(10, 219).g, 0);  // not counted from the top
    d->Perspective();
}

// What a tool reads from the window: keys and the left button's press, drag
// and release in order, each run of drag moves as its last, other moves and
// buttons left out.
TEST(Display, PollInputReadsKeysAndTheLeftButton)
{
    TestDisplay(320, 240);
    bool closed = false;
    DisplayInput inputs[16];
    // Events already waiting would come out ahead of the pushed ones and upset the exact count and
    // order checked below.
    Display::PollInput(inputs, 16, &closed);  // what the window sent so far
    auto key = [](SDLKey sym) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        return e;
    };
    auto button = [](Uint8 type, Uint8 which, Uint16 x, Uint16 y) {
        SDL_Event e = {};
        e.type = type;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    auto move = [](Uint8 state, Uint16 x, Uint16 y) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = state;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    };
    // Motion events carry a mask of held buttons, whereas press and release events carry a button
    // number, hence the conversion.
    const Uint8 left = SDL_BUTTON(SDL_BUTTON_LEFT);
    // Ten events give seven inputs: the move to 30,21 is replaced by the one to 50,22, and the
    // buttonless move and the right press are dropped. The bracket key splits the drag, so 60,23
    // stays separate.
    SDL_Event sent[] = {
        key(SDLK_PERIOD),
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
        move(left, 30, 21),
        move(left, 50, 22),
        key(SDLK_LEFTBRACKET),
        move(left, 60, 23),
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 61, 23),
        move(0, 70, 24),
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5),
        key(SDLK_BACKSPACE),
    };
    for (SDL_Event& e : sent)
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    struct Expected {
        DisplayInputKind kind;
        DisplayKey key;
        int32_t x, y;
    } expected[] = {
        {DisplayInputKind::Key, DisplayKey::Period, 0, 0},    {DisplayInputKind::Press, DisplayKey::Other, 10, 20},
        {DisplayInputKind::Drag, DisplayKey::Other, 50, 22},  {DisplayInputKind::Key, DisplayKey::LeftBracket, 0, 0},
        {DisplayInputKind::Drag, DisplayKey::Other, 60, 23},  {DisplayInputKind::Release, DisplayKey::Other, 61, 23},
        {DisplayInputKind::Key, DisplayKey::Backspace, 0, 0},
    };
    const uint32_t count = Display::PollInput(inputs, 16, &closed);
    EXPECT_FALSE(closed);
    // Must stop the test on a mismatch, since the loop indexes expected by count.
    ASSERT_EQ(count, sizeof expected / sizeof expected[0]);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(inputs[i].kind, expected[i].kind) << i;
        // Only the fields that belong to the kind are compared; the zeros for keys and Other for
        // the mouse are fillers.
        if (expected[i].kind == DisplayInputKind::Key) {
            EXPECT_EQ(inputs[i].key, expected[i].key) << i;
        } else {
            EXPECT_EQ(inputs[i].x, expected[i].x) << i;
            EXPECT_EQ(inputs[i].y, expected[i].y) << i;
        }
    }
}
