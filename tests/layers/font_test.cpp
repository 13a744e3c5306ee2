// The bitmap font: glyphs cut from a 16 x 16 grid, drawn 10 pixels apart
// and added to what lies under them; built at DISPLAY and deleted at
// shutdown.
#include "config/config.h"
#include "core/demo.h"
#include "layer_fixtures.h"
#include "layers/font.h"
#include "platform/display.h"
#include "platform/log.h"
#include "support/test_demo.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every glyph cell of the sheet has a colour of its own, even in every
// channel so that half of it is exact.
Rgb GlyphColour(int i) { return {40 + 2 * ((i * 37) % 100), 40 + 2 * ((i * 61) % 100), 40 + 2 * ((i * 11) % 100)}; }

// A 256 x 256 sheet: 16 x 16 pixels a cell, cell i in column i mod 16 and row
// i div 16 from the top. Written as the data names it, DATA\texturas\font.jpg
// (the format is read from the contents; the folders are found ignoring case).
void WriteGlyphSheet(const TempDir& dir)
{
    WriteImage(dir.File("data/texturas/font.jpg"), 256, 256,
               [](int x, int y) { return GlyphColour((y / 16) * 16 + x / 16); });
}

int CountLists(int32_t base)
{
    int n = 0;
    for (int i = 0; i < 256; ++i)
        n += glIsList(GLuint(base + i)) ? 1 : 0;
    return n;
}

Rgb ReadRgb(int x, int y)
{
    Pixel p = ReadPixel(x, y);
    return {p.r, p.g, p.b};
}

void ClearTo(Rgb c)
{
    glClearColor(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
}

class FontPrint : public ::testing::Test {
protected:
    TempDir dir{"font"};
    Display* display = TestDisplay();

    void SetUp() override
    {
        WriteGlyphSheet(dir);
        InFolder in(dir.Path());
        Font::Build(*display);
    }
    void TearDown() override
    {
        Font::Delete(*display);
        GLuint texture = display->fontTexture;
        glDeleteTextures(1, &texture);
        display->fontTexture = 0;
    }
};

}  // namespace

// "AB" with set 0 runs glyphs 33 and 34 (65 - 32, 66 - 32): 16 x 16 quads
// from the pen, the second 10 pixels right of the first, overlapping it by
// 6 pixels where both are added.
TEST_F(FontPrint, TextRunsTheGlyphsOfItsBytes)
{
    struct Case {
        const char* text;
        int set;
        int first, second;  // glyphs; -1 none
    };
    const Case cases[] = {
        {"AB", 0, 33, 34},
        {"AB", 1, 161, 162},
        {"AB", 2, 161, 162},            // sets above 1 are 1
        {"\xc8\xc9", -1, 40, 41},       // 200 - 32 - 128: a negative set is kept
        {"A\xc8", -1, -1, 40},          // 65 - 160 names no list: nothing drawn, the pen does not move
        {"\x01" "A", 0, -1, 33},        // a byte below 32 likewise
    };
    const int x = 40, y = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("set ") + std::to_string(c.set) + " glyphs " + std::to_string(c.first) + " " +
                     std::to_string(c.second));
        ClearTo({0, 0, 0});
        Font::Print(*display, x, y, c.text, c.set, 1.0f);
        const Rgb none = {0, 0, 0};
        Rgb a = c.first >= 0 ? GlyphColour(c.first) : none;
        if (c.first < 0) {
            // Nothing drawn for the first byte, and the pen stayed at x.
            EXPECT_TRUE(Near(ReadRgb(x + 5, y + 8), GlyphColour(c.second)));
            EXPECT_TRUE(Near(ReadRgb(x + 13, y + 8), GlyphColour(c.second)));
            EXPECT_TRUE(Near(ReadRgb(x + 20, y + 8), none));
            continue;
        }
        Rgb b = GlyphColour(c.second);
        EXPECT_TRUE(Near(ReadRgb(x + 5, y + 8), a)) << "first glyph alone";
        EXPECT_TRUE(Near(ReadRgb(x + 13, y + 8), Add(a, b))) << "both glyphs";
        EXPECT_TRUE(Near(ReadRgb(x + 20, y + 8), b)) << "second glyph alone";
        EXPECT_TRUE(Near(ReadRgb(x + 25, y + 8), b)) << "second glyph's last column";
        EXPECT_TRUE(Near(ReadRgb(x + 26, y + 8), none)) << "past the second glyph";
        EXPECT_TRUE(Near(ReadRgb(x - 1, y + 8), none)) << "before the pen";
        EXPECT_TRUE(Near(ReadRgb(x + 5, y + 15), a)) << "top row";
        EXPECT_TRUE(Near(ReadRgb(x + 5, y + 16), none)) << "above the glyphs";
        EXPECT_TRUE(Near(ReadRgb(x + 5, y - 1), none)) << "below the pen";
    }
}

// Intensity 0.5 adds the glyphs at half brightness to what lies under them.
// Print leaves blending off, the depth test on and the 3D projection.
TEST_F(FontPrint, IntensityScalesWhatIsAdded)
{
    const Rgb under = {30, 50, 70};
    ClearTo(under);
    Font::Print(*display, 100, 100, "A", 0, 0.5f);
    EXPECT_TRUE(Near(ReadRgb(108, 108), Add(under, Scale(GlyphColour(33), 0.5))));
    EXPECT_TRUE(Near(ReadRgb(120, 108), under));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLdouble printed[16], perspective[16];
    glGetDoublev(GL_PROJECTION_MATRIX, printed);
    display->Perspective();
    glGetDoublev(GL_PROJECTION_MATRIX, perspective);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(printed[i], perspective[i]) << i;
    // A null text draws nothing.
    ClearTo(under);
    Font::Print(*display, 100, 100, nullptr, 0, 1.0f);
    EXPECT_TRUE(Near(ReadRgb(108, 108), under));
}

// Each cell of the sheet in four quadrants of their own colours: a glyph
// stands in its quad as it stands in its cell, its top-left quadrant at the
// quad's top left, nothing turned or mirrored.
TEST(FontGlyph, StandsInItsQuadAsInItsCell)
{
    Display* display = TestDisplay();
    TempDir dir("font-quadrants");
    // Cell i's quadrant q (0 top left, 1 top right, 2 bottom left, 3 bottom right).
    auto quadrant = [](int i, int q) { return GlyphColour(i * 4 + q); };
    WriteImage(dir.File("data/texturas/font.jpg"), 256, 256, [&](int x, int y) {
        const int i = (y / 16) * 16 + x / 16;
        return quadrant(i, (y % 16 >= 8 ? 2 : 0) + (x % 16 >= 8 ? 1 : 0));
    });
    {
        InFolder in(dir.Path());
        Font::Build(*display);
    }
    const int x = 40, y = 30;
    for (int glyph : {33, 34, 95, 161, 255}) {
        SCOPED_TRACE("glyph " + std::to_string(glyph));
        ClearTo({0, 0, 0});
        // Set 1 reaches the glyphs from 128 on.
        const int set = glyph >= 128 ? 1 : 0;
        const char text[2] = {char(glyph + 32 - 128 * set), 0};
        Font::Print(*display, x, y, text, set, 1.0f);
        // The quad's pixel rows count upwards from the pen: 8 to 15 are the
        // cell's top half.
        EXPECT_TRUE(Near(ReadRgb(x + 3, y + 12), quadrant(glyph, 0))) << "top left";
        EXPECT_TRUE(Near(ReadRgb(x + 12, y + 12), quadrant(glyph, 1))) << "top right";
        EXPECT_TRUE(Near(ReadRgb(x + 3, y + 3), quadrant(glyph, 2))) << "bottom left";
        EXPECT_TRUE(Near(ReadRgb(x + 12, y + 3), quadrant(glyph, 3))) << "bottom right";
    }
    Font::Delete(*display);
    GLuint texture = display->fontTexture;
    glDeleteTextures(1, &texture);
    display->fontTexture = 0;
}

// Without the glyph image the loader logs its line and the 256 lists are
// compiled all the same; Delete gives them back.
TEST(FontBuild, WithoutTheImage)
{
    Display* display = TestDisplay();
    TempDir dir("nofont");
    LogRecorder log;
    {
        InFolder in(dir.Path());
        Font::Build(*display);
    }
    EXPECT_EQ(display->fontTexture, 0u);
    EXPECT_NE(display->fontListBase, 0);
    EXPECT_EQ(CountLists(display->fontListBase), 256);
    EXPECT_NE(log.Joined().find("-> [IMAGE LOADER] Error cargando la textura [ DATA\\texturas\\font.jpg ].\n"),
              std::string::npos)
        << log.Joined();
    int32_t base = display->fontListBase;
    Font::Delete(*display);
    EXPECT_EQ(CountLists(base), 0);
}

namespace {

// What the child process of the test below records, by log line.
int32_t childListBase = 0;
std::string childReport;

void RecordLists(const char* line)
{
    if (childListBase != 0 && (strcmp(line, "-> Liberando fuentes: ") == 0 ||
                               strcmp(line, "-> Liberando Escenas: ") == 0))
        childReport += std::string(line) + std::to_string(CountLists(childListBase)) + " lists\n";
}

// A production's DISPLAY line and its shutdown, in a process of its own
// (shutdown closes SDL). Exits 0 and describes what it saw on stderr.
[[noreturn]] void RunDisplayAndShutdown(const std::string& dir)
{
    if (chdir(dir.c_str()) != 0)
        exit(2);
    static Demo* demo = new Demo();
    std::string line = "LOAD DISPLAY 160 120 32 NO\n";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    ExecuteConfigLine(*demo, buffer.data());
    for (const char* layer : {"LOAD LAYER2D - OTRA una\n", "LOAD LAYER2D - OTRA otra\n"}) {
        line = layer;
        buffer.assign(line.begin(), line.end());
        buffer.push_back('\0');
        ExecuteConfigLine(*demo, buffer.data());
    }
    childListBase = demo->display->fontListBase;
    fprintf(stderr, "texture %s, %d lists, %u layers\n", demo->display->fontTexture ? "loaded" : "missing",
            CountLists(childListBase), demo->layers.count);
    SetLogHook(RecordLists);
    demo->Shutdown();
    SetLogHook(nullptr);
    fputs(childReport.c_str(), stderr);
    fprintf(stderr, "%u layers, slots %s\n", demo->layers.count,
            demo->layers[0] || demo->layers[1] ? "kept" : "emptied");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    exit(0);
}

}  // namespace

// DISPLAY builds the font from DATA\texturas\font.jpg; shutdown deletes its
// lists in their place (after "-> Liberando fuentes: ", before the scenes)
// and destroys the layers.
TEST(FontBuild, BuiltAtDisplayDeletedAtShutdown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir("fontlife");
    WriteGlyphSheet(dir);
    EXPECT_EXIT(RunDisplayAndShutdown(dir.Path()), ::testing::ExitedWithCode(0),
                "texture loaded, 256 lists, 2 layers\n-> Liberando fuentes: 256 lists\n"
                "-> Liberando Escenas: 0 lists\n0 layers, slots emptied\n");
}

// Without the production's glyph image the built-in one is used: white dots
// of 5 x 7 drawn 8 x 14 pixels inside the cell (a dot column 1 or 2 pixels
// wide, a dot row 2 high, one pixel of margin at the left and the bottom).
// "|" is the middle dot column (pixel 4) on all seven rows (pixels 1 to 14),
// "-" the middle dot row (fourth from the top: pixels 7 and 8 up) across all
// five columns (pixels 1 to 8). A display that has an image keeps it.
TEST(FontBuiltIn, GlyphsAreTheDotsOfTheBuiltInImage)
{
    TempDir dir("font-builtin");  // no data/texturas/font.jpg
    Display* display = TestDisplay();
    {
        InFolder in(dir.Path());
        Font::Build(*display);
    }
    ASSERT_EQ(display->fontTexture, 0u);
    ASSERT_TRUE(Font::UseBuiltInGlyphs(*display));
    ASSERT_NE(display->fontTexture, 0u);
    const uint32_t made = display->fontTexture;
    EXPECT_FALSE(Font::UseBuiltInGlyphs(*display));
    EXPECT_EQ(display->fontTexture, made);

    const int x = 40, y = 30;
    struct Case {
        const char* text;
        bool (*lit)(int px, int py);
    } cases[] = {
        {"|", [](int px, int py) { return px == 4 && py >= 1 && py <= 14; }},
        {"-", [](int px, int py) { return px >= 1 && px <= 8 && (py == 7 || py == 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearTo({0, 0, 0});
        Font::Print(*display, x, y, c.text, 0, 1.0f);
        int wrong = 0;
        for (int py = -1; py <= 16; ++py)
            for (int px = -1; px <= 16; ++px) {
                Rgb want = c.lit(px, py) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
                if (!Near(ReadRgb(x + px, y + py), want)) {
                    ++wrong;
                    ADD_FAILURE() << "pixel " << px << "," << py;
                }
            }
        EXPECT_EQ(wrong, 0);
    }
    Font::Delete(*display);
    GLuint texture = display->fontTexture;
    glDeleteTextures(1, &texture);
    display->fontTexture = 0;
}
