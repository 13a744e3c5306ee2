#pragma once
// Reader of ASE scene exports (3ds Max ASCII scenes) into a Scene.
//
// The file is read into memory once and scanned twice: the first pass counts
// the object, camera and light sections so that their arrays are created at
// their final size, the second fills them. Positions and normals go from the
// file's Z-up frame to the engine's Y-up one: (x, y, z) is stored as
// (x, z, -y). Field-of-view angles are turned from radians into degrees.
#include "platform/mapped_file.h"
#include "platform/read_budget.h"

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
    //
    // Everything the file makes the reader allocate (the section arrays with
    // the set-up's records of each object, the materials, the mesh arrays
    // with the copies the set-up makes of them, the animation tracks) comes
    // from `budget`, the production's, which the file's bytes join; without
    // one the reader takes a budget of its own for this file. A count is also
    // bounded by what the rest of the text can hold, summed over the file.
    // Whatever is cut is named on stderr.
    void Read(const char* fileName, Scene* scene, ReadBudget* budget = nullptr);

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

    // Longest animation track: over nine hours at 30 frames per second.
    enum : uint32_t { MAX_TRACK_FRAMES = 1u << 20 };

private:
    MappedFile mapped;  // the text
    AseScanner* file;   // the reading position, owned
    const char* name = "";  // for messages

    ReadBudget ownBudget;         // for a read without the production's
    ReadBudget* budget = &ownBudget;
    size_t entriesLeft = 0;       // counted entries the text can still hold
    uint32_t trackFrames = 0;     // frames set aside for every track
    size_t announcedTracks = 0;   // tracks the text can hold (at least 1), counted by CountNodes
    bool tracksCutReported = false;
    bool sectionsCut = false;     // objects, cameras or lights beyond the budget
    uint32_t cutsReported = 0;

    void Rewind();
    // A count read at text offset `at`, for records of `recordBytes`: bounded
    // by the entries the rest of the text can hold, the entries the whole
    // text still can, and the budget. `key` names it in the message of a cut.
    uint32_t BoundedCount(int32_t count, size_t at, size_t recordBytes, const char* key);
    // Slots of a camera or light track: lastFrame + 1, the same for every
    // track of the scene, within MAX_TRACK_FRAMES and the budget.
    uint32_t TrackSlots(int32_t lastFrame);
    // One section array of the counting pass, within the budget.
    uint32_t SectionCount(uint32_t count, size_t recordBytes, const char* key);
    // A cut on stderr, naming the file; the `limited` ones after the first
    // few are only counted (the track cut comes once a scene, always shown).
    void ReportCut(bool limited, const char* format, ...) __attribute__((format(printf, 3, 4)));
};
