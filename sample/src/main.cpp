// make-sample: writes the bundled sample production's scenes, pictures and
// music into a production folder. Everything is computed here from code; two
// runs write the same files (the Ogg stream's serial number aside). The build
// then turns the tunnel into a BIN scene (tesmar-convert) and the particle
// descriptions of particulas/ into particle files (tesmar-particles).
#include "music.h"
#include "pictures.h"
#include "scenes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        fprintf(stderr, "usage: make-sample DIR\nWrites the sample production's scenes, pictures and music under DIR/data.\n");
        return argc == 2 ? 0 : 2;
    }
    std::string root = argv[1];
    for (const char* sub : {"/data/escenas", "/data/texturas", "/data/capas", "/data/musica", "/data/particulas"}) {
        std::error_code error;
        std::filesystem::create_directories(root + sub, error);
        if (error) {
            fprintf(stderr, "make-sample: cannot make %s%s: %s\n", root.c_str(), sub, error.message().c_str());
            return 1;
        }
    }
    bool ok = WritePictures(root) && WriteScenes(root) && WriteMusic(root + "/data/musica/tema.ogg");
    return ok ? 0 : 1;
}
