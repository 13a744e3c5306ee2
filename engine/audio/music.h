#pragma once
#include <cstdint>

struct MusicStream;  // decoder, device and shared playback state (audio/)

// The music stream that clocks the timeline: decoded by libsndfile, played
// through SDL audio at 44100 Hz.
class Music {
public:
    MusicStream* stream = nullptr;  // null when no stream could be created
    uint8_t playing = 0;

    Music() = default;
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    bool Init(uintptr_t windowHandle);
    void Load(const char* path);
    void Play();
    float GetPosition() const;  // seconds of the file being heard
    void Release();             // stop output, free the stream; harmless twice

    void Pause();
    void Resume();
    uint32_t GetLevel() const;
    // Fill at most `count` floats of the caller's buffer; return how many were written.
    uint32_t GetSpectrum(float* buffer, uint32_t count) const;
    uint32_t GetData(void* buffer, uint32_t bytes) const;
    float GetLength() const;
    void SeekBack(float seconds);
    void SeekForward(float seconds);

    bool HasStream() const { return stream != nullptr; }
};
