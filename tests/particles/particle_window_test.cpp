// Particle systems drawn in the test window through the frame's verbs, their
// pixels computed from the rules: drawn without the fog of the scene before
// them, and blended with the blend-table entry of their blend mode.
#include "render/render_scene.h"

#include "particles/particle_system.h"
#include "particles/particles.h"
#include "render/render.h"

#include <string>

namespace {

// One still particle at `at`, of half side `size`, textured with `texture`.
void OneParticle(ParticleSystem* system, Vec3 at, float size, float brightness, unsigned texture, uint32_t blendMode)
{
    system->Allocate(1, 1.0f, 0.0f);
    Particle& p = system->particles[0];
    for (int k = 0; k < 3; ++k)
        p.position[k] = p.start[k] = p.base[k] = at[k];
    p.size = size;
    p.brightness = brightness;
    system->textureCount = 1;
    system->textures[0] = texture;
    system->blendMode = blendMode;
    system->billboard = 1;
    system->active = 1;
}

// Unit 0 alone, modulating texture and colour, as the scene pass leaves it
// for the particles (what earlier tests left aside).
void ModulatingUnitZero()
{
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

}  // namespace

// A scene with linear fog from 0 to 200 towards blue, a red wall 150 from the
// eye (fogged to a quarter red, three quarters blue), and a white particle at
// brightness 0.6 at 100 from the eye, added over the black background: the
// particle keeps its own grey, 0.6 of white, where fog would have mixed it
// half with blue.
TEST(ParticleWindow, DrawnWithoutTheScenesFog)
{
    Display* display = TestDisplay();
    PrepareWindow();
    ModulatingUnitZero();
    const Vec3 wall = {40, 0, -50}, spark = {0, 0, 0};
    TestScene scene({ShowsColour({1, 0, 0})}, {Rectangle(wall, 15, 15, 0)}, {Front()});
    scene->info.fogEnabled = 1;
    const float blue[4] = {0, 0, 1, 1};
    memcpy(scene->info.fogColour, blue, sizeof blue);
    scene->info.fogStart = 0;
    scene->info.fogEnd = 200;
    scene->visible = 1;
    const unsigned white = MakeSolidTexture(255, 255, 255);
    ParticleSystem system;
    OneParticle(&system, spark, 4, 0.6f, white, 0);

    // The frame's order: the scenes, the display's perspective, the particles
    // through the last scene's camera.
    Scene* scenes[] = {&scene.scene};
    DrawScenes(scenes, 1);
    display->Perspective();
    ParticleSystem* systems[] = {&system};
    DrawParticleSystems(systems, 1);
    const Frame f = Frame::Read();

    // Fog factor (end - distance) / (end - start).
    const double wallFog = (200.0 - 150.0) / 200.0;
    ExpectPixel(f.At(Seen(wall)), int(std::lround(255 * wallFog)), 0, int(std::lround(255 * (1 - wallFog))),
                "the wall, fogged");
    const int grey = int(std::lround(255 * 0.6));
    ExpectPixel(f.At(Seen(spark)), grey, grey, grey, "the particle, unfogged");
    system.Release();
    GLuint name = white;
    glDeleteTextures(1, &name);
    display->SetFieldOfView(70.0f);
}

// A particle of colour T at brightness 0.5 over the window's colour D, for
// the blend modes other than 0, 1, 6 and 7: the fragment is T dimmed by the
// brightness with alpha 0.5 (T itself, alpha 1, for mode 8), blended with
// the factors of the mode's entry; modes past 10 keep the function in force.
TEST(ParticleWindow, BlendModesOfTheTable)
{
    Display* display = TestDisplay();
    const Pixel T = {200, 120, 40, 255};
    const unsigned texture = MakeSolidTexture(T.r, T.g, T.b);
    const bool saturateTaken = SaturateDestinationAccepted();
    const int cx = int(display->Width() / 2), cy = int(display->Height() / 2);
    for (uint32_t mode : {2u, 3u, 4u, 5u, 8u, 9u, 10u, 11u, 12u}) {
        SCOPED_TRACE("blend mode " + std::to_string(mode));
        PrepareWindow();
        glClearColor(40 / 255.0f, 60 / 255.0f, 100 / 255.0f, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 1);
        const Pixel under = ReadPixel(cx, cy);
        ModulatingUnitZero();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBlendFunc(GL_ONE, GL_ZERO);  // the function in force before
        ParticleSystem system;
        OneParticle(&system, {0, 0, -50}, 10, 0.5f, texture, mode);
        ParticleSystem* systems[] = {&system};
        DrawParticleSystems(systems, 1);

        const Pixel fragment = mode == 8 ? T : Pixel{T.r / 2, T.g / 2, T.b / 2, 128};
        BlendRule rule = {int(mode), GL_ONE, GL_ZERO};
        if (mode <= 10 && !(mode == 5 && !saturateTaken))
            rule = kBlendRules[mode];
        const Pixel want = BlendPixel(fragment, under, rule.source, rule.destination);
        ExpectPixel(ReadPixel(cx, cy), want.r, want.g, want.b, "the particle", 3);
        ExpectPixel(ReadPixel(5, 5), under.r, under.g, under.b, "beside it", 1);
        // Without destination alpha a saturating factor is 0 on colour,
        // which no pixel tells from GL_ZERO: the factors in force say it.
        const BlendRule used = CurrentBlendFactors();
        EXPECT_EQ(used.source, rule.source);
        EXPECT_EQ(used.destination, rule.destination);
        system.Release();
    }
    GLuint name = texture;
    glDeleteTextures(1, &name);
}
