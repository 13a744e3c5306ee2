#pragma once
// The Demo owns the whole running production: the display, the demo clock,
// the music, the timeline and the four registries of loaded resources.
#include "core/registry.h"
#include "platform/exit.h"
#include "platform/read_budget.h"
#include "platform/timer.h"
#include "timeline/script_event.h"

#include <cstdint>

class Display;
class EventScript;
class Music;

enum : uint32_t {
    MAX_SCENES = 100,
    MAX_PBUFFERS = 20,
    MAX_LAYERS = 200,
    MAX_PARTICLE_SYSTEMS = 50,
};

// The blur pass's own off-screen buffer, and the name of both its texture
// and the full-window layer that shows it.
inline constexpr const char* BLUR_BUFFER_NAME = "PBUFFER";
inline constexpr int BLUR_BUFFER_SIZE = 512;  // its width and height
inline constexpr const char* BLUR_LAYER_NAME = "LPBUFFER";

// The pixels the window and every off-screen buffer hold together, the blur
// buffer included: each costs its colour and depth in the player and again
// in the X server (about 19 bytes a pixel in all), so a few short lines must
// not ask for gigabytes. 4096 x 4096 leaves room for a 1920 x 1080 window
// with thirteen 1024 x 1024 buffers.
enum : uint64_t { MAX_TARGET_PIXELS = uint64_t(4096) * 4096 };

// How ComposeFrame composes a frame.
enum class FrameMode { Drawn, BlurOnly, Undrawn };

// The last off-screen buffer and the last layer are the blur pass's.
using SceneRegistry = Registry<Scene, MAX_SCENES>;
using PBufferRegistry = Registry<PBuffer, MAX_PBUFFERS, 1>;
using LayerRegistry = Registry<Layer2D, MAX_LAYERS, 1>;
using ParticleSystemRegistry = Registry<ParticleSystem, MAX_PARTICLE_SYSTEMS>;

class Demo {
public:
    SceneRegistry scenes;
    PBufferRegistry pbuffers;
    LayerRegistry layers;  // also the drawing order within each layer pass
    ParticleSystemRegistry particleSystems;
    Display* display;
    uint8_t blurEnabled;
    uint8_t saturationEnabled;
    EventScript* eventScript;
    char scriptPath[256];
    ScriptEvent currentEvent;
    Music* music;
    Timer timer;
    // What the production's files may make it allocate, all of them
    // together: every read of a scene, script, particle file or music takes
    // from it.
    ReadBudget readBudget;

    Demo();
    ~Demo();  // runs Shutdown when scenes are still registered (early exits)
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // Start-up around the configuration script (StartDemo, config/config.h,
    // runs the three): the banner; after the last line the blur buffer, the
    // environment maps and, on the real clock, the warm-up of every pass;
    // then the music and, last, the demo timer.
    void LogBanner();
    void FinishLoading();
    // `musicHeld`: the music is started paused (Music::PlayPaused), for a
    // tool that puts it somewhere first.
    void StartClocks(bool musicHeld = false);
    void Shutdown();
    // The part of Shutdown that releases what the configuration loaded
    // (scenes, layers, particle systems, buffers, music, script), leaving
    // the window and its font: for a program that loads productions again
    // and again into one window.
    void ReleaseLoaded();
    void StartMusic();

    // One pass of the frame loop: draw, dispatch, (beforeSwap), swap, drain
    // events, read Escape. Returns true when the demo must end.
    using FrameHook = void (*)(Demo& demo, void* user);
    bool RunFrame(FrameHook beforeSwap = nullptr, void* user = nullptr);
    // The same pass for a frame already drawn (by a replay, say): from the dispatch on.
    bool FinishFrame(FrameHook beforeSwap = nullptr, void* user = nullptr);
    // The frame loop until a quit condition.
    void RunFrameLoop();

    // Registry lookups: the first entry whose name matches, ignoring case.
    Scene* FindScene(const char* name) const { return scenes.Find(name); }
    Layer2D* FindLayer(const char* name) const { return layers.Find(name); }
    PBuffer* FindPBuffer(const char* name) const { return pbuffers.Find(name); }
    ParticleSystem* FindParticleSystem(const char* name) const { return particleSystems.Find(name); }
    // Sphere-map texture generation for the scenes' maps, in the current context.
    void SetupEnvironmentMaps();

    // Off-screen buffers: a new one from the configuration appended to the
    // registry and created, its context sharing lists and textures with the
    // window's (null, with the line's message, when the registry has no room
    // for it or it would take the window and the buffers past
    // MAX_TARGET_PIXELS); the blur buffer "PBUFFER" (512 x 512) in the last slot, with
    // its texture and layer "LPBUFFER".
    PBuffer* AddPBuffer(int32_t width, int32_t height, uint32_t mode, const char* name);
    // Null when a new render target of width x height (a buffer, or with
    // `display` the window in place of the current one) keeps the window and
    // the buffers within MAX_TARGET_PIXELS, the blur buffer still to come
    // counted (the configuration's lines all run before it is made); else
    // why it does not, for the refused line. Negative sizes count as 0 (the
    // window system refuses them itself).
    const char* RefusedPixels(int64_t width, int64_t height, bool display) const;
    void CreateBlurBuffer();
    // Every pass drawn once where nobody sees it, the production and the GL
    // state then put back as they were: the last step of FinishLoading.
    void WarmUpPasses();

    // Frame composition: DrawFrame is ComposeFrame drawn onto the window.
    void DrawFrame();
    // Whether the next frame makes a blurred picture.
    bool BlurPassActive();
    // One frame in `mode`. Every mode changes the production (scenes,
    // display, layers, the blur layer) alike; Drawn draws it all onto the
    // target, BlurOnly only what the blur buffer receives (the blur's picture
    // for the next blurred frame; nothing when the blur is off), Undrawn
    // nothing. `target`: an off-screen frame of any size to draw into instead
    // of the window, whose context shares the window's textures and has the
    // state its maker gives it; it is current when the call returns. The
    // window's projections are drawn onto it as they are, scaled to its size.
    void ComposeFrame(FrameMode mode, const PBuffer* target = nullptr);

    // Scene loading; both return the new scene count.
    uint32_t LoadAseScene(const char* fileName, const char* sceneName);
    uint32_t LoadBinScene(const char* fileName, const char* sceneName);

    // Timeline. LoadScript reads and sorts `path` (which may be scriptPath)
    // and replaces the script with it; ReplaceScript takes a loaded one.
    // Either leaves the current event empty.
    void LoadScript(const char* path);
    void ReplaceScript(EventScript* script);

    // The running demo: set by the player and tools before start-up. An early
    // exit (ExitDemo) runs its shutdown when it holds scenes.
    static Demo* active;
};
