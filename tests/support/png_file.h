#pragma once
// PNG files for the pixel tests: frames the capture tool wrote, and plain
// one-colour pictures for productions.
#include "support/test_support.h"

#include <string>
#include <vector>

struct PngFrame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // bottom-up rows, as GL reads them
    Pixel At(int x, int y) const;    // origin bottom left; alpha 255
};

// An empty frame (width 0) when the file cannot be read as a PNG.
PngFrame ReadPngFile(const std::string& path);

// A width x height picture of one colour (0..255), creating the folders.
bool WriteSolidPng(const std::string& path, int width, int height, int r, int g, int b);
