// LOAD ESCENA_ASE and LOAD ESCENA_BIN: read a scene, finish it for drawing
// and register it.
#include "core/demo.h"
#include "render/render.h"
#include "scene/scene_files.h"

namespace {

using SceneReader = Scene* (*)(const char* fileName, ReadBudget* budget);

// Reads, sets up and registers one scene. The registry holds MAX_SCENES: a
// further LOAD is refused with a message, the file unread.
uint32_t LoadScene(Demo& demo, const char* keyword, SceneReader read, SceneFormat format, const char* fileName,
                   const char* sceneName)
{
    demo.scenes.Add(keyword, [&] {
        Scene* scene = read(fileName, &demo.readBudget);
        SetUpLoadedScene(*scene, demo.display, sceneName, format);
        return scene;
    });
    return demo.scenes.count;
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
