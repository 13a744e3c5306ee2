#pragma once
// A small production laid out in a folder the way a user lays one out, for
// the tests that run one (the player, the capture tool, a Demo in-process).
#include "support/test_support.h"

#include <string>

// A red, self-lit, two-sided quad of 40 x 40 units in the middle of the
// view, seen through a camera whose five-sample track (30 frames a second)
// swings it from side to side while keeping it centred, and one omni light.
// Shown, the scene clears to (0.2, 0.4, 0.8).
extern const char* const kQuadSceneAse;

// The colours of a frame of that production, read back (0..255).
bool IsSceneBackground(const Pixel& p);  // the scene's clear colour
bool IsBlack(const Pixel& p);            // the frame's clear colour: no scene shown
bool IsRed(const Pixel& p);              // the quad

struct ProductionFiles {
    unsigned width = 320;
    unsigned height = 240;
    std::string sound;  // file for LOAD SOUND, relative to the folder ("a/b.wav"); "" for none
    std::string sceneName = "quad";
    std::string script;  // the text of data/script.txt
};

// Writes preconfig.txt (a windowed LOAD DISPLAY, LOAD SOUND when there is a
// sound, LOAD ESCENA_ASE of the quad scene, LOAD SCRIPT), the scene file and
// the script into `dir`. The configuration names files with backslashes, as
// productions made on Windows do. The sound file is the caller's to write.
void WriteProduction(const TempDir& dir, const ProductionFiles& files);
