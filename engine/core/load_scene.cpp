// LOAD ESCENA_ASE and LOAD ESCENA_BIN: read a scene, finish it for drawing
// and register it.
#include "core/demo.h"
#include "render/render.h"
#include "scene/scene_files.h"

#include <cstdio>

namespace {

// The registry holds MAX_SCENES: a further LOAD is refused, the file unread.
bool RegistryFull(uint32_t sceneCount, const char* keyword, const char* fileName, const char* sceneName)
{
    if (sceneCount < MAX_SCENES)
        return false;
    fprintf(stderr, "tesmar: LOAD %s %s %s: already %u scenes loaded, the most there can be; scene not loaded\n",
            keyword, fileName, sceneName, unsigned(MAX_SCENES));
    return true;
}

}  // namespace

uint32_t Demo::LoadAseScene(const char* fileName, const char* sceneName)
{
    if (RegistryFull(sceneCount, "ESCENA_ASE", fileName, sceneName))
        return sceneCount;
    Scene* scene = ReadAseScene(fileName);
    SetUpLoadedScene(*scene, display, sceneName, SceneFormat::Ase);
    scenes[sceneCount] = scene;
    return ++sceneCount;
}

// A damaged file still registers the part read before the damage, so that
// the timeline's events for it find a scene and the demo goes on.
uint32_t Demo::LoadBinScene(const char* fileName, const char* sceneName)
{
    if (RegistryFull(sceneCount, "ESCENA_BIN", fileName, sceneName))
        return sceneCount;
    Scene* scene = ReadBinScene(fileName);
    SetUpLoadedScene(*scene, display, sceneName, SceneFormat::Bin);
    scenes[sceneCount] = scene;
    return ++sceneCount;
}
