// The BIN scene reader on any bytes, and the CPU half of the set-up of a
// stored scene (corner links, face-normal lists, the saved vertex copy);
// texture loading needs a GL context and is left out.
#include "fuzz_support.h"
#include "scene/bin_scene_file.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz::WriteInput(data, size, ".bin");
    Scene* scene = new Scene();
    fuzz::BeginInput();
    if (setjmp(*fuzz::CatchExits()) == 0) {
        BinSceneFile file;
        file.Read(path, scene);
        scene->LinkMaterials();
        for (uint32_t i = 0; i < scene->objectCount; ++i) {
            scene->objects[i].PrepareStoredMesh();
            scene->objects[i].SaveVertices();
        }
        scene->Unload();
        fuzz::EndInput();
    } else {
        scene->Unload();
        fuzz::FreeAbandoned();
    }
    delete scene;
    return 0;
}
