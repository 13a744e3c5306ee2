// The two texture units of a material: map 0 modulates the lit colour, map 1
// blends towards the (black) environment colour by its own texels.
#include "render_scene.h"

#include <gtest/gtest.h>

namespace {

// A one-colour texture made directly in GL.
Texture SolidTexture(unsigned char r, unsigned char g, unsigned char b)
{
    GLuint name = 0;
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char texels[4 * 3] = {r, g, b, r, g, b, r, g, b, r, g, b};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    Texture t;
    t.glName = name;
    t.loaded = 1;
    return t;
}

// A rectangle with texture coordinates over its corners.
GeomObject TexturedRectangle()
{
    GeomObject o = Rectangle({0, 0, 0}, 10, 10, 0);
    o.InitTexVertices(4);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        TexVertex t;
        t.u = t.tiledU = uv[i][0];
        t.v = t.tiledV = uv[i][1];
        o.SetTexVertex(i, t);
    }
    o.InitTexFaces(2);
    for (uint32_t i = 0; i < 2; ++i) {
        TexFace f;
        for (int k = 0; k < 3; ++k)
            f.vertexIndex[k] = o.GetFace(i).vertexIndex[k];
        o.SetTexFace(i, f);
    }
    o.textured = 1;
    return o;
}

}  // namespace

TEST(Material, TextureUnitsModulateThenBlend)
{
    BoxRecorder boxes;
    PrepareWindow();  // the GL context the textures belong to
    Texture blue = SolidTexture(0, 0, 255);
    Texture grey = SolidTexture(64, 64, 64);  // a quarter: blending keeps three quarters
    struct Case {
        uint32_t textureCount;
        Pixel expected;
    };
    for (Case c : {Case{0, {255, 255, 128, 0}}, Case{1, {0, 0, 128, 0}}, Case{2, {0, 0, 96, 0}}}) {
        MaterialInfo info = ShowsColour({1, 1, 0.5f});
        info.textureCount = c.textureCount;
        Material m = MakeMaterial(info);
        m.SetMap(0, blue);
        m.SetMap(1, grey);
        TestScene s(std::vector<Material>{m}, {TexturedRectangle()}, {Front()});
        PrepareWindow();
        s->Draw();
        Pixel p = ReadPixel(160, 120);
        ExpectPixel(p, c.expected.r, c.expected.g, c.expected.b, "maps " + std::to_string(c.textureCount), 3);
    }
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDeleteTextures(1, &blue.glName);
    glDeleteTextures(1, &grey.glName);
}
