// Off-screen buffers from preconfig.txt: LOAD PBUFFER, SET ESCENA .. PBUFFER,
// the blur buffer made after the last line, the environment maps in every
// context, and a buffer that cannot be made.
#include "layers/layer2d.h"
#include "platform/pbuffer.h"
#include "scene/scene.h"
#include "support/production.h"
#include "support/test_demo.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>

namespace {

// The quad scene with a sphere-mapped picture on its material.
std::string SphereMappedQuadAse()
{
    std::string ase = kQuadSceneAse;
    const std::string after = "\t\t*MATERIAL_SELFILLUM 1.0000\n";
    ase.insert(ase.find(after) + after.size(),
               "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"reflejo.jpg\"\n\t\t\t*MAP_TYPE Spherical\n\t\t}\n");
    return ase;
}

// The texture-generation mode of both units in the current context.
void TexGenModes(GLint* unit0, GLint* unit1)
{
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, unit0);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, unit1);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void ResetTexGenModes()
{
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        glActiveTextureARB(unit);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    }
}

}  // namespace

TEST(PBufferConfig, WithoutBufferLinesTheBlurBufferIsStillMade)
{
    TempDir dir("pbcfg");
    dir.Write("preconfig.txt", "LOAD DISPLAY 320 240 32 NO\n");
    TestDemo t;
    t.RunConfigIn(dir.Path());
    EXPECT_EQ(t.demo.pbuffers.count, 0u);
    t.demo.FinishLoading();

    ASSERT_EQ(t.demo.pbuffers.count, 1u);
    PBuffer* blur = t.demo.FindPBuffer("pbuffer");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur, t.demo.pbuffers[0]);
    EXPECT_STREQ(blur->name, "PBUFFER");
    EXPECT_EQ(blur->width, 512);
    EXPECT_EQ(blur->height, 512);
    EXPECT_EQ(blur->mode, uint32_t(PBUFFER_DEPTH));
    ASSERT_EQ(blur->textureCount, 1u);
    GLuint texture = blur->FindTexture("LPBUFFER");
    ASSERT_NE(texture, 0u);
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);

    // Cleared once to opaque black; its own clear colour stays (0, 0, 0, 0.5).
    blur->MakeCurrent();
    unsigned char pixel[4] = {9, 9, 9, 9};
    glReadPixels(256, 256, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    blur->window.MakeCurrent();
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_FLOAT_EQ(clear[3], 1.0f) << "the clear of the set-up is the last one made in that context";

    // The full-window layer that shows it: hidden, additive, one pixel past
    // the window, its texture the buffer's.
    ASSERT_EQ(t.demo.layers.count, 1u);
    Layer2D* layer = t.demo.FindLayer("lpbuffer");
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->Name(), "LPBUFFER");
    EXPECT_FALSE(layer->visible);
    EXPECT_EQ(layer->alphaFunc, 0);
    EXPECT_FLOAT_EQ(layer->alpha, 1.0f);
    EXPECT_FLOAT_EQ(layer->x1, 0);
    EXPECT_FLOAT_EQ(layer->x2, 321);
    EXPECT_FLOAT_EQ(layer->y1, 241);
    EXPECT_FLOAT_EQ(layer->y2, 0);
    EXPECT_EQ(layer->texture.glName, texture);
    EXPECT_TRUE(layer->texture.loaded);
}

// SET LAYER2D .. PBUFFER gives the layer an empty, loaded texture record
// (texture name 0) when the buffer exists, and does nothing otherwise.
TEST(PBufferConfig, SetLayerPBufferReplacesTheTextureRecord)
{
    TempDir dir("pbcfg");
    dir.Write("preconfig.txt",
              "LOAD DISPLAY 320 240 32 NO\n"
              "LOAD PBUFFER espejo 64 64\n"
              "LOAD LAYER2D - PBUFFER conbuffer\n"
              "LOAD LAYER2D - PBUFFER sinbuffer\n"
              "SET LAYER2D conbuffer PBUFFER ESPEJO\n"
              "SET LAYER2D sinbuffer PBUFFER ninguno\n");
    TestDemo t;
    t.RunConfigIn(dir.Path());
    Layer2D* with = t.demo.FindLayer("conbuffer");
    Layer2D* without = t.demo.FindLayer("sinbuffer");
    ASSERT_NE(with, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(with->texture.loaded);
    EXPECT_EQ(with->texture.glName, 0u);
    EXPECT_STREQ(with->texture.fileName, "");
    EXPECT_FALSE(with->texture.sphereMap);
    EXPECT_FALSE(without->texture.loaded) << "a PBUFFER layer loads no picture, and the line found no buffer";
}

// Buffers of LOAD PBUFFER lines come first, "PBUFFER" last; SET ESCENA ..
// PBUFFER stores the buffer found (or null); the environment maps are set in
// every buffer's context and the window's.
TEST(PBufferConfig, BufferLinesSceneLinksAndEnvironmentMapsInEveryContext)
{
    TempDir dir("pbcfg");
    dir.Write("data/escenas/quad.ase", SphereMappedQuadAse());
    dir.Write("preconfig.txt",
              "LOAD DISPLAY 320 240 32 NO\n"
              "LOAD ESCENA_ASE data\\escenas\\quad.ase quad\n"
              "LOAD ESCENA_ASE data\\escenas\\quad.ase otra\n"
              "LOAD PBUFFER Reflejo 200 100\n"
              "load pbuffer pequeno 16 8\n"
              "SET ESCENA quad PBUFFER REFLEJO\n"
              "SET ESCENA otra PBUFFER ninguno\n");
    ResetTexGenModes();
    TestDemo t;
    t.RunConfigIn(dir.Path());
    ASSERT_EQ(t.demo.scenes.count, 2u);
    ASSERT_EQ(t.demo.pbuffers.count, 2u);
    EXPECT_EQ(t.demo.FindScene("quad")->pbuffer, t.demo.pbuffers[0]);
    EXPECT_EQ(t.demo.FindScene("otra")->pbuffer, nullptr);
    EXPECT_STREQ(t.demo.pbuffers[0]->name, "Reflejo");
    EXPECT_EQ(t.demo.pbuffers[0]->width, 200);
    EXPECT_EQ(t.demo.pbuffers[0]->height, 100);
    EXPECT_EQ(t.demo.pbuffers[1]->width, 16);
    EXPECT_EQ(t.demo.pbuffers[1]->textureCount, 0u);
    EXPECT_EQ(t.demo.FindPBuffer("PEQUENO"), t.demo.pbuffers[1]);

    // Before the end of loading no context has sphere mapping.
    GLint unit0 = 0, unit1 = 0;
    t.demo.pbuffers[0]->MakeCurrent();
    TexGenModes(&unit0, &unit1);
    t.demo.pbuffers[0]->window.MakeCurrent();
    EXPECT_EQ(unit0, GL_EYE_LINEAR);

    t.demo.FinishLoading();
    ASSERT_EQ(t.demo.pbuffers.count, 3u);
    EXPECT_STREQ(t.demo.pbuffers[2]->name, "PBUFFER");
    for (uint32_t i = 0; i < t.demo.pbuffers.count; ++i) {
        t.demo.pbuffers[i]->MakeCurrent();
        TexGenModes(&unit0, &unit1);
        t.demo.pbuffers[i]->window.MakeCurrent();
        EXPECT_EQ(unit0, GL_SPHERE_MAP) << t.demo.pbuffers[i]->name;
        EXPECT_EQ(unit1, GL_SPHERE_MAP) << t.demo.pbuffers[i]->name;
    }
    TexGenModes(&unit0, &unit1);
    EXPECT_EQ(unit0, GL_SPHERE_MAP) << "window";
    EXPECT_EQ(unit1, GL_SPHERE_MAP) << "window";
    ResetTexGenModes();
}

// Nineteen buffers from the configuration at most: the twentieth slot is the
// blur buffer's.
TEST(PBufferConfig, RegistryKeepsTheLastSlotForTheBlurBuffer)
{
    TempDir dir("pbcfg");
    std::string config = "LOAD DISPLAY 320 240 32 NO\n";
    for (int i = 0; i < 21; ++i)
        config += "LOAD PBUFFER b" + std::to_string(i) + " 4 4\n";
    dir.Write("preconfig.txt", config);
    TestDemo t;
    ::testing::internal::CaptureStderr();
    t.RunConfigIn(dir.Path());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.demo.pbuffers.count, 19u);
    EXPECT_NE(err.find("preconfig.txt:21: no room for more off-screen buffers (at most 19 from the configuration), "
                       "line ignored: PBUFFER"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("preconfig.txt:22: no room"), std::string::npos) << err;
    EXPECT_EQ(t.demo.FindPBuffer("b19"), nullptr);
    t.demo.FinishLoading();
    ASSERT_EQ(t.demo.pbuffers.count, 20u);
    EXPECT_EQ(t.demo.FindPBuffer("PBUFFER"), t.demo.pbuffers[19]);
    EXPECT_NE(t.demo.pbuffers[19]->FindTexture("LPBUFFER"), 0u);
}

// A buffer the window system cannot make ends the player with status 255
// and the step that failed, whatever else was loaded.
TEST(PBufferConfig, PlayerEndsWith255WhenABufferCannotBeMade)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"LOAD PBUFFER enorme 100000 100000\n",
         "pbuffer creation error:  glXCreatePbuffer() failed\n"
         "error:  100000 x 100000 is outside the sizes this configuration allows"},
        {"LOAD PBUFFER vacio 0 0\n", "error:  0 x 0 is outside the sizes"},
        {"LOAD PBUFFER sin_tamano\n", "error:  0 x 0 is outside the sizes"},
    };
    for (const Case& c : cases) {
        TempDir dir("pbplayer");
        ProductionFiles files;
        files.script = "1.0 DEMO demo FX_STOP\n";
        WriteProduction(dir, files);
        dir.Write("preconfig.txt", ReadFileBytes(dir.File("preconfig.txt")) + c.line);
        std::string err;
        int status = RunCommand("'" + PlayerPath() + "'", dir.Path(), &err, nullptr, 60);
        EXPECT_EQ(status, 255) << c.line << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.line << err;
    }
}
