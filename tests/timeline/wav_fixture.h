/*
 * Builds a complete WAV file in memory: ToneWav appends the header fields in file order through
 * PutLittleEndian, then one sine sample per frame.
 */
#pragma once
// Generated music for timeline tests: a 16-bit mono PCM WAV of a quiet tone.
#include <cmath>
#include <cstdint>
#include <string>

// Lowest byte first: 44100 is 0xAC44, so four bytes come out as 44 AC 00 00.
inline void PutLittleEndian(std::string& s, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s += char((value >> (8 * i)) & 0xFF);
}

inline std::string ToneWav(double seconds, uint32_t rate = 44100, double hz = 440.0)
{
    uint32_t frames = uint32_t(seconds * rate);
    uint32_t dataBytes = frames * 2;
    std::string w = "RIFF";
    // Counts the bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    PutLittleEndian(w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    PutLittleEndian(w, 16, 4);
    PutLittleEndian(w, 1, 2);  // PCM
    PutLittleEndian(w, 1, 2);  // mono
    PutLittleEndian(w, rate, 4);
    PutLittleEndian(w, rate * 2, 4);
    PutLittleEndian(w, 2, 2);
    PutLittleEndian(w, 16, 2);
    w += "data";
    PutLittleEndian(w, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        int16_t v = int16_t(3000.0 * std::sin(2.0 * M_PI * hz * i / rate));
        PutLittleEndian(w, uint16_t(v), 2);
    }
    return w;
}
