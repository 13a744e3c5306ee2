// The sample production's BIN scene: the build's file is what the converter
// writes from the sample's ASE tunnel, and it loads whole, with its flared
// light, the flare image and its gathered textures.
#include "core/demo.h"
#include "scene/scene.h"
#include "support/test_demo.h"
#include "support/test_support.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

namespace {

// The flare image: bright in the middle, black in the corners (which then
// add nothing to the picture).
void ExpectGlow(const std::string& path)
{
    FIBITMAP* image = FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_DEFAULT);
    ASSERT_NE(image, nullptr) << path;
    unsigned w = FreeImage_GetWidth(image), h = FreeImage_GetHeight(image);
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 256u);
    RGBQUAD centre, corner;
    FreeImage_GetPixelColor(image, w / 2, h / 2, &centre);
    FreeImage_GetPixelColor(image, 0, 0, &corner);
    EXPECT_GT(centre.rgbRed, 220);
    EXPECT_LT(corner.rgbRed + corner.rgbGreen + corner.rgbBlue, 12);
    FreeImage_Unload(image);
}

}  // namespace

TEST(SampleBin, BuiltSceneIsWhatTheConverterWrites)
{
    TempDir out("sample_bin");
    const std::string bin = TESMAR_BINARY_DIR;
    std::string err;
    ASSERT_EQ(RunCommand("env ASAN_OPTIONS=detect_leaks=0 '" + bin + "/sample/make-sample' '" + out.Path() + "'",
                         out.Path(), &err),
              0)
        << err;
    ASSERT_EQ(RunCommand("env ASAN_OPTIONS=detect_leaks=0 '" + bin +
                             "/tesmar-convert' data/escenas/tunel.ase data/escenas/tunel.bin --copy-textures",
                         out.Path(), &err),
              0)
        << err;
    std::string written = ReadFileBytes(out.File("data/escenas/tunel.bin"));
    EXPECT_GT(written.size(), 324u);
    EXPECT_TRUE(written == ReadFileBytes(SourcePath("sample/data/escenas/tunel.bin")));
    for (const char* image : {"data/texturas/scenes/paneles.jpg", "data/texturas/scenes/cromo.jpg"})
        EXPECT_EQ(ReadFileBytes(out.File(image)), ReadFileBytes(SourcePath(std::string("sample/") + image))) << image;
    ExpectGlow(out.File("data/texturas/flare1.jpg"));
    ExpectGlow(SourcePath("sample/data/texturas/flare1.jpg"));
}

TEST(SampleBin, LoadsWholeWithItsFlaredLight)
{
    BoxRecorder boxes;
    TestDemo t;
    {
        InFolder in(SourcePath("sample"));
        testing::internal::CaptureStderr();
        EXPECT_EQ(t.demo.LoadBinScene("data\\escenas\\tunel.bin", "tunel"), 1u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    Scene* s = t.demo.FindScene("TUNEL");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->objectCount, 4u);
    ASSERT_EQ(s->materialCount, 4u);
    for (uint32_t m : {0u, 3u})  // the panels and the chrome, from the gathered copies
        EXPECT_NE(s->materials[m].maps[0].glName, 0u) << m;
    ASSERT_EQ(s->lightCount, 2u);
    EXPECT_EQ(s->lights[0].hasFlare, 1);
    EXPECT_NE(s->lights[0].flareTexture, 0u);
    EXPECT_EQ(s->lights[0].sampleCount, 480u);
    EXPECT_EQ(s->lights[1].hasFlare, 0);
    ASSERT_EQ(s->cameraCount, 2u);
    EXPECT_EQ(s->cameras[0].sampleCount, 480u);
    EXPECT_TRUE(boxes.Boxes().empty());
}
