// The sample's pictures: scene textures, the glyph sheet, the flare and the layer images.
#pragma once

#include <string>

// Writes every picture under `root` (the production folder); false when one fails.
bool WritePictures(const std::string& root);
