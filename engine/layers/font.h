#pragma once
// The bitmap font: 256 glyphs cut from the 16 x 16 grid of one image, each a
// display list that draws a 16 x 16 pixel quad and moves the pen 10 pixels
// right. Its GL handles live in the Display (fontListBase, fontTexture).
#include <cstdint>

class Display;

// The font's glyph image, read when the display opens.
inline constexpr const char* FONT_IMAGE = "DATA\\texturas\\font.jpg";

class Font {
public:
    // Loads "DATA\texturas\font.jpg" (through the path resolver) and compiles
    // the 256 lists. A missing image is logged by the loader; the lists are
    // compiled all the same.
    static void Build(Display& display);

    // Draws `text` with its pen starting at (x, y), the lower-left corner of
    // the first glyph, in the 2D projection: byte c runs glyph
    // c - 32 + 128 * set. A set above 1 is taken as 1. The glyphs are added to
    // what lies under them, scaled by `intensity`. Leaves the 3D projection.
    static void Print(Display& display, int x, int y, const char* text, int set, float intensity);

    // When the display has no glyph image (the production has none), the one
    // built into the program; false, changing nothing, when it has one.
    static bool UseBuiltInGlyphs(Display& display);

    // Deletes the 256 lists (not the texture).
    static void Delete(Display& display);
};
