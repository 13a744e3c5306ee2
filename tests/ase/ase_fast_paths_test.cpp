// The shortcuts the scanner and the reader take on long texts (the inline
// number forms, known repeated keys and line ends, the NUL after a mapped
// file) must give what the plain token-by-token reading gives.
#include "platform/mapped_file.h"
#include "scene/ase_reader.h"
#include "scene/ase_scanner.h"
#include "scan_agreement.h"
#include "scene/scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Numbers in the forms the inline paths take or turn down, with the text
// going on for long after them or ending 0 to 8 characters after them.
TEST(AseFastPaths, NumbersAgreeWithTheCLibraryWhateverFollows)
{
    const char* numbers[] = {"0.0000", "-0.0000", "45.8689", "-24.7863", ".5000", "-.5000", "1677.7216", "1677.7217",
                             "-1677.7216", "00000000000001.5000", "123456789012345.0000", "1234567890123456.0000",
                             "1.0000e3", "1.0000x", "1.000", "1.00000", "5.", "+1.5000", "0x1.0000", "12345678",
                             "123456789", "1234567890", "-2147483648", "-0", "007", "9.9999", "0.00001", "-9.9999", "3.1416"};
    const char* tails[] = {"\t1.0000\n", " ", "\n\t\t\t*MESH_VERTEX", "}", ":\tA:", "5", "E3 "};
    const std::string far(48, ' ');
    for (const char* number : numbers) {
        std::vector<std::string> texts;
        for (const char* tail : tails)
            texts.push_back(std::string("\t") + number + tail + far + "x");
        for (size_t left = 0; left <= 8; ++left)
            texts.push_back(std::string(40, ' ') + number + std::string(left, ' '));
        for (const std::string& text : texts)
            ExpectScansAgree(text);
    }
}

// TokenRepeating is Token, whatever it remembers: the blanks and the token
// of the call before, taken at once only when the text repeats them.
TEST(AseFastPaths, ARepeatedTokenIsTheToken)
{
    const std::string pad(40, '\t');
    const std::string key16 = "*MESH_FACENORMAL", key18 = "*MESH_VERTEXNORMAL", key32(32, 'K'), key33(33, 'K');
    struct Case {
        std::string first, text;  // `first` is read first, then the token of `text`
        bool same;
    };
    const std::vector<Case> cases = {
        {"\n\t\t\t*MESH_TFACE", "\n\t\t\t*MESH_TFACE 0\t1" + pad, true},
        {"\n\t\t\t*MESH_TFACE", "\n\t\t*MESH_TFACE 0\t1" + pad, false},  // another indent
        {"\r\n\t*MESH_TFACE", "\n\t*MESH_TFACE 0\t1" + pad, false},      // another line end
        {"\t*MESH_TFACE", "\t*MESH_TFACEX 0" + pad, false},                // longer token
        {"\t*MESH_TFACE", "\t*MESH_TFAC 0" + pad, false},                  // shorter
        {"\t*MESH_TFACE", "\t*MESH_TVERT 0" + pad, false},
        {" " + key16, " " + key16 + "\r\n" + pad, true},
        {"\t\t\t\t" + key18, "\t\t\t\t" + key18 + " 5" + pad, true},
        {"\t\t\t\t" + key18, "\t\t\t\t" + key18.substr(0, 17) + "X 5" + pad, false},
        {" " + key32.substr(1), " " + key32.substr(1) + " " + pad, true},
        {" " + key32, " " + key32 + " " + pad, false},  // blanks and token too long to compare: found the usual way
        {" " + key33, " " + key33 + " " + pad, false},
        {"  " + key18, "  " + key18, false},  // the text ends right after it
        {" *A", "  ", false},                 // nothing but blanks
        {"  ", "  *A" + pad, false},          // nothing remembered from the end of the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + "|" + c.text.substr(0, 50));
        std::string text = c.first + c.text;
        AseScanner first(text.data(), text.data() + c.first.size());
        AseScanner::Repeat last;
        bool same = true;
        first.TokenRepeating(&last, &same);
        EXPECT_FALSE(same);
        const char* from = text.data() + first.Offset(text.data());
        AseScanner a(from, text.data() + text.size()), b = a;
        std::string_view again = a.TokenRepeating(&last, &same);
        std::string_view plain = b.Token();
        EXPECT_EQ(same, c.same);
        EXPECT_EQ(again, plain);
        EXPECT_EQ(again.data(), plain.data());
        EXPECT_EQ(a.Offset(from), b.Offset(from));
    }
}

// Passing over the rest of a face line with and without the remembered rest
// of the line before: the same stop, and a brace is never passed over.
TEST(AseFastPaths, ARepeatedRestOfLineIsPassedOverAlike)
{
    static const std::string_view keys[2] = {"*MESH_SMOOTHING", "*MESH_MTLID"};
    const std::string tail = " AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0";
    const std::string next = "\n\t\t\t*MESH_FACE";
    const std::string after = "\n" + std::string(40, '\t') + "x";
    struct Case {
        std::string rest;
        bool skipped;
    };
    const std::vector<Case> cases = {
        {tail, true},
        {" AB:    1 BC:    1 CA:    1\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0", true},
        {tail + " {", false},  // a brace in the rest of the line is a token of its own
        {" { AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0", false},
        {tail + " }", false},
        {tail + " *MESH_VERTEX 1", false},
        {tail.substr(0, 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        std::string text = tail + next + c.rest + after;
        const char* second = text.data() + tail.size() + next.size();
        AseScanner remembering(text.data(), text.data() + text.size());
        std::string_view last;
        ASSERT_TRUE(remembering.SkipIgnorableRestOfLine(keys, 2, &last));
        EXPECT_EQ(last, tail);
        remembering.Token();
        ASSERT_EQ(remembering.Offset(text.data()), size_t(second - text.data()));
        AseScanner plain = remembering;
        EXPECT_EQ(remembering.SkipIgnorableRestOfLine(keys, 2, &last), c.skipped);
        EXPECT_EQ(plain.SkipIgnorableRestOfLine(keys, 2), c.skipped);
        EXPECT_EQ(remembering.Offset(text.data()), plain.Offset(text.data()));
        EXPECT_EQ(remembering.Offset(text.data()), c.skipped ? size_t(second - text.data()) + c.rest.size()
                                                             : size_t(second - text.data()));
    }
}

// A stray brace in the rest of a face line opens a block like any other
// "{" token: the object then runs on to the end of the file.
TEST(AseFastPaths, ABraceAfterTheFaceCornersCounts)
{
    TempDir dir("asefast");
    BoxRecorder boxes;
    auto object = [](const char* name, const std::string& tail) {
        return std::string("*GEOMOBJECT {\n\t*NODE_NAME \"") + name +
               "\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_FACE_LIST {\n"
               "\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:    2" +
               tail + " AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n\t\t}\n\t}\n}\n";
    };
    for (int stray = 0; stray < 2; ++stray) {
        SCOPED_TRACE(stray);
        dir.Write("scene.ase", object("First", stray ? " {" : "") + object("Second", ""));
        Scene scene;
        AseReader reader;
        reader.Read(dir.File("scene.ase").c_str(), &scene);
        EXPECT_EQ(reader.objectsStored, stray ? 1 : 2);
        ASSERT_EQ(scene.ObjectCount(), 2u);
        EXPECT_STREQ(scene.Object(0).name, "First");
        EXPECT_STREQ(scene.Object(1).name, stray ? "" : "Second");
        scene.Unload();
    }
}

// A file that fills its last page exactly is still followed by a NUL, and
// its last number, right at the page end, is read whole.
TEST(AseFastPaths, AFileEndingOnAPageBoundaryReadsToTheEnd)
{
    TempDir dir("asefast");
    BoxRecorder boxes;
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::string head = "*GEOMOBJECT {\n\t*NODE_NAME \"Edge\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX 1\n";
    std::string line = "\t\t\t*MESH_VERTEX 0\t1.0000\t2.0000\t3.5000";
    std::string text = head + std::string(page - head.size() - line.size(), ' ') + line;
    ASSERT_EQ(text.size(), page);
    dir.Write("edge.ase", text);

    MappedFile mapped;
    ASSERT_TRUE(mapped.Open(dir.File("edge.ase").c_str()));
    ASSERT_EQ(mapped.Size(), page);
    EXPECT_EQ(mapped.Data()[page], '\0');
    mapped.Close();

    Scene scene;
    AseReader reader;
    reader.Read(dir.File("edge.ase").c_str(), &scene);
    ASSERT_EQ(scene.ObjectCount(), 1u);  // truncated: kept as read
    ASSERT_EQ(scene.Object(0).VertexCount(), 1u);
    const float* p = scene.Object(0).vertices[0].position;
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[1], 3.5f);
    EXPECT_EQ(p[2], -2.0f);
    scene.Unload();
}
