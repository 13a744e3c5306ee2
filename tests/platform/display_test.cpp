#include "platform/display.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

TEST(Display, WindowStateAfterOpen)
{
    Display* d = TestDisplay(320, 240);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint cull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, GL_BACK);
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
