// The helpers the file readers and writers share: fixed-size names, little-
// endian words and the safe replacement of a file.
#include "platform/file_replacement.h"
#include "platform/fixed_name.h"
#include "platform/little_endian.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(CopyName, CutsTerminatesAndZeroesTheRestOfTheField)
{
    char field[8];
    memset(field, 'x', sizeof field);
    CopyName(field, "abc");
    EXPECT_EQ(std::string(field, sizeof field), std::string("abc\0\0\0\0\0", 8));

    memset(field, 'x', sizeof field);
    CopyName(field, "abcdefghij");  // seven characters fit beside the terminator
    EXPECT_EQ(std::string(field, sizeof field), std::string("abcdefg\0", 8));

    memset(field, 'x', sizeof field);
    CopyName(field, nullptr);
    EXPECT_EQ(std::string(field, sizeof field), std::string(8, '\0'));
}

TEST(LittleEndian, WordsAreStoredLowByteFirst)
{
    unsigned char bytes[4];
    WriteU32LE(bytes, 0x11223344u);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[1], 0x33);
    EXPECT_EQ(bytes[2], 0x22);
    EXPECT_EQ(bytes[3], 0x11);
    EXPECT_EQ(ReadU32LE(bytes), 0x11223344u);

    WriteF32LE(bytes, 1.0f);  // 0x3F800000
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[3], 0x3F);
    EXPECT_EQ(ReadF32LE(bytes), 1.0f);

    // A NaN's payload goes through untouched: the bits are carried, not the value.
    const unsigned char nan[4] = {0x01, 0x00, 0xC0, 0x7F};
    unsigned char copy[4];
    WriteF32LE(copy, ReadF32LE(nan));
    EXPECT_EQ(memcmp(copy, nan, 4), 0);
}

namespace {

fs::perms ModeOf(const std::string& path) { return fs::status(path).permissions(); }

// Nothing but `name` is left in the folder (no file beside it).
bool OnlyFile(const TempDir& dir, const std::string& name)
{
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.path().filename() != name || ++n > 1)
            return false;
    return n == 1;
}

// Sets the process umask for the scope.
struct Umask {
    mode_t previous;
    explicit Umask(mode_t mask) : previous(umask(mask)) {}
    ~Umask() { umask(previous); }
};

}  // namespace

TEST(ReplaceFile, ANewFileIs0644AndAnOldOneKeepsItsMode)
{
    Umask open(0);  // what the umask would leave (0666) is not what the helper gives
    TempDir dir("replace");
    int error = -1;
    bool created = false;
    ASSERT_TRUE(ReplaceFile(dir.File("new.bin"), "new", &error, &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadFileBytes(dir.File("new.bin")), "new");
    EXPECT_EQ(ModeOf(dir.File("new.bin")), fs::perms(0644));

    fs::permissions(dir.File("new.bin"), fs::perms(0600));
    ASSERT_TRUE(ReplaceFile(dir.File("new.bin"), "second", &error, &created));
    EXPECT_EQ(ReadFileBytes(dir.File("new.bin")), "second");
    EXPECT_EQ(ModeOf(dir.File("new.bin")), fs::perms(0600));
    EXPECT_TRUE(OnlyFile(dir, "new.bin"));
}

TEST(ReplaceFile, AFailedOrAbandonedWriteLeavesTheOldFile)
{
    TempDir dir("replacefail");
    dir.Write("old.bin", "old");

    // The file beside cannot be made: in a folder that does not exist.
    int error = 0;
    bool created = true;
    EXPECT_FALSE(ReplaceFile(dir.File("missing/old.bin"), "x", &error, &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(error, ENOENT);

    {
        FileReplacement replacement;
        FILE* out = replacement.Begin(dir.File("old.bin"));
        ASSERT_NE(out, nullptr);
        fputs("half", out);
        replacement.Abandon();
    }
    {
        FileReplacement replacement;  // dropped without Commit
        ASSERT_NE(replacement.Begin(dir.File("old.bin")), nullptr);
    }
    EXPECT_EQ(ReadFileBytes(dir.File("old.bin")), "old");
    EXPECT_TRUE(OnlyFile(dir, "old.bin"));

    // The rename fails (the path is a folder): the folder and the old file stay, nothing beside.
    fs::create_directory(dir.File("folder"));
    EXPECT_FALSE(ReplaceFile(dir.File("folder"), "x", &error, &created));
    EXPECT_TRUE(created);
    EXPECT_NE(error, 0);
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_EQ(ReadFileBytes(dir.File("old.bin")), "old");
}
