/*
 * Computes the app's sounds from sine waves and filtered noise and saves samples as WAV.
 * synthesiseCommonSound picks a recipe by name; the recipe adds voices into a Mixer, where they
 * sum, and finish scales the sum to a chosen peak. The two music tracks go through music, whose
 * Mixer wraps late notes round to the start; the short effects use a plain Mixer that drops
 * whatever runs past its end. writeWav then turns the floats into 16-bit mono.
 */
#include "Sounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Image.hpp"

namespace content_gen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Note 69 is 440 Hz and each 12 steps double the frequency, so 81 gives 880 Hz.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Rounds to the nearest sample. Start times and lengths must not be negative, as the result is
// unsigned.
std::size_t samplesFor(double seconds) { return static_cast<std::size_t>(seconds * kSampleRate + 0.5); }

// Adds one voice into the buffer. With `wrap` the buffer is a loop: the tail of a late note continues at
// its start, so the loop has no seam.
struct Mixer {
    std::vector<float> buf;
    bool wrap = false;
    explicit Mixer(double seconds, bool loop = false) : buf(samplesFor(seconds), 0.0f), wrap(loop) {}

    // Past the end a loop wraps and a one-shot sound drops the sample. Wrapping divides by the
    // buffer's size, so a loop must not be empty.
    void add(std::size_t i, double v) {
        if (i < buf.size()) {
            buf[i] += static_cast<float>(v);
        } else if (wrap) {
            buf[i % buf.size()] += static_cast<float>(v);
        }
    }

    // A plucked/struck tone: harmonics with their own decays, a short attack.
    void tone(double start, double freq, double dur, double amp, const std::vector<double>& harmonics,
              double decay, double attack = 0.004) {
        const std::size_t s0 = samplesFor(start), n = samplesFor(dur);
        for (std::size_t k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / kSampleRate;
            double env = std::exp(-t * decay);
            // The ramp up from zero avoids a click at the start.
            if (t < attack) env *= t / attack;
            // A note of 0.03 s, as in CameraClick, fades over its whole length.
            const double tailStart = dur - 0.03;  // fade out the last 30 ms so nothing clicks
            if (t > tailStart) env *= std::max(0.0, (dur - t) / 0.03);
            double v = 0;
            for (std::size_t h = 0; h < harmonics.size(); ++h) {
                // Entry h is the strength of the frequency (h + 1) x freq. Together with env it
                // decays at decay x (1 + 0.6h), so the fourth harmonic dies away 2.8 times as fast
                // as the first and the tone grows duller as it rings.
                v += harmonics[h] * std::sin(2 * kPi * freq * static_cast<double>(h + 1) * t) *
                     std::exp(-t * decay * 0.6 * static_cast<double>(h));
            }
            add(s0 + k, amp * env * v);
        }
    }

    // A sine glide from f0 to f1 with a smooth envelope.
    void glide(double start, double f0, double f1, double dur, double amp, double vibrato = 0) {
        const std::size_t s0 = samplesFor(start), n = samplesFor(dur);
        double phase = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / kSampleRate, x = t / dur;
            // Pitch moves by equal musical steps in equal times: from 220 to 880 Hz it passes 440
            // half way. Both ends must be above zero. vibrato is a fraction, so 0.04 sways the
            // pitch by up to 4 percent, 18 times a second.
            const double f = f0 * std::pow(f1 / f0, x) * (1 + vibrato * std::sin(2 * kPi * 18 * t));
            // The phase is summed sample by sample because the frequency keeps changing; sin(2 pi
            // f t) with a moving f would give the wrong pitch.
            phase += 2 * kPi * f / kSampleRate;
            const double env = std::sin(kPi * std::min(1.0, x)) * (1 - 0.3 * x);
            add(s0 + k, amp * env * (std::sin(phase) + 0.25 * std::sin(2 * phase)));
        }
    }

    // Soft low-passed noise (spray, shutter), shaped by an attack/decay envelope.
    void hiss(double start, double dur, double amp, double cutoff, std::uint64_t seed, double attack = 0.02) {
        const std::size_t s0 = samplesFor(start), n = samplesFor(dur);
        Rng rng(seed);
        // Coefficient of a one-pole low-pass filter: a higher cutoff brings it nearer to 1 and
        // lets more treble through.
        const double a = 1 - std::exp(-2 * kPi * cutoff / kSampleRate);
        double lp = 0, lp2 = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / kSampleRate;
            lp += a * (rng.range(-1, 1) - lp);
            // A second pass keeps just the lower part of lp. Taking half of it away below thins
            // out the rumble.
            lp2 += a * (lp - lp2);
            double env = std::min(1.0, t / attack) * std::max(0.0, 1 - t / dur);
            add(s0 + k, amp * env * (lp - lp2 * 0.5) * 3);
        }
    }

    std::vector<float> finish(double peak = 0.8) {
        float m = 0;
        for (float v : buf) m = std::max(m, std::abs(v));
        // The loudest sample ends up at peak, so the amp values within a sound matter only
        // relative to each other. A silent buffer is left alone, which avoids dividing by zero.
        if (m > 0) {
            const float g = static_cast<float>(peak) / m;
            for (float& v : buf) v *= g;
        }
        // Hands the buffer over, so a Mixer is used up after finish.
        return std::move(buf);
    }
};

// Strengths of harmonics 1, 2, 3 and so on, as tone reads them. kMarimba, for one, has the base
// note and a quarter as much of the tone two octaves above.
const std::vector<double> kPluck = {1.0, 0.35, 0.12, 0.05};
const std::vector<double> kMarimba = {1.0, 0.0, 0.0, 0.25};
const std::vector<double> kBell = {1.0, 0.5, 0.0, 0.3, 0.0, 0.15};
const std::vector<double> kSoft = {1.0, 0.15};

// beat and len count beats from the start of the tune, not seconds.
struct Note {
    double beat, len, midi;
};

// A looping tune: melody over arpeggiated chords and a bass line.
std::vector<float> music(double bpm, const std::vector<Note>& melody,
                         const std::vector<std::vector<int>>& chords, int beatsPerChord, double arpSteps) {
    const double beat = 60.0 / bpm;
    // The chords alone set the length: 8 chords of 4 beats make 32 beats, about 16.6 s at 116
    // beats a minute. At least one chord is needed.
    const double totalBeats = static_cast<double>(chords.size()) * beatsPerChord;
    Mixer m(totalBeats * beat, true);
    for (const Note& n : melody) {
        // Notes ring 1.6 times their written length and overlap the next. A two-beat note at beat
        // 30 lasts until beat 33.2, so its last 1.2 beats sound at the start of the loop.
        m.tone(n.beat * beat, midiHz(n.midi), std::max(0.35, n.len * beat * 1.6), 0.42, kPluck, 3.2);
    }
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const double base = static_cast<double>(c) * beatsPerChord;
        const auto& ch = chords[c];
        // The bass plays the chord's first note an octave down, here and again half way through
        // the chord, so each chord must list its root first.
        m.tone(base * beat, midiHz(ch[0] - 12), beat * beatsPerChord * 0.6, 0.34, kSoft, 2.0, 0.01);
        m.tone((base + beatsPerChord / 2.0) * beat, midiHz(ch[0] - 12), beat * beatsPerChord * 0.45, 0.26,
               kSoft, 2.4, 0.01);
        const int steps = static_cast<int>(beatsPerChord * arpSteps);
        for (int s = 0; s < steps; ++s) {
            // Walks through the chord's notes and lifts every fourth step by an octave. For 60,
            // 64, 67 the eight steps are 60, 64, 67, 72, 64, 67, 60, 76.
            const int note = ch[static_cast<std::size_t>(s) % ch.size()] + (s % 4 == 3 ? 12 : 0);
            m.tone((base + s / arpSteps) * beat, midiHz(note), beat * 0.9, 0.13, kMarimba, 5.0);
        }
    }
    return m.finish(0.7);
}

std::vector<float> mainMusic() {
    // C, Am, F, G twice; a gentle tune at 116 beats a minute.
    const std::vector<std::vector<int>> chords = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
                                                  {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // Each row entry is start beat, length and note. The last note ends at beat 32, level with the
    // eight chords.
    const std::vector<Note> melody = {
        {0, 1, 76},     {1, 1, 79},     {2, .5, 81}, {2.5, .5, 79}, {3, 1, 76},     {4, 1, 72},  {5, 1, 74},
        {6, 2, 76},     {8, 1, 77},     {9, 1, 81},  {10, .5, 79},  {10.5, .5, 77}, {11, 1, 76}, {12, 1, 74},
        {13, .5, 76},   {13.5, .5, 74}, {14, 2, 71}, {16, 1, 76},   {17, 1, 79},    {18, 1, 84}, {19, .5, 83},
        {19.5, .5, 81}, {20, 1, 81},    {21, 1, 79}, {22, 2, 76},   {24, 1, 77},    {25, 1, 76}, {26, 1, 74},
        {27, 1, 72},    {28, 2, 74},    {30, 2, 67},
    };
    return music(116, melody, chords, 4, 2);
}

std::vector<float> inGameMusic() {
    // G, Em, C, D twice; bouncier, at 132 beats a minute.
    const std::vector<std::vector<int>> chords = {{55, 59, 62}, {52, 55, 59}, {48, 52, 55}, {50, 54, 57},
                                                  {55, 59, 62}, {52, 55, 59}, {48, 52, 55}, {50, 54, 57}};
    const std::vector<Note> melody = {
        {0, .5, 79}, {0.5, .5, 81}, {1, 1, 83},  {2, .5, 81}, {2.5, .5, 79}, {3, 1, 74},     {4, 1, 76},
        {5, .5, 79}, {5.5, .5, 76}, {6, 2, 71},  {8, .5, 72}, {8.5, .5, 74}, {9, 1, 76},     {10, 1, 79},
        {11, 1, 76}, {12, 1, 74},   {13, 1, 78}, {14, 2, 81}, {16, .5, 83},  {16.5, .5, 81}, {17, 1, 79},
        {18, 1, 83}, {19, 1, 86},   {20, 1, 83}, {21, 1, 79}, {22, 2, 76},   {24, 1, 76},    {25, 1, 79},
        {26, 1, 84}, {27, 1, 83},   {28, 1, 81}, {29, 1, 78}, {30, 2, 79},
    };
    return music(132, melody, chords, 4, 2);
}

}  // namespace

const std::vector<std::string>& commonSoundNames() {
    // Each name here has its own branch in synthesiseCommonSound; a name without one gives an
    // empty result there.
    static const std::vector<std::string> names = {
        "MainAppBgMusic", "PlayButtonClick", "ButtonClick",       "RightFeedback",
        "WrongFeedback",  "ItemPick",        "InGameBGMusic",     "Error",
        "CameraClick",    "PencilPick",      "ExtraButtonClick1", "ExtraButtonClick2",
        "Brush",          "Eraser",          "BucketFill",        "Spray"};
    return names;
}

std::vector<float> synthesiseCommonSound(const std::string& name) {
    if (name == "MainAppBgMusic") return mainMusic();
    if (name == "InGameBGMusic") return inGameMusic();
    if (name == "PlayButtonClick") {  // bright rising two-note pop
        // The buffer has to hold the last voice to its end: the second note starts at 0.07 and
        // lasts 0.25, which is exactly 0.32 s.
        Mixer m(0.32);
        m.tone(0.0, midiHz(84), 0.14, 0.6, kBell, 18);
        m.tone(0.07, midiHz(91), 0.25, 0.7, kBell, 12);
        return m.finish();
    }
    if (name == "ButtonClick") {  // soft wooden tick
        Mixer m(0.12);
        m.glide(0.0, 1400, 900, 0.05, 0.8);
        m.tone(0.0, midiHz(88), 0.1, 0.3, kMarimba, 40);
        return m.finish(0.6);
    }
    if (name == "RightFeedback") {  // happy arpeggio, C E G C
        Mixer m(0.75);
        const double notes[] = {72, 76, 79, 84};
        // Starts are 0.09 s apart while each note lasts 0.45 s, so all four ring together; the
        // last ends at 0.72 s.
        for (int i = 0; i < 4; ++i) m.tone(i * 0.09, midiHz(notes[i]), 0.45, 0.55, kBell, 7);
        return m.finish();
    }
    if (name == "WrongFeedback") {  // two low falling boops
        Mixer m(0.55);
        m.glide(0.0, 392, 330, 0.2, 0.7);
        m.glide(0.24, 330, 262, 0.28, 0.7);
        return m.finish(0.7);
    }
    if (name == "ItemPick") {  // little upward blip
        Mixer m(0.2);
        m.glide(0.0, 660, 1320, 0.12, 0.7);
        m.tone(0.05, midiHz(88), 0.14, 0.25, kBell, 20);
        return m.finish(0.7);
    }
    if (name == "Error") {  // gentle low double buzz, not harsh
        Mixer m(0.42);
        // Strengths close to 1/n over five harmonics, as in a sawtooth wave, give the buzz.
        const std::vector<double> reed = {1.0, 0.5, 0.33, 0.25, 0.2};
        m.tone(0.0, midiHz(50), 0.16, 0.6, reed, 8, 0.01);
        m.tone(0.2, midiHz(47), 0.2, 0.6, reed, 8, 0.01);
        return m.finish(0.7);
    }
    if (name == "CameraClick") {  // shutter: two short ticks over a brief soft rush
        Mixer m(0.3);
        m.hiss(0.0, 0.09, 0.4, 3500, 8);
        // The pitch is in hertz here. Decays of 100 and more leave just a tick, and the 1 ms
        // attack keeps it sharp.
        m.tone(0.0, 2200, 0.03, 0.6, kSoft, 120, 0.001);
        m.tone(0.1, 1800, 0.04, 0.7, kSoft, 100, 0.001);
        m.hiss(0.1, 0.12, 0.3, 2500, 9);
        return m.finish(0.7);
    }
    if (name == "PencilPick") {  // two quick wooden knocks
        Mixer m(0.2);
        m.tone(0.0, midiHz(83), 0.06, 0.7, kMarimba, 45);
        m.tone(0.06, midiHz(88), 0.1, 0.7, kMarimba, 35);
        return m.finish(0.7);
    }
    if (name == "ExtraButtonClick1") {
        Mixer m(0.25);
        m.tone(0.0, midiHz(79), 0.22, 0.8, kMarimba, 18);
        return m.finish(0.7);
    }
    if (name == "ExtraButtonClick2") {
        Mixer m(0.25);
        // Seven semitones above ExtraButtonClick1, otherwise the same sound.
        m.tone(0.0, midiHz(86), 0.22, 0.8, kMarimba, 18);
        return m.finish(0.7);
    }
    if (name == "Brush") {  // soft upward swish with a sparkle
        Mixer m(0.4);
        m.glide(0.0, 500, 1000, 0.3, 0.5);
        m.hiss(0.0, 0.3, 0.15, 1800, 12, 0.1);
        m.tone(0.2, midiHz(96), 0.18, 0.2, kBell, 15);
        return m.finish(0.6);
    }
    if (name == "Eraser") {  // rubbing: two quick downward glides
        Mixer m(0.35);
        m.glide(0.0, 700, 450, 0.14, 0.6);
        // Starts 0.01 s after the first glide has ended, so the two strokes stay separate.
        m.glide(0.15, 650, 420, 0.16, 0.6);
        return m.finish(0.6);
    }
    if (name == "BucketFill") {  // a watery bloop rising in pitch
        Mixer m(0.45);
        // Rises two octaves with a 4 percent wobble; the bell note enters at 0.22 s, before the
        // glide ends.
        m.glide(0.0, 220, 880, 0.3, 0.8, 0.04);
        m.tone(0.22, midiHz(84), 0.2, 0.25, kBell, 14);
        return m.finish(0.7);
    }
    if (name == "Spray") {  // short airy spray
        Mixer m(0.4);
        m.hiss(0.0, 0.38, 0.6, 6000, 15, 0.03);
        return m.finish(0.5);
    }
    return {};
}

bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // WAV numbers are little-endian; writing byte by byte gives that order on any machine.
    auto u32 = [&](std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](std::uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // samples.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    // Bytes a second, followed by bytes per sample frame (2) and bits per sample (16). All three
    // change together if the format does.
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (float s : samples) {
        // Clamped first, since a value beyond 1 would overflow 16 bits and flip its sign. 0.7
        // becomes 22937, and -1 becomes -32767.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    // Closing writes out what is still buffered, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

}  // namespace content_gen
