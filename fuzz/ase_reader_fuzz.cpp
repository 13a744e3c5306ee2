// The ASE reader on any bytes, and the CPU half of the scene set-up that
// works on what it read (centring, corner links, face-normal lists, the
// saved vertex copy); texture loading needs a GL context and is left out.
#include "fuzz_support.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz::WriteInput(data, size, ".ase");
    static AseReader* reader = new AseReader();  // made once, outside the tracking
    Scene* scene = new Scene();
    fuzz::BeginInput();
    if (setjmp(*fuzz::CatchExits()) == 0) {
        reader->Read(path, scene);
        for (uint32_t i = 0; i < scene->objectCount; ++i)
            scene->objects[i].CenterOnBounds();
        scene->LinkMaterials();
        for (uint32_t i = 0; i < scene->objectCount; ++i) {
            scene->objects[i].PrepareMesh();
            scene->objects[i].SaveVertices();
        }
        scene->Unload();
        fuzz::EndInput();
    } else {
        // A mesh array read before it exists ends the program: what the
        // reader held goes with it.
        reader->Close();
        scene->Unload();
        fuzz::FreeAbandoned();
    }
    delete scene;
    return 0;
}
