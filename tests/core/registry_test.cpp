// The Demo's registries: one capacity check with the refused line's
// file:line message, lookups by name ignoring ASCII case (the first match in
// registry order), and every entry released in registry order.
#include "core/config_messages.h"
#include "core/demo.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "particles/particle_system.h"
#include "particles/particles.h"
#include "platform/fixed_name.h"
#include "platform/pbuffer.h"
#include "scene/scene.h"
#include "scene/scene_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A registry of three layers whose last slot is the player's own.
using SmallRegistry = Registry<Layer2D, 3, 1>;

Layer2D* NamedLayer(const char* name)
{
    Layer2D* layer = new Layer2D();
    layer->SetName(name);
    return layer;
}

}  // namespace

TEST(Registry, ARegistryWithoutRoomRefusesWithTheLinesFileAndNumber)
{
    SmallRegistry layers("layers");
    int made = 0;
    auto make = [&] {
        ++made;
        return NamedLayer("capa");
    };
    SetConfigPosition("demo/preconfig.txt", 7);
    ::testing::internal::CaptureStderr();
    EXPECT_NE(layers.Add("LAYER2D", make), nullptr);
    EXPECT_NE(layers.Add("LAYER2D", make), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // The configuration's room is full: nothing is made, the line is named.
    SetConfigPosition("demo/preconfig.txt", 9);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(layers.Add("LOAD_SCREEN", make), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "demo/preconfig.txt:9: no room for more layers (at most 2 from the configuration), line ignored: "
              "LOAD_SCREEN\n");
    EXPECT_EQ(made, 2);
    EXPECT_EQ(layers.count, 2u);

    // The kept slot takes the player's own entry, and no more.
    Layer2D* own = layers.AddKept("LPBUFFER", make);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(layers[2], own);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(layers.AddKept("LPBUFFER", make), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "demo/preconfig.txt:9: no room for more layers (at most 3), line ignored: LPBUFFER\n");
    EXPECT_EQ(made, 3);
    EXPECT_EQ(layers.count, 3u);
    SetConfigPosition("preconfig.txt", 0);
    layers.ReleaseAll(DestroyLayer);
}

TEST(Registry, FindIgnoresAsciiCaseAndTakesTheFirstMatch)
{
    SmallRegistry layers("layers");
    Layer2D* first = layers.Add("LAYER2D", [] { return NamedLayer("Titulo"); });
    Layer2D* second = layers.Add("LAYER2D", [] { return NamedLayer("TITULO"); });
    Layer2D* accented = layers.AddKept("LAYER2D", [] { return NamedLayer("Cami\xF3n"); });
    EXPECT_EQ(layers.Find("titulo"), first);
    EXPECT_EQ(layers.Find("TITULO"), first);
    EXPECT_NE(second, first);
    EXPECT_EQ(layers.Find("tit"), nullptr);
    EXPECT_EQ(layers.Find(nullptr), nullptr);
    // Only ASCII letters fold: Latin-1 "\xF3" and "\xD3" are different names.
    EXPECT_EQ(layers.Find("CAMI\xF3N"), accented);
    EXPECT_EQ(layers.Find("CAMI\xD3N"), nullptr);
    layers.ReleaseAll(DestroyLayer);

    // Each registry of the Demo finds its entries by their own name field.
    Demo demo;
    Scene* scene = new Scene();
    scene->SetName("Plaza");
    demo.scenes.Add("ESCENA_ASE", [&] { return scene; });
    Layer2D* layer = demo.layers.Add("LAYER2D", [] { return NamedLayer("Logo"); });
    ParticleSystem* system = new ParticleSystem();
    CopyName(system->name, "Nieve");
    demo.particleSystems.Add("PARTICULAS", [&] { return system; });
    PBuffer* buffer = demo.pbuffers.Add("PBUFFER", [] { return new PBuffer(4, 4, PBUFFER_DEPTH, "Reflejo"); });
    EXPECT_EQ(demo.FindScene("PLAZA"), scene);
    EXPECT_EQ(demo.FindLayer("logo"), layer);
    EXPECT_EQ(demo.FindParticleSystem("nIEVE"), system);
    EXPECT_EQ(demo.FindPBuffer("reflejo"), buffer);
    EXPECT_EQ(demo.FindScene("Logo"), nullptr);
    demo.scenes.ReleaseAll(ReleaseScene);
    demo.layers.ReleaseAll(DestroyLayer);
    demo.particleSystems.ReleaseAll(ReleaseParticleSystem);
    demo.pbuffers.ReleaseAll(DestroyPBuffer);
}

TEST(Registry, ReleaseAllGoesInRegistryOrderAndEmptiesIt)
{
    SmallRegistry layers("layers");
    for (const char* name : {"a", "b", "c"})
        layers.AddKept("LAYER2D", [&] { return NamedLayer(name); });
    static std::vector<std::string> released;
    released.clear();
    layers.ReleaseAll([](Layer2D* layer) {
        released.push_back(layer->Name());
        delete layer;
    });
    EXPECT_EQ(released, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(layers.count, 0u);
    for (Layer2D* entry : layers.entries)
        EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(layers.Find("a"), nullptr);
}

// The shutdown empties every registry, each with its log line, in the order
// scenes, layers, particle systems, off-screen buffers.
TEST(Registry, ShutdownReleasesEveryRegistry)
{
    LogRecorder log;
    BoxRecorder boxes;
    Demo demo;
    demo.scenes.Add("ESCENA_ASE", [] { return new Scene(); });
    demo.layers.Add("LAYER2D", [] { return NamedLayer("capa"); });
    demo.particleSystems.Add("PARTICULAS", [] { return new ParticleSystem(); });
    demo.pbuffers.Add("PBUFFER", [] { return new PBuffer(4, 4, PBUFFER_DEPTH, "b"); });
    demo.Shutdown();
    EXPECT_EQ(demo.scenes.count + demo.layers.count + demo.particleSystems.count + demo.pbuffers.count, 0u);
    EXPECT_EQ(demo.scenes[0], nullptr);
    EXPECT_EQ(demo.layers[0], nullptr);
    EXPECT_EQ(demo.particleSystems[0], nullptr);
    EXPECT_EQ(demo.pbuffers[0], nullptr);
    EXPECT_EQ(log.Joined(), "-> Cerrando el sistema...\n-> Liberando fuentes: [OK]\n-> Liberando Escenas: [OK]\n"
                            "-> Liberando Layers2D: [OK]\n-> Liberando Particulas: [OK]\n"
                            "-> Liberando PBuffers: [OK]\n===> Sistema cerrado correctamente.\n");
    EXPECT_TRUE(boxes.Boxes().empty()) << "a scene was destroyed while still loaded";
}
