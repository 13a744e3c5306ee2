#include "core/demo.h"

#include "audio/music.h"
#include "core/log.h"
#include "platform/display.h"
#include "scene/scene.h"
#include "timeline/dispatch.h"
#include "timeline/event_script.h"

#include <SDL/SDL.h>

#include <cstdlib>

Demo* Demo::active = nullptr;

Demo::Demo()
    : scenes{}, sceneCount(0), pbuffers{}, pbufferCount(0), layers{}, layerCount(0), particleSystems{},
      particleSystemCount(0), display(nullptr), blurEnabled(0), saturationEnabled(0), eventScript(nullptr),
      scriptPath{}, currentEvent(), music(nullptr), timer()
{
}

Demo::~Demo()
{
    // Early exits (exit statuses during start-up) release what was loaded.
    if (sceneCount != 0)
        Shutdown();
    if (active == this)
        active = nullptr;
}

void Demo::Startup()
{
    LogLine("Tesmar Engine v2.0\n");
    LogLine("(c) Tesmar developers\n");
    LogLine("======================================== LOG v0.1\n");
    LogLine("-> Inicializado sistema de LOG: [OK]\n");
    LogLine("===> Sistema inicializado.\n");
    RunConfigScript("preconfig.txt");
    SetupEnvironmentMaps();
    StartMusic();
    timer.Start();
}

void Demo::StartMusic()
{
    if (music)
        music->Play();
}

bool Demo::RunFrame(FrameHook beforeSwap, void* user)
{
    bool quit = false;
    DrawFrame();
    if (DispatchEvents(*this) == -1)
        quit = true;
    if (beforeSwap)
        beforeSwap(*this, user);
    SDL_GL_SwapBuffers();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT)
            quit = true;
    Uint8* keys = SDL_GetKeyState(nullptr);
    if (keys && keys[SDLK_ESCAPE] == 1)
        quit = true;
    return quit;
}

void Demo::RunFrameLoop()
{
    bool quit = false;
    while (!quit)
        quit = RunFrame();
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
    // The font's display lists are deleted here once the bitmap font lands.
    LogLine("[OK]\n");

    LogLine("-> Liberando Escenas: ");
    for (uint32_t i = 0; i < sceneCount; ++i) {
        scenes[i]->Unload();
        delete scenes[i];
        scenes[i] = nullptr;
    }
    sceneCount = 0;
    LogLine("[OK]\n");

    // Layers, particle systems and off-screen buffers: their registries are
    // filled only by the subsystems that own them.
    LogLine("-> Liberando Layers2D: ");
    layerCount = 0;
    LogLine("[OK]\n");
    LogLine("-> Liberando Particulas: ");
    particleSystemCount = 0;
    LogLine("[OK]\n");
    LogLine("-> Liberando PBuffers: ");
    pbufferCount = 0;
    LogLine("[OK]\n");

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
    SDL_Quit();
    LogLine("===> Sistema cerrado correctamente.\n");
    running = false;
}
