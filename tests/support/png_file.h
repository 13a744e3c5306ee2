#pragma once
// PNG files for the pixel tests: frames the capture tool wrote, and plain
// one-colour pictures for productions.
#include "support/png_frame.h"

#include <string>

using PngFrame = Image;

// An empty frame (width 0) when the file cannot be read as a PNG.
inline PngFrame ReadPngFile(const std::string& path) { return LoadPng(path); }

// A width x height picture of one colour (0..255), creating the folders.
bool WriteSolidPng(const std::string& path, int width, int height, int r, int g, int b);
