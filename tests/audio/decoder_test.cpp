// Decoding and conversion to the device's format, without a sound device.
#include "audio/music.h"
#include "audio/music_convert.h"
#include "audio/music_decoder.h"
#include "support/sound_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// `version` may be null; `atLeast110` is the expected answer to whether it is 1.1.0 or newer.
struct VersionCase {
    const char* version;
    bool atLeast110;
};

class DecoderVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DecoderVersionTest, ComparesWithTheVersionTheBuildNeeds)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(DecoderVersionAtLeast(c.version, 1, 1, 0), c.atLeast110) << (c.version ? c.version : "(null)");
}

// Missing parts count as zero, so "libsndfile-1" is 1.0.0 and too old while "libsndfile-2" passes.
// A string with no number in it, an empty one and null all give false.
INSTANTIATE_TEST_SUITE_P(Strings, DecoderVersionTest,
                         ::testing::Values(VersionCase{"libsndfile-1.2.0", true}, VersionCase{"libsndfile-1.1.0", true},
                                           VersionCase{"libsndfile-1.0.31", false},
                                           VersionCase{"libsndfile-1.10", true},  // parts are numbers, not digits
                                           VersionCase{"libsndfile-2", true}, VersionCase{"libsndfile-1", false},
                                           VersionCase{"libsndfile-1.2.0-exp", true}, VersionCase{"libsndfile-0.9.9", false},
                                           VersionCase{"libsndfile", false}, VersionCase{"", false},
                                           VersionCase{nullptr, false}));

TEST(DecoderVersion, TheLinkedLibraryIsRecentEnough)
{
    EXPECT_TRUE(DecoderVersionAtLeast(DecoderVersionString(), DECODER_MIN_MAJOR, DECODER_MIN_MINOR, DECODER_MIN_PATCH))
        << DecoderVersionString();
}

TEST(MusicDecoder, ReadsAFileAtItsOwnRateAndLayout)
{
    TempDir dir("decoder");
    // 32000 Hz differs from the 44100 Hz output rate, so a decoder that already resampled would
    // fail the checks on rate and frame count.
    std::vector<int16_t> pcm = Noise(3000, 2);
    ASSERT_TRUE(WritePcm16(dir.File("n.wav"), 32000, 2, pcm));
    MusicDecoder d;
    ASSERT_TRUE(d.Open(dir.File("n.wav").c_str()));
    EXPECT_EQ(d.Channels(), 2);
    EXPECT_EQ(d.SampleRate(), 32000);
    EXPECT_EQ(d.Frames(), 3000);
    // One spare stereo frame, filled with 7.0, which no decoded sample can equal because they stay
    // within -1 to 1. Asking for 3001 frames then shows both the short count and any write past
    // the end.
    std::vector<float> f(2 * 3000 + 2, 7.0f);
    EXPECT_EQ(d.Read(f.data(), 3001), 3000);
    EXPECT_EQ(f[6000], 7.0f);  // nothing past the frames read
    // Dividing a 16-bit value by 32768 is exact in float, so plain equality holds.
    for (size_t i = 0; i < pcm.size(); ++i)
        ASSERT_EQ(f[i], pcm[i] / 32768.0f) << i;
    EXPECT_EQ(d.Read(f.data(), 10), 0);
    // Seek counts frames, not samples: frame 2999 is the last, so one frame is left, and its left
    // sample is at index 2 * 2999.
    ASSERT_TRUE(d.Seek(2999));
    EXPECT_EQ(d.Read(f.data(), 10), 1);
    EXPECT_EQ(f[0], pcm[2 * 2999] / 32768.0f);

    // A failed Open must leave a message in Error and an object on which Read returns 0.
    MusicDecoder missing;
    EXPECT_FALSE(missing.Open(dir.File("none.wav").c_str()));
    EXPECT_FALSE(missing.Error().empty());
    EXPECT_EQ(missing.Read(f.data(), 10), 0);
}

// A sine through the conversion comes out as the same sine at 44100 Hz: right
// pitch, right timing, and no seam where the converter's chunks meet.
struct RateCase {
    int rate;
    int channels;
};

class ConversionTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(ConversionTest, KeepsTheFilesSecondsAndPitch)
{
    const RateCase& c = GetParam();
    TempDir dir("convert");
    // Multiplied before halving to stay in integers: 22050 Hz gives 77175 frames. Each rate in the
    // list is even, so the length is exactly 3.5 s and the output is 154350 frames.
    const int64_t frames = int64_t(c.rate) * 7 / 2;  // 3.5 s: several chunks
    const double hz = 441.0;
    std::vector<float> sine = Sine(c.rate, c.channels, frames, hz, 0.5);
    std::vector<int16_t> pcm(sine.size());
    for (size_t i = 0; i < sine.size(); ++i)
        pcm[i] = int16_t(std::lround(sine[i] * 32767.0));
    ASSERT_TRUE(WritePcm16(dir.File("s.wav"), c.rate, c.channels, pcm));

    MusicDecoder d;
    ASSERT_TRUE(d.Open(dir.File("s.wav").c_str()));
    ConvertedMusic out;
    std::string error;
    ASSERT_TRUE(ConvertForOutput(d, &out, &error)) << error;
    EXPECT_EQ(out.fileFrames, frames);
    EXPECT_EQ(out.fileRate, c.rate);
    EXPECT_EQ(out.frames, frames * 44100 / c.rate);
    ASSERT_EQ(out.samples.size(), size_t(out.frames) * 2);

    double worst = 0;
    int64_t worstAt = 0;
    // The 64 frames at either end are left out, as a resampling filter lacks neighbours there. The
    // expected value depends on the absolute frame j, so a shift counts as an error too: one frame
    // late is off by up to about 0.031, well over the 0.005 limit.
    for (int64_t j = 64; j < out.frames - 64; ++j) {
        double want = 0.5 * std::sin(2.0 * M_PI * hz * double(j) / 44100.0);
        for (int ch = 0; ch < 2; ++ch) {
            double err = std::fabs(out.samples[size_t(2 * j + ch)] / 32768.0 - want);
            if (err > worst) {
                worst = err;
                worstAt = j;
            }
        }
    }
    EXPECT_LT(worst, 0.005) << "at output frame " << worstAt;
}

// 44100 Hz appears with two channel counts, so the name needs both numbers to stay unique, as in
// "44100Hz2ch".
INSTANTIATE_TEST_SUITE_P(Rates, ConversionTest,
                         ::testing::Values(RateCase{44100, 2}, RateCase{44100, 1}, RateCase{48000, 2},
                                           RateCase{22050, 1}, RateCase{96000, 2}, RateCase{44056, 2}),
                         [](const ::testing::TestParamInfo<RateCase>& i) {
                             return std::to_string(i.param.rate) + "Hz" + std::to_string(i.param.channels) + "ch";
                         });

// Surround files come out in stereo; layouts SDL has no mapping for are
// mixed to mono on both sides.
class LayoutTest : public ::testing::TestWithParam<int> {};

TEST_P(LayoutTest, ManyChannelsComeOutInStereo)
{
    const int channels = GetParam();
    TempDir dir("layout");
    std::vector<float> sine = Sine(44100, channels, 22050, 441.0, 0.5);
    std::vector<int16_t> pcm(sine.size());
    for (size_t i = 0; i < sine.size(); ++i)
        pcm[i] = int16_t(std::lround(sine[i] * 32767.0));
    ASSERT_TRUE(WritePcm16(dir.File("s.wav"), 44100, channels, pcm));
    MusicDecoder d;
    ASSERT_TRUE(d.Open(dir.File("s.wav").c_str()));
    ConvertedMusic out;
    std::string error;
    ASSERT_TRUE(ConvertForOutput(d, &out, &error)) << error;
    EXPECT_EQ(out.frames, 22050);
    int peak[2] = {0, 0};
    for (int64_t j = 0; j < out.frames; ++j)
        for (int ch = 0; ch < 2; ++ch)
            peak[ch] = std::max(peak[ch], std::abs(int(out.samples[size_t(2 * j + ch)])));
    // A loose lower bound, since a surround downmix may scale the channels down. Every input
    // channel carries the same sine, so both sides must peak equally.
    EXPECT_GT(peak[0], 3000);
    EXPECT_EQ(peak[0], peak[1]);
    // The sine's period is 100 frames, so frame 25 hits the peak: 0.5 * 32767 = 16383.5, which
    // lround takes to 16384. Averaging equal channels keeps that value.
    if (channels > 8) {  // the mono mix of equal channels is the channel itself
        EXPECT_EQ(peak[0], 16384);
    }
}

// One count on each side of the limit of 8 tested above: 6 checks only level and balance, 12 also
// the exact mono mix.
INSTANTIATE_TEST_SUITE_P(Channels, LayoutTest, ::testing::Values(6, 12));

}  // namespace
