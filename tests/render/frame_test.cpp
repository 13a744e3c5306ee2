// The frame composition: scenes in registry order, each clearing or keeping
// what was drawn before it.
#include "render_scene.h"

#include <gtest/gtest.h>

TEST(Frame, NothingVisibleIsBlack)
{
    BoxRecorder boxes;
    PrepareWindow();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TestScene hidden({ShowsColour({1, 0, 0})}, {Rectangle({0, 0, 0}, 50, 50, 0)}, {Front()});
    hidden->info.background[1] = 1;
    DemoWith d({&hidden.scene});
    d.demo.DrawFrame();
    Frame f = Frame::Read();
    ExpectPixel(f.At(160, 120), 0, 0, 0, "centre");
    ExpectPixel(f.At(2, 2), 0, 0, 0, "corner");
}

// Scene "primera" clears to blue and draws red on the left; "segunda" draws
// white on the right and clears to green or only its depth, as SET ESCENA ..
// CLEAR says. A hidden scene in between is not drawn.
TEST(Frame, ClearBackgroundClearKeepsWhatWasDrawnBefore)
{
    BoxRecorder boxes;
    const Vec3 left = {-20, 0, 0}, right = {20, 0, 0};
    TestScene first({ShowsColour({1, 0, 0})}, {Rectangle(left, 6, 6, 0)}, {Front()});
    first->SetName("primera");
    first->info.background[2] = 1;
    first->SetVisible(true);
    TestScene hidden({ShowsColour({1, 1, 0})}, {Rectangle({0, 0, 0}, 6, 6, 0)}, {Front()});
    hidden->info.background[0] = hidden->info.background[1] = 1;
    TestScene second({ShowsColour({1, 1, 1})}, {Rectangle(right, 6, 6, 0)}, {Front()});
    second->SetName("segunda");
    second->info.background[1] = 1;
    second->SetVisible(true);
    DemoWith d({&first.scene, &hidden.scene, &second.scene});

    struct Case {
        const char* line;
        Pixel corner, leftObject;
    };
    const Case cases[] = {
        {"SET ESCENA segunda CLEAR NO\n", {0, 0, 255, 0}, {255, 0, 0, 0}},
        {"set escena SEGUNDA clear yes\n", {0, 255, 0, 0}, {0, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        d.Run(c.line);
        for (bool blur : {false, true}) {
            // No "PBUFFER" or "LPBUFFER" is registered: blur on draws the same frame.
            d.demo.blurEnabled = blur;
            d.demo.DrawFrame();
            Frame f = Frame::Read();
            std::string what = std::string(c.line) + (blur ? " (blur on)" : "");
            ExpectPixel(f.At(2, 2), c.corner.r, c.corner.g, c.corner.b, what + " corner");
            ExpectPixel(f.At(Seen(left)), c.leftObject.r, c.leftObject.g, c.leftObject.b, what + " left");
            ExpectPixel(f.At(Seen(right)), 255, 255, 255, what + " right");
            ExpectPixel(f.At(Seen({0, 0, 0})), c.corner.r, c.corner.g, c.corner.b, what + " hidden scene");
        }
    }
}
