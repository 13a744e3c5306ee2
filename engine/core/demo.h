#pragma once
// The Demo owns the whole running production: the display, the demo clock,
// the music, the timeline and the four registries of loaded resources.
#include "platform/exit.h"
#include "platform/timer.h"
#include "timeline/script_event.h"

#include <cstdint>

class Display;
class Scene;
class PBuffer;
class Layer2D;
class ParticleSystem;
class EventScript;
class Music;

enum : uint32_t {
    MAX_SCENES = 100,
    MAX_PBUFFERS = 20,
    MAX_LAYERS = 200,
    MAX_PARTICLE_SYSTEMS = 50,
};

class Demo {
public:
    Scene* scenes[MAX_SCENES];
    uint32_t sceneCount;
    PBuffer* pbuffers[MAX_PBUFFERS];
    uint32_t pbufferCount;
    Layer2D* layers[MAX_LAYERS];
    uint32_t layerCount;
    ParticleSystem* particleSystems[MAX_PARTICLE_SYSTEMS];
    uint32_t particleSystemCount;
    Display* display;
    uint8_t blurEnabled;
    uint8_t saturationEnabled;
    EventScript* eventScript;
    char scriptPath[256];
    ScriptEvent currentEvent;
    Music* music;
    Timer timer;

    Demo();
    ~Demo();  // runs Shutdown when scenes are still registered (early exits)
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // Start-up around the configuration script (StartDemo, config/config.h,
    // runs the three): the banner; after the last line the blur buffer and
    // the environment maps; then the music and, last, the demo timer.
    void LogBanner();
    void FinishLoading();
    void StartClocks();
    void Shutdown();
    void StartMusic();

    // One pass of the frame loop: draw, dispatch, (beforeSwap), swap, drain
    // events, read Escape. Returns true when the demo must end.
    using FrameHook = void (*)(Demo& demo, void* user);
    bool RunFrame(FrameHook beforeSwap = nullptr, void* user = nullptr);
    // The frame loop until a quit condition.
    void RunFrameLoop();

    // Registry lookups: the first entry whose name matches, ignoring case.
    Scene* FindScene(const char* name) const;
    Layer2D* FindLayer(const char* name) const;
    PBuffer* FindPBuffer(const char* name) const;
    ParticleSystem* FindParticleSystem(const char* name) const;
    // Sphere-map texture generation for the scenes' maps, in the current context.
    void SetupEnvironmentMaps();

    // Off-screen buffers: a new one appended to the registry and created,
    // its context sharing lists and textures with the window's (null when
    // the registry is full); the blur buffer "PBUFFER" (512 x 512) with its
    // texture and layer "LPBUFFER"; all of them destroyed.
    PBuffer* AddPBuffer(int32_t width, int32_t height, uint32_t mode, const char* name);
    void CreateBlurBuffer();
    void ReleasePBuffers();

    // Frame composition.
    void DrawFrame();

    // Scene loading; both return the new scene count.
    uint32_t LoadAseScene(const char* fileName, const char* sceneName);
    uint32_t LoadBinScene(const char* fileName, const char* sceneName);

    // Timeline.
    void LoadScript(const char* path);

    // The running demo: set by the player and tools before start-up. An early
    // exit (ExitDemo) runs its shutdown when it holds scenes.
    static Demo* active;
};
