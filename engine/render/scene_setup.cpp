// Finishing a scene the reader filled, in the order its steps depend on.
#include "render/render.h"

#include "render/object_arrays.h"

#include "scene/scene.h"

namespace {

const char* const FLARE_IMAGE = "data\\texturas\\flare1.jpg";

}  // namespace

void Scene::LoadTextures()
{
    for (uint32_t m = 0; materialsReady && materials && m < materialCount; ++m) {
        Material& material = materials[m];
        for (uint32_t t = 0; t < material.MapCount(); ++t)
            material.maps[t].Load();
    }
    // Every flared light loads the image into a texture of its own.
    for (uint32_t i = 0; lightsReady && lights && i < lightCount; ++i) {
        if (!lights[i].hasFlare)
            continue;
        lights[i].SetFlareFile(FLARE_IMAGE);
        lights[i].LoadFlare();
    }
}

void SetUpLoadedScene(Scene& scene, Display* display, const char* name, SceneFormat format)
{
    // Centred before the vertices are saved, so every deformed frame starts
    // from the centred shape; the renderer translates back by `center`. A BIN
    // file holds centred vertices and each object's centre already.
    if (format == SceneFormat::Ase)
        for (uint32_t i = 0; i < scene.objectCount; ++i)
            scene.objects[i].CenterOnBounds();

    scene.SetDisplay(display);
    scene.SetName(name);  // the reader replaced the whole header
    scene.LoadTextures();
    scene.LinkMaterials();  // the mesh preparation needs `material`
    scene.SetClearBackground(true);
    // A BIN file carries each vertex's face count; its vertex normals are
    // then averaged from the faces.
    for (uint32_t i = 0; i < scene.objectCount; ++i) {
        if (format == SceneFormat::Ase)
            scene.objects[i].PrepareMesh();
        else
            scene.objects[i].PrepareStoredMesh();
    }
    for (uint32_t i = 0; i < scene.objectCount; ++i) {
        scene.objects[i].SaveVertices();
        PrepareCornerArrays(scene.objects[i]);  // the first frame draws from them
    }
}

void PrepareSceneForWriting(Scene& scene)
{
    for (uint32_t i = 0; i < scene.objectCount; ++i)
        scene.objects[i].CenterOnBounds();
    scene.LinkMaterials();
    for (uint32_t i = 0; i < scene.objectCount; ++i)
        scene.objects[i].PrepareMesh();
}
