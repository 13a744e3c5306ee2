#include "core/demo.h"

#include "audio/music.h"
#include "core/dispatch.h"
#include "layers/font.h"
#include "layers/layers.h"
#include "particles/particles.h"
#include "platform/display.h"
#include "platform/frame_clock.h"
#include "platform/log.h"
#include "platform/pbuffer.h"
#include "render/gl_context.h"
#include "scene/scene_files.h"
#include "timeline/event_script.h"

Demo* Demo::active = nullptr;

// The early-exit rule of the destructor, run by ExitDemo before the process ends.
static void ShutdownActiveDemo()
{
    if (Demo::active && Demo::active->scenes.count != 0)
        Demo::active->Shutdown();
}

Demo::Demo()
    : scenes("scenes"), pbuffers("off-screen buffers"), layers("layers"), particleSystems("particle systems"),
      display(nullptr), blurEnabled(0), saturationEnabled(0), eventScript(nullptr), scriptPath{}, currentEvent(),
      music(nullptr), timer()
{
    SetExitHook(ShutdownActiveDemo);
}

Demo::~Demo()
{
    // Early exits (exit statuses during start-up) release what was loaded.
    if (scenes.count != 0)
        Shutdown();
    if (active == this)
        active = nullptr;
}

void Demo::LogBanner()
{
    LogLine("Tesmar Engine v2.0\n");
    LogLine("(c) Tesmar developers\n");
    LogLine("======================================== LOG v0.1\n");
    LogLine("-> Inicializado sistema de LOG: [OK]\n");
    LogLine("===> Sistema inicializado.\n");
}

void Demo::FinishLoading()
{
    CreateBlurBuffer();
    // Texture generation belongs to a context: every buffer's, then the window's.
    for (PBuffer* buffer : pbuffers) {
        buffer->MakeCurrent();
        SetupEnvironmentMaps();
        buffer->window.MakeCurrent();
    }
    SetupEnvironmentMaps();
    // On a frame clock no frame can be late: there the warm-up would only
    // delay the first one.
    if (!FrameClockActive())
        WarmUpPasses();
}

void Demo::StartClocks(bool musicHeld)
{
    if (musicHeld && music)
        music->PlayPaused();
    else
        StartMusic();
    timer.Start();  // last, so loading never counts against the timeline
}

void Demo::SetupEnvironmentMaps() { ::SetupEnvironmentMaps(scenes.entries, scenes.count); }

void Demo::StartMusic()
{
    if (music)
        music->Play();
}

bool Demo::RunFrame(FrameHook beforeSwap, void* user)
{
    DrawFrame();
    return FinishFrame(beforeSwap, user);
}

bool Demo::FinishFrame(FrameHook beforeSwap, void* user)
{
    bool quit = false;
    if (DispatchEvents(*this) == -1)
        quit = true;
    if (beforeSwap)
        beforeSwap(*this, user);
    Display::SwapBuffers();
    if (Display::PollQuit())
        quit = true;
    return quit;
}

void Demo::RunFrameLoop()
{
    bool quit = false;
    while (!quit)
        quit = RunFrame();
}

// One registry's step of the shutdown: its log line, every entry released
// in registry order, "[OK]".
template <class R, class Release>
static void ReleaseRegistry(const char* caption, R& registry, Release release)
{
    LogLine(caption);
    registry.ReleaseAll(release);
    LogLine("[OK]\n");
}

void Demo::Shutdown()
{
    // An exit status raised while releasing (a fatal data error) must not
    // start the sequence again from the destructor.
    static bool running = false;
    if (running)
        return;
    running = true;
    LogLine("-> Cerrando el sistema...\n");
    if (music)
        music->Release();

    LogLine("-> Liberando fuentes: ");
    if (display)
        Font::Delete(*display);
    LogLine("[OK]\n");

    ReleaseLoaded();
    Display::Quit();
    LogLine("===> Sistema cerrado correctamente.\n");
    running = false;
}

void Demo::ReleaseLoaded()
{
    ReleaseRegistry("-> Liberando Escenas: ", scenes, ReleaseScene);
    ReleaseRegistry("-> Liberando Layers2D: ", layers, DestroyLayer);
    ReleaseRegistry("-> Liberando Particulas: ", particleSystems, ReleaseParticleSystem);
    ReleaseRegistry("-> Liberando PBuffers: ", pbuffers, DestroyPBuffer);

    if (music) {
        LogLine("-> Liberando sonido: ");
        music->Release();
        delete music;
        music = nullptr;
        LogLine("[OK]\n");
    }
    if (eventScript) {
        LogLine("-> Liberando Script y guardando (y ordenando): ");
        eventScript->SaveRecordedTimes(scriptPath);
        delete eventScript;
        eventScript = nullptr;
        LogLine("[OK]\n");
    }
    readBudget = ReadBudget();  // what comes next is loaded afresh
}
