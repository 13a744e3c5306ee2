// The sample's scenes, written as ASE files.
#pragma once

#include <string>

// Every scene loops after this many frames (at the scenes' 30 frames a second).
constexpr int kSceneFrames = 480;

// Writes data/escenas/plaza.ase, tunel.ase and ciudad.ase under `root`.
bool WriteScenes(const std::string& root);
