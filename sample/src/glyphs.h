// The sample's own 5 x 7 pixel typeface: the glyph sheet of the player's
// font and the lettering of the layer images.
#pragma once

#include "image.h"

#include <string>

struct TextStyle {
    float cell = 4;           // pixels per glyph cell
    float widen = 1;          // horizontal stretch, for pictures shown squeezed
    float spacing = 1;        // empty cells between letters
    Rgb colour{1, 1, 1};
    float glow = 0;           // strength of a soft halo around the strokes
    Rgb glowColour{1, 1, 1};
    bool italic = false;
};

// Width in pixels of `text` in `style`.
float TextWidth(const std::string& text, const TextStyle& style);
// Draws `text` with its top-left corner at (x, y), adding to what is there.
void DrawText(Image& image, float x, float y, const std::string& text, const TextStyle& style);
// Centred horizontally on cx.
void DrawTextCentred(Image& image, float cx, float y, const std::string& text, const TextStyle& style);

// The 256-glyph sheet of 16 x 16 cells of `cellPixels`: glyph i in column i % 16,
// row i / 16 from the top. Glyphs 0..127 are the codes 32..159 in a plain face,
// glyphs 128..255 the same codes in a bold, glowing face.
Image GlyphSheet(int cellPixels);
