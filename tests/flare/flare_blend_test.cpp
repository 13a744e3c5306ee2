// Flares drawn in the test window through the scene pass, their pixels
// computed from the rules: added over the picture (source alpha, one), and
// writing no depth, so that a flare behind another is still added where they
// overlap.
#include "render/render_scene.h"

#include "render/render.h"

#include <cmath>

namespace {

const Vec3 kEye = {0, 0, 1000}, kTarget = {0, 0, 0};
const float kFieldOfView = 60.0f;

Light FlaredLight(Vec3 at, unsigned texture)
{
    Light light;
    light.key.lightNumber = 7;  // lights nothing: only the flare shows
    for (int k = 0; k < 3; ++k)
        light.key.position[k] = at[k];
    light.hasFlare = 1;
    light.flareTexture = texture;
    return light;
}

// The flare's half side in pixels at eye distance `distance`: 60 eye-space
// units under the perspective of the field of view.
double HalfSidePixels(double distance)
{
    return 60.0 * TestDisplay()->Height() / 2.0 / std::tan(kFieldOfView * M_PI / 360.0) / distance;
}

}  // namespace

// Over a grey background, behind an opaque object drawn first (which turns
// blending off and depth writes on), flare A at 1000 from the eye and flare B
// at 1200, to its right, both of colour F: each adds F to the grey, and where
// they overlap B, drawn second and farther, is added over A.
TEST(FlareWindow, AddedOverThePictureWritingNoDepth)
{
    Display* display = TestDisplay();
    PrepareWindow(kFieldOfView);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const Pixel F = {60, 40, 20, 255}, grey = {51, 51, 51, 255};
    const unsigned flare = MakeSolidTexture(F.r, F.g, F.b);
    const Vec3 a = {0, 0, 0}, b = {60, 0, -200};
    TestScene scene({ShowsColour({0, 1, 0})}, {Rectangle({-300, 0, 0}, 20, 20, 0)},
                    {StaticCamera(kEye, kTarget, kFieldOfView)}, {FlaredLight(a, flare), FlaredLight(b, flare)});
    for (int k = 0; k < 3; ++k)
        scene->info.background[k] = 0.2f;
    scene->visible = 1;
    Scene* scenes[] = {&scene.scene};
    DrawScenes(scenes, 1);
    const Frame f = Frame::Read();

    const auto ca = Project(a, kEye, kTarget, kFieldOfView), cb = Project(b, kEye, kTarget, kFieldOfView);
    const double ha = HalfSidePixels(1000), hb = HalfSidePixels(1200);
    ASSERT_LT(cb[0] - hb + 3, ca[0] + ha - 3) << "the squares overlap";
    ASSERT_GT(cb[0] + hb - 3, ca[0] + ha + 3) << "B reaches past A";
    const int y = int(ca[1]);
    auto at = [&](double x) { return f.At(int(x), y); };
    const Pixel once = BlendPixel(F, grey, GL_SRC_ALPHA, GL_ONE);
    const Pixel twice = BlendPixel(F, once, GL_SRC_ALPHA, GL_ONE);
    ExpectPixel(at(ca[0] - ha / 2), once.r, once.g, once.b, "flare A alone");
    ExpectPixel(at((cb[0] - hb + ca[0] + ha) / 2), twice.r, twice.g, twice.b, "B over A");
    ExpectPixel(at((ca[0] + ha + cb[0] + hb) / 2), once.r, once.g, once.b, "flare B alone");
    ExpectPixel(at(cb[0] + hb + 4), grey.r, grey.g, grey.b, "beside the flares");
    GLuint name = flare;
    glDeleteTextures(1, &name);
    display->SetFieldOfView(70.0f);
}
