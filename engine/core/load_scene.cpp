// LOAD ESCENA_ASE: read a scene, finish it for drawing and register it.
#include "core/demo.h"
#include "render/render.h"
#include "scene/scene_files.h"

#include <cstdio>

uint32_t Demo::LoadAseScene(const char* fileName, const char* sceneName)
{
    if (sceneCount >= MAX_SCENES) {
        fprintf(stderr, "tesmar: LOAD ESCENA_ASE %s %s: already %u scenes loaded, the most there can be; scene not loaded\n",
                fileName, sceneName, unsigned(MAX_SCENES));
        return sceneCount;
    }
    Scene* scene = ReadAseScene(fileName);
    SetUpLoadedScene(*scene, display, sceneName, SceneFormat::Ase);
    scenes[sceneCount] = scene;
    return ++sceneCount;
}
