/*
 * Wraps the ASE and BIN readers and the BIN writer in free functions, each working through a local
 * reader or writer object; a Scene returned by a read is heap-allocated and belongs to the caller,
 * who ends it with ReleaseScene.
 */
#include "scene/scene_files.h"

#include "platform/exit.h"
#include "scene/ase_reader.h"
#include "scene/bin_scene_file.h"
#include "scene/scene.h"

#include <cstdio>

Scene* ReadAseScene(const char* fileName, ReadBudget* budget)
{
    AseReader reader;
    Scene* scene = new Scene();
    reader.Read(fileName, scene, budget);
    return scene;
}

Scene* ReadBinScene(const char* fileName, ReadBudget* budget)
{
    BinSceneFile file;
    Scene* scene = new Scene();
    // Damaged passes on like Complete, so the caller cannot tell a partial scene from the return
    // value.
    if (file.Read(fileName, scene, budget) == BinReadResult::CannotOpen) {
        fprintf(stderr, "tesmar: cannot open the BIN scene \"%s\"\n", fileName);
        delete scene;
        ExitDemo(EXIT_MISSING_FILE);
    }
    return scene;
}

bool WriteBinScene(const Scene& scene, const char* fileName, bool copyTextures, uint32_t* failedCopies)
{
    BinSceneFile file;
    file.copyTextures = copyTextures ? 1 : 0;
    bool written = file.Write(fileName, scene);
    // Stored whatever `written` says: failed copies alone do not make the write false.
    if (failedCopies)
        *failedCopies = file.copyFailures;
    return written;
}

uint32_t SceneMapImageCount(const Scene& scene) { return CountMapImages(scene); }

void ReleaseScene(Scene* scene)
{
    if (!scene)
        return;
    // Unloading first leaves the destructor's own Unload nothing to free; otherwise it would show
    // its message box for a scene still loaded.
    scene->Unload();
    delete scene;
}
