// The layers that the configuration's lines make and change, their events
// and their animation step, read back from the loaded objects.
#include "config/config.h"
#include "core/demo.h"
#include "core/dispatch.h"
#include "layer_fixtures.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kW = 320, kH = 240;  // the test window

class LayerConfig : public ::testing::Test {
protected:
    std::unique_ptr<Demo> demo = std::make_unique<Demo>();
    TempDir dir{"layercfg"};

    void SetUp() override { demo->display = TestDisplay(kW, kH); }

    void TearDown() override
    {
        demo->layers.ReleaseAll(DestroyLayer);
        delete demo->eventScript;
        demo->eventScript = nullptr;
        demo->display = nullptr;
    }

    void Run(const std::string& line)
    {
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        ExecuteConfigLine(*demo, buffer.data());
    }

    // Runs a whole preconfig.txt; returns what it wrote to stderr.
    std::string RunFile(const std::string& contents)
    {
        dir.Write("preconfig.txt", contents);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(RunConfigLines(*demo, dir.File("preconfig.txt").c_str()));
        return ::testing::internal::GetCapturedStderr();
    }

    Layer2D* Layer(const char* name) { return demo->FindLayer(name); }
};

struct PresetCase {
    const char* kindWord;
    float x1, x2, y1, y2;
    int alphaFunc;
    bool textureLoaded;
};

}  // namespace

// The four presets at W 320, H 240, kind words in any case; another word
// applies none. A new layer is invisible, unscaled, at alpha 1, with the
// corner texture coordinates of the record.
TEST_F(LayerConfig, PresetsOfTheKinds)
{
    std::string image = dir.File("c.bmp");
    WriteUniformImage(image, {10, 20, 30});
    const PresetCase cases[] = {
        {"BOARD", 20, 532, kH - 278, kH - 150, 0, true},
        {"background", 0, kW + 1, kH + 1, 0, 99, true},
        {"Overlay", 0, kW + 1, 0, kH + 1, 7, true},
        {"PBUFFER", 0, kW + 1, kH + 1, 0, 0, false},
        {"PANTALLA", 0, 0, 0, 0, 1, false},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.kindWord);
        std::string name = std::string("capa_") + c.kindWord;
        Run("LOAD LAYER2D " + image + " " + c.kindWord + " " + name + "\n");
        Layer2D* l = Layer(name.c_str());
        ASSERT_NE(l, nullptr);
        EXPECT_STREQ(l->Name(), name.c_str());
        EXPECT_EQ(l->x1, c.x1);
        EXPECT_EQ(l->x2, c.x2);
        EXPECT_EQ(l->y1, c.y1);
        EXPECT_EQ(l->y2, c.y2);
        EXPECT_EQ(l->centreX, (c.x1 + c.x2) / 2);
        EXPECT_EQ(l->centreY, (c.y1 + c.y2) / 2);
        EXPECT_EQ(l->alphaFunc, c.alphaFunc);
        EXPECT_EQ(l->alpha, 1.0f);
        EXPECT_EQ(l->texture.loaded, c.textureLoaded ? 1 : 0);
        EXPECT_EQ(l->texture.glName != 0, c.textureLoaded);
        EXPECT_EQ(l->texture.sphereMap, 0);
        EXPECT_EQ(l->visible, 0);
        EXPECT_EQ(l->scaleX, 1.0f);
        EXPECT_EQ(l->scaleY, 1.0f);
        EXPECT_FALSE(l->IsAnimated());
        const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};  // (x1,y1) (x2,y1) (x1,y2) (x2,y2)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(l->texCoords[k].u, uv[k][0]);
            EXPECT_EQ(l->texCoords[k].v, uv[k][1]);
        }
    }
    EXPECT_EQ(demo->layers.count, 5u);
}

// An image that cannot be loaded: the loader's log line; the record is
// marked loaded with texture name 0, so drawing binds name 0.
TEST_F(LayerConfig, MissingImage)
{
    LogRecorder log;
    Run("LOAD LAYER2D data\\texturas\\nada.bmp BOARD capa\n");
    Layer2D* l = Layer("capa");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->texture.loaded, 1);
    EXPECT_EQ(l->texture.glName, 0u);
    EXPECT_NE(log.Joined().find("-> [IMAGE LOADER] Error cargando la textura [ data\\texturas\\nada.bmp ].\n"),
              std::string::npos);
}

// The SET rows, with the y conversions through H: MOVE's and
// MOVE_ANIMATION's y are measured from the window's top.
TEST_F(LayerConfig, SetRows)
{
    Run("LOAD LAYER2D - OTRA capa\n");  // no preset: every edge at 0
    Layer2D* l = Layer("capa");
    ASSERT_NE(l, nullptr);
    Run("SET LAYER2D CAPA MOVE 100.5 50\n");  // any case for the name
    EXPECT_EQ(l->x1, 100.5f);
    EXPECT_EQ(l->x2, 100.5f);
    EXPECT_EQ(l->y1, kH - 50.0f);
    EXPECT_EQ(l->y2, kH - 50.0f);
    Run("set layer2d capa size 40 30\n");
    EXPECT_EQ(l->x1, 100.5f);
    EXPECT_EQ(l->x2, 140.5f);
    EXPECT_EQ(l->y2, kH - 50.0f);
    EXPECT_EQ(l->y1, kH - 80.0f);
    EXPECT_EQ(l->centreX, 120.5f);
    EXPECT_EQ(l->centreY, kH - 65.0f);
    // MOVE keeps the size.
    Run("SET LAYER2D capa MOVE 10 20\n");
    EXPECT_EQ(l->x1, 10.0f);
    EXPECT_EQ(l->x2, 50.0f);
    EXPECT_EQ(l->y2, kH - 20.0f);
    EXPECT_EQ(l->y1, kH - 50.0f);

    Run("SET LAYER2D capa ALPHA 0.25\n");
    EXPECT_EQ(l->alpha, 0.25f);
    Run("SET LAYER2D capa FPS 40\n");
    EXPECT_EQ(l->stepInterval, 40.0f);
    Run("SET LAYER2D capa MAP_ROTATION -0.5\n");
    EXPECT_EQ(l->scrollSpeed, -0.5f);
    EXPECT_FALSE(l->IsAnimated()) << "a negative scroll does not animate";
    Run("SET LAYER2D capa MAP_ROTATION 0.5\n");
    EXPECT_TRUE(l->IsAnimated());

    // Keys: the integers go through atoi; each move key is measured from the
    // layer's position when it is added (x1 10, top edge kH - 20).
    Run("SET LAYER2D capa ALPHA_ANIMATION 0.2 1 4.9\n");
    Run("SET LAYER2D capa MOVE_ANIMATION 50 60 4\n");
    Run("SET LAYER2D capa MOVE_ANIMATION 90 20 8\n");
    ASSERT_EQ(l->alphaKeyCount, 1u);
    ASSERT_EQ(l->moveKeyCount, 2u);
    const LayerKey& k0 = l->keys[0];
    EXPECT_EQ(k0.alphaFrom, 0.2f);
    EXPECT_EQ(k0.alphaTo, 1.0f);
    EXPECT_EQ(k0.alphaSteps, 4.0f);
    EXPECT_FLOAT_EQ(k0.alphaStep, 0.2f);
    EXPECT_EQ(k0.moveTargetX, 50.0f);
    EXPECT_EQ(k0.moveTargetY, kH - 60.0f);
    EXPECT_EQ(k0.moveStepX, 10.0f);
    EXPECT_EQ(k0.moveStepY, -10.0f);
    EXPECT_EQ(k0.moveSteps, 4.0f);
    const LayerKey& k1 = l->keys[1];
    EXPECT_EQ(k1.moveStepX, 10.0f);  // (90 - 10) / 8, from the same position as the first
    EXPECT_EQ(k1.moveStepY, 0.0f);

    // SET on a name no layer has, and unknown attribute words, change nothing.
    Run("SET LAYER2D nadie ALPHA 0.9\n");
    Run("SET LAYER2D capa BRILLO 0.9\n");
    EXPECT_EQ(l->alpha, 0.25f);
    EXPECT_EQ(demo->layers.count, 1u);
}

// ALPHA_FUNC keeps the truncated value in a signed 8-bit field; huge finite
// values keep their low 8 bits (0 beyond 2^31). Values with no integer part
// (nan, infinities, beyond the float range) are refused like any number that
// is not finite, and a direct call with one leaves the function as it was.
TEST_F(LayerConfig, AlphaFunctionIsASignedByte)
{
    Run("LOAD LAYER2D - OTRA capa\n");
    Layer2D* l = Layer("capa");
    ASSERT_NE(l, nullptr);
    const struct {
        const char* value;
        int expected;
        bool refused;
    } cases[] = {
        {"6.9", 6, false},     {"255", -1, false},     {"200", -56, false},    {"355", 99, false},
        {"-1", -1, false},     {"20", 20, false},      {"-6.9", -6, false},    {"-129", 127, false},
        {"99.99", 99, false},  {"512", 0, false},      {"7", 7, false},        {"1e10", 0, false},
        {"8388863", -1, false}, {"abc", 0, false},     {"3", 3, false},        {"nan", 3, true},
        {"inf", 3, true},      {"1e999", 3, true},     {"-1e999", 3, true},    {"1e39", 3, true},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        Run(std::string("SET LAYER2D capa ALPHA_FUNC ") + c.value + "\n");
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(l->alphaFunc, c.expected) << c.value;
        EXPECT_EQ(err.find("not a finite number, line ignored") != std::string::npos, c.refused) << c.value << err;
    }
    l->SetAlphaFunc(NAN);
    EXPECT_EQ(l->alphaFunc, 3);
    l->SetAlphaFunc(-INFINITY);
    EXPECT_EQ(l->alphaFunc, 3);
}

// Numbers that are not finite floats would reach the GL as coordinates or
// colours: the line is refused with a message and the layer left as it was.
TEST_F(LayerConfig, NonFiniteNumbersAreRefused)
{
    Run("LOAD LAYER2D - OTRA capa\n");
    Layer2D* l = Layer("capa");
    ASSERT_NE(l, nullptr);
    std::string err = RunFile("SET LAYER2D capa ALPHA nan\nSET LAYER2D capa MOVE 1e999 4\n"
                              "SET LAYER2D capa ALPHA_ANIMATION 0 inf 5\nSET LAYER2D capa FPS -inf\n"
                              "SET LAYER2D capa MAP_ROTATION 1e39\n");
    EXPECT_EQ(l->alpha, 1.0f);
    EXPECT_EQ(l->x1, 0.0f);
    EXPECT_EQ(l->alphaKeyCount, 0u);
    EXPECT_EQ(l->stepInterval, 0.0f);
    EXPECT_EQ(l->scrollSpeed, 0.0f);
    std::string path = dir.File("preconfig.txt");
    for (const char* expected : {":1: not a finite number, line ignored: nan\n",
                                 ":2: not a finite number, line ignored: 1e999\n",
                                 ":3: not a finite number, line ignored: inf\n",
                                 ":4: not a finite number, line ignored: -inf\n",
                                 ":5: not a finite number, line ignored: 1e39\n"})
        EXPECT_NE(err.find(path + expected), std::string::npos) << err;
}

// 30 keys of each kind fit; a 31st is refused with a message and nothing is
// stored past the records.
TEST_F(LayerConfig, ThirtyKeysOfEachKind)
{
    std::string config = "LOAD LAYER2D - OTRA capa\n";
    for (int i = 0; i < 31; ++i)
        config += "SET LAYER2D capa ALPHA_ANIMATION 0 1 " + std::to_string(i + 1) + "\n";
    for (int i = 0; i < 31; ++i)
        config += "SET LAYER2D capa MOVE_ANIMATION " + std::to_string(i) + " 0 " + std::to_string(i + 1) + "\n";
    std::string err = RunFile(config);
    Layer2D* l = Layer("capa");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->alphaKeyCount, 30u);
    EXPECT_EQ(l->moveKeyCount, 30u);
    EXPECT_EQ(l->keys[29].alphaSteps, 30.0f);
    EXPECT_EQ(l->keys[29].moveSteps, 30.0f);
    EXPECT_EQ(l->keys[29].moveTargetX, 29.0f);
    // The fields after the records are untouched.
    EXPECT_EQ(l->currentMoveKey, 0u);
    EXPECT_EQ(l->currentAlphaKey, 0u);
    EXPECT_EQ(l->stepInterval, 0.0f);
    std::string path = dir.File("preconfig.txt");
    EXPECT_NE(err.find(path + ":32: no room for more keys of this kind (at most 30 a layer), line ignored: capa\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(path + ":63: no room for more keys of this kind (at most 30 a layer), line ignored: capa\n"),
              std::string::npos)
        << err;
}

// The configuration fills 199 slots; the last is the blur layer's, which
// the player's own add takes, and no more.
TEST_F(LayerConfig, RegistryCapacity)
{
    std::string config;
    for (uint32_t i = 0; i < MAX_LAYERS; ++i)
        config += "LOAD LAYER2D - OTRA c" + std::to_string(i) + "\n";
    std::string err = RunFile(config);
    EXPECT_EQ(demo->layers.count, MAX_LAYERS - 1);
    EXPECT_EQ(demo->layers[MAX_LAYERS - 1], nullptr);
    EXPECT_NE(err.find(":200: no room for more layers (at most 199 from the configuration), line ignored: LAYER2D"),
              std::string::npos)
        << err;
    EXPECT_EQ(demo->FindLayer("c199"), nullptr);
    EXPECT_STREQ(demo->layers[198]->Name(), "c198");

    auto blurLayer = [&](const char* name) {
        return demo->layers.AddKept(name, [&] { return CreateLayer(*demo->display, "-", LAYER_PBUFFER, name); });
    };
    Layer2D* blur = blurLayer("LPBUFFER");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(demo->layers[MAX_LAYERS - 1], blur);
    EXPECT_EQ(demo->FindLayer("lpbuffer"), blur);
    EXPECT_EQ(blurLayer("x"), nullptr);
    EXPECT_EQ(demo->layers.count, uint32_t(MAX_LAYERS));
}

// The LAYER events through the dispatch: shown, hidden, rescaled, restarted;
// a name no layer has, and FX_RESIZE without both parameters, do nothing.
TEST_F(LayerConfig, LayerEvents)
{
    Run("LOAD LAYER2D - OTRA capa\n");
    Run("LOAD LAYER2D - OTRA otra\n");
    Run("SET LAYER2D otra ALPHA_ANIMATION 0.5 1 3\n");
    Layer2D* capa = Layer("capa");
    Layer2D* otra = Layer("otra");
    ASSERT_NE(capa, nullptr);
    ASSERT_NE(otra, nullptr);
    otra->currentAlphaKey = 1;  // as after its last key
    otra->alpha = 1.0f;
    dir.Write("script.txt",
              "0 LAYER capa FX_SHOW\n0 LAYER CAPA FX_RESIZE 2 0.5\n0 LAYER capa FX_RESIZE 3\n"
              "0 LAYER nadie FX_SHOW\n0 LAYER nadie FX_RESIZE 4 4\n0 LAYER nadie FX_RESET_ANIM\n"
              "0 LAYER otra FX_RESET_ANIM\n0 LAYER otra FX_ALPHA 0.1\n0 LAYER otra FX_MOVE 3 3\n"
              "0 SCENE otra FX_SHOW\n0.5 LAYER capa FX_HIDE\n");
    demo->LoadScript(dir.File("script.txt").c_str());
    ASSERT_TRUE(demo->eventScript->Next(&demo->currentEvent));
    FakeTime clock;
    demo->timer.Start();
    EXPECT_EQ(DispatchEvents(*demo), 1);
    EXPECT_EQ(capa->visible, 1);
    EXPECT_EQ(capa->scaleX, 2.0f);
    EXPECT_EQ(capa->scaleY, 0.5f);
    EXPECT_EQ(otra->visible, 0);
    EXPECT_EQ(otra->currentAlphaKey, 0u);
    EXPECT_EQ(otra->remainingAlphaSteps, 3.0f);
    EXPECT_EQ(otra->alpha, 0.5f);
    EXPECT_EQ(otra->x1, 0.0f);
    clock.AdvanceMs(500);
    DispatchEvents(*demo);
    EXPECT_EQ(capa->visible, 0);
    EXPECT_EQ(demo->layers.count, 2u);
}
