#pragma once
// The scene subsystem's verbs for the hubs and tools: read a scene file into
// a new Scene, write a scene as a BIN file, release a scene.
#include <cstdint>

class ReadBudget;
class Scene;

// A new Scene filled from an ASE file (not yet set up for drawing). A file
// that cannot be opened ends the program (EXIT_MISSING_FILE). What it
// allocates comes from `budget` (the production's), or without one from a
// budget of its own.
Scene* ReadAseScene(const char* fileName, ReadBudget* budget = nullptr);

// A new Scene filled from a BIN file (not yet set up for drawing). A file
// that cannot be opened ends the program (EXIT_MISSING_FILE); a damaged one
// gives a stderr line and the part of the scene read before the damage.
// Its memory comes from `budget` as the ASE reader's does.
Scene* ReadBinScene(const char* fileName, ReadBudget* budget = nullptr);

// Writes a set-up scene (centred, face uses counted) as a BIN file, replacing
// `fileName` only once the whole file is written. With copyTextures the map
// images are gathered into "data\texturas\scenes" (relative to the working
// folder, which must hold it) and the maps name the copies; a copy log goes
// to fileName + ".TXT". False, with a stderr line, when the file could not
// be written (the old one is then left as it was). `failedCopies`, when
// given, gets the number of images that could not be gathered (each named
// on stderr with its reason; its map keeps its own name).
bool WriteBinScene(const Scene& scene, const char* fileName, bool copyTextures, uint32_t* failedCopies = nullptr);

// The map images the scene names: what --copy-textures would gather.
uint32_t SceneMapImageCount(const Scene& scene);

// Unloads and destroys a scene; null is harmless.
void ReleaseScene(Scene* scene);
