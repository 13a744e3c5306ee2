#pragma once
// The BIN scene file: a Scene as little-endian records, so that it loads
// without parsing text. The file has no magic number and no version; the
// reader is bounded by the file and stops at the first record that does not
// fit, leaving a consistent, partial scene.
//
// Layout, records one after the other without gaps (integers 32-bit, counts
// unsigned, indices signed; reals 32-bit IEEE; flags one byte; text fields
// fixed-size and NUL-terminated unless full; padding and pointer slots zero
// when written, ignored when read):
//   header (324) | material count, per material: info (160), textureCount
//   maps (272 each) | object count, per object: centre (12), vertex count +
//   vertices (52), face count + faces (72), texture-vertex count + texture
//   vertices (16), texture-face count + texture faces (24), material
//   reference (4) | camera count, per camera: key (32), sample count +
//   samples (32) | light count, per light: key (36), flare flag (1), sample
//   count + samples (36).
#include <cstddef>
#include <cstdint>
#include <cstdio>

class ReadBudget;

class Scene;

// Record sizes in the file.
enum : size_t {
    BIN_HEADER_SIZE = 324,
    BIN_MATERIAL_INFO_SIZE = 160,
    BIN_MAP_SIZE = 272,
    BIN_VERTEX_SIZE = 52,
    BIN_FACE_SIZE = 72,
    BIN_TEX_VERTEX_SIZE = 16,
    BIN_TEX_FACE_SIZE = 24,
    BIN_CAMERA_KEY_SIZE = 32,
    BIN_LIGHT_KEY_SIZE = 36,
    BIN_NAME_FIELD_SIZE = 255,  // the header's name and a map's image name
};

// Where the writer gathers a scene's images, as scene files name it.
extern const char* const BIN_IMAGES_DIR;  // "data\texturas\scenes"

enum class BinReadResult {
    Complete,    // every record the file announced was read
    CannotOpen,  // nothing read, the scene untouched
    Damaged,     // the file ended early or held an impossible count: the scene keeps what came before
};

class BinSceneFile {
public:
    FILE* file = nullptr;      // the output while writing
    uint8_t copyTextures = 0;  // the writer gathers the map images into BIN_IMAGES_DIR
    uint32_t copyFailures = 0; // after Write: the map images that could not be gathered

    // Fills an empty scene from the file (through the path resolver). A
    // damaged file gets one stderr line naming it and what was wrong. What
    // the file makes the scene allocate (its arrays, the set-up's records of
    // them) comes from `budget`, the production's, which the file's bytes
    // join; without one the reader takes a budget of its own for this file.
    // A count it cannot hold is refused as damage is.
    BinReadResult Read(const char* fileName, Scene* scene, ReadBudget* budget = nullptr);

    // Writes the scene as it stands (a set-up scene: centred vertices, face
    // use counts). The file is written beside the output under a temporary
    // name and renamed over it only when all of it was written: on failure
    // the old file stays as it was, a stderr line says why and the result is
    // false. With copyTextures, each map image is copied into BIN_IMAGES_DIR
    // (which must exist) and a copy log is written as fileName + ".TXT"
    // (none for a scene without map images). A map whose image cannot be
    // copied keeps its own name, gets a stderr line with the reason and
    // counts in copyFailures; it does not stop the write.
    bool Write(const char* fileName, const Scene& scene);

    // Copies one file; never replaces an existing destination. True when all
    // of it was copied (a partial copy is removed); else `error`, when
    // given, holds the errno of the step that failed.
    static bool CopyTexture(const char* source, const char* destination, bool binary, int* error = nullptr);
};

// The map images a scene names (at most two per material), as the writer
// gathers them.
uint32_t CountMapImages(const Scene& scene);
