#pragma once
// The Demo owns the whole running production: the display, the demo clock,
// the music, the timeline and the four registries of loaded resources.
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

// Exit status of configuration errors the engine refuses to run with
// (missing preconfig.txt, no DISPLAY, a line needing the display before it).
enum : int { EXIT_CONFIG_ERROR = 3 };

// Exit status when a scene file named by the configuration cannot be opened.
enum : int { EXIT_MISSING_FILE = 4 };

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

    void Startup();
    void Shutdown();
    void StartMusic();

    // One pass of the frame loop: draw, dispatch, (beforeSwap), swap, drain
    // events, read Escape. Returns true when the demo must end.
    using FrameHook = void (*)(Demo& demo, void* user);
    bool RunFrame(FrameHook beforeSwap = nullptr, void* user = nullptr);
    // The frame loop until a quit condition.
    void RunFrameLoop();

    // Configuration script.
    void RunConfigScript(const char* path);
    // Reads and runs every line of the file (no blur set-up, no checks after
    // the last line); false when it cannot be opened.
    bool RunConfigLines(const char* path);
    void ExecuteConfigLine(char* line);
    Scene* FindScene(const char* name) const;
    Layer2D* FindLayer(const char* name) const;
    PBuffer* FindPBuffer(const char* name) const;
    ParticleSystem* FindParticleSystem(const char* name) const;
    void SetupEnvironmentMaps();

    // Frame composition.
    void DrawFrame();

    // Scene loading; both return the new scene count.
    uint32_t LoadAseScene(const char* fileName, const char* sceneName);
    uint32_t LoadBinScene(const char* fileName, const char* sceneName);

    // Timeline.
    void LoadScript(const char* path);

    // The running demo: set by the player and tools before Startup.
    static Demo* active;
};

// Ends the process: the static Demo's destructor runs the shutdown rule.
[[noreturn]] void ExitDemo(int status);
