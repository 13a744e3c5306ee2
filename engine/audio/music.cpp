#include "audio/music.h"

#include "audio/music_convert.h"
#include "audio/music_decoder.h"
#include "audio/music_feed.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/read_budget.h"

#include <SDL/SDL.h>
#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

using Clock = std::chrono::steady_clock;

// Seconds on the clock a stream's position advances by. A stream the device
// plays follows the device, timed by the monotonic clock (the device thread
// reads it too). A stream without a device follows the installed time source
// alone, which is the frame clock when one is installed.
static double DeviceSeconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

struct MusicStream {
    std::string path;         // the file as the configuration named it
    MusicFeed feed;           // the samples, decoded ahead of the position
    bool deviceless = false;  // no sound device: the clock alone advances it
    kiss_fftr_cfg fft = nullptr;  // main thread only

    // Guarded by the device lock: the device thread moves these.
    bool active = false;  // handing samples to the device
    bool looping = false;
    int64_t cursor = 0;        // next frame for the device, not wrapped at the loop
    int64_t previousFill = 0;  // where the data of the last callback began
    // The position heard: heardFrom at heardAt, advancing in real time but
    // never past heardLimit, the start of the data the device has not yet
    // begun to sound.
    double heardFrom = 0;
    int64_t heardLimit = 0;
    double heardAt = 0;  // seconds on the stream's clock (StreamNow)

    ~MusicStream()
    {
        if (fft)
            kiss_fftr_free(fft);
    }
};

namespace {

struct AudioDevice {
    std::mutex lock;                  // between the device thread and the main thread
    MusicStream* current = nullptr;   // guarded: the stream the device plays
    const Music* owner = nullptr;     // main thread only
    bool open = false;                // an SDL device is open (not output-disabled)
};

AudioDevice device;
bool outputDisabled = false;
constexpr double kRate = MUSIC_OUTPUT_RATE;
constexpr int64_t kStartFrames = 4096;  // decoded before the device starts playing

const char* const kVersionCaption = "Version de BASS.DLL incorrecta";
const char* const kVersionText = "No se carg\xF3 BASS version 1.5";
const char* const kDeviceCaption = "No se pudo inicializar el sistema de sonido.";
const char* const kLoadCaption = "No se pudo cargar el fichero de musica.";
const char* const kErrorText = "ERROR!";

// The box's text is only "ERROR!": the stderr line before it says why, and
// what comes of it.
void ReportNoDevice(const char* why)
{
    fprintf(stderr, "tesmar: music: no sound device could be opened (%s); the production plays without sound "
                    "(SDL_AUDIODRIVER=dummy plays without a sound device and shows no box)\n", why);
    ShowMessageBox(kDeviceCaption, kErrorText);
}

// Everything below that touches the guarded fields runs with device.lock held.

double StreamNow(const MusicStream& s) { return s.deviceless ? TimeSourceSeconds() : DeviceSeconds(); }

void Restart(MusicStream& s, int64_t frame, double now)
{
    s.feed.Follow(frame);
    s.cursor = frame;
    s.previousFill = frame;
    s.heardFrom = double(frame);
    s.heardLimit = frame;
    s.heardAt = now;
}

// The frame being heard, not wrapped at the loop point.
double HeardFrame(const MusicStream& s, double now)
{
    double frame = s.heardFrom;
    if (s.active) {
        double elapsed = now - s.heardAt;
        if (elapsed > 0)
            frame += elapsed * kRate;
        if (!s.deviceless)
            frame = std::min(frame, double(s.heardLimit));
    }
    if (!s.looping)
        frame = std::min(frame, double(s.feed.Frames()));
    return frame;
}

// The frame being heard within the file: 0 <= frame <= frames.
double FileFrame(const MusicStream& s, double now)
{
    double frame = HeardFrame(s, now);
    if (s.looping)
        frame = std::fmod(frame, double(s.feed.Frames()));
    return std::clamp(frame, 0.0, double(s.feed.Frames()));
}

int64_t FileFrameIndex(const MusicStream& s, double now)
{
    return std::min(int64_t(FileFrame(s, now)), s.feed.Frames());
}

// The SDL callback, on the device thread.
void FillDevice(void*, Uint8* bytes, int len)
{
    std::lock_guard<std::mutex> hold(device.lock);
    MusicStream* s = device.current;
    if (!s || !s->active) {
        memset(bytes, 0, size_t(len));
        return;
    }
    const double now = DeviceSeconds();
    const int64_t frames = len / 4;
    const int64_t length = s->feed.Frames();
    const int64_t fillStart = s->cursor;
    // A single play stops at the end (silence from there); a loop goes round.
    const int64_t at = s->looping ? fillStart % length : fillStart;
    s->feed.CopyPlaying(at, s->looping, frames, reinterpret_cast<int16_t*>(bytes));
    memset(bytes + frames * 4, 0, size_t(len) - size_t(frames) * 4);  // a part frame, should SDL ask for one
    s->cursor += s->looping ? frames : std::min(frames, length - at);
    // The device sounds one buffer behind the callbacks: the data handed over
    // last time starts now, and the position may run on up to this buffer.
    s->heardFrom = std::max(s->heardFrom, double(s->previousFill));
    s->heardLimit = fillStart;
    s->heardAt = now;
    s->previousFill = fillStart;
}

// Starts handing samples to the device from the position heard; `loop`
// makes the play go round at the end from now on.
void Activate(MusicStream& s, bool loop)
{
    int64_t from = 0;
    bool looping = false;
    {
        std::lock_guard<std::mutex> hold(device.lock);
        if (loop)
            s.looping = true;
        if (s.active)
            return;
        from = FileFrameIndex(s, StreamNow(s));
        looping = s.looping;
    }
    // The device starts on music, not on frames still being decoded after a jump.
    s.feed.WaitFor(from, looping, kStartFrames);
    std::lock_guard<std::mutex> hold(device.lock);
    if (s.active)
        return;
    const double now = StreamNow(s);
    Restart(s, FileFrameIndex(s, now), now);
    s.active = true;
}

// Restarts the stream at `target` frames, landing as the seeks land.
void RestartAt(MusicStream* s, double target, double now)
{
    const double length = double(s->feed.Frames());
    if (target < 0 || !(length > 0))
        target = 0;
    if (target >= length)
        target = s->looping ? std::fmod(target, length) : length;
    Restart(*s, std::min(int64_t(target), s->feed.Frames()), now);
}

void SeekBy(MusicStream* s, float seconds)
{
    if (!s || !std::isfinite(seconds))
        return;
    std::lock_guard<std::mutex> hold(device.lock);
    const double now = StreamNow(*s);
    RestartAt(s, FileFrame(*s, now) + double(seconds) * kRate, now);
}

// The frame heard, read under the lock, for the readers of sample data.
int64_t HeardIndex(const MusicStream& s, bool* looping)
{
    std::lock_guard<std::mutex> hold(device.lock);
    *looping = s.looping;
    return FileFrameIndex(s, StreamNow(s));
}

struct HannWindow {
    float weights[MUSIC_FFT_SIZE];
    float sum = 0;  // divides the window's gain out of the magnitudes
};

// Built on the first spectrum asked for, then shared by every call.
const HannWindow& TheHannWindow()
{
    static const HannWindow window = [] {
        HannWindow w;
        for (uint32_t i = 0; i < MUSIC_FFT_SIZE; ++i) {
            w.weights[i] = 0.5f - 0.5f * std::cos(2.0f * float(M_PI) * float(i) / float(MUSIC_FFT_SIZE));
            w.sum += w.weights[i];
        }
        return w;
    }();
    return window;
}

void DetachStream(MusicStream* s)
{
    std::lock_guard<std::mutex> hold(device.lock);
    if (device.current == s)
        device.current = nullptr;
}

}  // namespace

Music::~Music() { Release(); }

void Music::SetOutputDisabled(bool disabled) { outputDisabled = disabled; }

bool Music::OutputDisabled() { return outputDisabled; }

bool Music::Init(uintptr_t windowHandle)
{
    (void)windowHandle;  // SDL's device belongs to no window
    if (!DecoderVersionAtLeast(DecoderVersionString(), DECODER_MIN_MAJOR, DECODER_MIN_MINOR, DECODER_MIN_PATCH)) {
        ShowMessageBox(kVersionCaption, kVersionText);
        return false;
    }
    if (device.owner == this)
        return true;
    if (device.owner) {
        // SDL offers one device, and another Music holds it.
        fprintf(stderr, "tesmar: music: the sound device is in use\n");
        ShowMessageBox(kDeviceCaption, kErrorText);
        return false;
    }
    if (outputDisabled) {
        device.owner = this;
        device.open = false;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoDevice(SDL_GetError());
        return false;
    }
    SDL_AudioSpec want = {};
    want.freq = MUSIC_OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = MUSIC_OUTPUT_CHANNELS;
    want.samples = 1024;
    want.callback = FillDevice;
    // No "obtained" spec: SDL converts to the device's own format itself.
    if (SDL_OpenAudio(&want, nullptr) != 0) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ReportNoDevice(why.c_str());
        return false;
    }
    device.owner = this;
    device.open = true;
    SDL_PauseAudio(0);  // output runs from now on: silence until a stream plays
    return true;
}

void Music::Load(const char* path, ReadBudget* shared)
{
    if (stream) {  // a new file replaces the stream, which stops
        DetachStream(stream);
        delete stream;
        stream = nullptr;
        playing = 0;
        GiveBackRing();
    }
    if (device.owner != this)
        return;  // Init failed and said so: no stream
    auto decoder = std::make_unique<MusicDecoder>();
    if (!decoder->Open(path)) {
        fprintf(stderr, "tesmar: music: %s\n", decoder->Error().c_str());
        ShowMessageBox(kLoadCaption, kErrorText);
        return;
    }
    ReadBudget own;
    ReadBudget& budget = shared ? *shared : own;
    budget.AddFile(DataFileSize(path));
    if (!budget.TakeBytes(MUSIC_FEED_BYTES)) {
        fprintf(stderr, "tesmar: music: \"%s\": its decoded ring would take more memory than the production's files may cost\n", path);
        ShowMessageBox(kLoadCaption, kErrorText);
        return;
    }
    MusicStream* s = new MusicStream();
    s->path = path;
    std::string why;
    if (!s->feed.Start(std::move(decoder), path, &why)) {
        delete s;
        budget.Give(MUSIC_FEED_BYTES);
        fprintf(stderr, "tesmar: music: \"%s\": %s\n", path, why.c_str());
        ShowMessageBox(kLoadCaption, kErrorText);
        return;
    }
    s->deviceless = !device.open;
    s->fft = kiss_fftr_alloc(int(MUSIC_FFT_SIZE), 0, nullptr, nullptr);
    Restart(*s, 0, StreamNow(*s));
    {
        std::lock_guard<std::mutex> hold(device.lock);
        device.current = s;
    }
    stream = s;
    ringBudget = shared;
}

const char* Music::FilePath() const { return stream ? stream->path.c_str() : ""; }

void Music::Play()
{
    if (stream)
        Activate(*stream, true);
    playing = 1;
}

void Music::PlayPaused()
{
    if (stream) {
        std::lock_guard<std::mutex> hold(device.lock);
        stream->looping = true;
    }
    playing = 0;
}

float Music::GetPosition() const
{
    if (!stream)
        return 0.0f;
    std::lock_guard<std::mutex> hold(device.lock);
    return float(FileFrame(*stream, StreamNow(*stream)) / kRate);
}

void Music::Release()
{
    if (stream)
        DetachStream(stream);
    if (device.owner == this) {
        if (device.open) {
            SDL_CloseAudio();  // waits for a callback in progress
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        device.owner = nullptr;
        device.open = false;
    }
    delete stream;
    stream = nullptr;
    playing = 0;
    GiveBackRing();
}

void Music::GiveBackRing()
{
    if (ringBudget)
        ringBudget->Give(MUSIC_FEED_BYTES);
    ringBudget = nullptr;
}

void Music::Pause()
{
    if (stream) {
        std::lock_guard<std::mutex> hold(device.lock);
        MusicStream& s = *stream;
        if (s.active) {
            // Rewind the device to what is heard, so Resume repeats nothing
            // and skips nothing that was handed over but not yet sounded.
            const double now = StreamNow(s);
            Restart(s, FileFrameIndex(s, now), now);
            s.active = false;
        }
    }
    playing = 0;
}

void Music::Resume()
{
    if (stream)
        Activate(*stream, false);
    playing = 1;
}

void Music::SetPosition(double seconds)
{
    if (!stream || !std::isfinite(seconds))
        return;
    std::lock_guard<std::mutex> hold(device.lock);
    RestartAt(stream, std::round(seconds * kRate), StreamNow(*stream));
}

uint32_t Music::GetLevel() const
{
    if (!stream || !playing)
        return 0;
    bool looping = false;
    int64_t at = HeardIndex(*stream, &looping);
    int16_t window[MUSIC_LEVEL_FRAMES * 2];
    stream->feed.CopyWaiting(at, looping, MUSIC_LEVEL_FRAMES, window);
    uint32_t peak[2] = {0, 0};
    for (uint32_t i = 0; i < MUSIC_LEVEL_FRAMES * 2; ++i)
        peak[i & 1] = std::max(peak[i & 1], uint32_t(std::abs(int(window[i]))));
    return (peak[0] + peak[1]) >> 1;
}

uint32_t Music::GetSpectrum(float* buffer, uint32_t count) const
{
    if (!stream || !stream->fft || !buffer || count == 0)
        return 0;
    bool looping = false;
    int64_t at = HeardIndex(*stream, &looping);
    static_assert(MUSIC_SPECTRUM_BINS == MUSIC_FFT_SIZE / 2);
    int16_t frames[MUSIC_FFT_SIZE * 2];
    stream->feed.CopyWaiting(at, looping, MUSIC_FFT_SIZE, frames);
    const HannWindow& hann = TheHannWindow();
    float time[MUSIC_FFT_SIZE];
    for (uint32_t i = 0; i < MUSIC_FFT_SIZE; ++i)
        time[i] = hann.weights[i] * (float(frames[2 * i]) + float(frames[2 * i + 1])) / (2.0f * 32768.0f);
    kiss_fft_cpx bins[MUSIC_FFT_SIZE / 2 + 1];
    kiss_fftr(stream->fft, time, bins);
    const uint32_t n = std::min(count, uint32_t(MUSIC_SPECTRUM_BINS));
    for (uint32_t k = 0; k < n; ++k)
        buffer[k] = 2.0f * std::hypot(bins[k].r, bins[k].i) / hann.sum;
    return n;
}

uint32_t Music::GetData(void* buffer, uint32_t bytes) const
{
    if (!stream || !buffer)
        return 0;
    const int64_t frames = bytes / 4;
    if (frames == 0)
        return 0;
    bool looping = false;
    int64_t at = HeardIndex(*stream, &looping);
    // The caller's buffer need not be aligned for 16-bit samples.
    const int64_t length = stream->feed.Frames();
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int16_t part[1024 * 2];
    for (int64_t done = 0; done < frames;) {
        int64_t n = std::min<int64_t>(1024, frames - done);
        stream->feed.CopyWaiting(at, looping, n, part);
        memcpy(out + done * 4, part, size_t(n) * 4);
        done += n;
        at += n;
        if (at >= length)
            at = looping ? at % length : length;
    }
    return uint32_t(frames * 4);
}

float Music::GetLength() const
{
    if (!stream || stream->feed.FileRate() <= 0)
        return 0.0f;
    return float(double(stream->feed.FileFrames()) / double(stream->feed.FileRate()));
}

void Music::SeekBack(float seconds) { SeekBy(stream, -seconds); }

void Music::SeekForward(float seconds) { SeekBy(stream, seconds); }
