#pragma once
// Reader of ASE scene exports (3ds Max ASCII scenes) into a Scene.
//
// The file is read into memory once and scanned twice: the first pass counts
// the object, camera and light sections so that their arrays are created at
// their final size, the second fills them. Positions and normals go from the
// file's Z-up frame to the engine's Y-up one: (x, y, z) is stored as
// (x, z, -y). Field-of-view angles are turned from radians into degrees.
#include "platform/mapped_file.h"

#include <cstddef>
#include <cstdint>

class Scene;
class AseScanner;  // the reading position (scene/ase_scanner.h, internal)

class AseReader {
public:
    // Objects, cameras and lights stored so far; the next one of each kind
    // goes to this index.
    int32_t objectsStored = 0;
    int32_t camerasStored = 0;
    int32_t lightsStored = 0;

    // Reads the whole file into `scene` (counting pass, then reading pass).
    // A file that cannot be opened ends the program with a stderr message
    // naming it and status EXIT_MISSING_FILE.
    void Read(const char* fileName, Scene* scene);

    // First pass: counts the sections and creates the camera, object and
    // light vectors (all three become ready, even when empty).
    void CountNodes(Scene* scene);

    // Second-pass section readers, each called after its section key and
    // returning after the section (or at the end of the text).
    void ReadSceneInfo(Scene* scene);
    void ReadMaterials(Scene* scene);
    void ReadGeomObject(Scene* scene);
    void ReadCamera(Scene* scene);
    void ReadLight(Scene* scene);

    // Maps the file found through the path resolver (reads it where it cannot
    // be mapped); false when it cannot be opened or read.
    bool Open(const char* fileName);
    // Drops the text (Read does it when it ends).
    void Close();

    AseReader();
    ~AseReader();
    AseReader(const AseReader&) = delete;
    AseReader& operator=(const AseReader&) = delete;

private:
    MappedFile mapped;  // the text
    AseScanner* file;   // the reading position, owned

    void Rewind();
    // A count read from the file, bounded by what the text could possibly hold.
    uint32_t BoundedCount(int32_t count) const;
    // Track length for cameras and lights: lastFrame + 1 slots, within limits.
    uint32_t TrackSlots(int32_t lastFrame) const;
};
