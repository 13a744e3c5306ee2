// contact-sheet: lays captured frames out in a grid on one PNG, each with a
// caption under it. Used by scripts/contact-sheet.sh.
#include "glyphs.h"
#include "image.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static const char* const kUsage =
    "usage: contact-sheet OUT.png COLUMNS TITLE FRAME.png=CAPTION...\n"
    "Writes the frames, shrunk to 320 x 240, COLUMNS to a row under TITLE,\n"
    "each captioned, into OUT.png.\n";

int main(int argc, char** argv)
{
    if (argc < 5) {
        fputs(kUsage, stderr);
        return 2;
    }
    const std::string out = argv[1];
    const int columns = std::atoi(argv[2]);
    const std::string title = argv[3];
    // atoi gives 0 for text that is not a number, so this test also keeps a word from reaching the
    // division by columns below.
    if (columns < 1) {
        fprintf(stderr, "contact-sheet: COLUMNS must be a whole number above 0, not \"%s\"\n%s", argv[2], kUsage);
        return 2;
    }
    const int thumbW = 320, thumbH = 240, gap = 8, captionH = 22, titleH = 44;
    // The division rounds up so that a part-filled last row gets its height: 5 frames in 2 columns
    // make (5 + 1) / 2 = 3 rows.
    const int count = argc - 4, rows = (count + columns - 1) / columns;
    Image sheet(gap + columns * (thumbW + gap), titleH + rows * (thumbH + captionH + gap), Rgb{0.07f, 0.07f, 0.09f});
    TextStyle big;
    big.cell = 4;
    big.colour = {1.0f, 0.9f, 0.75f};
    DrawText(sheet, float(gap + 4), 8, title, big);
    TextStyle small;
    small.cell = 2;
    small.colour = {0.85f, 0.88f, 0.95f};
    for (int i = 0; i < count; ++i) {
        std::string arg = argv[4 + i];
        size_t equals = arg.find('=');
        // Only the first equals sign splits, so a caption may hold more of them; without one the
        // whole argument is the path.
        std::string file = arg.substr(0, equals), caption = equals == std::string::npos ? "" : arg.substr(equals + 1);
        Image frame(1, 1);
        // Saving comes after the loop, so one unreadable frame means no sheet is written.
        if (!Image::Load(file, &frame))
            return 1;
        int x = gap + (i % columns) * (thumbW + gap), y = titleH + (i / columns) * (thumbH + captionH + gap);
        sheet.Paste(frame.Shrunk(thumbW, thumbH), x, y);
        DrawText(sheet, float(x + 2), float(y + thumbH + 5), caption, small);
    }
    return sheet.Save(out) ? 0 : 1;
}
