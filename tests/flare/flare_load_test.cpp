// Loading the flare image: one texture shared by every flared light, none
// for the others, and the box for a light without an image name.
#include "render/render_scene.h"
#include "support/test_demo.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

namespace {

// The checks only look at texture names, so the pixels are left as allocated. ASSERT_TRUE returns
// from this helper alone, so a failed save is recorded but the calling test still runs on.
void WriteImage(const std::string& path)
{
    FIBITMAP* image = FreeImage_Allocate(8, 8, 24);
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, image, path.c_str(), JPEG_QUALITYSUPERB));
    FreeImage_Unload(image);
}

Light FlaredLight(bool flare)
{
    Light l;
    l.hasFlare = flare ? 1 : 0;
    return l;
}

}  // namespace

TEST(FlareLoad, EveryFlaredLightShowsTheOneTextureOfTheImage)
{
    BoxRecorder boxes;
    LogRecorder log;
    TempDir dir("flareload");
    // FreeImage_Save creates no folders, so the texture folder must exist before the image is
    // written.
    dir.Write("data/texturas/.keep", "");
    WriteImage(dir.File("data/texturas/flare1.jpg"));
    // The unflared light sits between two flared ones, and the second scene shows that sharing
    // reaches beyond one scene.
    TestScene first(std::vector<Material>{}, {}, {}, {FlaredLight(true), FlaredLight(false), FlaredLight(true)});
    TestScene second(std::vector<Material>{}, {}, {}, {FlaredLight(true)});
    {
        InFolder in(dir.Path());
        first->LoadTextures();
        second->LoadTextures();
    }
    const Light* l = first->lights;
    EXPECT_STREQ(l[0].flareFile, "data\\texturas\\flare1.jpg");
    EXPECT_STREQ(l[1].flareFile, "");
    EXPECT_EQ(l[1].flareTexture, 0u);
    // Light 1 is left out because it must stay at 0. The glIsTexture check matters since three
    // zeros would also compare equal, and it is false for 0.
    uint32_t names[3] = {l[0].flareTexture, l[2].flareTexture, second->lights[0].flareTexture};
    for (uint32_t name : names)
        EXPECT_TRUE(glIsTexture(name)) << name;
    EXPECT_EQ(names[0], names[1]);
    EXPECT_EQ(names[0], names[2]);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(log.Joined().find("Error"), std::string::npos) << log.Joined();
}

TEST(FlareLoad, MissingImageLeavesTextureZeroAndTheLoadGoesOn)
{
    BoxRecorder boxes;
    LogRecorder log;
    TempDir dir("flaremissing");
    TestScene s(std::vector<Material>{}, {}, {}, {FlaredLight(true)});
    {
        InFolder in(dir.Path());
        s->LoadTextures();
    }
    EXPECT_EQ(s->lights[0].flareTexture, 0u);
    EXPECT_NE(log.Joined().find("data\\texturas\\flare1.jpg"), std::string::npos) << log.Joined();
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(FlareLoad, EmptyImageNameShowsItsBoxAndKeepsTheTexture)
{
    TestDisplay();
    BoxRecorder boxes;
    Light l;
    // A nonzero marker, so that a texture left alone can be told from one reset to 0. LoadFlare is
    // called directly here, without LoadTextures, after which a flared light holds a file name.
    l.flareTexture = 77;
    l.LoadFlare();
    // Fatal on a wrong count, because the next lines index the first box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error!");
    EXPECT_EQ(boxes.Boxes()[0].text, "Nombre de textura de FLARE nulo.");
    EXPECT_EQ(l.flareTexture, 77u);
}
