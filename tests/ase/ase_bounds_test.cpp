// What a scene file can make the reader allocate: counts bounded by the text,
// summed over the file, and one allowance for every array and track.
#include "platform/read_budget.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds one read's result for the assertions that follow: the scene, what the reader printed to
// stderr and the size of the text. The destructor unloads the scene, so a test that stops early at
// a failed ASSERT still releases it.
struct Read {
    Scene scene;
    std::string err;
    size_t fileBytes = 0;
    ~Read() { scene.Unload(); }
};

// Goes through a real file, since the reader takes a path; its name, bounds.ase, is the prefix the
// tests look for in messages. Stderr is captured only around the read, and both calls must stay
// paired, with no return between them. A message box fails the test here, so cuts may be reported
// on stderr only.
void ReadText(const TempDir& dir, const std::string& text, Read* r)
{
    dir.Write("bounds.ase", text);
    r->fileBytes = text.size();
    BoxRecorder boxes;
    testing::internal::CaptureStderr();
    AseReader reader;
    reader.Read(dir.File("bounds.ase").c_str(), &r->scene);
    r->err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// Each camera has a single key, at frame 0, so the text stays small while lastFrame alone asks for
// the track length. That lets a tiny file request a huge allocation.
std::string Cameras(int count, int lastFrame)
{
    std::string text = "*SCENE {\n\t*SCENE_LASTFRAME " + std::to_string(lastFrame) + "\n}\n";
    for (int i = 0; i < count; ++i)
        text += "*CAMERAOBJECT {\n\t*NODE_TM {\n\t\t*TM_POS 0 0 0\n\t}\n\t*TM_ANIMATION {\n"
                "\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t1 2 3\n\t\t}\n\t}\n}\n";
    return text;
}

// Memory held by the tracks as sample count times key size, to be compared with the read's
// allowance. Cameras() writes no lights, so the second loop adds nothing for its scenes.
size_t TrackBytes(Scene& s)
{
    size_t bytes = 0;
    for (uint32_t i = 0; i < s.CameraCount(); ++i)
        bytes += s.CameraAt(i).SampleCount() * sizeof(CameraKey);
    for (uint32_t i = 0; i < s.LightCount(); ++i)
        bytes += s.LightAt(i).SampleCount() * sizeof(LightKey);
    return bytes;
}

TEST(AseBounds, TracksUpToTheFrameLimitKeepTheLastFramePlusOne)
{
    TempDir dir("bounds");
    Read r;
    ReadText(dir, Cameras(3, 4999), &r);
    ASSERT_EQ(r.scene.CameraCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        // Frames run from 0 to the last one inclusive, so last frame 4999 gives 5000 samples.
        EXPECT_EQ(r.scene.CameraAt(i).SampleCount(), 5000u);
        EXPECT_EQ(r.scene.CameraAt(i).samples[0].position[0], 1.0f);
    }
    EXPECT_EQ(r.err, "");
}

TEST(AseBounds, HugeLastFramesCutEveryTrackToOneLengthWithinTheAllowance)
{
    struct Case {
        int cameras;
        int lastFrame;
    };
    for (Case c : {Case{20, 2147483646}, Case{40, 2147483646}, Case{1, 2147483646}, Case{40, 200000}}) {
        SCOPED_TRACE(std::to_string(c.cameras) + " cameras, last frame " + std::to_string(c.lastFrame));
        TempDir dir("bounds");
        Read r;
        ReadText(dir, Cameras(c.cameras, c.lastFrame), &r);
        ASSERT_EQ(r.scene.CameraCount(), uint32_t(c.cameras));
        uint32_t length = r.scene.CameraAt(0).SampleCount();
        // One common length matters: the first cameras must not use up the allowance and leave
        // shorter tracks to the later ones.
        for (uint32_t i = 1; i < r.scene.CameraCount(); ++i)
            EXPECT_EQ(r.scene.CameraAt(i).SampleCount(), length) << "camera " << i;
        EXPECT_LE(length, uint32_t(AseReader::MAX_TRACK_FRAMES));
        // The cast comes before the addition, so 2147483646 + 1 is computed unsigned and does not
        // overflow an int.
        EXPECT_LT(length, uint32_t(c.lastFrame) + 1);
        // Cut, but not to nothing: the allowance's floor alone holds this many.
        EXPECT_GE(length, READ_FLOOR_BYTES / 2 / (c.cameras * sizeof(LightKey)));
        EXPECT_LE(TrackBytes(r.scene), ReadBudget(r.fileBytes).Total());
        // The last camera still has its key's value, so the cut tracks are filled in and not
        // merely allocated.
        EXPECT_EQ(r.scene.CameraAt(c.cameras - 1).samples[0].position[0], 1.0f);
        EXPECT_NE(r.err.find("bounds.ase: last frame " + std::to_string(c.lastFrame) + ": every animation track cut to " +
                             std::to_string(length) + " frames"),
                  std::string::npos)
            << r.err;
    }
}

TEST(AseBounds, EveryTrackKeyOfTheTextIsAnnouncedWhereverItStands)
{
    // The keys count wherever they occur, inside other tokens, names and at
    // the very end of the text too, at any alignment.
    std::string text = Cameras(1, 2147483646);
    for (int i = 0; i < 20; ++i)
        text += std::string(size_t(i), ' ') + "*COMMENT \"*CAMERA_ANIMATION\"\nx*CONTROL_POS_TRACKy*CAMERA_ANIMATION\n";
    text += "*CONTROL_POS_TRACK";
    size_t keys = 0;
    for (const char* key : {"*CONTROL_POS_TRACK", "*CAMERA_ANIMATION"})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
            ++keys;
    // One key from Cameras(1), three from each of the 20 rounds (two *CAMERA_ANIMATION and one
    // *CONTROL_POS_TRACK) and one at the end: 1 + 60 + 1 = 62. The growing indent shifts the keys
    // through different alignments.
    ASSERT_EQ(keys, 62u);
    TempDir dir("bounds");
    Read r;
    ReadText(dir, text, &r);
    EXPECT_NE(r.err.find("frames (" + std::to_string(keys) + " tracks announced)"), std::string::npos) << r.err;
}

TEST(AseBounds, CountsShareWhatTheWholeTextCanHold)
{
    // Many objects, each announcing a billion of everything: together they
    // get no more entries than the text could hold, one tenth of its bytes.
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "*GEOMOBJECT {\n\t*NODE_NAME \"o\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX 1000000000\n"
                "\t\t*MESH_NUMFACES -5\n\t\t*MESH_NUMTVERTEX 1000000000\n\t\t*MESH_NUMTVFACES 1000000000\n\t}\n}\n";
    TempDir dir("bounds");
    Read r;
    ReadText(dir, text, &r);
    ASSERT_EQ(r.scene.ObjectCount(), 200u);
    size_t entries = 0;
    for (uint32_t i = 0; i < 200; ++i) {
        GeomObject& o = r.scene.Object(i);
        entries += size_t(o.VertexCount()) + o.FaceCount() + o.TexVertexCount() + o.TexFaceCount();
    }
    // Each object takes 153 bytes, so the text has 30600 and all 200 objects together may hold at
    // most 3060 entries. A limit applied to each count separately would let the sum go far beyond
    // that.
    EXPECT_LE(entries, text.size() / 10);
    EXPECT_NE(r.err.find("bounds.ase: *MESH_NUMVERTEX 1000000000 cut to "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bounds.ase: *MESH_NUMFACES -5 cut to "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" more cuts of the same kind"), std::string::npos) << r.err;
}

TEST(AseBounds, ACountIsBoundedByTheTextAfterIt)
{
    // 30 vertex lines follow the count; the text after it holds no more than
    // a tenth of its bytes in entries, whatever the text before it holds.
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "\t\t\t*MESH_VERTEX " + std::to_string(i) + "\t1.0000\t2.0000\t3.0000\n";
    std::string tail = "\t\t*MESH_NUMVERTEX 1000000\n\t\t*MESH_VERTEX_LIST {\n" + lines + "\t\t}\n\t}\n}\n";
    // The 5000 characters of padding would allow about 500 more entries if the whole text counted.
    // The tail is 1247 bytes, so the limit checked below is 124.
    std::string text = "*COMMENT \"" + std::string(5000, 'x') + "\"\n*GEOMOBJECT {\n\t*NODE_NAME \"o\"\n\t*MESH {\n" + tail;
    TempDir dir("bounds");
    Read r;
    ReadText(dir, text, &r);
    GeomObject& o = r.scene.Object(0);
    EXPECT_GE(o.VertexCount(), 30u);
    EXPECT_LE(o.VertexCount(), tail.size() / 10);
    // The last listed vertex survives the cut. Index 1 holds the file's third coordinate, 3.0,
    // because the engine's y axis is the file's z.
    EXPECT_EQ(o.vertices[29].position[1], 3.0f);
}

// The opposite case: an honest count must pass uncut and without a message. Each vertex line is at
// least 21 bytes, well over the ten bytes an entry needs, so 300 fits.
TEST(AseBounds, CountsTheTextHoldsAreKept)
{
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += "*MESH_VERTEX " + std::to_string(i) + " 0 0 0\n";
    TempDir dir("bounds");
    Read r;
    ReadText(dir, "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 300\n" + lines + "}\n}\n", &r);
    EXPECT_EQ(r.scene.Object(0).VertexCount(), 300u);
    EXPECT_EQ(r.err, "");
}

}  // namespace
