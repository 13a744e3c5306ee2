// Each drawing pass, run on a small fixture after two opposite states of the
// context (every flag on, every flag off) with what its row expects applied,
// leaves the GL state its row of the pass state table says.
#include "render_scene.h"

#include "layers/font.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "particles/particle_system.h"
#include "particles/particles.h"
#include "platform/pbuffer.h"
#include "render/gl_context.h"
#include "render/pass_state.h"
#include "support/gl_state_probe.h"
#include "support/test_demo.h"

#include <functional>

namespace {

// The textures the scrambled states leave bound, two per variant.
const uint32_t* ScrambleTextures(int variant)
{
    static uint32_t names[2][GLS_TEXTURE_UNITS] = {};
    if (names[0][0] == 0)
        for (auto& pair : names)
            for (uint32_t& n : pair)
                n = MakeSolidTexture(10, 20, 30);
    return names[variant];
}

// Asked once, before any pass runs: asking sets the blend function.
bool SaturateTaken()
{
    static const bool taken = SaturateDestinationAccepted();
    return taken;
}

// Runs the pass after each scrambled state and compares what it leaves with
// its row; `data` gives, from the state before the pass, the values the
// fixture decides for the row's GLS_BY_DATA fields.
void CheckPass(GlPass pass, const std::function<void()>& run,
               const std::function<GlStateFields(const GlStateFields& before)>& data)
{
    Display& display = *TestDisplay();
    SaturateTaken();
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant == 0 ? "after every flag on" : "after every flag off");
        ScrambleGlState(display, variant, ScrambleTextures(variant), GLS_PERSPECTIVE);
        ApplyExpectedState(display, PassState(pass).expects);
        const GlStateFields before = ReadGlState(display);
        run();
        EXPECT_TRUE(StateAfterPass(display, pass, before, data(before)));
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// How many of the blend table's entries each user reads.
enum : int32_t { MATERIAL_ENTRIES = 10, PARTICLE_ENTRIES = 11, LAYER_ENTRIES = 14 };

// Blend factors of the blend table's entry as the rules give it, or kept
// from before (a number past the user's entries, or entry 5 where the GL
// refuses its destination factor).
void TableOrKept(GlStateFields* data, const GlStateFields& before, int32_t number, int32_t usable)
{
    if (number >= 0 && number < usable && (number != 5 || SaturateTaken())) {
        data->blendSource = int32_t(kBlendRules[number].source);
        data->blendDestination = int32_t(kBlendRules[number].destination);
    } else {
        data->blendSource = before.blendSource;
        data->blendDestination = before.blendDestination;
    }
}

Material MapsMaterial(const MaterialInfo& base, std::initializer_list<std::pair<GLuint, bool>> maps)
{
    Material m = MakeMaterial(base);
    m.info.textureCount = uint32_t(maps.size());
    int i = 0;
    for (auto [name, sphere] : maps) {
        m.maps[i].glName = name;
        m.maps[i].loaded = 1;
        m.maps[i].sphereMap = sphere ? 1 : 0;
        ++i;
    }
    return m;
}

// Each test scrambles the window's state; the tests after it find it as
// the window started.
class PassLeaves : public ::testing::Test {
protected:
    void TearDown() override { RestoreTestWindowState(*TestDisplay()); }
};

}  // namespace

TEST(PassStateTable, OneRowPerPassInOrder)
{
    for (int i = 0; i < int(GlPass::Count); ++i) {
        EXPECT_EQ(int(passGlStates[i].pass), i);
        EXPECT_NE(passGlStates[i].name, nullptr);
        EXPECT_NE(passGlStates[i].note, nullptr);
    }
}

// Each context's initial state, set on a new context (a buffer's, so that
// the window keeps its own): the window's on one, the buffer's on another.
TEST_F(PassLeaves, InitialStatesOfTheContexts)
{
    Display& display = *TestDisplay();
    for (GlPass pass : {GlPass::WindowInitial, GlPass::PBufferInitial}) {
        SCOPED_TRACE(PassState(pass).name);
        PBuffer buffer(64, 32, PBUFFER_DEPTH, "nuevo");
        buffer.Create(true);
        buffer.MakeCurrent();
        if (pass == GlPass::WindowInitial)
            SetWindowInitialState(display);
        else
            SetPBufferInitialState(buffer.width, buffer.height);
        GlStateFields data;
        data.projection = GLS_BY_DATA;  // the buffer's own perspective: neither of the display's
        EXPECT_TRUE(StateAfterPass(display, pass, GlStateFields(), data));
        buffer.window.MakeCurrent();
    }
}

// A fogged scene with a one-map material and a flared light, and a scene
// without fog or lights whose material has two maps, both sphere-mapped: unit 1
// stays active, its generation turned off again, unit 0's kept on.
TEST_F(PassLeaves, Scene)
{
    const GLuint map0 = MakeSolidTexture(200, 0, 0), map1 = MakeSolidTexture(0, 200, 0), flare = MakeSolidTexture(0, 0, 200);
    {
        Light light;
        light.key.lightNumber = 0;
        light.hasFlare = 1;
        light.flareTexture = flare;
        TestScene s(std::vector<Material>{MapsMaterial(ShowsColour({1, 1, 1}), {{map0, false}})},
                    {Rectangle({0, 0, 0}, 10, 10, 0)}, {Front()}, {light});
        s->info.fogEnabled = 1;
        s->info.fogStart = 1;
        s->info.fogEnd = 500;
        CheckPass(GlPass::Scene, [&] { s->Draw(); }, [&](const GlStateFields& before) {
            GlStateFields d;
            d.fog = GLS_ON;
            d.texture2D[0] = GLS_ON, d.texture2D[1] = GLS_OFF;
            d.textureGen[0] = GLS_OFF, d.textureGen[1] = before.textureGen[1];
            d.textureEnvMode[0] = GL_COMBINE_ARB, d.textureEnvMode[1] = before.textureEnvMode[1];
            d.boundTexture[0] = int32_t(flare), d.boundTexture[1] = before.boundTexture[1];
            d.activeUnit = 0;
            return d;
        });
    }
    {
        TestScene s(std::vector<Material>{MapsMaterial(ShowsColour({1, 1, 1}), {{map0, true}, {map1, true}})},
                    {Rectangle({0, 0, 0}, 10, 10, 0)}, {Front()});
        CheckPass(GlPass::Scene, [&] { s->Draw(); }, [&](const GlStateFields&) {
            GlStateFields d;
            d.fog = GLS_OFF;
            d.texture2D[0] = d.texture2D[1] = GLS_ON;
            d.textureGen[0] = GLS_ON, d.textureGen[1] = GLS_OFF;
            d.textureEnvMode[0] = GL_COMBINE_ARB, d.textureEnvMode[1] = GL_BLEND;
            d.boundTexture[0] = int32_t(map0), d.boundTexture[1] = int32_t(map1);
            d.activeUnit = 1;
            return d;
        });
    }
    TestDisplay()->SetFieldOfView(70.0f);
}

// Material::Apply by opacity, culling, blend mode and map count.
TEST_F(PassLeaves, Materials)
{
    const GLuint map0 = MakeSolidTexture(200, 0, 0), map1 = MakeSolidTexture(0, 200, 0);
    struct Case {
        const char* what;
        float alpha;
        int32_t blendMode;
        bool twoSided;
        int maps;
    };
    const Case cases[] = {
        {"opaque, no map", 1.0f, 3, false, 0},
        {"translucent, mode 3, one sphere-mapped map, two-sided", 0.5f, 3, true, 1},
        {"translucent, mode 12 (kept), two maps", 0.999f, 12, false, 2},
        {"translucent, mode -1 (kept), one map", 0.0f, -1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaterialInfo info = ShowsColour({1, 1, 1}, c.alpha);
        info.blendMode = c.blendMode;
        info.twoSided = c.twoSided ? 1 : 0;
        Material m = c.maps == 0   ? MakeMaterial(info)
                     : c.maps == 1 ? MapsMaterial(info, {{map0, true}})
                                   : MapsMaterial(info, {{map0, false}, {map1, true}});
        CheckPass(GlPass::Material, [&] { m.Apply(); }, [&](const GlStateFields& before) {
            const bool opaque = c.alpha >= 1.0f;
            GlStateFields d = before;  // units the maps do not reach keep their values
            d.depthMask = opaque ? GLS_ON : GLS_OFF;
            d.blend = opaque ? GLS_OFF : GLS_ON;
            if (!opaque)
                TableOrKept(&d, before, c.blendMode, MATERIAL_ENTRIES);
            d.cullFace = c.twoSided ? GLS_OFF : GLS_ON;
            d.texture2D[0] = c.maps >= 1 ? GLS_ON : GLS_OFF;
            d.texture2D[1] = c.maps >= 2 ? GLS_ON : GLS_OFF;
            if (c.maps >= 1) {
                d.textureGen[0] = c.maps == 1 ? GLS_ON : GLS_OFF;
                d.textureEnvMode[0] = GL_COMBINE_ARB;
                d.boundTexture[0] = int32_t(map0);
            }
            if (c.maps >= 2) {
                d.textureGen[1] = GLS_ON;
                d.textureEnvMode[1] = GL_BLEND;
                d.boundTexture[1] = int32_t(map1);
            }
            d.activeUnit = c.maps >= 2 ? 1 : 0;
            return d;
        });
    }
}

TEST_F(PassLeaves, Flare)
{
    const GLuint flare = MakeSolidTexture(50, 60, 70);
    Light light;
    light.hasFlare = 1;
    light.flareTexture = flare;
    float frame = 0;
    CheckPass(GlPass::Flare, [&] { light.DrawFlare(frame); }, [&](const GlStateFields&) {
        GlStateFields d;
        d.boundTexture[0] = int32_t(flare);
        return d;
    });
}

// A visible layer of each pass, through the pass's verb; the main pass for
// alpha functions of every kind.
TEST_F(PassLeaves, LayerPasses)
{
    const GLuint picture = MakeSolidTexture(90, 90, 90);
    auto layerWith = [&](int alphaFunc) {
        Layer2D l;
        l.x2 = 40, l.y1 = 40, l.centreX = l.centreY = 20;
        l.texture.glName = picture;
        l.texture.loaded = 1;
        l.SetAlphaFunc(float(alphaFunc));
        l.SetVisible(true);
        return l;
    };
    struct Case {
        int alphaFunc;
        LayerPass pass;
        GlPass row;
    };
    std::vector<Case> cases = {{99, LayerPass::Background, GlPass::BackgroundLayers},
                               {7, LayerPass::Overlay, GlPass::OverlayLayers}};
    for (int a : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 20, 89, 90, 95, 98, 100, 120, 127, -1, -56, -128})
        cases.push_back({a, LayerPass::Main, GlPass::MainLayers});
    for (const Case& c : cases) {
        SCOPED_TRACE("alpha function " + std::to_string(c.alphaFunc));
        Layer2D layer = layerWith(c.alphaFunc);
        Layer2D* registry[] = {&layer};
        CheckPass(c.row, [&] { DrawLayers(registry, 1, c.pass); }, [&](const GlStateFields& before) {
            GlStateFields d;
            d.boundTexture[0] = int32_t(picture);
            if (c.row == GlPass::MainLayers) {
                d.blend = c.alphaFunc < 90 ? GLS_ON : GLS_OFF;
                if (c.alphaFunc < 90)
                    TableOrKept(&d, before, c.alphaFunc, LAYER_ENTRIES);
                else
                    d.blendSource = before.blendSource, d.blendDestination = before.blendDestination;
            }
            return d;
        });
    }
}

// An active system of two particles, for every blend mode and both
// orientations: texture generation goes off on the unit active at entry.
TEST_F(PassLeaves, Particles)
{
    const GLuint spark = MakeSolidTexture(255, 128, 0);
    for (uint32_t mode = 0; mode <= 12; ++mode)
        for (uint8_t billboard : {0, 1}) {
            SCOPED_TRACE("blend mode " + std::to_string(mode) + (billboard ? ", billboard" : ""));
            ParticleSystem system;
            system.Allocate(2, 1.0f, 0.0f);
            for (uint32_t i = 0; i < 2; ++i) {
                system.particles[i].position[0] = float(i) * 5.0f;
                system.particles[i].size = 2.0f;
                system.particles[i].brightness = 0.5f;
            }
            system.textureCount = 1;
            system.textures[0] = spark;
            system.blendMode = mode;
            system.billboard = billboard;
            system.active = 1;
            ParticleSystem* registry[] = {&system};
            CheckPass(GlPass::Particles, [&] { DrawParticleSystems(registry, 1); }, [&](const GlStateFields& before) {
                GlStateFields d;
                TableOrKept(&d, before, int32_t(mode), PARTICLE_ENTRIES);
                d.boundTexture[0] = int32_t(spark);
                for (int u = 0; u < GLS_TEXTURE_UNITS; ++u)
                    d.textureGen[u] = u == before.activeUnit ? GLS_OFF : before.textureGen[u];
                return d;
            });
            system.Release();
        }
}

TEST_F(PassLeaves, Font)
{
    Display& display = *TestDisplay();
    TempDir dir("font-state");  // no glyph image: the built-in one
    {
        InFolder in(dir.Path());
        Font::Build(display);
    }
    ASSERT_TRUE(Font::UseBuiltInGlyphs(display));
    CheckPass(GlPass::FontPrint, [&] { Font::Print(display, 10, 10, "AB", 0, 1.0f); }, [&](const GlStateFields&) {
        GlStateFields d;
        d.boundTexture[0] = int32_t(display.fontTexture);
        return d;
    });
    Font::Delete(display);
    GLuint texture = display.fontTexture;
    glDeleteTextures(1, &texture);
    display.fontTexture = 0;
}

// The blur steps in the frame's order, with the buffer and layer the player
// makes after its last configuration line: each context keeps its own state
// across the switches.
TEST_F(PassLeaves, BlurSteps)
{
    Display& display = *TestDisplay();
    PBuffer buffer(64, 64, PBUFFER_DEPTH, "PBUFFER");
    buffer.Create(true);
    buffer.MakeCurrent();
    SetPBufferInitialState(buffer.width, buffer.height);
    buffer.window.MakeCurrent();
    ASSERT_TRUE(buffer.AddTexture("LPBUFFER"));
    const GLuint blurTexture = buffer.FindTexture("LPBUFFER");
    Layer2D layer;
    layer.ApplyPreset(LAYER_PBUFFER, "-", display);
    layer.texture.glName = blurTexture;
    layer.texture.loaded = 1;
    GlStateFields bound;
    bound.boundTexture[0] = int32_t(blurTexture);

    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant == 0 ? "from every flag on" : "from every flag off");
        buffer.MakeCurrent();
        ScrambleGlState(display, 1 - variant, ScrambleTextures(1 - variant), GLS_PERSPECTIVE);
        const GlStateFields bufferBefore = ReadGlState(display);
        buffer.window.MakeCurrent();
        ScrambleGlState(display, variant, ScrambleTextures(variant), GLS_ORTHO2D);
        const GlStateFields windowBefore = ReadGlState(display);

        buffer.MakeCurrent();
        glClearColor(0, 0, 0, 1);
        glClearDepth(1000000.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        display.Perspective();
        EXPECT_TRUE(StateAfterPass(display, GlPass::BlurEnter, bufferBefore));

        display.Ortho2D();
        GlStateFields before = ReadGlState(display);
        layer.SetAlphaFunc(6);
        layer.SetAlpha(0.8f);
        layer.Draw();
        EXPECT_TRUE(StateAfterPass(display, GlPass::BlurTrail, before, bound));

        before = ReadGlState(display);
        buffer.CopyToTexture("LPBUFFER");
        EXPECT_TRUE(StateAfterPass(display, GlPass::BlurCopy, before, bound));

        buffer.window.MakeCurrent();
        EXPECT_TRUE(StateAfterPass(display, GlPass::BlurLeave, windowBefore));

        display.Ortho2D();
        before = ReadGlState(display);
        layer.SetAlphaFunc(0);
        layer.SetAlpha(1.0f);
        layer.Draw();
        EXPECT_TRUE(StateAfterPass(display, GlPass::BlurOntoWindow, before, bound));
    }
}

// A blurred frame through Demo::DrawFrame, with nothing else to draw: the
// window is left as the blur layer's draw onto it leaves it, the buffer's
// context as the trail and the copy leave it, each against its own state
// before the frame.
TEST_F(PassLeaves, BlurredFrameLeavesEachContextAsItsRows)
{
    Display& display = *TestDisplay();
    TestDemo t;
    t.demo.CreateBlurBuffer();
    PBuffer* buffer = t.demo.FindPBuffer(BLUR_BUFFER_NAME);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(t.demo.FindLayer(BLUR_LAYER_NAME), nullptr);
    t.demo.blurEnabled = 1;
    GlStateFields bound;
    bound.boundTexture[0] = int32_t(buffer->FindTexture(BLUR_LAYER_NAME));
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant == 0 ? "from every flag on" : "from every flag off");
        buffer->MakeCurrent();
        ScrambleGlState(display, 1 - variant, ScrambleTextures(1 - variant), GLS_ORTHO2D);
        const GlStateFields bufferBefore = ReadGlState(display);
        buffer->window.MakeCurrent();
        ScrambleGlState(display, variant, ScrambleTextures(variant), GLS_ORTHO2D);
        const GlStateFields windowBefore = ReadGlState(display);

        t.demo.DrawFrame();
        EXPECT_TRUE(StateAfterPass(display, GlPass::BlurOntoWindow, windowBefore, bound));
        buffer->MakeCurrent();
        EXPECT_TRUE(StateAfterPass(display, GlPass::BlurTrail, bufferBefore, bound));
        buffer->window.MakeCurrent();
    }
}
