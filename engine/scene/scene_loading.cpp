// LOAD ESCENA_ASE: read a scene, finish it for drawing and register it.
#include "core/demo.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"

#include <cstdio>

void Scene::LoadTextures()
{
    if (!materialsReady || !materials)
        return;
    for (uint32_t m = 0; m < materialCount; ++m) {
        Material& material = materials[m];
        // A material holds two maps; a larger stored count cannot name more.
        uint32_t maps = material.info.textureCount < 2 ? material.info.textureCount : 2;
        for (uint32_t t = 0; t < maps; ++t)
            material.maps[t].Load();
    }
}

uint32_t Demo::LoadAseScene(const char* fileName, const char* sceneName)
{
    if (sceneCount >= MAX_SCENES) {
        fprintf(stderr, "tesmar: LOAD ESCENA_ASE %s %s: already %u scenes loaded, the most there can be; scene not loaded\n",
                fileName, sceneName, unsigned(MAX_SCENES));
        return sceneCount;
    }

    AseReader reader;
    Scene* scene = new Scene();
    reader.Read(fileName, scene);

    // Centred before the vertices are saved, so every deformed frame starts
    // from the centred shape; the renderer translates back by `center`.
    for (uint32_t i = 0; i < scene->objectCount; ++i)
        scene->objects[i].CenterOnBounds();

    scene->SetDisplay(display);
    scene->SetName(sceneName);  // the reader replaced the whole header
    scene->LoadTextures();
    scene->LinkMaterials();  // the mesh preparation needs `material`
    scene->SetClearBackground(true);
    for (uint32_t i = 0; i < scene->objectCount; ++i) {
        scene->objects[i].PrepareMesh();
        scene->objects[i].SaveVertices();
    }

    scenes[sceneCount] = scene;
    return ++sceneCount;
}
