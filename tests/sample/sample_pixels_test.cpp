// The sample production's capture is the same picture as it has always
// been: each frame's pixels, decoded from the PNG the capture tool writes,
// hash to what was recorded of the capture before (fixtures/sample/frames.md5,
// lines of `ffmpeg -f framemd5 -pix_fmt rgb24`: the MD5 of each frame's raw
// RGB, rows from the top).
#include "support/md5.h"
#include "support/png_frame.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

// The recorded hashes by frame number.
std::map<int, std::string> RecordedHashes()
{
    std::map<int, std::string> hashes;
    std::istringstream in(ReadFileBytes(SourcePath("tests/fixtures/sample/frames.md5")));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        int stream = 0, dts = 0, pts = 0, duration = 0, size = 0;
        char hash[33] = {};
        if (sscanf(line.c_str(), "%d, %d, %d, %d, %d, %32s", &stream, &dts, &pts, &duration, &size, hash) == 6)
            hashes[pts] = hash;
    }
    return hashes;
}

std::string FrameName(int frame)
{
    char name[32];
    snprintf(name, sizeof name, "%06d.png", frame);
    return name;
}

// A decoded frame as framemd5 hashes it: RGB, rows from the top.
std::string TopDownRgb(const Image& image)
{
    std::string rgb;
    const size_t row = size_t(image.width) * 3;
    for (int y = image.height - 1; y >= 0; --y)
        rgb.append(reinterpret_cast<const char*>(&image.rgb[size_t(y) * row]), row);
    return rgb;
}

}  // namespace

TEST(Md5, GivesTheDigestsOfTheReferenceSuite)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5Hex(c.first), c.second) << "\"" << c.first << "\"";
}

TEST(SamplePixels, EveryCheckedFrameIsThePictureRecordedBefore)
{
    const std::map<int, std::string> recorded = RecordedHashes();
    // Each run draws every frame from 0 and writes its range. The first two
    // are cheap and see the first scene with its layers, particles and
    // events (a title resized after frame 240, a camera changed and a layer
    // shown after frame 720); the last writes every frame from the third
    // run of the blur on to the stop: the blur coming back on with the
    // picture it kept from its second run, its frames, its end after frame
    // 3120, the scenes after it and the last frame.
    struct Run {
        const char* args;
        int first, last;
    };
    const Run runs[] = {
        {"--from 4 --to 4.05", 240, 243},
        {"--from 12 --to 12.05", 720, 723},
        {"--from 50", 3000, 3960},
    };
    for (const Run& run : runs) {
        TempDir out("sample_pixels");
        std::string err;
        const int status = RunCommand("'" + ToolPath("tesmar-capture") + "' -C '" + SourcePath("sample") + "' " +
                                          run.args + " --out '" + out.Path() + "'",
                                      out.Path(), &err, nullptr, 900);
        ASSERT_EQ(status, 0) << run.args << "\n" << err;
        EXPECT_TRUE(ReadFileBytes(out.File(FrameName(run.last + 1))).empty()) << run.args;
        for (int frame = run.first; frame <= run.last; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            auto hash = recorded.find(frame);
            ASSERT_NE(hash, recorded.end()) << "no recorded hash";
            Image image = LoadPng(out.File(FrameName(frame)));
            ASSERT_EQ(image.width, 800);
            ASSERT_EQ(image.height, 600);
            EXPECT_EQ(Md5Hex(TopDownRgb(image)), hash->second);
        }
    }
}
