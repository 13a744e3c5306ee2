// The BIN writer's image gathering, its copy log, and a failed write
// leaving the old file as it was.
#include "bin/bin_test_scenes.h"
#include "platform/message_box.h"
#include "scene/bin_scene_file.h"
#include "scene/scene_files.h"
#include "support/test_demo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One material per entry, each with one map of that name (two for a pair).
void SceneWithMaps(Scene& s, const std::vector<std::vector<std::string>>& maps)
{
    // The number of entries is the number of materials, so an empty list gives a scene without
    // materials, which the later tests use as the smallest input.
    s.InitMaterials(uint32_t(maps.size()));
    for (uint32_t i = 0; i < maps.size(); ++i) {
        Material m;
        m.info.ambient[3] = 1;
        // The count comes from the whole entry while the loop below fills two maps, so an entry
        // must hold at most two names, each short enough for fileName with its ending zero.
        m.info.textureCount = uint32_t(maps[i].size());
        for (size_t j = 0; j < maps[i].size() && j < 2; ++j)
            strcpy(m.maps[j].fileName, maps[i][j].c_str());
        s.SetMaterial(i, m);
    }
    s.InitCameras(0);
    s.InitLights(0);
}

// Returns paths relative to dir, in a set so that comparisons don't depend on the order of the
// directory walk. Folders are left out: a newly made empty folder doesn't show here and needs its
// own fs::exists check.
std::set<std::string> FilesUnder(const std::string& dir)
{
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            names.insert(fs::relative(e.path(), dir).string());
    return names;
}

// Splits at each newline; a final newline adds no empty line, but an empty line in the middle is
// kept. "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(from, end - from));
        // For a last line without a newline, end is text.size(), so this steps past the size and
        // ends the loop.
        from = end + 1;
    }
    return lines;
}

// Names inside the BIN file use backslashes, while the checks on disk below spell the same folder
// with forward slashes.
const std::string SCENES = "data\\texturas\\scenes\\";

}  // namespace

// One write covers every row of the table; the scene read back, the log, stderr and the folder's
// contents are then checked against it.
TEST(BinWriter, GathersImagesIntoTheScenesFolderAndNothingElse)
{
    BoxRecorder boxes;
    TempDir dir("bingather");
    dir.Write("C:/models/wood.jpg", "WOOD");
    dir.Write("plain.png", "PLAIN");
    dir.Write("data/texturas/scenes/inside.jpg", "INSIDE");
    // The two dup.jpg files share a name but differ in content, which makes a clash; the two
    // twin.jpg files below hold the same bytes, which counts as success.
    dir.Write("other/dup.jpg", "NEW DUP");
    dir.Write("data/texturas/scenes/dup.jpg", "OLD DUP");
    dir.Write("same/twin.jpg", "TWIN");
    dir.Write("data/texturas/scenes/twin.jpg", "TWIN");
    // Taken before the write, so that whatever the writer adds can be told from the files set up
    // above.
    std::set<std::string> before = FilesUnder(dir.Path());

    struct Map {
        const char* name;
        std::string inFile;    // the name the map gets in the file
        const char* logEnd;    // how its copy-log line ends
    };
    // A row's position is also its material index and its log line index. Rows ending in OK expect
    // a name in the scenes folder; rows ending in ERROR expect the map's name unchanged.
    const std::vector<Map> maps = {
        {"C:\\models\\wood.jpg", SCENES + "wood.jpg", "OK"},
        {"plain.png", SCENES + "plain.png", "OK"},
        {"data\\texturas\\scenes\\inside.jpg", SCENES + "inside.jpg", "OK"},  // already there: not copied onto itself
        {"other\\dup.jpg", "other\\dup.jpg", "ERROR: ya existe otra imagen con ese nombre"},
        {"same/twin.jpg", SCENES + "twin.jpg", "OK"},  // the same image is there already
        {"missing\\gone.jpg", "missing\\gone.jpg", "ERROR: no se pudo copiar"},
        {"", "", "ERROR: nombre de imagen no valido"},
        {".", ".", "ERROR: nombre de imagen no valido"},
        {"..", "..", "ERROR: nombre de imagen no valido"},
        {"images\\..", "images\\..", "ERROR: nombre de imagen no valido"},
        {"images/.", "images/.", "ERROR: nombre de imagen no valido"},
        {"images\\", "images\\", "ERROR: nombre de imagen no valido"},
        {"..\\..\\etc\\", "..\\..\\etc\\", "ERROR: nombre de imagen no valido"},
    };
    Scene s;
    std::vector<std::vector<std::string>> names;
    for (const Map& m : maps)
        names.push_back({m.name});
    SceneWithMaps(s, names);

    std::string err;
    {
        // The output name and the image names are relative, so the write has to run inside the
        // temporary folder.
        InFolder in(dir.Path());
        testing::internal::CaptureStderr();
        // The write succeeds although nine of the thirteen images are refused: a failed copy is
        // reported but doesn't fail the scene.
        EXPECT_TRUE(WriteBinScene(s, "out.bin", true));
        err = testing::internal::GetCapturedStderr();
    }

    Scene r;
    ASSERT_EQ(BinSceneFile().Read(dir.File("out.bin").c_str(), &r), BinReadResult::Complete);
    ASSERT_EQ(r.materialCount, maps.size());
    std::vector<std::string> log = Lines(ReadFileBytes(dir.File("out.bin.TXT")));
    // Every map gets a log line, even one with an empty name. This is an ASSERT because the loop
    // below indexes the log by material.
    ASSERT_EQ(log.size(), maps.size());
    for (size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(maps[i].name);
        EXPECT_EQ(r.materials[i].maps[0].fileName, maps[i].inFile);
        std::string copying = std::string("Copiando ") + maps[i].name;
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(log[i].rfind(copying, 0), 0u) << log[i];
        EXPECT_GE(log[i].size(), strlen(maps[i].logEnd));
        EXPECT_EQ(log[i].substr(log[i].size() - strlen(maps[i].logEnd)), maps[i].logEnd) << log[i];
        if (maps[i].inFile.rfind(SCENES, 0) == 0) {
            EXPECT_NE(log[i].find(" -> " + maps[i].inFile + " ..."), std::string::npos) << log[i];
        }
        // The name must appear on stderr exactly when its image was refused; comparing two bools
        // checks both directions. The quotes are part of the search, since a bare "." would also
        // be found inside other names.
        bool refused = std::string(maps[i].logEnd).rfind("ERROR", 0) == 0;
        EXPECT_EQ(err.find(std::string("\"") + maps[i].name + "\"") != std::string::npos, refused) << err;
    }

    // The copies, and nothing else: the images already there are untouched.
    EXPECT_EQ(ReadFileBytes(dir.File("data/texturas/scenes/wood.jpg")), "WOOD");
    EXPECT_EQ(ReadFileBytes(dir.File("data/texturas/scenes/plain.png")), "PLAIN");
    EXPECT_EQ(ReadFileBytes(dir.File("data/texturas/scenes/inside.jpg")), "INSIDE");
    EXPECT_EQ(ReadFileBytes(dir.File("data/texturas/scenes/dup.jpg")), "OLD DUP");
    EXPECT_EQ(ReadFileBytes(dir.File("data/texturas/scenes/twin.jpg")), "TWIN");
    // The files present now minus those present before. inside.jpg and twin.jpg count as OK in the
    // log but don't appear here, as they were there already.
    std::set<std::string> added;
    for (const std::string& f : FilesUnder(dir.Path()))
        if (!before.count(f))
            added.insert(f);
    EXPECT_EQ(added, (std::set<std::string>{"out.bin", "out.bin.TXT", "data/texturas/scenes/wood.jpg",
                                            "data/texturas/scenes/plain.png"}));
    r.Unload();
    s.Unload();
}

// Without the flag the names go into the file as they are, and no log is written.
TEST(BinWriter, WithoutCopyingNamesStayAsTheyAre)
{
    BoxRecorder boxes;
    TempDir dir("binnames");
    dir.Write("C:/models/wood.jpg", "WOOD");
    Scene s;
    SceneWithMaps(s, {{"C:\\models\\wood.jpg", "second.jpg"}});
    {
        InFolder in(dir.Path());
        EXPECT_TRUE(WriteBinScene(s, "out.bin", false));
    }
    Scene r;
    ASSERT_EQ(BinSceneFile().Read(dir.File("out.bin").c_str(), &r), BinReadResult::Complete);
    // Both sides are C strings, so EXPECT_STREQ is needed to compare the text and not the
    // pointers.
    EXPECT_STREQ(r.materials[0].maps[0].fileName, "C:\\models\\wood.jpg");
    EXPECT_STREQ(r.materials[0].maps[1].fileName, "second.jpg");
    EXPECT_EQ(FilesUnder(dir.Path()), (std::set<std::string>{"C:/models/wood.jpg", "out.bin"}));
    r.Unload();
    s.Unload();
}

// The scenes folder is not created: without it every copy fails, honestly.
TEST(BinWriter, MissingScenesFolderFailsEachCopy)
{
    BoxRecorder boxes;
    TempDir dir("binnofolder");
    // The source image exists, so the missing destination folder is what makes the copy fail.
    dir.Write("wood.jpg", "WOOD");
    Scene s;
    SceneWithMaps(s, {{"wood.jpg"}});
    {
        InFolder in(dir.Path());
        testing::internal::CaptureStderr();
        EXPECT_TRUE(WriteBinScene(s, "out.bin", true));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("\"wood.jpg\""), std::string::npos) << err;
    }
    // FilesUnder would not show an empty folder, so the path itself is checked.
    EXPECT_FALSE(fs::exists(dir.File("data")));
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin.TXT")),
              "Copiando wood.jpg -> " + SCENES + "wood.jpg ... ERROR: no se pudo copiar\n");
    Scene r;
    ASSERT_EQ(BinSceneFile().Read(dir.File("out.bin").c_str(), &r), BinReadResult::Complete);
    // After a failed copy the map keeps its original name instead of pointing to a file that isn't
    // there.
    EXPECT_STREQ(r.materials[0].maps[0].fileName, "wood.jpg");
    r.Unload();
    s.Unload();
}

// Covers a plain copy, a destination that exists and a source that doesn't; the two failures must
// return false and leave the destination as it was.
TEST(BinWriter, CopyTextureCopiesWholeAndNeverReplaces)
{
    TempDir dir("bincopy");
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += char(i * 7);  // more than two blocks, not a multiple of one
    dir.Write("src.bin", big);
    dir.Write("taken.bin", "MINE");
    InFolder in(dir.Path());
    EXPECT_TRUE(BinSceneFile::CopyTexture("src.bin", "copy.bin", true));
    EXPECT_EQ(ReadFileBytes(dir.File("copy.bin")), big);
    EXPECT_FALSE(BinSceneFile::CopyTexture("src.bin", "taken.bin", true));
    EXPECT_EQ(ReadFileBytes(dir.File("taken.bin")), "MINE");
    EXPECT_FALSE(BinSceneFile::CopyTexture("absent.bin", "new.bin", true));
    EXPECT_FALSE(fs::exists(dir.File("new.bin")));
}

// A write that fails part-way (here the file size limit of the process)
// leaves the old file, and no temporary file, behind.
TEST(BinWriter, FailureMidFileLeavesTheOldFileIntact)
{
    TempDir dir("binfail");
    dir.Write("out.bin", "THE OLD SCENE");
    // The size limit applies to a whole process, and a lowered hard limit can't normally be raised
    // again, so the failing write runs in a child and the test runner keeps its own limits.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetMessageBoxStderrOnly(true);
        signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        Scene s;
        SceneWithMaps(s, {});
        s.InitObjects(1);
        GeomObject o;
        // At 52 bytes a vertex this is far above the 4096-byte limit, so the write can't complete.
        o.InitVertices(1000);  // 52 000 bytes of vertices
        s.SetObject(0, o);
        bool written = WriteBinScene(s, dir.File("out.bin").c_str(), false);
        s.Unload();
        // _exit skips destructors and exit handlers, so the child doesn't clean up the folder the
        // parent still has to inspect. Status 7 means the write reported failure.
        _exit(written ? 0 : 7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to compare, so a normal exit is required
    // first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin")), "THE OLD SCENE");
    EXPECT_EQ(FilesUnder(dir.Path()), (std::set<std::string>{"out.bin"}));
}

// The message must name both the problem and the path, and no file may be left behind.
TEST(BinWriter, OutputFolderMissingSaysSo)
{
    BoxRecorder boxes;
    TempDir dir("binnodir");
    Scene s;
    SceneWithMaps(s, {});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteBinScene(s, dir.File("no/such/out.bin").c_str(), false));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write the BIN scene"), std::string::npos) << err;
    EXPECT_NE(err.find("no/such/out.bin"), std::string::npos) << err;
    EXPECT_TRUE(FilesUnder(dir.Path()).empty());
    s.Unload();
}

// A successful write replaces the old file whole and keeps its permissions.
TEST(BinWriter, ReplacesTheOldFileKeepingItsMode)
{
    BoxRecorder boxes;
    TempDir dir("binreplace");
    // The old file is longer than the new one, 5000 bytes against 340, so any old tail left in
    // place would show in the size check.
    dir.Write("out.bin", std::string(5000, 'x'));
    fs::permissions(dir.File("out.bin"), fs::perms(0640));
    Scene s;
    SceneWithMaps(s, {});
    EXPECT_TRUE(WriteBinScene(s, dir.File("out.bin").c_str(), false));
    // A scene with no materials, cameras or lights takes 324 + 16 = 340 bytes.
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin")).size(), 324u + 16);
    EXPECT_EQ(fs::status(dir.File("out.bin")).permissions(), fs::perms(0640));
    EXPECT_EQ(FilesUnder(dir.Path()), (std::set<std::string>{"out.bin"}));
    s.Unload();
}
