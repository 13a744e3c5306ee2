// The Music: its boxes, its operations on a decoded stream, and what SDL's
// disk driver writes while it plays.
#include "audio/music.h"
#include "audio/music_convert.h"
#include "audio/music_decoder.h"
#include "audio/music_feed.h"
#include "config/config.h"
#include "core/demo.h"
#include "support/sound_files.h"
#include "support/test_support.h"
#include "core/dispatch.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

using std::chrono::milliseconds;

// The hex escape takes in as many hex digits as follow it, so the space before "BASS" matters:
// without it the B would become part of the escape.
const RecordedBox kVersionBox = {"Version de BASS.DLL incorrecta", "No se carg\xF3 BASS version 1.5"};
const RecordedBox kDeviceBox = {"No se pudo inicializar el sistema de sonido.", "ERROR!"};
const RecordedBox kLoadBox = {"No se pudo cargar el fichero de musica.", "ERROR!"};

// The order of the boxes counts as well as their wording. A difference in size ends this helper
// before it can index past the shorter list, but the calling test goes on.
void ExpectBoxes(const std::vector<RecordedBox>& got, const std::vector<RecordedBox>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].caption, want[i].caption);
        EXPECT_EQ(got[i].text, want[i].text);
    }
}

// The members are built before each test's body and outlive the Music objects made in it, so the
// dummy driver is already set when a test calls Init.
class MusicTest : public ::testing::Test {
protected:
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};  // tests that want another set their own
    TempDir dir{"music"};
    BoxRecorder boxes;

    // Both settings are static and outlive the test that made them. They are put back here because
    // this also runs after a failed ASSERT; otherwise the next test would start without output or
    // with a false decoder version.
    void TearDown() override
    {
        Music::SetOutputDisabled(false);
        SetDecoderVersionOverride(nullptr);
    }

    std::string Tone(const std::string& name, int rate, int channels, double seconds, double hz, double amp = 0.5)
    {
        // An EXPECT, because ASSERT can't be used in a function that returns a value. If the write
        // fails, the path is still returned and the test goes on to its own failures.
        EXPECT_TRUE(WriteToneWav(dir.File(name), rate, channels, seconds, hz, amp));
        return dir.File(name);
    }

    // A Music that decodes without a sound device.
    void Deviceless(Music& m, const std::string& path)
    {
        // This has to come before Init, which would otherwise open a device. It stays on for any
        // later Music of the same test, until TearDown.
        Music::SetOutputDisabled(true);
        ASSERT_TRUE(m.Init(0));
        m.Load(path.c_str());
        ASSERT_TRUE(m.HasStream());
    }
};

// The frames SDL's disk driver wrote, and where the music begins in them
// (the device plays silence from Init until Play).
struct DiskOutput {
    // Left and right samples take turns, so frame f is at 2 * f and 2 * f + 1.
    std::vector<int16_t> samples;
    size_t start = 0;  // first frame that is not silent
    size_t Frames() const { return samples.size() / 2; }
};

// Reads the raw file as 16-bit stereo and skips the leading silence. If everything is silent,
// start ends up equal to Frames(), so callers check for that before using it. A first frame of
// music that is zero in both channels would be counted as silence too, so the tests need music
// that starts with a non-zero frame.
DiskOutput ReadDiskOutput(const std::string& path)
{
    DiskOutput out;
    std::string bytes = ReadFileBytes(path);
    out.samples.resize(bytes.size() / 2);
    memcpy(out.samples.data(), bytes.data(), out.samples.size() * 2);
    while (out.start < out.Frames() && out.samples[2 * out.start] == 0 && out.samples[2 * out.start + 1] == 0)
        ++out.start;
    return out;
}

// Waits until the device has written `frames` frames (or a few seconds passed).
void WaitForOutput(const std::string& path, size_t frames)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < until) {
        // With the error code, a file that doesn't exist yet is one more round of waiting and not
        // an exception.
        auto size = std::filesystem::file_size(path, ec);
        // A frame is 4 bytes: two channels of 2 bytes. Running out of time isn't reported here, so
        // the caller has to check how much was written.
        if (!ec && size >= frames * 4)
            return;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// ---- Boxes, and the demo going on without sound

TEST_F(MusicTest, AnOldDecoderShowsTheVersionBoxAndGivesNoStream)
{
    std::string wav = Tone("t.wav", 44100, 1, 0.5, 440);
    // Set before Init, which is where the version is judged.
    SetDecoderVersionOverride("libsndfile-1.0.28");
    Music m;
    EXPECT_FALSE(m.Init(0));
    // Load is called although Init failed, as the demo may do. It must give no stream and add no
    // box of its own: the list below holds exactly one.
    m.Load(wav.c_str());
    EXPECT_FALSE(m.HasStream());
    ExpectBoxes(boxes.Boxes(), {kVersionBox});
}

TEST_F(MusicTest, ADeviceThatCannotOpenShowsTheSecondBoxAndGivesNoStream)
{
    std::string wav = Tone("t.wav", 44100, 1, 0.5, 440);
    ScopedEnv broken("SDL_AUDIODRIVER", "no-such-driver");
    Music m;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.Init(0));
    const std::string err = testing::internal::GetCapturedStderr();
    m.Load(wav.c_str());
    EXPECT_FALSE(m.HasStream());
    ExpectBoxes(boxes.Boxes(), {kDeviceBox});
    // The box says only "ERROR!": the line before it gives the reason and the way out.
    EXPECT_NE(err.find("tesmar: music: no sound device could be opened ("), std::string::npos) << err;
    EXPECT_NE(err.find("plays without sound (SDL_AUDIODRIVER=dummy"), std::string::npos) << err;
}

// Init fails while another Music holds the device, and succeeds on the same object once that one
// is released. Release is enough for this; the first Music needn't be destroyed.
TEST_F(MusicTest, TheOneDeviceHeldByAnotherMusicShowsTheSecondBox)
{
    Music first;
    ASSERT_TRUE(first.Init(0));
    Music second;
    EXPECT_FALSE(second.Init(0));
    ExpectBoxes(boxes.Boxes(), {kDeviceBox});
    first.Release();
    EXPECT_TRUE(second.Init(0));  // free again
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// The parameter picks the kind of file in the switch below and also indexes the names in
// UndecodableName, so a new case has to be added to both and to the instantiated values.
class UndecodableTest : public MusicTest, public ::testing::WithParamInterface<int> {};

TEST_P(UndecodableTest, ShowsTheThirdBoxAndEveryOperationIsHarmless)
{
    std::string path;
    switch (GetParam()) {
    case 0:
        path = dir.File("missing.ogg");
        break;
    case 1:
        dir.Write("junk.mp3", std::string(5000, '\x5a'));
        path = dir.File("junk.mp3");
        break;
    case 2:  // a well-formed WAV without a single sample
        ASSERT_TRUE(WritePcm16(dir.File("empty.wav"), 44100, 2, {}));
        path = dir.File("empty.wav");
        break;
    case 3:  // a rate no music has
        path = Tone("slow.wav", 500, 1, 1.0, 50);
        break;
    case 4:  // a header announcing ten seconds, then not one sample: found by decoding
        path = dir.File("cut.flac");
        ASSERT_TRUE(sound_files_detail::WriteSamples(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                                     Noise(441000, 2)));
        std::filesystem::resize_file(path, 200);
        break;
    }
    Music m;
    ASSERT_TRUE(m.Init(0));
    m.Load(path.c_str());
    ExpectBoxes(boxes.Boxes(), {kLoadBox});
    EXPECT_FALSE(m.HasStream());

    m.Play();
    EXPECT_EQ(m.GetPosition(), 0.0f);
    m.SeekForward(1.0f);
    m.SeekBack(0.5f);
    m.Pause();
    m.Resume();
    EXPECT_EQ(m.GetPosition(), 0.0f);
    EXPECT_EQ(m.GetLength(), 0.0f);
    EXPECT_EQ(m.GetLevel(), 0u);
    float spectrum[4] = {9, 9, 9, 9};
    EXPECT_EQ(m.GetSpectrum(spectrum, 4), 0u);
    EXPECT_EQ(spectrum[0], 9.0f);
    char data[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(m.GetData(data, 8), 0u);
    EXPECT_EQ(data[0], 1);
    m.Release();
    m.Release();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

std::string UndecodableName(const ::testing::TestParamInfo<int>& i)
{
    const char* const names[] = {"Missing", "NotSound", "NoSamples", "RateOutOfRange", "CutAfterItsHeader"};
    return names[i.param];
}

INSTANTIATE_TEST_SUITE_P(Files, UndecodableTest, ::testing::Values(0, 1, 2, 3, 4), UndecodableName);

TEST_F(MusicTest, ABadSoundLineLeavesTheDemoOnItsTimer)
{
    Demo demo;
    // The line is kept in a std::string because ExecuteConfigLine gets a writable pointer to it.
    std::string line = "LOAD SOUND " + dir.File("data/musica/none.ogg") + "\n";
    ExecuteConfigLine(demo, line.data());
    ExpectBoxes(boxes.Boxes(), {kLoadBox});
    ASSERT_NE(demo.music, nullptr);  // the Music stays, without a stream
    EXPECT_FALSE(demo.music->HasStream());
    // StartMusic is called with a Music that has no stream. After that the timeline must move with
    // the timer, or the demo would stand still.
    demo.StartMusic();
    demo.timer.Start();
    std::this_thread::sleep_for(milliseconds(30));
    // The bound is 5 ms below the 30 ms slept, to allow for coarse clocks.
    EXPECT_GE(TimelineNow(demo), 0.025f);
    demo.music->Release();
    demo.music->Release();
    // The test deletes the Music itself and clears the pointer, so demo isn't left with a dangling
    // one.
    delete demo.music;
    demo.music = nullptr;
}

// ---- Operations on a decoded stream (no device)

TEST_F(MusicTest, WithOutputDisabledNoDeviceOpensAndThePositionRunsOnTheClock)
{
    std::string wav = Tone("t.wav", 44100, 2, 1.5, 440);
    ScopedEnv broken("SDL_AUDIODRIVER", "no-such-driver");  // a device would fail to open
    Music m;
    Deviceless(m, wav);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_FLOAT_EQ(m.GetLength(), 1.5f);
    EXPECT_EQ(m.GetPosition(), 0.0f);
    // Taken before Play, while elapsed is taken after the position is read. The measured span
    // therefore encloses the time played, and the position can't rightly exceed it, however late
    // the thread wakes.
    auto start = std::chrono::steady_clock::now();
    m.Play();
    std::this_thread::sleep_for(milliseconds(60));
    float p = m.GetPosition();
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(p, 0.055f);
    EXPECT_LE(p, float(elapsed) + 0.001f);
}

TEST_F(MusicTest, SeeksMoveThePositionWithinTheFile)
{
    std::string wav = Tone("t.wav", 44100, 1, 2.0, 440);
    Music m;
    Deviceless(m, wav);
    struct Step {
        bool forward;
        float seconds;
        float position;
    };
    // Not yet played, so not looping: past the end is the end.
    const Step steps[] = {{true, 0.5f, 0.5f},  {true, 0.25f, 0.75f}, {false, 0.5f, 0.25f},
                          {false, 5.0f, 0.0f}, {true, 5.0f, 2.0f},   {false, 0.5f, 1.5f},
                          {true, NAN, 1.5f},   {true, -1.0f, 0.5f}};
    // Each step starts where the one before ended: 0.5, 0.75, 0.25, then 0 and 2.0 where the ends
    // stop it, then 1.5. NAN leaves the position at 1.5, and a negative forward seek moves back to
    // 0.5.
    for (const Step& s : steps) {
        if (s.forward)
            m.SeekForward(s.seconds);
        else
            m.SeekBack(s.seconds);
        EXPECT_FLOAT_EQ(m.GetPosition(), s.position) << (s.forward ? "forward " : "back ") << s.seconds;
    }
    // Once played it loops: a seek past the end goes round.
    m.SeekBack(10.0f);
    // Playing once is what turns looping on. The immediate Pause fixes the position, which may
    // have advanced slightly, so the checks below are made against held and not against 0.
    m.Play();
    m.Pause();
    float held = m.GetPosition();
    EXPECT_LT(held, 0.1f);
    m.SeekForward(2.5f);
    // In a file of 2 s, held + 2.5 goes round once and lands at held + 0.5.
    EXPECT_NEAR(m.GetPosition(), held + 0.5f, 1e-4);
}

struct LengthCase {
    int rate;
    int64_t frames;
};

class LengthTest : public MusicTest, public ::testing::WithParamInterface<LengthCase> {};

// The length has to come from the file's own frames and rate. For 8001 frames at 8000 Hz it is
// 1.000125 s, which is 44105.5 output frames; a length rounded to whole output frames would miss
// by more than EXPECT_FLOAT_EQ allows.
TEST_P(LengthTest, TheLengthIsTheFilesInItsOwnSeconds)
{
    const LengthCase& c = GetParam();
    ASSERT_TRUE(WritePcm16(dir.File("l.wav"), c.rate, 1, Noise(c.frames, 1)));
    Music m;
    Deviceless(m, dir.File("l.wav"));
    EXPECT_FLOAT_EQ(m.GetLength(), float(double(c.frames) / c.rate));
    m.SeekForward(0.25f);  // positions are in the file's seconds too
    // One output frame of tolerance, about 23 microseconds, since a seek can land on whole frames
    // of the 44100 Hz output.
    EXPECT_NEAR(m.GetPosition(), 0.25f, 1.0f / 44100);
}

INSTANTIATE_TEST_SUITE_P(Rates, LengthTest,
                         ::testing::Values(LengthCase{44100, 66150}, LengthCase{48000, 36000},
                                           LengthCase{22050, 11025}, LengthCase{96000, 50000},
                                           LengthCase{8000, 8001}));

class SpectrumTest : public MusicTest, public ::testing::WithParamInterface<int> {};

// Bins are counted at the output rate of 44100 Hz whatever the file's rate. A 48000 or 22050 Hz
// file that was not converted would show its peak in another bin. The tone is placed exactly on a
// bin, so its full amplitude can be expected there.
TEST_P(SpectrumTest, APureTonePeaksAtItsBin)
{
    const int bin = 40;
    const double hz = bin * 44100.0 / double(MUSIC_FFT_SIZE);
    Music m;
    Deviceless(m, Tone("t.wav", GetParam(), 1, 1.0, hz));
    m.SeekForward(0.3f);
    float spectrum[MUSIC_SPECTRUM_BINS];
    ASSERT_EQ(m.GetSpectrum(spectrum, MUSIC_SPECTRUM_BINS), MUSIC_SPECTRUM_BINS);
    int peak = int(std::max_element(spectrum, spectrum + MUSIC_SPECTRUM_BINS) - spectrum);
    EXPECT_EQ(peak, bin);
    EXPECT_NEAR(spectrum[bin], 0.5f, 0.02f);  // the tone's amplitude
    for (int k = 0; k < int(MUSIC_SPECTRUM_BINS); ++k) {
        // Bins 38 to 42 are left out, as the peak may spread into its neighbours. The rest must
        // stay below 0.01, a fiftieth of the tone.
        if (std::abs(k - bin) > 2) {
            ASSERT_LT(spectrum[k], 0.01f) << "bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileRates, SpectrumTest, ::testing::Values(44100, 48000, 22050));

TEST_F(MusicTest, GetSpectrumAndGetDataNeverWritePastTheStatedSize)
{
    const int64_t frames = 44100;
    std::vector<int16_t> noise = Noise(frames, 2);
    ASSERT_TRUE(WritePcm16(dir.File("n.wav"), 44100, 2, noise));
    Music m;
    Deviceless(m, dir.File("n.wav"));
    m.SeekForward(0.25f);  // frame 11025

    for (uint32_t count : {1u, 7u, 511u, 512u, 600u}) {
        // 16 extra floats follow the stated size. Their -1 can't be mistaken for a result, because
        // the values written are checked to be at least 0.
        std::vector<float> buffer(count + 16, -1.0f);
        uint32_t written = m.GetSpectrum(buffer.data(), count);
        EXPECT_EQ(written, std::min(count, uint32_t(MUSIC_SPECTRUM_BINS)));
        for (uint32_t i = 0; i < written; ++i)
            ASSERT_GE(buffer[i], 0.0f) << count;
        for (size_t i = written; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], -1.0f) << "count " << count << ", float " << i;
    }
    EXPECT_EQ(m.GetSpectrum(nullptr, 10), 0u);

    for (uint32_t bytes : {0u, 3u, 4u, 10u, 4096u + 2u}) {
        // Off by one byte: the caller's buffer need not be aligned.
        std::vector<unsigned char> buffer(bytes + 17, 0xAB);
        uint32_t written = m.GetData(buffer.data() + 1, bytes);
        // Whole stereo frames of 4 bytes are written: 3 bytes give 0, 10 give 8 and 4098 give
        // 4096.
        EXPECT_EQ(written, bytes / 4 * 4);
        EXPECT_EQ(buffer[0], 0xAB);
        for (size_t i = 1 + written; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAB) << "bytes " << bytes << ", byte " << i;
        std::vector<int16_t> got(written / 2);
        // With nothing written the vector is empty and its data() may be null, which memcpy must
        // not be given even for a length of 0.
        if (written)
            memcpy(got.data(), buffer.data() + 1, written);
        // Frame 11025 starts at sample 22050 of the stereo noise. Every pass compares with that
        // same place, so reading data or a spectrum must not move the position.
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], noise[2 * 11025 + i]) << "bytes " << bytes << ", sample " << i;
    }
}

TEST_F(MusicTest, TheLevelIsThePeakHeardWhilePlaying)
{
    // Left peaks at 16384, right at 8192.
    std::vector<int16_t> square(2 * 44100);
    for (size_t f = 0; f < 44100; ++f) {
        // The sign flips every 50 frames while the size stays the same. The peak is therefore the
        // same wherever the level is measured, and the result doesn't depend on how far Play has
        // got.
        int sign = (f / 50) % 2 ? -1 : 1;
        square[2 * f] = int16_t(sign * 16384);
        square[2 * f + 1] = int16_t(sign * 8192);
    }
    ASSERT_TRUE(WritePcm16(dir.File("sq.wav"), 44100, 2, square));
    Music m;
    Deviceless(m, dir.File("sq.wav"));
    EXPECT_EQ(m.GetLevel(), 0u);
    m.Play();
    // The level is the mean of the two channels' peaks, here 12288. Before Play and during Pause
    // it is 0 although the stream has data.
    EXPECT_EQ(m.GetLevel(), (16384u + 8192u) / 2);
    m.Pause();
    EXPECT_EQ(m.GetLevel(), 0u);
}

TEST_F(MusicTest, PauseHoldsThePositionAndResumeGoesOnFromIt)
{
    Music m;
    Deviceless(m, Tone("t.wav", 44100, 1, 5.0, 440));
    m.Play();
    std::this_thread::sleep_for(milliseconds(40));
    m.Pause();
    float held = m.GetPosition();
    EXPECT_GT(held, 0.035f);
    std::this_thread::sleep_for(milliseconds(40));
    // Exact equality: while paused the position must not follow the clock at all.
    EXPECT_EQ(m.GetPosition(), held);
    m.Resume();
    std::this_thread::sleep_for(milliseconds(40));
    EXPECT_GT(m.GetPosition(), held + 0.035f);
}

// A sample of every format the music may come in.
struct FormatCase {
    const char* name;
    int format;
    int rate;
};

class FormatTest : public MusicTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, DecodesTheFormat)
{
    const FormatCase& c = GetParam();
    const int bin = 60;
    const double hz = bin * 44100.0 / double(MUSIC_FFT_SIZE);
    std::string path = dir.File(std::string("m.") + c.name);
    // A libsndfile built without a coder can't make the file. That is no fault of the Music, so
    // the case is skipped and not failed.
    if (!WriteFloats(path, c.format, c.rate, 2, Sine(c.rate, 2, c.rate, hz, 0.5)))
        GTEST_SKIP() << "this libsndfile cannot write " << c.name;
    Music m;
    Deviceless(m, path);
    EXPECT_NEAR(m.GetLength(), 1.0f, 0.1f);  // lossy coders pad a little
    m.SeekForward(0.4f);
    float spectrum[MUSIC_SPECTRUM_BINS];
    ASSERT_EQ(m.GetSpectrum(spectrum, MUSIC_SPECTRUM_BINS), MUSIC_SPECTRUM_BINS);
    EXPECT_EQ(std::max_element(spectrum, spectrum + MUSIC_SPECTRUM_BINS) - spectrum, bin);
    // A wider margin than for the plain WAV tones, as a lossy coder may change the amplitude a
    // little.
    EXPECT_NEAR(spectrum[bin], 0.5f, 0.1f);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Opus is written at 48000 Hz because the codec has no 44100 Hz mode, so this case goes through
// the rate conversion as well.
INSTANTIATE_TEST_SUITE_P(Formats, FormatTest,
                         ::testing::Values(FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100},
                                           FormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
                                           FormatCase{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
                                           FormatCase{"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
                                           FormatCase{"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100}),
                         [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

// ---- Playing through SDL's disk driver

class PlayedTest : public MusicTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlayedTest, TheOutputHoldsTheFilesSamplesAndLoops)
{
    const int channels = GetParam();
    const int64_t frames = 8820;  // 0.2 s
    std::vector<int16_t> noise = Noise(frames, channels);
    ASSERT_TRUE(WritePcm16(dir.File("n.wav"), 44100, channels, noise));
    const std::string raw = dir.File("out.raw");
    std::vector<float> positions;
    {
        // Declared before the Music, so it is destroyed after it and the driver settings hold for
        // as long as the device is in use. A buffer of 1024 frames lasts about 23 ms, so 5 ms each
        // is several times real time.
        DiskDriver disk(raw, 5);  // a buffer every 5 ms: faster than real time
        Music m;
        ASSERT_TRUE(m.Init(0));
        m.Load(dir.File("n.wav").c_str());
        ASSERT_TRUE(m.HasStream());
        m.Play();
        // Watch the position until the device has played the file three times.
        const uintmax_t wanted = uintmax_t(3 * frames + 4096) * 4;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ec;
        while (std::chrono::steady_clock::now() < until) {
            positions.push_back(m.GetPosition());
            auto size = std::filesystem::file_size(raw, ec);
            if (!ec && size >= wanted)
                break;
            std::this_thread::sleep_for(milliseconds(1));
        }
        m.Release();
        m.Release();
        EXPECT_FALSE(m.HasStream());
    }
    // Read after the block has ended, when the Music has let go of the device and nothing is being
    // added to the file.
    DiskOutput out = ReadDiskOutput(raw);
    {
        ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
        Music again;  // the device is free again
        EXPECT_TRUE(again.Init(0));
    }
    EXPECT_TRUE(boxes.Boxes().empty());

    ASSERT_LT(out.start, out.Frames());
    EXPECT_EQ(out.start % 1024, 0u);  // the music starts with a device buffer
    // Two whole passes after the silence, so the comparison below crosses the loop point at least
    // once.
    ASSERT_GE(out.Frames() - out.start, size_t(2 * frames)) << "the loop point was never reached";
    for (size_t i = out.start; i < out.Frames(); ++i) {
        // The index goes round with the file's length and nothing between, so a single frame
        // dropped or added at the loop point would make all that follows differ.
        size_t f = (i - out.start) % size_t(frames);
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ(out.samples[2 * i + ch], noise[f * channels + (channels == 2 ? ch : 0)])
                << "frame " << i << " channel " << ch;
    }

    // The position stays within the file and goes back to 0 at the loop point.
    int wraps = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        ASSERT_GE(positions[i], 0.0f);
        // 8820 frames at 44100 Hz are 0.2 s, and the position must be back at 0 before it reaches
        // that.
        ASSERT_LT(positions[i], 0.2f);
        // A smaller value than the one before is accepted as a loop if it drops by more than half
        // the file. A small step back would be jitter and fails.
        if (i && positions[i] < positions[i - 1]) {
            EXPECT_GT(positions[i - 1] - positions[i], 0.1f) << "a step back that is no loop";
            ++wraps;
        }
    }
    EXPECT_GE(wraps, 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlayedTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 2 ? "Stereo" : "Mono"; });

TEST_F(MusicTest, ThePositionFollowsTheSamplesPlayed)
{
    ASSERT_TRUE(WritePcm16(dir.File("n.wav"), 44100, 2, Noise(5 * 44100, 2)));
    const std::string raw = dir.File("out.raw");
    float position = 0;
    {
        // In 400 ms the device takes about 6 or 7 buffers, some 0.15 s of music. The 0.3 s limit
        // at the end lies between that and the wall clock's 0.4 s, so it tells the two apart.
        DiskDriver disk(raw, 60);  // a buffer of 1024 frames every 60 ms: slower than real time
        Music m;
        ASSERT_TRUE(m.Init(0));
        m.Load(dir.File("n.wav").c_str());
        m.Play();
        std::this_thread::sleep_for(milliseconds(400));
        position = m.GetPosition();
        // The position is read before this. Whatever the device still writes until it closes adds
        // to played and falls within the three buffers allowed below.
        m.Release();
    }
    DiskOutput out = ReadDiskOutput(raw);
    ASSERT_LT(out.start, out.Frames());
    const double played = double(out.Frames() - out.start);
    // Not the 0.4 s of the wall clock: what the device was given, less at
    // most the buffers it had not begun to sound.
    EXPECT_LE(position * 44100.0, played + 0.5);
    EXPECT_GE(position * 44100.0, played - 3 * 1024);
    EXPECT_LT(position, 0.3f);
}

TEST_F(MusicTest, ThePositionIsSmoothAndMonotonicBetweenCallbacks)
{
    ASSERT_TRUE(WritePcm16(dir.File("n.wav"), 44100, 2, Noise(5 * 44100, 2)));
    Music m;  // the dummy driver: real time, 1024-frame buffers
    ASSERT_TRUE(m.Init(0));
    m.Load(dir.File("n.wav").c_str());
    auto start = std::chrono::steady_clock::now();
    m.Play();
    std::vector<float> positions;
    // Reads about every 200 microseconds, far more often than the 23 ms of a device buffer, so
    // that movement between callbacks can be seen.
    while (std::chrono::steady_clock::now() - start < milliseconds(300)) {
        positions.push_back(m.GetPosition());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (size_t i = 1; i < positions.size(); ++i)
        ASSERT_GE(positions[i], positions[i - 1]) << "sample " << i;
    std::vector<float> distinct = positions;
    // std::unique removes neighbouring duplicates, which is enough here because the loop above has
    // shown the values to be in order.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // About 13 device buffers in 300 ms: a position that only moved with
    // them would take about 13 values.
    EXPECT_GT(distinct.size(), 50u);
    // elapsed is taken after the last reading and start before Play, so a position that ran ahead
    // of the sound would exceed it.
    EXPECT_LE(positions.back(), float(elapsed));
    EXPECT_GT(positions.back(), 0.1f);
}

TEST_F(MusicTest, AFileAt48kHzPlaysAtItsRightSpeed)
{
    // 0.5 s of a 1000 Hz cosine at 48 kHz (it starts at its peak, not at 0).
    std::vector<int16_t> pcm(24000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(std::lround(16000.0 * std::cos(2.0 * M_PI * 1000.0 * double(i) / 48000.0)));
    ASSERT_TRUE(WritePcm16(dir.File("c.wav"), 48000, 1, pcm));
    const std::string raw = dir.File("out.raw");
    {
        DiskDriver disk(raw, 5);
        Music m;
        ASSERT_TRUE(m.Init(0));
        m.Load(dir.File("c.wav").c_str());
        EXPECT_FLOAT_EQ(m.GetLength(), 0.5f);
        m.Play();
        // Two passes of 22050 frames, with 8192 more for the silence before the music.
        WaitForOutput(raw, 2 * 22050 + 8192);
        m.Release();
    }
    DiskOutput out = ReadDiskOutput(raw);
    // The last comparison below reads frame 1999 of the second pass, so this many must be present
    // or it would index past the end.
    ASSERT_GE(out.Frames() - out.start, size_t(22050 + 2000));
    // Half a second of output holds 500 periods, and then the loop repeats it.
    int rises = 0;
    for (size_t i = out.start + 1; i < out.start + 22050; ++i)
        if (out.samples[2 * (i - 1)] < 0 && out.samples[2 * i] >= 0)
            ++rises;
    // At 48 frames a period, samples played without conversion would give about 459 rises in 22050
    // frames.
    EXPECT_EQ(rises, 500);
    // Compares a stretch with the same stretch one pass later. It begins 100 frames in, past the
    // join of the two passes, and allows 2 levels of difference.
    for (size_t i = out.start + 100; i < out.start + 2000; ++i)
        ASSERT_NEAR(out.samples[2 * (i + 22050)], out.samples[2 * i], 2) << "frame " << i;
}

}  // namespace

// ---- Files longer than the part decoded before Load returns

namespace {

// A clock that stands still, so a played and paused stream sits exactly
// where the seeks put it.
struct FrozenClock {
    // A million counts a second makes the fixed Counter 5 s, the same moment as the 5000 ms that
    // Ticks gives.
    static bool Frequency(int64_t* f)
    {
        *f = 1000000;
        return true;
    }
    static int64_t Counter() { return 5000000; }
    static uint32_t Ticks() { return 5000; }
    // Static, because SetTimeSource is given its address. The constructor installs it and the
    // destructor takes it out, so a FrozenClock must be declared before the Music that is to run
    // on it.
    static inline const TimeSource source = {Frequency, Counter, Ticks};
    FrozenClock() { SetTimeSource(&source); }
    ~FrozenClock() { SetTimeSource(nullptr); }
};

struct LongFileCase {
    const char* name;
    int format;
    int rate;
};

class LongFileTest : public MusicTest, public ::testing::WithParamInterface<LongFileCase> {
protected:
    // What GetData must give from output frame `at`: the whole file's
    // conversion, going round at its end.
    static void ExpectSlice(const std::vector<int16_t>& data, const ConvertedMusic& whole, int64_t at,
                            const std::string& what)
    {
        for (size_t i = 0; i < data.size(); ++i) {
            // Two samples make a frame, hence i / 2 for the frame and i % 2 for the channel. The
            // remainder carries a slice past the end back to the file's first frame.
            int64_t frame = (at + int64_t(i / 2)) % whole.frames;
            ASSERT_EQ(data[i], whole.samples[size_t(frame) * 2 + i % 2]) << what << ", sample " << i;
        }
    }
};

}  // namespace

TEST_P(LongFileTest, TheStreamHoldsTheWholeConversionAndLoopsAtItsEnd)
{
    const LongFileCase& c = GetParam();
    const std::string path = dir.File(std::string("long.") + c.name);
    ASSERT_TRUE(sound_files_detail::WriteSamples(path, c.format, c.rate, 2, Noise(int64_t(c.rate) * 10, 2)));
    MusicDecoder d;
    ASSERT_TRUE(d.Open(path.c_str()));
    ConvertedMusic whole;
    std::string why;
    ASSERT_TRUE(ConvertForOutput(d, &whole, &why)) << why;

    FrozenClock frozen;
    Music m;
    Deviceless(m, path);
    EXPECT_FLOAT_EQ(m.GetLength(), float(double(whole.fileFrames) / double(whole.fileRate)));
    m.Play();
    m.Pause();
    ASSERT_EQ(m.GetPosition(), 0.0f);
    // Before, across and well after what the load decoded (a tenth of a
    // second, within the first chunk of 65536 frames), the end and round it:
    // each jump taken as soon as the load returns, before the decoding gets there.
    for (float t : {0.0f, 0.09f, 0.11f, 1.0f, 1.6f, 2.99f, 3.01f, 5.5f, 9.97f, 10.5f}) {
        m.SeekBack(100.0f);
        m.SeekForward(t);
        const int64_t at = int64_t(double(t) * 44100.0) % whole.frames;
        EXPECT_NEAR(m.GetPosition(), double(at) / 44100.0, 1e-4) << t;
        std::vector<int16_t> data(4410 * 2);
        ASSERT_EQ(m.GetData(data.data(), uint32_t(data.size() * 2)), uint32_t(data.size() * 2));
        ExpectSlice(data, whole, at, "at " + std::to_string(t) + " s");
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The WAV at 48000 Hz needs its rate converted while the Ogg file is already at the output rate,
// so both ways through the conversion are compared.
INSTANTIATE_TEST_SUITE_P(Files, LongFileTest,
                         ::testing::Values(LongFileCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000},
                                           LongFileCase{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100}),
                         [](const ::testing::TestParamInfo<LongFileCase>& i) { return std::string(i.param.name); });

TEST_F(MusicTest, AFileThatStopsDecodingLaterIsSilentFromThereWithALine)
{
    // Ten seconds announced by the FLAC header, the data cut at about five.
    const std::string path = dir.File("cut.flac");
    ASSERT_TRUE(sound_files_detail::WriteSamples(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                                 Noise(441000, 2)));
    MusicDecoder d;
    ASSERT_TRUE(d.Open(path.c_str()));
    ConvertedMusic whole;
    std::string why;
    // The reference is made while the file is still whole, and the decoder is closed before the
    // file is shortened.
    ASSERT_TRUE(ConvertForOutput(d, &whole, &why)) << why;
    d.Close();
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);

    FrozenClock frozen;
    // Capturing starts before the Music exists, so a line written at any time during its life is
    // caught.
    testing::internal::CaptureStderr();
    Music m;
    Deviceless(m, path);
    EXPECT_FLOAT_EQ(m.GetLength(), 10.0f);  // the length is the announced one
    // late is filled with 1 so that the zeros found in it later must have been written by GetData.
    std::vector<int16_t> early(4410 * 2), late(4410 * 2, 1);
    m.SeekForward(1.0f);
    ASSERT_EQ(m.GetData(early.data(), uint32_t(early.size() * 2)), uint32_t(early.size() * 2));
    // From 1 s to 8 s, well past the cut. GetData must still fill the whole buffer there and not
    // return less.
    m.SeekForward(7.0f);
    ASSERT_EQ(m.GetData(late.data(), uint32_t(late.size() * 2)), uint32_t(late.size() * 2));
    // Released before the captured text is taken, so that nothing of the Music is still writing to
    // stderr.
    m.Release();
    std::string err = testing::internal::GetCapturedStderr();
    for (size_t i = 0; i < early.size(); ++i)
        ASSERT_EQ(early[i], whole.samples[44100 * 2 + i]) << "sample " << i << " at 1 s";
    EXPECT_EQ(std::count(late.begin(), late.end(), int16_t(0)), std::ptrdiff_t(late.size())) << "at 8 s";
    EXPECT_NE(err.find("tesmar: music: \"" + path + "\": the decoding stopped at "), std::string::npos) << err;
    EXPECT_NE(err.find(" of 10.000 s"), std::string::npos) << err;
    EXPECT_NE(err.find("silence from there"), std::string::npos) << err;
    // The first part could be decoded, so Load succeeded. Damage found later is reported on stderr
    // and must not bring up a box.
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MusicTest, AHeaderClaimingHoursPlaysItsRealSamplesThenSilence)
{
    // Ten seconds of noise whose FLAC header claims 3 h 59 min.
    const std::string path = dir.File("claims.flac");
    ASSERT_TRUE(sound_files_detail::WriteSamples(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                                 Noise(441000, 2)));
    MusicDecoder d;
    ASSERT_TRUE(d.Open(path.c_str()));
    ConvertedMusic real;
    std::string why;
    ASSERT_TRUE(ConvertForOutput(d, &real, &why)) << why;
    d.Close();
    const double claimed = 3 * 3600 + 59 * 60;
    ASSERT_TRUE(SetFlacTotalSamples(path, uint64_t(claimed * 44100)));

    FrozenClock frozen;
    testing::internal::CaptureStderr();
    Music m;
    Deviceless(m, path);
    EXPECT_FLOAT_EQ(m.GetLength(), float(claimed));  // the claim stays the loop's length, as for a cut file
    m.Play();
    m.Pause();
    // 0.1 s from `seconds`: the file's frames while it has them, silence after.
    auto expectAt = [&](double seconds) {
        m.SetPosition(seconds);
        std::vector<int16_t> data(4410 * 2, 1);
        ASSERT_EQ(m.GetData(data.data(), uint32_t(data.size() * 2)), uint32_t(data.size() * 2));
        const int64_t at = std::llround(seconds * 44100);
        const int64_t length = int64_t(claimed * 44100);
        for (size_t i = 0; i < data.size(); ++i) {
            const int64_t frame = (at + int64_t(i / 2)) % length;
            const int16_t want = frame < real.frames ? real.samples[size_t(frame) * 2 + i % 2] : 0;
            ASSERT_EQ(data[i], want) << "at " << seconds << " s, sample " << i;
        }
    };
    // Far past the real end first (the decoder cannot seek there), then
    // back into the music, across its real end, and round the loop.
    for (double seconds : {claimed - 60, 1.0, 9.95, 12.0, claimed - 0.05, 5.0})
        expectAt(seconds);
    m.Release();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tesmar: music: \"" + path + "\": the decoding stopped at 10.000 s of 14340.000 s"),
              std::string::npos)
        << err;
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MusicTest, AStreamedFileReachesTheDeviceWholeAndLoops)
{
    // Longer than the ring: the device is fed from the decoding a few
    // seconds ahead, across the loop point.
    const int64_t frames = 9 * 44100;
    ASSERT_GT(frames, int64_t(MUSIC_RING_FRAMES));
    std::vector<int16_t> noise = Noise(frames, 2);
    ASSERT_TRUE(WritePcm16(dir.File("n.wav"), 44100, 2, noise));
    const std::string raw = dir.File("out.raw");
    {
        DiskDriver disk(raw, 5);  // a buffer every 5 ms: about 9 times real time
        Music m;
        ASSERT_TRUE(m.Init(0));
        m.Load(dir.File("n.wav").c_str());
        ASSERT_TRUE(m.HasStream());
        m.Play();
        WaitForOutput(raw, size_t(frames) + 4 * 44100);
        m.Release();
    }
    DiskOutput out = ReadDiskOutput(raw);
    ASSERT_GE(out.Frames() - out.start, size_t(frames) + 44100) << "the loop point was never reached";
    for (size_t i = out.start; i < out.Frames(); ++i) {
        size_t f = (i - out.start) % size_t(frames);
        ASSERT_EQ(out.samples[2 * i], noise[2 * f]) << "frame " << i;
        ASSERT_EQ(out.samples[2 * i + 1], noise[2 * f + 1]) << "frame " << i;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}
