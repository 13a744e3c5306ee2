#pragma once
#include <cstdint>

class ReadBudget;
struct MusicStream;  // decoder, device and shared playback state (audio/)

enum : uint32_t {
    MUSIC_FFT_SIZE = 1024,       // samples analysed by GetSpectrum, at 44100 Hz
    MUSIC_SPECTRUM_BINS = 512,   // bin k is k * 44100 / 1024 Hz
    MUSIC_LEVEL_FRAMES = 882,    // GetLevel's window: 20 ms
};

// The music stream that clocks the timeline: decoded by libsndfile, played
// through SDL audio at 44100 Hz.
//
// Load starts a decoding thread that converts the file to the device's
// 44100 Hz stereo 16-bit a few seconds ahead of the position, into a ring of
// fixed size (audio/music_feed.h), so the device thread only copies samples
// and the memory is the same for a song or for hours. One sound device
// exists: the Music whose Init opened it owns it until Release.
class Music {
public:
    MusicStream* stream = nullptr;  // null when no stream could be created
    uint8_t playing = 0;
    ReadBudget* ringBudget = nullptr;  // the budget the stream's ring was taken from, given back with it

    Music() = default;
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Checks the decoder's version, opens the sound device and starts its
    // output (silence until Play). A message box and false on failure; Load
    // then creates no stream.
    bool Init(uintptr_t windowHandle);
    // Opens the file and decodes its first tenth of a second (the decoding
    // thread goes on from there); a message box and no stream when it gives
    // no music. The decoded ring comes from `budget` (the production's, which
    // the file's bytes join; without one a budget of its own), and given back
    // when the stream goes: without room for it, the music is refused the
    // same way.
    void Load(const char* path, ReadBudget* budget = nullptr);
    void Play();                // from the current position, looping
    void PlayPaused();          // as Play, but held (silent) until Resume
    float GetPosition() const;  // seconds of the file being heard
    void Release();             // stop output, free the stream; harmless twice

    void Pause();   // holds the position being heard
    void Resume();  // goes on from it
    // The peaks of the last 20 ms heard, left and right averaged, 0 to 32768;
    // 0 while not playing.
    uint32_t GetLevel() const;
    // Fill at most `count` floats of the caller's buffer; return how many were written.
    // GetSpectrum: the magnitudes of bins 0 to 511 of a Hann-windowed FFT of
    // the 1024 samples (left and right mixed) from the position heard; a full
    // scale sine on a bin's frequency reads 1 there.
    uint32_t GetSpectrum(float* buffer, uint32_t count) const;
    // GetData: the 16-bit stereo samples from the position heard, in whole
    // frames of 4 bytes; returns the bytes written.
    uint32_t GetData(void* buffer, uint32_t bytes) const;
    float GetLength() const;  // the file's length in seconds
    // Seeks land in the file: before its start at the start, past its end
    // round the loop when looping, else at the end.
    void SeekBack(float seconds);
    void SeekForward(float seconds);
    // Puts the position heard at `seconds` into the file, rounded to the
    // nearest sample frame; the same landing rules as the seeks. Playing or
    // paused stays as it was.
    void SetPosition(double seconds);

    bool HasStream() const { return stream != nullptr; }
    // The file the stream was loaded from, as the configuration named it; "" without a stream.
    const char* FilePath() const;

    // With output disabled, Init opens no sound device and Load still
    // decodes; a playing stream then advances on the installed time source
    // (platform/clock.h: the monotonic clock, or a frame clock). For
    // programs that render without sound (set before Init).
    static void SetOutputDisabled(bool disabled);
    static bool OutputDisabled();

private:
    void GiveBackRing();  // the stream went: its ring's share is free again
};
