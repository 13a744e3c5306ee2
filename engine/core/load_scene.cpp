// LOAD ESCENA_ASE and LOAD ESCENA_BIN: read a scene, finish it for drawing
// and register it.
#include "core/demo.h"
#include "render/render.h"
#include "scene/scene_files.h"

#include <cstdio>

namespace {

using SceneReader = Scene* (*)(const char* fileName);

// Reads, sets up and registers one scene. The registry holds MAX_SCENES: a
// further LOAD is refused, the file unread.
uint32_t LoadScene(Demo& demo, const char* keyword, SceneReader read, SceneFormat format, const char* fileName,
                   const char* sceneName)
{
    if (demo.sceneCount >= MAX_SCENES) {
        fprintf(stderr, "tesmar: LOAD %s %s %s: already %u scenes loaded, the most there can be; scene not loaded\n",
                keyword, fileName, sceneName, unsigned(MAX_SCENES));
        return demo.sceneCount;
    }
    Scene* scene = read(fileName);
    SetUpLoadedScene(*scene, demo.display, sceneName, format);
    demo.scenes[demo.sceneCount] = scene;
    return ++demo.sceneCount;
}

}  // namespace

uint32_t Demo::LoadAseScene(const char* fileName, const char* sceneName)
{
    return LoadScene(*this, "ESCENA_ASE", ReadAseScene, SceneFormat::Ase, fileName, sceneName);
}

// A damaged file still registers the part read before the damage, so that
// the timeline's events for it find a scene and the demo goes on.
uint32_t Demo::LoadBinScene(const char* fileName, const char* sceneName)
{
    return LoadScene(*this, "ESCENA_BIN", ReadBinScene, SceneFormat::Bin, fileName, sceneName);
}
