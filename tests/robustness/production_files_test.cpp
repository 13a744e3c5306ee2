// Playing and capturing a production read its files and write none of them.
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every file under `root` (its path from there) with a hash of its bytes.
std::map<std::string, uint64_t> HashTree(const std::string& root)
{
    std::map<std::string, uint64_t> hashes;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        // Directories have no bytes to hash and are skipped, so a new empty folder would not show
        // up in the map.
        if (!e.is_regular_file())
            continue;
        uint64_t h = 14695981039346656037ull;  // FNV-1a
        // The bytes have to be unsigned: a signed char of 0x80 or more would be sign-extended and
        // flip the upper bits of the hash too. The product wraps modulo 2^64, as unsigned
        // arithmetic does.
        for (unsigned char c : ReadFileBytes(e.path().string()))
            h = (h ^ c) * 1099511628211ull;
        hashes[fs::relative(e.path(), root).string()] = h;
    }
    return hashes;
}

TEST(ProductionFiles, APlayerRunAndACaptureLeaveEveryFileAsItWas)
{
    TempDir dir("untouched");
    ProductionFiles files;
    files.sound = "data/musica/tema.wav";
    files.script = "0 SCENE quad FX_SHOW\n0.1 SCENE quad FX_ROTATE_OBJ 0 1 0 2\n0.2 DEMO d FX_BLUR 1\n"
                  "0.4 DEMO d FX_STOP\n";
    ASSERT_TRUE(WriteToneWav(dir.File(files.sound), 22050, 2, 1.0, 440, 0.5));
    WriteProduction(dir, files);
    const std::map<std::string, uint64_t> before = HashTree(dir.Path());
    // The tone and what WriteProduction adds make four; without this check, two empty maps would
    // compare equal and prove nothing.
    ASSERT_EQ(before.size(), 4u);

    std::string err;
    int status = RunCommand("env SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 '" + PlayerPath() + "'", dir.Path(), &err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(HashTree(dir.Path()), before) << "after the player";

    status = RunCommand("env LP_NUM_THREADS=0 '" + ToolPath("tesmar-capture") + "' --fps 10", dir.Path(), &err,
                        nullptr, 120);
    EXPECT_EQ(status, 0) << err;
    // The capture adds its own folder and touches nothing else.
    std::map<std::string, uint64_t> after = HashTree(dir.Path());
    size_t written = 0;
    for (auto it = after.begin(); it != after.end();) {
        if (it->first.rfind("capture/", 0) == 0) {
            ++written;
            // erase returns the entry after the removed one, so this branch must not advance the
            // iterator itself.
            it = after.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(after, before) << "after the capture";
    // The stop at 0.4 s is frame 4 at 10 frames a second: five pictures and one music file.
    EXPECT_EQ(written, 6u) << "frames 0 to 4 and the music";
}

}  // namespace
