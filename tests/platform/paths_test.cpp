// The path resolver and text-mode reading of the files a production names.
#include "platform/paths.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

// Runs a test inside `dir` and goes back afterwards: data names are relative
// to the working directory.
struct InDir {
    char previous[PATH_MAX];
    explicit InDir(const std::string& dir)
    {
        if (!getcwd(previous, sizeof previous))
            previous[0] = '\0';
        if (chdir(dir.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << dir;
    }
    ~InDir()
    {
        if (previous[0] && chdir(previous) != 0)
            ADD_FAILURE() << "cannot go back to " << previous;
    }
};

std::vector<std::string> Lines(FILE* f)
{
    std::vector<std::string> lines;
    char buf[256];
    while (fgets(buf, sizeof buf, f))
        lines.emplace_back(buf);
    return lines;
}

}  // namespace

struct ResolveCase {
    const char* name;
    const char* expected;
};

TEST(ResolvePath, BackslashesAndLetterCase)
{
    TempDir dir("paths");
    dir.Write("data/texturas/font.jpg", "jpg");
    dir.Write("data/escenas/Intro.ASE", "ase");
    dir.Write("Mixed/Sub/File.txt", "txt");
    dir.Write("both/Same.txt", "upper");
    dir.Write("both/same.txt", "lower");
    dir.Write("name with space/a b.txt", "s");
    InDir in(dir.Path());

    const ResolveCase cases[] = {
        {"DATA\\texturas\\font.jpg", "data/texturas/font.jpg"},
        {"data\\texturas\\FONT.JPG", "data/texturas/font.jpg"},
        {"data/escenas/intro.ase", "data/escenas/Intro.ASE"},
        {"mixed\\SUB\\file.TXT", "Mixed/Sub/File.txt"},
        {".\\Data\\Texturas\\Font.jpg", "./data/texturas/font.jpg"},
        {"Mixed\\sub\\..\\SUB\\file.txt", "Mixed/Sub/../Sub/File.txt"},
        {"DATA\\\\texturas\\font.jpg", "data/texturas/font.jpg"},  // a doubled separator is one
        {"NAME WITH SPACE\\A B.TXT", "name with space/a b.txt"},
        // Written exactly as on disk: taken as it is, even where another case also exists.
        {"both/same.txt", "both/same.txt"},
        {"both/Same.txt", "both/Same.txt"},
        // Two candidates: always the same one, the first in byte order.
        {"BOTH\\SAME.TXT", "both/Same.txt"},
        // Matched as far as the folders exist, the rest kept as written.
        {"DATA\\texturas\\Nueva.jpg", "data/texturas/Nueva.jpg"},
        {"DATA\\Nada\\X.txt", "data/Nada/X.txt"},
        {"Nada\\X.txt", "Nada/X.txt"},
        {"DATA\\TEXTURAS\\", "data/texturas/"},
        {"", ""},
    };
    for (const ResolveCase& c : cases)
        EXPECT_EQ(ResolvePath(c.name), c.expected) << "name " << c.name;
    EXPECT_EQ(ResolvePath(nullptr), "");

    // Absolute names resolve the same way.
    EXPECT_EQ(ResolvePath((dir.Path() + "/DATA\\TEXTURAS\\FONT.JPG").c_str()), dir.File("data/texturas/font.jpg"));
}

TEST(OpenDataFile, OpensThroughTheResolver)
{
    TempDir dir("open");
    dir.Write("data/texturas/font.jpg", "bytes\r\n");
    InDir in(dir.Path());
    FILE* f = OpenDataFile("DATA\\texturas\\font.jpg", "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(fread(buf, 1, sizeof buf, f), 7u);  // binary: the CR stays
    fclose(f);
    EXPECT_EQ(std::string(buf), "bytes\r\n");
    EXPECT_EQ(OpenDataFile("DATA\\texturas\\missing.jpg", "rb"), nullptr);
    EXPECT_EQ(OpenDataFile(nullptr, "rb"), nullptr);

    // A new file in an existing folder named in another case.
    FILE* out = OpenDataFile("DATA\\TEXTURAS\\nuevo.txt", "wb");
    ASSERT_NE(out, nullptr);
    fclose(out);
    EXPECT_EQ(access("data/texturas/nuevo.txt", F_OK), 0);
}

TEST(TextFile, CrLfIsOneLineEnd)
{
    TempDir dir("text");
    dir.Write("Script.TXT", "LOAD SCRIPT data\\s.txt\r\nlone\rcr\r\n\r\ndouble\r\r\n\0zero\r\nlast\r"s);
    InDir in(dir.Path());

    FILE* f = OpenTextFile("script.txt");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> lines = Lines(f);
    fclose(f);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "LOAD SCRIPT data\\s.txt\n");  // the name does not keep its CR
    EXPECT_EQ(lines[1], "lone\rcr\n");                 // a CR alone is kept
    EXPECT_EQ(lines[2], "\n");
    EXPECT_EQ(lines[3], "double\r\n");
    EXPECT_EQ(lines[4].size(), 0u);  // fgets stops the string at the NUL byte
    EXPECT_EQ(lines[5], "last\r");   // a CR at the very end has no LF to pair with

    std::string whole;
    ASSERT_TRUE(ReadTextFile("SCRIPT.txt", &whole));
    EXPECT_EQ(whole, "LOAD SCRIPT data\\s.txt\nlone\rcr\n\ndouble\r\n\0zero\nlast\r"s);

    EXPECT_EQ(OpenTextFile("missing.txt"), nullptr);
    EXPECT_FALSE(ReadTextFile("missing.txt", &whole));
}

TEST(TextFile, StreamWorksWithCharacterAndFormattedReads)
{
    TempDir dir("scan");
    // Long enough that CR LF pairs fall across the stream's internal buffer.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "*MESH_VERTEX " + std::to_string(i) + " 1.5\r\n";
    dir.Write("big.ase", text);
    InDir in(dir.Path());
    FILE* f = OpenTextFile("BIG.ASE");
    ASSERT_NE(f, nullptr);
    int crs = 0, lfs = 0, count = 0;
    char word[32];
    int index;
    float value;
    while (fscanf(f, "%31s %d %f", word, &index, &value) == 3) {
        EXPECT_EQ(index, count);
        ++count;
    }
    EXPECT_EQ(count, 3000);
    fclose(f);
    f = OpenTextFile("big.ase");
    ASSERT_NE(f, nullptr);
    for (int c; (c = fgetc(f)) != EOF;) {
        crs += c == '\r';
        lfs += c == '\n';
    }
    fclose(f);
    EXPECT_EQ(crs, 0);
    EXPECT_EQ(lfs, 3000);
}
