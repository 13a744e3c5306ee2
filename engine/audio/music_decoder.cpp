/*
 * Decodes a music file into interleaved floats through one libsndfile handle, and tests a library
 * version string against a minimum. Read and Seek do nothing until Open has succeeded. Close,
 * which Open and the destructor also run, returns the object to its empty state.
 */
#include "audio/music_decoder.h"

#include "platform/paths.h"

#include <sndfile.h>

#include <cctype>
#include <climits>
#include <cstdlib>

MusicDecoder::~MusicDecoder() { Close(); }

bool MusicDecoder::Open(const char* path)
{
    Close();
    error.clear();
    if (!path || !*path) {
        error = "no file named";
        return false;
    }
    std::string resolved = ResolvePath(path);
    SF_INFO info = {};
    SNDFILE* f = sf_open(resolved.c_str(), SFM_READ, &info);
    if (!f) {
        error = "\"" + resolved + "\": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(f);
        error = "\"" + resolved + "\" has no channels or no sample rate";
        return false;
    }
    file = f;
    channels = info.channels;
    sampleRate = info.samplerate;
    frames = info.frames;
    return true;
}

void MusicDecoder::Close()
{
    if (file)
        sf_close(file);
    file = nullptr;
    channels = 0;
    sampleRate = 0;
    frames = 0;
}

int64_t MusicDecoder::Read(float* interleaved, int64_t count)
{
    if (!file || !interleaved || count <= 0)
        return 0;
    sf_count_t got = sf_readf_float(file, interleaved, sf_count_t(count));
    if (got < 0)
        return 0;
    // Zero frames mean either the end of the file or a failure; the handle's error state tells
    // them apart, and the text is kept for Error().
    if (got == 0 && sf_error(file) != SF_ERR_NO_ERROR)
        error = sf_strerror(file);
    return int64_t(got);
}

bool MusicDecoder::Seek(int64_t frame)
{
    if (!file || frame < 0)
        return false;
    return sf_seek(file, sf_count_t(frame), SEEK_SET) >= 0;
}

static const char* versionOverride = nullptr;

const char* DecoderVersionString() { return versionOverride ? versionOverride : sf_version_string(); }

// Keeps the pointer, not a copy, so the string has to stay alive while the override is set.
void SetDecoderVersionOverride(const char* version) { versionOverride = version; }

// Reads one decimal part of a version; -1 when there are no digits.
static long ReadPart(const char** p)
{
    if (!isdigit((unsigned char)**p))
        return -1;
    long v = 0;
    while (isdigit((unsigned char)**p)) {
        // Digits past this bound are consumed but not added, so v cannot overflow a 32-bit long
        // and the cursor still ends after the number.
        if (v < INT_MAX / 10)
            v = v * 10 + (**p - '0');
        ++*p;
    }
    return v;
}

bool DecoderVersionAtLeast(const char* version, int major, int minor, int patch)
{
    if (!version)
        return false;
    const char* p = version;
    while (*p && !isdigit((unsigned char)*p))
        ++p;
    long parts[3] = {0, 0, 0};
    parts[0] = ReadPart(&p);
    if (parts[0] < 0)
        return false;
    for (int i = 1; i < 3 && *p == '.'; ++i) {
        ++p;
        long v = ReadPart(&p);
        if (v < 0)
            break;
        parts[i] = v;
    }
    const long want[3] = {major, minor, patch};
    // The first differing part decides: 1.2.0 against 1.1.5 stops at 2 > 1 and gives true without
    // looking at the patch.
    for (int i = 0; i < 3; ++i)
        if (parts[i] != want[i])
            return parts[i] > want[i];
    return true;
}
