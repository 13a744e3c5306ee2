// The sample production's BIN scene: the committed file is what its
// converter writes from the sample's ASE scene, and it loads whole, with its
// flared light and the flare image.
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
    EXPECT_EQ(w, 128u);
    EXPECT_EQ(h, 128u);
    RGBQUAD centre, corner;
    FreeImage_GetPixelColor(image, w / 2, h / 2, &centre);
    FreeImage_GetPixelColor(image, 0, 0, &corner);
    EXPECT_GT(centre.rgbRed, 220);
    EXPECT_LT(corner.rgbRed + corner.rgbGreen + corner.rgbBlue, 12);
    FreeImage_Unload(image);
}

}  // namespace

TEST(SampleBin, CommittedSceneIsWhatTheConverterWrites)
{
    TempDir out("sample_bin");
    std::string err;
    ASSERT_EQ(RunCommand("'" + std::string(TESMAR_BINARY_DIR) + "/make_sample_bin' '" + SourcePath("sample") + "' '" +
                             out.Path() + "'",
                         out.Path(), &err),
              0)
        << err;
    std::string written = ReadFileBytes(out.File("data/escenas/faro.bin"));
    EXPECT_GT(written.size(), 324u);
    EXPECT_TRUE(written == ReadFileBytes(SourcePath("sample/data/escenas/faro.bin")))
        << "run make_sample_bin again (see sample/src/make_bin.cpp)";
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
        EXPECT_EQ(t.demo.LoadBinScene("data\\escenas\\faro.bin", "faro"), 1u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    Scene* s = t.demo.FindScene("FARO");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->objectCount, 3u);
    ASSERT_EQ(s->materialCount, 2u);
    EXPECT_NE(s->materials[0].maps[0].glName, 0u);
    ASSERT_EQ(s->lightCount, 1u);
    EXPECT_EQ(s->lights[0].hasFlare, 1);
    EXPECT_NE(s->lights[0].flareTexture, 0u);
    EXPECT_EQ(s->lights[0].sampleCount, 90u);
    ASSERT_EQ(s->cameraCount, 1u);
    EXPECT_TRUE(boxes.Boxes().empty());
}
