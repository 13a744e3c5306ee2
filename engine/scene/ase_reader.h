#pragma once
// Reader of ASE scene exports (3ds Max ASCII scenes) into a Scene.
#include <cstdint>

class Scene;

class AseReader {
public:
    // Reads the whole file into `scene` (counting pass, then reading pass).
    // A file that cannot be opened ends the program with a stderr message
    // naming it and status EXIT_MISSING_FILE.
    void Read(const char* fileName, Scene* scene);
};
