#pragma once
// The data files a configuration names: whether each resolves through the
// player's path resolver, and what it holds.
#include "check.h"

#include <string>

// Resolves `name` (a file named by `file`:`line`); true with the path when it
// is a readable file, else a missing-file (or bad-file) finding naming what it
// is for and the near misses.
bool ResolveDataFile(ProductionCheck& check, const std::string& file, int line, const std::string& name,
                     const char* what, std::string* path);

// The line of an ASE text that names `quotedName` in double quotes, or 0.
int LineNaming(const std::string& text, const std::string& quotedName);

// An image the player decodes (layers, the loading screen, textures).
void CheckImageFile(ProductionCheck& check, const std::string& file, int line, const std::string& name,
                    const char* what);

// An ASE scene read as LOAD ESCENA_ASE reads it, its textures and flare
// image checked; the counts its events are measured against.
SceneFacts CheckAseScene(ProductionCheck& check, const std::string& file, int line, const std::string& name);

// A BIN scene read as LOAD ESCENA_BIN reads it, likewise.
SceneFacts CheckBinScene(ProductionCheck& check, const std::string& file, int line, const std::string& name);

// A particle file read as LOAD PARTICULAS reads it, its images checked.
void CheckParticleFile(ProductionCheck& check, const std::string& file, int line, const std::string& name);

// The music decoded as LOAD SOUND decodes it: its length in the check.
void CheckMusic(ProductionCheck& check, const std::string& file, int line, const std::string& name);
