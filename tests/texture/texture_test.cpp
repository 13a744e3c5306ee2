/*
 * Checks texture loading from file to screen. The tests write small images into a TempDir, load
 * them with TextureLoader or a Texture record, and compare GL state, texels, drawn pixels, log
 * lines and texture names with what is expected. Images are mostly two-coloured, lower half
 * against upper half, so that a flipped or skewed upload shows. One GL context serves the whole
 * program, so the tests delete their textures and reset the state they disturb. The count of
 * decoded pixels also runs on from test to test.
 */
#include "platform/texture.h"
#include "support/test_support.h"

#include <FreeImage.h>
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// A difference of 3 in 255 leaves room for rounding in rescaling, filtering and the frame buffer.
// Alpha is not compared.
void ExpectNear(const Pixel& p, const Rgb& want, const char* where)
{
    SCOPED_TRACE(where);
    EXPECT_NEAR(p.r, want.r, 3);
    EXPECT_NEAR(p.g, want.g, 3);
    EXPECT_NEAR(p.b, want.b, 3);
}

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 is 8. Zero would pass that test,
// hence v > 0.
bool IsPowerOfTwo(GLint v) { return v > 0 && (v & (v - 1)) == 0; }

// Fills scanline y of an 8, 24 or 32-bit bitmap (scanline 0 is the bottom).
void FillRow(FIBITMAP* bmp, unsigned y, const std::function<void(BYTE*)>& pixel)
{
    unsigned bytes = FreeImage_GetBPP(bmp) / 8;
    // The row's address comes from FreeImage because rows are padded to 4 bytes; width times pixel
    // size would miss the next row.
    BYTE* line = FreeImage_GetScanLine(bmp, int(y));
    for (unsigned x = 0; x < FreeImage_GetWidth(bmp); ++x)
        pixel(line + x * bytes);
}

// Takes over the bitmap and unloads it even when saving fails, so the caller must not touch it
// afterwards.
std::string Save(FIBITMAP* bmp, const std::string& path, FREE_IMAGE_FORMAT format = FIF_PNG)
{
    bool ok = FreeImage_Save(format, bmp, path.c_str(), 0);
    FreeImage_Unload(bmp);
    EXPECT_TRUE(ok) << path;
    return path;
}

// An 8-bit image whose bottom half uses palette index 1 and top half index 2.
FIBITMAP* EightBit(unsigned w, unsigned h)
{
    // Only the indices are written here; the caller sets palette entries 1 and 2 before saving.
    FIBITMAP* bmp = FreeImage_Allocate(int(w), int(h), 8);
    for (unsigned y = 0; y < h; ++y)
        FillRow(bmp, y, [&](BYTE* p) { *p = y < h / 2 ? 1 : 2; });
    return bmp;
}

// Rows 0 to h / 2 - 1 get the bottom colour, the others the top one, so an odd height gives the
// extra row to the top. The two alphas count only at 32 bits per pixel.
FIBITMAP* TrueColour(unsigned w, unsigned h, unsigned bpp, Rgb bottom, Rgb top, BYTE bottomAlpha, BYTE topAlpha)
{
    FIBITMAP* bmp = FreeImage_Allocate(int(w), int(h), int(bpp), FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    for (unsigned y = 0; y < h; ++y) {
        const Rgb& c = y < h / 2 ? bottom : top;
        BYTE a = y < h / 2 ? bottomAlpha : topAlpha;
        FillRow(bmp, y, [&](BYTE* p) {
            // FreeImage's index constants follow the platform's byte order, which is blue first on
            // little-endian machines.
            p[FI_RGBA_RED] = BYTE(c.r);
            p[FI_RGBA_GREEN] = BYTE(c.g);
            p[FI_RGBA_BLUE] = BYTE(c.b);
            if (bpp == 32)
                p[FI_RGBA_ALPHA] = a;
        });
    }
    return bmp;
}

// What the file decodes to before the loader sees it, so that each case
// really exercises the conversion it is named after.
void ExpectDecodesAs(const std::string& path, FREE_IMAGE_COLOR_TYPE colourType, unsigned bpp)
{
    FIBITMAP* bmp = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
    // A failed ASSERT leaves only this helper; the calling lambda goes on and returns its path.
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(FreeImage_GetColorType(bmp), colourType);
    EXPECT_EQ(FreeImage_GetBPP(bmp), bpp);
    FreeImage_Unload(bmp);
}

// Draws the texture over the whole 320 x 240 window, t = 0 at the bottom,
// blended by its alpha over black.
void DrawQuad(GLuint name)
{
    // Opens the window if no test has done so yet; the viewport below assumes its default 320 x
    // 240.
    TestDisplay();
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // A texture without an alpha channel samples as alpha 1 and hides the black completely. If the
    // loader kept the file's alpha, the transparent half of the 32-bit case would come out black.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    // Modulating with the white set below leaves the texture's colours unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glEnd();
    // Puts back the depth test and culling that TestDisplay had switched on.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

// Window pixel that samples mostly the edge texel `i` (0 or n - 1) of `n`,
// a quarter texel inward so that repeat-wrapping does not mix in the far edge.
int TexelPixel(int i, int n, int windowSide)
{
    // For 8 texels across 320 pixels, texel 0 gives 0.75 / 8 * 320 = 30 and texel 7 gives 7.25 / 8
    // * 320 = 290. The texel centres lie at 20 and 300, so both points are 10 pixels inward.
    double at = i + 0.5 + (i == 0 ? 0.25 : -0.25);
    return int(at / n * windowSide);
}

// GL names come from a counter here; a kept probe before and after an
// operation shows whether it took a name.
GLuint ProbeName()
{
    GLuint probe = 0;
    glGenTextures(1, &probe);
    return probe;
}

// `make` writes the image into the folder and returns its path; `bottom` and `top` are the colours
// the drawn texture must show in its lower and upper half.
struct ImageCase {
    const char* what;
    std::function<std::string(const TempDir&)> make;
    Rgb bottom, top;
};

}  // namespace

TEST(TextureLoader, ImagesLoadAsRgbBottomRowFirst)
{
    TestDisplay();
    const std::vector<ImageCase> cases = {
        {"palettised",
         [](const TempDir& dir) {
             FIBITMAP* bmp = EightBit(8, 8);
             RGBQUAD* pal = FreeImage_GetPalette(bmp);
             pal[1].rgbRed = 200, pal[1].rgbGreen = 40, pal[1].rgbBlue = 10;
             pal[2].rgbRed = 10, pal[2].rgbGreen = 60, pal[2].rgbBlue = 220;
             std::string path = Save(bmp, dir.File("palette.png"));
             ExpectDecodesAs(path, FIC_PALETTE, 8);
             return path;
         },
         {200, 40, 10}, {10, 60, 220}},
        {"greyscale",
         [](const TempDir& dir) {
             FIBITMAP* bmp = FreeImage_Allocate(8, 8, 8);  // linear grey palette
             // In a linear grey palette the index is the grey level, so 50 and 200 come back as
             // equal red, green and blue.
             for (unsigned y = 0; y < 8; ++y)
                 FillRow(bmp, y, [&](BYTE* p) { *p = y < 4 ? 50 : 200; });
             std::string path = Save(bmp, dir.File("grey.png"));
             ExpectDecodesAs(path, FIC_MINISBLACK, 8);
             return path;
         },
         {50, 50, 50}, {200, 200, 200}},
        {"32-bit with a transparent bottom half",
         [](const TempDir& dir) {
             // The bottom half has alpha 0 but a real colour, and that colour is what must be
             // drawn.
             std::string path = Save(TrueColour(8, 8, 32, {255, 128, 0}, {0, 128, 255}, 0, 255), dir.File("alpha.png"));
             ExpectDecodesAs(path, FIC_RGBALPHA, 32);
             return path;
         },
         {255, 128, 0}, {0, 128, 255}},
        {"300 x 200",
         [](const TempDir& dir) {
             return Save(TrueColour(300, 200, 24, {0, 255, 0}, {255, 0, 255}, 0, 0), dir.File("wide.png"));
         },
         {0, 255, 0}, {255, 0, 255}},
        {"12 x 16 (only the width is rescaled)",
         [](const TempDir& dir) {
             return Save(TrueColour(12, 16, 24, {30, 200, 90}, {220, 220, 40}, 0, 0), dir.File("narrow.png"));
         },
         {30, 200, 90}, {220, 220, 40}},
        {"16 x 10 (only the height is rescaled)",
         [](const TempDir& dir) {
             return Save(TrueColour(16, 10, 24, {90, 30, 200}, {40, 220, 220}, 0, 0), dir.File("flat.png"));
         },
         {90, 30, 200}, {40, 220, 220}},
        {"rows stored top first in the file, width 5 (padded rows)",
         [](const TempDir& dir) {
             // PPM stores the top row first, so rows 0 and 1 make the blue upper half. The
             // explicit length 3 is needed because the pixels contain NUL bytes. In memory a row
             // takes 5 x 3 = 15 bytes, padded to 16.
             std::string ppm = "P6\n5 4\n255\n";
             for (int row = 0; row < 4; ++row)
                 for (int x = 0; x < 5; ++x)
                     ppm += row < 2 ? std::string("\x00\x00\xff", 3) : std::string("\xff\x00\x00", 3);
             dir.Write("rows.ppm", ppm);
             return dir.File("rows.ppm");
         },
         {255, 0, 0}, {0, 0, 255}},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("tex");
        std::string path = c.make(dir);
        // Installed after the file is made, so that only lines from the load itself are recorded.
        LogRecorder log;
        TextureLoader loader;
        GLuint name = loader.LoadTexture(path.c_str(), 0);
        ASSERT_NE(name, 0u);
        EXPECT_TRUE(log.Lines().empty());

        // alphaBits starts at -1 because 0 is the expected answer: a query that wrote nothing must
        // not pass.
        GLint bound = 0, width = 0, height = 0, alphaBits = -1, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), name);  // left bound
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        // These queries read the bound texture and so depend on the loader having left it bound.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_TRUE(IsPowerOfTwo(width)) << width;
        EXPECT_TRUE(IsPowerOfTwo(height)) << height;
        EXPECT_EQ(alphaBits, 0);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
        EXPECT_EQ(wrapS, GL_REPEAT);
        EXPECT_EQ(wrapT, GL_REPEAT);
        // The whole chain down to 1 x 1 exists.
        int levels = 0;
        // Counts the halvings of the longer side: 16 x 16 passes 16, 8, 4 and 2, so level 4 is the
        // 1 x 1 one.
        for (GLint s = width > height ? width : height; s > 1; s /= 2)
            ++levels;
        GLint last = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &last);
        EXPECT_EQ(last, 1);

        DrawQuad(name);
        // Heights 60 and 180 are the middles of the two halves, away from the border where
        // filtering mixes the colours.
        ExpectNear(ReadPixel(160, 60), c.bottom, "bottom quarter");
        ExpectNear(ReadPixel(160, 180), c.top, "top quarter");
        // The outermost texel rows and columns keep the image's colours
        // (checked where the quad magnifies, so that one texel covers pixels).
        if (width > 64 || height > 64) {
            // The `continue` skips the delete at the end of the loop, so the texture has to go
            // here.
            glDeleteTextures(1, &name);
            continue;
        }
        ExpectNear(ReadPixel(160, TexelPixel(0, height, 240)), c.bottom, "bottom texel row");
        ExpectNear(ReadPixel(160, TexelPixel(height - 1, height, 240)), c.top, "top texel row");
        // Both column checks are made at height 60, inside the lower half, and so expect the
        // bottom colour.
        ExpectNear(ReadPixel(TexelPixel(0, width, 320), 60), c.bottom, "left texel column");
        ExpectNear(ReadPixel(TexelPixel(width - 1, width, 320), 60), c.bottom, "right texel column");
        glDeleteTextures(1, &name);
    }
}

// Rows of a 2-pixel-wide image are padded from 6 to 8 bytes; whatever unpack
// state another user left must neither skew them nor be changed.
TEST(TextureLoader, UploadIgnoresAndKeepsTheUnpackState)
{
    TestDisplay();
    TempDir dir("tex");
    std::string ppm = "P6\n2 4\n255\n";
    // The file's first two rows are green and are the image's top; the magenta rows are its
    // bottom.
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 2; ++x)
            ppm += row < 2 ? std::string("\x00\xff\x00", 3) : std::string("\xff\x00\xff", 3);
    dir.Write("thin.ppm", ppm);
    // If the upload used these values, it would read rows 9 bytes apart (3 pixels of 3 bytes) and
    // start 9 bytes in, where the image has rows 8 bytes apart from its start.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 3);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 1);
    TextureLoader loader;
    GLuint name = loader.LoadTexture(dir.File("thin.ppm").c_str(), 0);
    GLint alignment = 0, rowLength = 0, skipRows = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    // GL's defaults go back before the first check, since a failing ASSERT would leave the test
    // and hand the odd state to the next one.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    EXPECT_EQ(alignment, 1);
    EXPECT_EQ(rowLength, 3);
    EXPECT_EQ(skipRows, 1);
    ASSERT_NE(name, 0u);
    DrawQuad(name);
    // All four corners are read: a wrong row stride shifts the colours sideways as well as up or
    // down.
    ExpectNear(ReadPixel(TexelPixel(0, 2, 320), TexelPixel(0, 4, 240)), {255, 0, 255}, "bottom left");
    ExpectNear(ReadPixel(TexelPixel(1, 2, 320), TexelPixel(0, 4, 240)), {255, 0, 255}, "bottom right");
    ExpectNear(ReadPixel(TexelPixel(0, 2, 320), TexelPixel(3, 4, 240)), {0, 255, 0}, "top left");
    ExpectNear(ReadPixel(TexelPixel(1, 2, 320), TexelPixel(3, 4, 240)), {0, 255, 0}, "top right");
    glDeleteTextures(1, &name);
}

// Every level of the chain is the average of the 2 x 2 (or 2 x 1) texels of
// the level above, a different colour in each texel; images 1, 2 or 4 pixels
// wide have levels whose rows are not a multiple of 4 bytes.
TEST(TextureLoader, EachMipmapLevelAveragesTheLevelAbove)
{
    TestDisplay();
    // The sides are powers of two, so no rescaling alters level 0 and it can be compared exactly.
    // 2 x 8 goes through 1 x 4 and 1 x 2, where only the height is still halved.
    const int sizes[][2] = {{4, 4}, {2, 8}, {1, 4}, {16, 32}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        TempDir dir("tex");
        std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // With x up to 15 and y up to 31, red ends at 130 and green at 33, so neither
                // wraps. Blue does: x = 3, y = 2 gives 111 + 182 = 293, stored as 37.
                ppm += char(40 + 6 * x);
                ppm += char(250 - 7 * y);
                ppm += char((x * 37 + y * 91) % 256);
            }
        dir.Write("levels.ppm", ppm);
        TextureLoader loader;
        GLuint name = loader.LoadTexture(dir.File("levels.ppm").c_str(), 0);
        ASSERT_NE(name, 0u);

        // The levels as GL holds them, RGB, rows bottom first.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        // The default alignment of 4 would pad a 3-byte row to 4 and write past buffers sized for
        // tight rows. The surrounding push and pop restore the setting.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<std::vector<unsigned char>> levels;
        std::vector<std::array<int, 2>> sides;
        for (int level = 0;; ++level) {
            GLint lw = 0, lh = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &lw);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &lh);
            // A level that was never defined reports size 0, which ends the chain.
            if (lw == 0 || lh == 0)
                break;
            levels.emplace_back(size_t(lw) * lh * 3);
            sides.push_back({lw, lh});
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, levels.back().data());
        }
        glPopClientAttrib();
        glDeleteTextures(1, &name);

        ASSERT_FALSE(levels.empty());
        // The extra parentheses keep the macro from splitting its argument at the commas.
        ASSERT_EQ(sides[0], (std::array<int, 2>{w, h}));
        for (int y = 0; y < h; ++y)  // level 0 is the image, its top row last
            for (int x = 0; x < w; ++x) {
                // The file's row y is GL's row h - 1 - y: in a 4 x 4 image, x = 1 of the top row
                // starts at byte (3 * 4 + 1) * 3 = 39.
                const unsigned char* t = &levels[0][(size_t(h - 1 - y) * w + x) * 3];
                ASSERT_EQ(t[0], 40 + 6 * x) << x << ", " << y;
                ASSERT_EQ(t[1], 250 - 7 * y) << x << ", " << y;
                ASSERT_EQ(t[2], (x * 37 + y * 91) % 256) << x << ", " << y;
            }
        ASSERT_EQ(sides.back(), (std::array<int, 2>{1, 1}));
        // Each level is compared with the level GL holds above it, not with the source image, so
        // rounding does not add up along the chain.
        for (size_t l = 1; l < levels.size(); ++l) {
            const int aw = sides[l - 1][0], ah = sides[l - 1][1], lw = sides[l][0], lh = sides[l][1];
            ASSERT_EQ(lw, aw > 1 ? aw / 2 : 1);
            ASSERT_EQ(lh, ah > 1 ? ah / 2 : 1);
            for (int y = 0; y < lh; ++y)
                for (int x = 0; x < lw; ++x)
                    for (int c = 0; c < 3; ++c) {
                        // In the 4 x 4 image, red at x = 2 and 3 is 52 and 58, so texel x = 1 of
                        // the next level must be about 55. A side already down to 1 gives one
                        // texel in its direction, and `count` is then 2, not 4.
                        int sum = 0, count = 0;
                        for (int dy = 0; dy < (ah > 1 ? 2 : 1); ++dy)
                            for (int dx = 0; dx < (aw > 1 ? 2 : 1); ++dx, ++count)
                                sum += levels[l - 1][(size_t((ah > 1 ? 2 * y : y) + dy) * aw +
                                                      (aw > 1 ? 2 * x : x) + dx) * 3 + c];
                        // A tolerance of 1 accepts averages that are rounded as well as those cut
                        // to whole numbers.
                        EXPECT_NEAR(levels[l][(size_t(y) * lw + x) * 3 + c], double(sum) / count, 1.0)
                            << "level " << l << " texel " << x << ", " << y << " channel " << c;
                    }
        }
    }
}

TEST(TextureLoader, FileNamesGoThroughThePathResolver)
{
    TestDisplay();
    TempDir dir("tex");
    // Writing a file creates the folder, which saving an image into it would not do.
    dir.Write("Texturas/.keep", "");
    Save(TrueColour(4, 4, 24, {0, 0, 255}, {0, 0, 255}, 0, 0), dir.File("Texturas/Stone.PNG"));
    // Separators and letter case both differ from the file on disk, which a case-sensitive file
    // system would not match by itself.
    std::string dataName = dir.Path() + "\\TEXTURAS\\stone.png";
    LogRecorder log;
    TextureLoader loader;
    GLuint name = loader.LoadTexture(dataName.c_str(), 0);
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(log.Lines().empty());
    glDeleteTextures(1, &name);
}

TEST(TextureLoader, FailuresLogOneLineAndConsumeNoTextureName)
{
    TestDisplay();
    TempDir dir("tex");
    // The extension promises a PNG, but the contents are plain text.
    dir.Write("notes.png", "these are not the pixels you are looking for\n");
    // A float greyscale map decodes, but has no 24-bit form.
    std::string pfm = "Pf\n2 2\n-1.0\n";
    float values[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // The header's negative scale declares little-endian values, so the floats can be appended as
    // such a machine holds them.
    pfm.append(reinterpret_cast<const char*>(values), sizeof values);
    dir.Write("height.pfm", pfm);
    {
        FIBITMAP* decoded = FreeImage_Load(FreeImage_GetFileType(dir.File("height.pfm").c_str(), 0),
                                           dir.File("height.pfm").c_str(), 0);
        ASSERT_NE(decoded, nullptr);
        // Confirms the premise: the file does decode, so the failure expected below comes from the
        // conversion and not from reading it.
        EXPECT_EQ(FreeImage_GetImageType(decoded), FIT_FLOAT);
        FreeImage_Unload(decoded);
    }

    // A load that works takes exactly one name between two probes.
    {
        std::string good = Save(TrueColour(4, 4, 24, {1, 2, 3}, {1, 2, 3}, 0, 0), dir.File("good.png"));
        GLuint before = ProbeName();
        TextureLoader loader;
        GLuint name = loader.LoadTexture(good.c_str(), 0);
        GLuint after = ProbeName();
        // If the first probe is 7, the texture is 8 and the second probe 9. None is deleted in
        // between, as a freed name could be handed out again.
        EXPECT_EQ(name, before + 1);
        EXPECT_EQ(after, before + 2);
        GLuint all[] = {before, name, after};
        glDeleteTextures(3, all);
    }

    // Three ways to fail: contents that are no image, a file that does not exist, and an image
    // that cannot be converted.
    const std::string names[] = {dir.File("notes.png"), dir.File("missing.jpg"), dir.File("height.pfm")};
    for (const std::string& file : names) {
        SCOPED_TRACE(file);
        GLuint before = ProbeName();
        // A new recorder empties the shared list, so each file has to produce exactly one line of
        // its own.
        LogRecorder log;
        TextureLoader loader;
        EXPECT_EQ(loader.LoadTexture(file.c_str(), 1), 0u);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "-> [IMAGE LOADER] Error cargando la textura [ " + file + " ].\n");
        GLuint after = ProbeName();
        // The probes are neighbours, so the failed load between them took no name.
        EXPECT_EQ(after, before + 1);
        glDeleteTextures(1, &before);
        glDeleteTextures(1, &after);
    }

    LogRecorder log;
    TextureLoader loader;
    // A null name is reported with a message of its own, as there is no file to quote.
    EXPECT_EQ(loader.LoadTexture(nullptr, 0), 0u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "-> [IMAGE LOADER] Error, nombre fichero nulo.\n");
}

TEST(TextureLoader, SphereMapSetUpOnBothUnitsLeavesUnitZeroActive)
{
    TestDisplay();
    TempDir dir("tex");
    std::string path = Save(TrueColour(4, 4, 24, {9, 9, 9}, {9, 9, 9}, 0, 0), dir.File("env.png"));
    auto resetUnits = [] {
        // Unit 1 comes first so that unit 0 is left active. GL_EYE_LINEAR is GL's initial mode and
        // differs from the one the loader should set.
        for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
            glActiveTextureARB(unit);
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        }
    };
    auto modeOn = [](GLenum unit, GLenum coord) {
        // Leaves `unit` active; the binding and enable queries in the loop further down rely on
        // that.
        glActiveTextureARB(unit);
        GLint mode = 0;
        glGetTexGeniv(coord, GL_TEXTURE_GEN_MODE, &mode);
        return mode;
    };
    TextureLoader loader;

    // Any byte other than 1 leaves generation alone.
    resetUnits();
    GLuint plain = loader.LoadTexture(path.c_str(), 2);
    ASSERT_NE(plain, 0u);
    EXPECT_EQ(modeOn(GL_TEXTURE0_ARB, GL_S), GL_EYE_LINEAR);
    EXPECT_EQ(modeOn(GL_TEXTURE1_ARB, GL_T), GL_EYE_LINEAR);

    resetUnits();
    glActiveTextureARB(GL_TEXTURE1_ARB);  // start from the other unit
    GLuint name = loader.LoadTexture(path.c_str(), 1);
    ASSERT_NE(name, 0u);
    GLint active = 0;
    // Read before the first modeOn call, which would change the active unit itself.
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
        SCOPED_TRACE(unit == GL_TEXTURE0_ARB ? "unit 0" : "unit 1");
        EXPECT_EQ(modeOn(unit, GL_S), GL_SPHERE_MAP);
        EXPECT_EQ(modeOn(unit, GL_T), GL_SPHERE_MAP);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), name);
        // Configured only: the material set-up switches it on.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    }
    // The bindings are per unit, so each unit is cleared in turn, ending with unit 0 active as
    // other tests expect.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    resetUnits();
    glDeleteTextures(1, &plain);
    glDeleteTextures(1, &name);
}

TEST(Texture, RecordLoadsOnceAndBindsOnlyWhenLoaded)
{
    TestDisplay();
    TempDir dir("tex");
    std::string first = Save(TrueColour(4, 4, 24, {255, 0, 0}, {255, 0, 0}, 0, 0), dir.File("first.png"));
    std::string second = Save(TrueColour(4, 4, 24, {0, 255, 0}, {0, 255, 0}, 0, 0), dir.File("second.png"));
    // Tells what is bound on the active unit only.
    auto bound = [] {
        GLint b = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &b);
        return GLuint(b);
    };
    LogRecorder log;

    // An empty name stays not loaded, and binding it keeps what was bound.
    Texture empty;
    // A texture of the test's own gives the binding a known non-zero value, so that a Bind that
    // does nothing can be told from one that binds 0.
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    empty.Load();
    EXPECT_EQ(empty.loaded, 0);
    EXPECT_EQ(empty.glName, 0u);
    empty.Bind();
    EXPECT_EQ(bound(), other);

    Texture t;
    t.SetFileAndLoad(first.c_str());
    ASSERT_EQ(t.loaded, 1);
    ASSERT_NE(t.glName, 0u);
    GLuint loadedName = t.glName;
    // Unbound first, as the load may have left the texture bound and Bind would then prove
    // nothing.
    glBindTexture(GL_TEXTURE_2D, 0);
    t.Bind();
    EXPECT_EQ(bound(), loadedName);
    DrawQuad(t.glName);
    ExpectNear(ReadPixel(160, 120), {255, 0, 0}, "first image");

    // A new name on a loaded record is stored but not loaded.
    GLuint before = ProbeName();
    t.SetFileAndLoad(second.c_str());
    // The record now names the second file while its texture is still the first one's.
    EXPECT_STREQ(t.fileName, second.c_str());
    EXPECT_EQ(t.glName, loadedName);
    GLuint after = ProbeName();
    EXPECT_EQ(after, before + 1);
    glDeleteTextures(1, &before);
    glDeleteTextures(1, &after);

    // A failed load is final: loaded with name 0, one line, no retry.
    Texture bad;
    bad.SetFileAndLoad(dir.File("nothing.png").c_str());
    bad.Load();
    EXPECT_EQ(bad.loaded, 1);
    EXPECT_EQ(bad.glName, 0u);
    // The recorder has run since the start of the test, so this also shows that the empty name and
    // the two good calls logged nothing.
    EXPECT_EQ(log.Lines().size(), 1u);
    glBindTexture(GL_TEXTURE_2D, other);
    bad.Bind();
    // Unlike the empty record, this one counts as loaded, so Bind does act and binds its name 0.
    EXPECT_EQ(bound(), 0u);

    // A name longer than the record holds is cut at 255 characters.
    Texture longName;
    std::string tooLong(300, 'a');
    longName.SetFileAndLoad(tooLong.c_str());
    EXPECT_EQ(strlen(longName.fileName), 255u);
    EXPECT_EQ(longName.loaded, 1);

    // The sphere-map flag reaches the loader.
    Texture env;
    // Must be set before the file name, since SetFileAndLoad loads at once.
    env.sphereMap = 1;
    glActiveTextureARB(GL_TEXTURE1_ARB);
    // Clears what an earlier load may have set on unit 1. The first image is still held by `t`, so
    // the sphere map has to be set up even when the file's texture is shared.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    env.SetFileAndLoad(first.c_str());
    glActiveTextureARB(GL_TEXTURE1_ARB);
    GLint mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);

    // Both records show the one texture of the file; it goes with its last use.
    EXPECT_EQ(env.glName, loadedName);
    t.Release();
    EXPECT_TRUE(glIsTexture(loadedName));
    EXPECT_EQ(t.glName, 0u);
    // A released record stays marked as loaded with name 0, the same state as after a failed load.
    EXPECT_EQ(t.loaded, 1);
    env.Release();
    // The second release gives up the last use, and only then is the GL texture deleted.
    EXPECT_FALSE(glIsTexture(loadedName));
    EXPECT_EQ(env.glName, 0u);
    glDeleteTextures(1, &other);
}

TEST(TextureLoader, DecodedPixelsHaveABoundPerImageAndInAll)
{
    TestDisplay();
    TempDir dir("tex");
    const unsigned side = 4096;  // TEXTURE_MAX_IMAGE_PIXELS is side x side
    ASSERT_EQ(uint64_t(side) * side, TEXTURE_MAX_IMAGE_PIXELS);
    // One colour each: the files are small, the images are not.
    const std::string tooLarge = Save(TrueColour(side + 1, side, 24, {0, 0, 9}, {0, 0, 9}, 0, 0), dir.File("wide.png"));
    TextureLoader loader;
    {
        testing::internal::CaptureStderr();
        LogRecorder log;
        const uint64_t before = DecodedTexturePixels();
        GLuint probe = ProbeName();
        EXPECT_EQ(loader.LoadTexture(tooLarge.c_str(), 0), 0u);
        EXPECT_EQ(ProbeName(), probe + 1) << "no texture name taken";
        // An unchanged count shows that a refused image uses up nothing of the total.
        EXPECT_EQ(DecodedTexturePixels(), before) << "refused before decoding";
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "tesmar: image \"" + tooLarge + "\": 4097 x 4096 pixels, more than the 16777216 an image may have: "
                  "not loaded\n");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "-> [IMAGE LOADER] Error cargando la textura [ " + tooLarge + " ].\n");
        glDeleteTextures(1, &probe);
    }
    // Images of the largest size, each released once loaded, until the next
    // would take the production past its pixels in all.
    const uint64_t room = TEXTURE_MAX_TOTAL_PIXELS - DecodedTexturePixels();
    // A full allowance of 67108864 pixels holds 4 images of 16777216. Once earlier tests have
    // decoded some, the division rounds down to 3.
    const int fit = int(room / TEXTURE_MAX_IMAGE_PIXELS);
    ASSERT_GE(fit, 1);
    // One turn more than fits: turns 0 to fit - 1 must load, and turn `fit` must be refused.
    for (int i = 0; i <= fit; ++i) {
        SCOPED_TRACE(i);
        const std::string path =
            Save(TrueColour(side, side, 24, {0, 0, 9}, {0, 0, 9}, 0, 0), dir.File("big" + std::to_string(i) + ".png"));
        // gtest holds one capture at a time, so each is collected before the next turn starts
        // another.
        testing::internal::CaptureStderr();
        Texture t;
        t.SetFileAndLoad(path.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        if (i < fit) {
            EXPECT_NE(t.glName, 0u);
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(t.glName, 0u);
            EXPECT_EQ(err, "tesmar: image \"" + path + "\": 4096 x 4096 pixels would take the images decoded "
                                  "past 67108864 pixels in all: not loaded\n");
        }
        // Releasing frees the texture but gives no pixels back to the total: the last turn is
        // refused although the earlier images are gone. Later loads in this process have less than
        // one largest image left to use.
        t.Release();
        std::remove(path.c_str());
    }
}
