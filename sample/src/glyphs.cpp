/*
 * Turns text into coloured light added onto an Image. Each character is looked up in a table of 5
 * x 7 bitmaps, and every pixel near it is mapped back into glyph cells to measure how much of it
 * the strokes cover. Strings are first drawn on a black layer of their own, which can be blurred
 * into a halo before both are added to the picture. The glyph sheet skips that layer and draws its
 * characters straight into its cells.
 */
#include "glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The cell in column c of row r is rows[r * 5 + c], so blanks count too: a dropped space would
// shift every later cell by one.
struct Glyph {
    char code;
    const char* rows;  // seven rows of five cells, '#' inked
};

// clang-format off
const Glyph kGlyphs[] = {
    {'A', " ### #   ##   #######   ##   ##   #"}, {'B', "#### #   ##   ##### #   ##   ##### "},
    {'C', " ### #   ##    #    #    #   # ### "}, {'D', "#### #   ##   ##   ##   ##   ##### "},
    {'E', "######    #    #### #    #    #####"}, {'F', "######    #    #### #    #    #    "},
    {'G', " ### #   ##    # ####   ##   # ####"}, {'H', "#   ##   ##   #######   ##   ##   #"},
    {'I', " ###   #    #    #    #    #   ### "}, {'J', "  ###   #    #    #    # #  #  ##  "},
    {'K', "#   ##  # # #  ##   # #  #  # #   #"}, {'L', "#    #    #    #    #    #    #####"},
    {'M', "#   ### ### # ## # ##   ##   ##   #"}, {'N', "#   ###  ## # ##  ###   ##   ##   #"},
    {'O', " ### #   ##   ##   ##   ##   # ### "}, {'P', "#### #   ##   ##### #    #    #    "},
    {'Q', " ### #   ##   ##   ## # ##  #  ## #"}, {'R', "#### #   ##   ##### # #  #  # #   #"},
    {'S', " #####    #     ###     #    ##### "}, {'T', "#####  #    #    #    #    #    #  "},
    {'U', "#   ##   ##   ##   ##   ##   # ### "}, {'V', "#   ##   ##   ##   ##   # # #   #  "},
    {'W', "#   ##   ##   ##   ## # ## # # # # "}, {'X', "#   ##   # # #   #   # # #   ##   #"},
    {'Y', "#   ##   # # #   #    #    #    #  "}, {'Z', "#####    #   #   #   #   #    #####"},
    {'a', "           ###     # #####   # ####"}, {'b', "#    #    # ## ##  ##   ##   ##### "},
    {'c', "           ### #    #    #   # ### "}, {'d', "    #    # ## ##  ###   ##   # ####"},
    {'e', "           ### #   #######    ###  "}, {'f', "  ##  #  # #   ###   #    #    #   "},
    {'g', "      #####   ##   # ####    # ### "}, {'h', "#    #    # ## ##  ##   ##   ##   #"},
    {'i', "  #         ##    #    #    #   ###"}, {'j', "   #         ##    #    ##   # ### "},
    {'k', "#    #    #  # # #  ##   # #  #  # "}, {'l', " ##    #    #    #    #    #   ### "},
    {'m', "          ## # # # ## # ##   ##   #"}, {'n', "          # ## ##  ##   ##   ##   #"},
    {'o', "           ### #   ##   ##   # ### "}, {'p', "          #### #   ##### #    #    "},
    {'q', "           #####   # ####    #    #"}, {'r', "          # ## ##   #    #    #    "},
    {'s', "           ### #     ###     # ### "}, {'t', "  #    #   ###   #    #    #     ##"},
    {'u', "          #   ##   ##   ##  ## ## #"}, {'v', "          #   ##   ##   # # #   #  "},
    {'w', "          #   ##   ## # ## # # # # "}, {'x', "          #   # # #   #   # # #   #"},
    {'y', "          #   ##   # ####    # ### "}, {'z', "          #####   #   #   #   #####"},
    {'0', " ### #   ##  ### # ###  ##   # ### "}, {'1', "  #   ##    #    #    #    #   ### "},
    {'2', " ### #   #    #   #   #   #   #####"}, {'3', "#####   #   #     #     ##   # ### "},
    {'4', "   #   ##  # # #  ######   #    #  "}, {'5', "######    ####     #    ##   # ### "},
    {'6', "  ##  #   #    #### #   ##   # ### "}, {'7', "#####    #   #   #   #    #    #   "},
    {'8', " ### #   ##   # ### #   ##   # ### "}, {'9', " ### #   ##   # ####    #   #  ##  "},
    {'!', "  #    #    #    #    #         #  "}, {'"', " # #  # #  # #                     "},
    {'#', " # #  # # ##### # # ##### # #  # # "}, {'$', "  #   ##### #   ###   # #####   #  "},
    {'%', "##   ##  #   #   #   #   #  ##   ##"}, {'&', " ##  #  # # #   #   # # ##  #  ## #"},
    {'\'', "  #    #   #                       "}, {'(', "   #   #   #    #    #     #     # "},
    {')', " #     #     #    #    #   #   #   "}, {'*', "       #  # # # ### # # #  #       "},
    {'+', "       #    #  #####  #    #       "}, {',', "                     ##    #   #   "},
    {'-', "               #####               "}, {'.', "                          ##   ##  "},
    {'/', "         #   #   #   #   #         "}, {':', "      ##   ##         ##   ##      "},
    {';', "      ##   ##         ##    #   #  "}, {'<', "   #   #   #   #     #     #     # "},
    {'=', "          #####     #####          "}, {'>', " #     #     #     #   #   #   #   "},
    {'?', " ### #   #    #   #   #         #  "}, {'@', " ### #   #    # ## ## # ## # # ### "},
    {'[', " ###  #    #    #    #    #    ### "}, {'\\', "     #     #     #     #     #     "},
    {']', " ###    #    #    #    #    #  ### "}, {'^', "  #   # # #   #                    "},
    {'_', "                              #####"}, {'`', " #     #     #                     "},
    {'{', "   #   #    #   #     #    #     # "}, {'|', "  #    #    #    #    #    #    #  "},
    {'}', " #     #    #     #   #    #   #   "}, {'~', "      #   # # #   #                "},
};
// clang-format on

const char* Rows(unsigned char c)
{
    // Both sides are compared as unsigned char, because plain char may be signed and would then
    // never equal a code above 127.
    for (const Glyph& g : kGlyphs)
        if (static_cast<unsigned char>(g.code) == c)
            return g.rows;
    // Characters without a bitmap, the space among them, end here and leave no ink.
    return nullptr;
}

// Coverage in 0..1 of the glyph's strokes over the pixel whose top-left corner is (u, v)
// in glyph cells, `px` cells wide, sampled 4 x 4; a bold face grows every stroke.
float Coverage(const char* rows, float u, float v, float px, bool bold)
{
    if (!rows)
        return 0;
    // Growth applies on both sides, so a bold stroke one cell wide covers 1.4 cells.
    float grow = bold ? 0.2f : 0.0f;
    float sum = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            // Samples sit at the centres of a 4 x 4 subdivision: with px = 0.25 the first is
            // 0.03125 cells in from the corner, the next 0.09375.
            float x = u + (sx + 0.5f) * px / 4, y = v + (sy + 0.5f) * px / 4;
            bool inked = false;
            // Visits just the cells whose grown square can reach the sample. For y = 2.9 and a
            // growth of 0.2 that is rows 2 and 3; without growth it is row 2 alone. The limits
            // 0..6 and 0..4 keep the index inside the bitmap, and a sample well outside gives an
            // empty range.
            for (int row = std::max(0, int(std::floor(y - grow))); row <= std::min(6, int(std::floor(y + grow))); ++row)
                for (int col = std::max(0, int(std::floor(x - grow))); col <= std::min(4, int(std::floor(x + grow))); ++col)
                    if (x >= -grow && y >= -grow && rows[row * 5 + col] == '#')
                        inked = true;
            sum += inked ? 1.0f : 0.0f;
        }
    return sum / 16.0f;
}

// Works backwards from picture to glyph: each pixel of a box around the character is converted to
// cell coordinates and shaded by its coverage, so fractional positions and sizes need no special
// handling.
void DrawGlyph(Image& image, float x, float y, unsigned char c, float cell, float widen, Rgb colour, bool italic, bool bold)
{
    const char* rows = Rows(c);
    if (!rows)
        return;
    // The box is wider than the five cells of a letter because italics lean out of it: the top
    // right corner moves from 5 to 6.26 cells, still inside the 8 allowed.
    int x0 = int(std::floor(x - cell * widen)), x1 = int(std::ceil(x + 8 * cell * widen));
    int y0 = int(std::floor(y - cell)), y1 = int(std::ceil(y + 8 * cell));
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            float v = (py - y) / cell;
            // The shift falls from 1.26 cells at the top (v = 0) to none at the foot (v = 7), so
            // slanted letters keep their place on the baseline.
            float slant = italic ? (7.0f - v) * 0.18f : 0.0f;
            // Subtracting the slant looks further left in the bitmap, which moves the ink to the
            // right.
            float u = (px - x) / (cell * widen) - slant;
            float cover = Coverage(rows, u, v, 1.0f / cell, bold);
            if (cover > 0)
                image.Add(px, py, colour * cover);
        }
}

}  // namespace

// Must use the same advance per byte as DrawText, or centred text drifts. The gap after the last
// letter is taken off: three letters in the default style measure (3 * 6 - 1) * 4 = 68 pixels.
float TextWidth(const std::string& text, const TextStyle& style)
{
    // Without this an empty string would come out as minus one gap.
    if (text.empty())
        return 0;
    return (float(text.size()) * (5 + style.spacing) - style.spacing) * style.cell * style.widen;
}

void DrawText(Image& image, float x, float y, const std::string& text, const TextStyle& style)
{
    // A separate layer lets the blur see these strokes alone, not the picture beneath; having the
    // same size, it shares the picture's coordinates.
    Image ink(image.Width(), image.Height());
    float pen = x;
    for (unsigned char c : text) {
        DrawGlyph(ink, pen, y, c, style.cell, style.widen, style.colour, style.italic, false);
        // The pen moves on even when nothing was drawn, which is what makes a space. The loop goes
        // byte by byte, so a multi-byte UTF-8 character takes several blank places.
        pen += (5 + style.spacing) * style.cell * style.widen;
    }
    if (style.glow > 0) {
        // The radius follows the letter size, 3 pixels for a cell of 4. Small cells would truncate
        // to 0, which blurs nothing, hence the minimum of 1.
        Image halo = ink.Blurred(std::max(1, int(style.cell * 0.9f)));
        for (int py = 0; py < image.Height(); ++py)
            for (int px = 0; px < image.Width(); ++px) {
                const Rgb& h = halo.At(px, py);
                // The halo takes only its strength from the ink, as the mean of the channels; its
                // hue comes from glowColour.
                float level = (h.r + h.g + h.b) / 3.0f;
                image.Add(px, py, style.glowColour * (level * style.glow));
            }
    }
    image.AddImage(ink, 1.0f);
}

void DrawTextCentred(Image& image, float cx, float y, const std::string& text, const TextStyle& style)
{
    DrawText(image, cx - TextWidth(text, style) / 2, y, text, style);
}

Image GlyphSheet(int cellPixels)
{
    Image sheet(16 * cellPixels, 16 * cellPixels);
    // The glyph quads are drawn 16 pixels wide with a 10-pixel advance: the letter
    // takes the left 10/16 of its cell and 14/16 of its height.
    float cell = cellPixels * 1.75f / 16.0f;
    for (int i = 0; i < 256; ++i) {
        // The 128 codes run twice, plain then bold: sheet glyphs 33 and 161 are both code 65, 'A'.
        // Codes without a bitmap leave their cells black.
        unsigned char code = static_cast<unsigned char>(32 + (i % 128));
        bool bold = i >= 128;
        // With 64-pixel cells a glyph cell is 7 pixels and this margin 2.8, so the letter ends at
        // 37.8, within the 40 pixels of the advance.
        float x = float((i % 16) * cellPixels) + cellPixels * 0.7f / 16.0f;
        float y = float((i / 16) * cellPixels) + cellPixels * 1.0f / 16.0f;
        Rgb colour = bold ? Rgb{1.0f, 0.85f, 0.45f} : Rgb{1, 1, 1};
        DrawGlyph(sheet, x, y, code, cell, 1, colour, false, bold);
    }
    return sheet;
}
