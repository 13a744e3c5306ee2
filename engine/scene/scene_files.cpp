#include "scene/scene_files.h"

#include "scene/ase_reader.h"
#include "scene/scene.h"

Scene* ReadAseScene(const char* fileName)
{
    AseReader reader;
    Scene* scene = new Scene();
    reader.Read(fileName, scene);
    return scene;
}

void ReleaseScene(Scene* scene)
{
    if (!scene)
        return;
    scene->Unload();
    delete scene;
}
