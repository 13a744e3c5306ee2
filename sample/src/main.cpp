// make-sample: writes the bundled sample production's data (scenes, pictures,
// particle files and music) into a production folder. Everything is computed
// here from code; two runs write the same files (the Ogg stream's serial
// number aside).
#include "music.h"
#include "particles.h"
#include "pictures.h"
#include "scenes.h"

#include "platform/message_box.h"
#include "render/render.h"
#include "scene/scene_files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

// The tunnel is played from a BIN file: read back as the player reads an ASE
// scene and written with its images gathered into data\texturas\scenes.
static bool ConvertToBin(const char* ase, const char* bin)
{
    Scene* scene = ReadAseScene(ase);
    PrepareSceneForWriting(*scene);
    bool ok = WriteBinScene(*scene, bin, true);
    ReleaseScene(scene);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        fprintf(stderr, "usage: make-sample DIR\nWrites the sample production's data under DIR/data.\n");
        return argc == 2 ? 0 : 2;
    }
    SetMessageBoxStderrOnly(true);
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (!error)
        std::filesystem::current_path(argv[1], error);
    for (const char* sub : {"data/escenas", "data/texturas/scenes", "data/capas", "data/musica", "data/particulas"})
        if (!error)
            std::filesystem::create_directories(sub, error);
    if (error) {
        fprintf(stderr, "make-sample: cannot make the folders of %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    bool ok = WritePictures(".") && WriteScenes(".") && ConvertToBin("data/escenas/tunel.ase", "data/escenas/tunel.bin") &&
              WriteParticles(".") && WriteMusic("data/musica/tema.ogg");
    return ok ? 0 : 1;
}
