/*
 * Synthesises the whole tune into a stereo float buffer and encodes it as Ogg Vorbis. The composer
 * walks through the bars, asks which parts play in each, and calls one function per instrument,
 * which adds its samples on top of what is already there. The sum is then scaled by its peak,
 * softly limited and written out in blocks. All noisy instruments draw from one generator, so
 * adding, removing or reordering their calls changes the noise in those that follow.
 */
#include "music.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;
constexpr double kBar = 4 * kBeatSeconds;

// Equal-power gains for a position from -1 (left) to 1 (right).
struct Pan {
    double left, right;
    // The position maps to an angle from 0 to a quarter turn, so the squares of the gains sum to
    // 1: the centre gives 0.707 on both sides, -1 gives left alone.
    explicit Pan(double position) : left(std::cos((position + 1) * kPi / 4)), right(std::sin((position + 1) * kPi / 4)) {}
};

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames) : left(frames), right(frames) {}
    size_t Frames() const { return left.size(); }
    void Add(size_t i, double value, const Pan& pan);
};

void Stereo::Add(size_t i, double value, const Pan& pan)
{
    // Notes may ring past the end of the track; their extra frames are dropped here, so
    // instruments need not check.
    if (i >= left.size())
        return;
    left[i] += float(value * pan.left);
    right[i] += float(value * pan.right);
}

// A 32-bit xorshift generator giving values from -1 to 1. The seed must not be 0, because a zero
// state stays zero for good.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    double Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// Note 69 is 440 Hz and 12 steps double it, so 57 gives 220 Hz.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }
// Turns seconds into a frame index, with negative times moved to the start: 0.5 s is frame 22050.
size_t At(double seconds) { return size_t(std::max(0.0, seconds) * kRate); }

// Sections, in bars: 0-3 intro (pad), 4-11 beat and bass, 12-19 full,
// 20-23 breakdown, 24-31 full with lead, 32 the last chord ringing out.
bool KickIn(int bar) { return (bar >= 4 && bar < 20) || (bar >= 24 && bar < 32); }
bool SnareIn(int bar) { return (bar >= 12 && bar < 20) || (bar >= 24 && bar < 32); }
bool BassIn(int bar) { return bar >= 4 && bar < 32 && !(bar >= 20 && bar < 22); }
bool LeadIn(int bar) { return (bar >= 12 && bar < 32) && !(bar >= 20 && bar < 22); }

// A minor: Am, F, C, G, one chord a bar (root notes, MIDI).
const int kRoots[4] = {57, 53, 48, 55};
// Row for row these match kRoots, whose note is the first of each chord; change both together.
const int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};

// A sine whose pitch drops from 155 Hz towards 45 Hz, about 52 Hz after a tenth of a second, with
// a short click on top.
void Kick(Stereo& out, double t, double gain)
{
    size_t start = At(t), n = At(0.45);
    double phase = 0;
    const Pan centre(0);
    for (size_t i = 0; i < n; ++i) {
        double s = double(i) / kRate;
        double hz = 45 + 110 * std::exp(-s * 28);
        // The phase is summed step by step because the pitch keeps changing; computing it as
        // frequency times time would bend the sweep wrongly.
        phase += 2 * kPi * hz / kRate;
        double v = std::sin(phase) * std::exp(-s * 7) + 0.3 * std::exp(-s * 300) * std::sin(phase * 3);
        out.Add(start + i, gain * v, centre);
    }
}

void Snare(Stereo& out, double t, double gain, Noise& noise)
{
    size_t start = At(t), n = At(0.3);
    double low = 0;
    const Pan pan(0.1);
    for (size_t i = 0; i < n; ++i) {
        double s = double(i) / kRate;
        double white = noise.Next();
        // A one-pole low-pass follows the noise; subtracting it in the next line leaves the bright
        // part, to which a faster-fading 185 Hz tone is added.
        low += 0.35 * (white - low);
        double v = (white - low) * std::exp(-s * 16) * 0.8 + std::sin(2 * kPi * 185 * s) * std::exp(-s * 30) * 0.6;
        out.Add(start + i, gain * v, pan);
    }
}

void Hat(Stereo& out, double t, double gain, double decay, Noise& noise, double position)
{
    const Pan pan(position);
    // The length follows the decay so that each hat stops at exp(-5), under 1% of its level: a
    // decay of 35 lasts 0.14 s.
    size_t start = At(t), n = At(5.0 / decay);
    double prev = 0;
    for (size_t i = 0; i < n; ++i) {
        double s = double(i) / kRate;
        double white = noise.Next();
        double high = white - prev;  // a first difference keeps only the hiss
        prev = white;
        out.Add(start + i, gain * high * std::exp(-s * decay), pan);
    }
}

// A long noise swell rising to `end`.
void Riser(Stereo& out, double begin, double end, double gain, Noise& noise)
{
    size_t a = At(begin), b = At(end);
    double low = 0;
    for (size_t i = a; i < b; ++i) {
        double x = double(i - a) / double(b - a);
        double white = noise.Next();
        // The filter opens as the swell climbs, from 0.02 to 0.52, so it grows brighter as well as
        // louder.
        double k = 0.02 + 0.5 * x * x;
        low += k * (white - low);
        out.Add(i, gain * x * x * low, Pan(std::sin(x * 12) * 0.5));
    }
}

void Crash(Stereo& out, double t, double gain, Noise& noise)
{
    size_t start = At(t), n = At(3.0);
    double prev = 0;
    const Pan sides[2] = {Pan(-0.6), Pan(0.6)};
    for (size_t i = 0; i < n; ++i) {
        double s = double(i) / kRate;
        double white = noise.Next();
        double high = white - 0.6 * prev;
        prev = white;
        double v = high * std::exp(-s * 1.6) * gain;
        // Even frames go to one side and odd frames to the other, so the two channels carry
        // different noise and the crash sounds wide.
        out.Add(start + i, v, sides[i % 2]);
    }
}

// A saw bass through a low-pass whose cut-off closes over each note.
void Bass(Stereo& out, double t, double length, int midi, double gain)
{
    size_t start = At(t), n = At(length);
    double hz = NoteHz(midi), phase = 0, low = 0, lower = 0;
    const Pan centre(0);
    for (size_t i = 0; i < n; ++i) {
        double s = double(i) / kRate;
        // Here the phase counts cycles, not radians, and is wrapped to 0..1 so that the next line
        // can read the saw straight from it.
        phase += hz / kRate;
        phase -= std::floor(phase);
        double saw = 2 * phase - 1;
        double cut = 0.02 + 0.25 * std::exp(-s * 14);
        low += cut * (saw - low);
        // A second pass through the same low-pass makes the cut steeper.
        lower += cut * (low - lower);
        // Fades in over 2.5 ms and out over the last 5 ms, so the note neither starts nor stops
        // with a click.
        double env = std::min(1.0, s * 400) * std::exp(-s * 3) * std::min(1.0, (length - s) * 200);
        out.Add(start + i, gain * lower * env, centre);
    }
}

// Detuned saws, slow in and out, softened by a low-pass.
void Pad(Stereo& out, double t, double length, const int* chord, double gain)
{
    // The extra second holds the release, which overlaps the next bar's chord.
    size_t start = At(t), n = At(length + 1.0);
    const double detune[3] = {-0.08, 0.0, 0.07};
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < 3; ++d) {
            // The lowest chord note sounds an octave down; each note is played by three saws a few
            // hundredths of a semitone apart, spread left, centre and right.
            double hz = NoteHz(chord[k] + (k == 0 ? -12 : 0)) * std::pow(2.0, detune[d] / 12.0);
            // Different starting phases keep the nine saws from beginning in step as one loud
            // edge.
            double phase = 0.31 * (k * 3 + d), low = 0;
            const Pan pan((d - 1) * 0.7);
            for (size_t i = 0; i < n; ++i) {
                double s = double(i) / kRate;
                phase += hz / kRate;
                phase -= std::floor(phase);
                low += 0.06 * ((2 * phase - 1) - low);
                double env = std::min(1.0, s / 0.6) * (s < length ? 1.0 : std::exp(-(s - length) * 4));
                out.Add(start + i, gain * low * env / 9, pan);
            }
        }
}

// A plucked square-ish note, echoed a dotted eighth later.
void Pluck(Stereo& out, double t, int midi, double gain, double pan)
{
    for (int echo = 0; echo < 3; ++echo) {
        size_t start = At(t + echo * 0.375), n = At(0.5);
        double hz = NoteHz(midi), phase = 0, low = 0;
        double g = gain * std::pow(0.45, echo);
        // Echoes swap sides each time, at 1, 0.45 and about 0.2 of the gain.
        const Pan p(echo % 2 ? -pan : pan);
        for (size_t i = 0; i < n; ++i) {
            double s = double(i) / kRate;
            phase += hz / kRate;
            phase -= std::floor(phase);
            double wave = phase < 0.3 ? 1.0 : -1.0;
            // The filter starts open and closes quickly, giving the bright attack of a plucked
            // string.
            low += (0.05 + 0.4 * std::exp(-s * 18)) * (wave - low);
            out.Add(start + i, g * low * std::exp(-s * 9) * std::min(1.0, s * 500), p);
        }
    }
}

void Compose(Stereo& out)
{
    // A fixed seed gives the same noise on every run.
    Noise noise(0x7e5a4a12u);
    // The last bar is left out, as the closing kick, crash and chord are placed separately below.
    for (int bar = 0; bar < kBars - 1; ++bar) {
        double t0 = bar * kBar;
        int chord = bar % 4;
        // Pads throughout, louder in the breakdown.
        double padGain = (bar >= 20 && bar < 24) ? 0.55 : (bar < 4 ? 0.5 : 0.35);
        Pad(out, t0, kBar, kChords[chord], padGain);
        for (int beat = 0; beat < 4; ++beat) {
            double t = t0 + beat * kBeatSeconds;
            if (KickIn(bar))
                Kick(out, t, 0.9);
            if (SnareIn(bar) && (beat == 1 || beat == 3))
                Snare(out, t, 0.45, noise);
            if (bar >= 4 && bar < 32 && !(bar >= 20 && bar < 22)) {
                Hat(out, t + kBeatSeconds / 2, 0.22, 35, noise, 0.3);  // open-ish off-beat
                if (bar >= 12)
                    Hat(out, t, 0.12, 90, noise, -0.3);
            }
        }
        if (BassIn(bar))
            for (int eighth = 0; eighth < 8; ++eighth) {
                // Alternates between two and one octaves below the root: over A minor, notes 33
                // and 45, or 55 and 110 Hz.
                int note = kRoots[chord] - 24 + (eighth % 2 ? 12 : 0);
                Bass(out, t0 + eighth * kBeatSeconds / 2, kBeatSeconds / 2 * 0.9, note, 0.5);
            }
        // Arpeggio: the intro and breakdown have a soft one, the full sections a brighter lead.
        static const int kArp[8] = {0, 1, 2, 1, 2, 0, 2, 1};
        // This also decides bars 22 and 23, where LeadIn is already true: they still get the soft
        // version.
        bool soft = bar < 4 || (bar >= 20 && bar < 24);
        // The soft version steps by two, playing eighths instead of sixteenths.
        if (soft || LeadIn(bar))
            for (int sixteenth = 0; sixteenth < 16; sixteenth += soft ? 2 : 1) {
                // The lead climbs an octave halfway through the bar: over A minor, step 9 picks
                // chord note 60 and plays 60 + 12 + 12 = 84.
                int note = kChords[chord][kArp[sixteenth % 8]] + 12 + (sixteenth >= 8 && !soft ? 12 : 0);
                double g = soft ? 0.16 : 0.12;
                Pluck(out, t0 + sixteenth * kBeatSeconds / 4, note, g, sixteenth % 2 ? 0.4 : -0.4);
            }
    }
    // Swells into the sections, crashes on their first beats.
    Riser(out, 3 * kBar, 4 * kBar, 0.5, noise);
    Riser(out, 11 * kBar, 12 * kBar, 0.5, noise);
    Riser(out, 22 * kBar, 24 * kBar, 0.6, noise);
    for (int bar : {4, 12, 24})
        Crash(out, bar * kBar, 0.35, noise);
    // The end: a last kick, crash and chord at bar 32.
    double end = 32 * kBar;
    Kick(out, end, 1.0);
    Crash(out, end, 0.45, noise);
    Pad(out, end, kBar * 0.5, kChords[0], 0.6);
}

}  // namespace

bool WriteMusic(const std::string& path)
{
    // Half a second beyond the last bar leaves room for tails.
    Stereo mix(At(kBars * kBar + 0.5));
    Compose(mix);
    // Normalise to a peak of 0.9 through a soft limiter.
    float peak = 0;
    for (size_t i = 0; i < mix.Frames(); ++i)
        peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
    std::vector<float> interleaved(mix.Frames() * 2);
    for (size_t i = 0; i < mix.Frames(); ++i) {
        // Dividing by the peak bounds the input of tanh to 1.4, so the loudest sample ends near
        // 0.84 while one at half the peak reaches 0.57: quiet parts come up relative to loud ones.
        interleaved[2 * i] = float(0.95 * std::tanh(1.4 * mix.left[i] / peak));
        interleaved[2 * i + 1] = float(0.95 * std::tanh(1.4 * mix.right[i] / peak));
    }
    std::string temporary = path + ".part";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!file) {
        fprintf(stderr, "make-sample: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    double quality = 0.35;
    // The quality has to be set before the first samples are written.
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    // The Vorbis encoder takes the stream in blocks; one call for the whole track overruns it.
    bool ok = true;
    for (size_t at = 0; at < mix.Frames() && ok; at += 4096) {
        // Counts are in frames, each two floats, hence the doubled offset into the buffer; the
        // last block may be shorter.
        sf_count_t count = sf_count_t(std::min<size_t>(4096, mix.Frames() - at));
        ok = sf_writef_float(file, interleaved.data() + 2 * at, count) == count;
    }
    // Closing comes first in the chain so that it happens even after a failed write, and it must
    // finish the file before the rename puts it in place.
    ok = sf_close(file) == 0 && ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        fprintf(stderr, "make-sample: cannot write %s\n", path.c_str());
    return ok;
}
