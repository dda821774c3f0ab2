// The game's music. Each piece is written as a score: a key, a tempo, a metre and a feel, and
// sections of whole bars in which its voices (bass, chords, arpeggios, a tune, drums) play notes
// given in scale degrees. The tune of each piece is a theme of eight bars that is stated, varied
// and stated again, and each piece has a form of its own (see the pieces at the end of the file).
//
// A piece is rendered as a loop (see Circular): what rings past its end sounds at its start, and
// its last bar leads back into its first, so it joins whether it repeats or the jukebox follows it
// with another piece. Every piece opens at one loudness (kMusicOpening) and its band swells and
// falls by section: a soft opening, a full statement, a quieter stretch without drums, a build,
// and an ending that settles back to the opening's loudness.
//
// Beside each piece the tool writes its score: the tempo, metre, swing and key, the sections (name,
// start in seconds, bars) and every note of its tune (start and length in seconds, MIDI pitch), so
// that the content tests can find the theme's statements in the score and hear them in the sound.
#include "music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "synth.h"

namespace soundgen
{

namespace
{

// ---------------------------------------------------------------------------------------------
// Keys, melodies and chords written in scale degrees.

struct Key
{
    int tonic;  // MIDI note of the tonic in the tune's octave
    int steps[7];
    const char* name;
};

// The MIDI note of a scale degree (1 = tonic; 8 is the tonic an octave up, 0 and below go down).
int degreeNote(const Key& key, int degree, int accidental)
{
    const int d = degree - 1;
    const int octave = d >= 0 ? d / 7 : -((-d + 6) / 7);
    return key.tonic + 12 * octave + key.steps[d - 7 * octave] + accidental;
}

struct Note
{
    double beat, len;  // from the start of the phrase, in beats
    int pitch;         // MIDI
};

// A melody: space-separated notes "<degree>[#|b][']...[,]...:<beats>" (' an octave up, , an octave
// down) or rests "r:<beats>"; "|" marks a bar line. Every bar is checked against the metre, so that
// a miscounted bar stops the tool instead of shifting the rest of the tune.
std::vector<Note> melody(const Key& key, const std::string& text, int metre)
{
    std::vector<Note> out;
    std::istringstream words(text);
    std::string w;
    double beat = 0, barStart = 0;
    auto checkBar = [&]
    {
        if (std::fabs(beat - barStart - metre) > 1e-9)
        {
            std::fprintf(stderr, "soundgen: a bar of \"%s\" lasts %g beats\n", text.c_str(), beat - barStart);
            std::exit(1);
        }
        barStart = beat;
    };
    while (words >> w)
    {
        if (w == "|")
        {
            checkBar();
            continue;
        }
        const size_t colon = w.find(':');
        const double len = std::atof(w.c_str() + colon + 1);
        if (w[0] != 'r')
        {
            size_t i = 0;
            int degree = 0, accidental = 0, octave = 0;
            while (i < colon && std::isdigit(static_cast<unsigned char>(w[i])))
                degree = degree * 10 + (w[i++] - '0');
            for (; i < colon; ++i)
                if (w[i] == '#')
                    ++accidental;
                else if (w[i] == 'b')
                    --accidental;
                else if (w[i] == '\'')
                    ++octave;
                else if (w[i] == ',')
                    --octave;
            out.push_back({beat, len, degreeNote(key, degree, accidental) + 12 * octave});
        }
        beat += len;
    }
    if (barStart > 0)  // the last bar, when bars are marked
        checkBar();
    return out;
}

struct Chord
{
    double beat, len;
    std::vector<int> tones;  // MIDI notes from the root up, in the octave below the tonic
};

// Chords: "<degree>[M|m][7]:<beats>": the triad on that degree of the scale (M or m force a major
// or minor third, 7 adds the scale's seventh).
std::vector<Chord> chords(const Key& key, const std::string& text)
{
    std::vector<Chord> out;
    std::istringstream words(text);
    std::string w;
    double beat = 0;
    while (words >> w)
    {
        const size_t colon = w.find(':');
        const double len = std::atof(w.c_str() + colon + 1);
        const int degree = w[0] - '0';
        const std::string mods = w.substr(1, colon - 1);
        const int root = degreeNote(key, degree, 0) - 12;
        std::vector<int> tones = {root, degreeNote(key, degree + 2, 0) - 12,
                                  degreeNote(key, degree + 4, 0) - 12};
        if (mods.find('M') != std::string::npos)
            tones[1] = root + 4, tones[2] = root + 7;
        if (mods.find('m') != std::string::npos)
            tones[1] = root + 3, tones[2] = root + 7;
        if (mods.find('7') != std::string::npos)
            tones.push_back(degreeNote(key, degree + 6, 0) - 12);
        out.push_back({beat, len, tones});
        beat += len;
    }
    return out;
}

// The chord's tones placed in the octave nearest `centre`, lowest first: chords voiced round one
// centre move by small steps from one to the next.
std::vector<int> voiced(const Chord& c, int centre)
{
    std::vector<int> v;
    for (int t : c.tones)
    {
        int p = t;
        while (p < centre - 6)
            p += 12;
        while (p > centre + 5)
            p -= 12;
        v.push_back(p);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// ---------------------------------------------------------------------------------------------
// Voices.

enum class Voice
{
    kBass,       // a round plucked bass
    kSynthBass,  // a bass whose brightness closes after the pluck
    kMarimba,
    kHarp,
    kSquare,  // a soft square lead
    kFlute,
    kVibes,
    kEPiano,
    kOrgan,
    kPad,
    kStrings,
    kKick,
    kSnare,
    kHat,
    kShaker,
    kClap,
    kTom,
};

bool isDrum(Voice v)
{
    return v >= Voice::kKick;
}

// A note's first `count` harmonics (odd ones only for a square-ish tone): the k-th at
// gain tilt^(k-1) / k, dying away at decay0 + decayStep (k - 1) per second, so the higher ones go first
// as in a plucked or struck string.
std::vector<Partial> harmonics(int count, double tilt, double decay0, double decayStep, double gain,
                               bool oddOnly = false)
{
    std::vector<Partial> p;
    for (int k = 1; p.size() < static_cast<size_t>(count); ++k)
        if (!oddOnly || k % 2)
            p.push_back({static_cast<double>(k), std::pow(tilt, k - 1) / k * gain, decay0 + decayStep * (k - 1)});
    return p;
}

// Renders one note of a voice: t and dur in seconds, pitch MIDI, vel the loudness (about 0..1).
void play(Wave& w, Voice v, double t, double dur, int pitch, double vel, uint32_t seed)
{
    const double f = midi(pitch);
    switch (v)
    {
    case Voice::kBass:
        struck(w, t, dur, f,
               {{1, 0.55 * vel, 1.5}, {2, 0.22 * vel, 3}, {3, 0.08 * vel, 5}, {4, 0.03 * vel, 7}}, 0.006,
               0.07);
        break;
    case Voice::kSynthBass:
    {
        const std::vector<Partial> p = harmonics(7, 0.85, 2.0, 5.0, 0.4 * vel);
        struck(w, t, dur, f, p, 0.004, 0.05);
        break;
    }
    case Voice::kMarimba:
        struck(w, t, std::min(dur, 0.5), f,
               {{1, 0.4 * vel, 6}, {3.93, 0.12 * vel, 22}, {9.4, 0.02 * vel, 40}}, 0.003, 0.06);
        break;
    case Voice::kHarp:
    {
        const std::vector<Partial> p = harmonics(8, 0.7, 1.2, 1.1, 0.3 * vel);
        struck(w, t, dur, f, p, 0.004, 0.18);
        break;
    }
    case Voice::kSquare:
    {
        const std::vector<Partial> p = harmonics(5, 0.85, 0.5, 0.4, 0.34 * vel, true);
        struck(w, t, dur, f, p, 0.012, 0.07, 0.12);
        break;
    }
    case Voice::kFlute:
        struck(w, t, dur, f, {{1, 0.42 * vel, 0.3}, {2, 0.09 * vel, 0.5}, {3, 0.03 * vel, 0.8}}, 0.045, 0.09,
               0.15);
        bandNoise(w, t, std::min(dur, 0.25), env(0.06 * vel, 0.2, 0.6), fixed(2 * f), 3.0, seed);
        break;
    case Voice::kVibes:
        struck(w, t, dur + 0.25, f, {{1, 0.45 * vel, 1.8}, {4.0, 0.09 * vel, 9}, {10.0, 0.015 * vel, 30}},
               0.003, 0.2);
        break;
    case Voice::kEPiano:
        struck(w, t, dur, f,
               {{1, 0.3 * vel, 1.4}, {2, 0.08 * vel, 2.5}, {3, 0.03 * vel, 4}, {7.0, 0.02 * vel, 22}}, 0.004,
               0.15);
        break;
    case Voice::kOrgan:
        struck(w, t, dur, f,
               {{1, 0.18 * vel, 0.2},
                {2, 0.14 * vel, 0.2},
                {3, 0.08 * vel, 0.3},
                {4, 0.05 * vel, 0.3},
                {6, 0.025 * vel, 0.4},
                {8, 0.02 * vel, 0.5}},
               0.008, 0.05);
        break;
    case Voice::kPad:
    {
        const std::vector<Partial> p = harmonics(6, 0.8, 0.15, 0.05, 0.07 * vel);
        for (double cents : {-7.0, 7.0})
            struck(w, t, dur, f * std::pow(2.0, cents / 1200), p, std::min(0.35, dur / 3), 0.45);
        break;
    }
    case Voice::kStrings:
    {
        const std::vector<Partial> p = harmonics(7, 0.8, 0.1, 0.1, 0.32 * vel);
        struck(w, t, dur, f, p, 0.07, 0.12, 0.14);
        break;
    }
    case Voice::kKick:
        tone(
            w, t, 0.22, [](double u) { return 45 + 75 * std::exp(-9 * u); }, decay(0.8 * vel, 5));
        break;
    case Voice::kSnare:
        bandNoise(w, t, 0.18, decay(1.6 * vel, 7), fixed(1900), 0.6, seed);
        tone(w, t, 0.07, fixed(185), decay(0.8 * vel, 6));
        break;
    case Voice::kHat: bandNoise(w, t, 0.07, decay(1.0 * vel, 4.5), fixed(7200), 1.0, seed); break;
    case Voice::kShaker: bandNoise(w, t, 0.09, env(0.4 * vel, 0.2, 0.75), fixed(5200), 1.2, seed); break;
    case Voice::kClap:
        for (int k = 0; k < 3; ++k)
            bandNoise(w, t + 0.009 * k, 0.02, decay(0.9 * vel, 2), fixed(1400), 1.1, seed + 17 * k);
        bandNoise(w, t + 0.027, 0.15, decay(0.9 * vel, 5), fixed(1300), 1.0, seed + 99);
        break;
    case Voice::kTom:
        tone(
            w, t, 0.3, [f](double u) { return f * (1 + 0.3 * std::exp(-10 * u)); }, decay(0.7 * vel, 5));
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// A piece: its sections and the notes of its voices, placed in beats.

struct Section
{
    std::string name;
    double beat;  // start
    int bars;
    double from, to;  // the band's loudness at its start and end
};

struct Placed
{
    Voice voice;
    double beat, len;
    int pitch;
    double vel;
    bool tune;  // a note of the piece's tune
};

class Piece
{
public:
    Piece(std::string name, double bpm, int metre, double swing, Key key)
        : name(std::move(name)), bpm(bpm), metre(metre), swing(swing), key(key)
    {
    }

    // Starts the next section.
    void section(const std::string& title, int bars, double from, double to)
    {
        sections.push_back({title, end(), bars, from, to});
    }
    // The beat at bar b (from 0) of the current section.
    double bar(double b) const { return sections.back().beat + b * metre; }
    double end() const
    {
        return sections.empty() ? 0.0 : sections.back().beat + sections.back().bars * metre;
    }

    void note(Voice v, double beat, double len, int pitch, double vel, bool tune = false)
    {
        notes.push_back({v, beat, len, pitch, vel, tune});
    }

    // A line of the melody text at bar `at` of the section, `octave` octaves from the key's tune
    // octave (in another key when `in` is given); `tune` marks it as the piece's tune.
    void line(Voice v, double at, const std::string& text, double vel, bool tune, int octave = 0,
              const Key* in = nullptr)
    {
        for (const Note& n : melody(in ? *in : key, text, metre))
            note(v, bar(at) + n.beat, n.len, n.pitch + 12 * octave, vel, tune);
    }

    // Bass: at each step's beat of every bar the chord lasts, its root moved by the step's
    // semitones (`octave` octaves below the tune), each note held to the next step.
    struct Step
    {
        double beat;
        int semitones;
    };
    void bass(Voice v, double at, const std::vector<Chord>& cs, const std::vector<Step>& steps, double vel,
              int octave = 2)
    {
        for (const Chord& c : cs)
            for (double b0 = 0; b0 < c.len - 1e-9; b0 += metre)
                for (size_t i = 0; i < steps.size(); ++i)
                {
                    const double b = b0 + steps[i].beat;
                    if (b >= c.len - 1e-9)
                        continue;
                    const double next = i + 1 < steps.size() ? b0 + steps[i + 1].beat : b0 + metre;
                    note(v, bar(at) + c.beat + b, std::min(next, c.len) - b,
                         c.tones[0] + 12 - 12 * octave + steps[i].semitones, vel * (i == 0 ? 1.0 : 0.85));
                }
    }

    // Held chords voiced round `centre`.
    void held(Voice v, double at, const std::vector<Chord>& cs, int centre, double vel)
    {
        for (const Chord& c : cs)
            for (int p : voiced(c, centre))
                note(v, bar(at) + c.beat, c.len, p, vel);
    }

    // Chords struck at the given beats of every bar, each lasting `len` beats.
    void comp(Voice v, double at, const std::vector<Chord>& cs, int centre, const std::vector<double>& beats,
              double len, double vel)
    {
        for (const Chord& c : cs)
            for (double b0 = 0; b0 < c.len - 1e-9; b0 += metre)
                for (double b : beats)
                    if (b0 + b < c.len - 1e-9)
                        for (int p : voiced(c, centre))
                            note(v, bar(at) + c.beat + b0 + b, len, p, vel);
    }

    // A broken chord in steps of `step` beats, through `pattern` (indices into the chord's tones
    // voiced round `centre`, 3 and up the same tones an octave higher).
    void arpeggio(Voice v, double at, const std::vector<Chord>& cs, int centre, double step,
                  const std::vector<int>& pattern, double vel)
    {
        for (const Chord& c : cs)
        {
            std::vector<int> tones = voiced(c, centre);
            const size_t n = tones.size() > 3 ? 3 : tones.size();
            int k = 0;
            for (double b = 0; b < c.len - 1e-9; b += step, ++k)
            {
                const int i = pattern[static_cast<size_t>(k) % pattern.size()];
                const int p = tones[static_cast<size_t>(i) % n] + 12 * (i / static_cast<int>(n));
                note(v, bar(at) + c.beat + b, step, p, vel * (std::fmod(b, 1.0) < 1e-9 ? 1.0 : 0.8));
            }
        }
    }

    // Drums for `bars` bars from bar `at`: one pattern a voice, one character a step of `step`
    // beats ("x" a hit, "X" an accent, "o" a ghost, anything else a rest), repeated as needed.
    void drums(Voice v, double at, int bars, const std::string& pattern, double step, double vel)
    {
        const int steps = static_cast<int>(std::lround(bars * metre / step));
        for (int s = 0; s < steps; ++s)
        {
            const char c = pattern[static_cast<size_t>(s) % pattern.size()];
            if (c == 'x' || c == 'X' || c == 'o')
                note(v, bar(at) + s * step, step, v == Voice::kTom ? 45 : 0,
                     vel * (c == 'X'   ? 1.25
                            : c == 'o' ? 0.45
                                       : 1.0));
        }
    }

    // Seconds at a beat: swung pieces push every off-beat eighth late.
    double seconds(double beat) const
    {
        const double whole = std::floor(beat + 1e-9);
        double f = beat - whole;
        if (swing > 0.5)
            f = f < 0.5 ? f / 0.5 * swing : swing + (f - 0.5) / 0.5 * (1.0 - swing);
        return (whole + f) * 60.0 / bpm;
    }

    double gain(double beat) const
    {
        for (const Section& s : sections)
            if (beat < s.beat + s.bars * metre - 1e-9)
                return s.from + (s.to - s.from) * (beat - s.beat) / (s.bars * metre);
        return sections.back().to;
    }

    Wave render() const
    {
        Wave w = make(seconds(end()));
        Circular loop;
        uint32_t seed = 1;
        for (const Placed& n : notes)
        {
            // a player's small unevenness, the same on every build
            Noise human(seed * 2654435761u);
            const double late = isDrum(n.voice) || n.tune ? 0.0 : 0.004 * human.next();
            double t = seconds(n.beat) + late;
            if (t < 0)  // a note played early on the first beat sounds at the end of the loop
                t += seconds(end());
            const double dur = seconds(n.beat + n.len) - seconds(n.beat);
            play(w, n.voice, t, dur, n.pitch, n.vel * gain(n.beat) * (1.0 + 0.05 * human.next()),
                 1000 + seed);
            ++seed;
        }
        return w;
    }

    void writeScore(const std::string& folder) const
    {
        const std::string path = folder + "/" + name + ".txt";
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f)
        {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            std::exit(1);
        }
        std::fprintf(f, "piece %s\ntempo %g\nmetre %d\nswing %g\nkey %s\n", name.c_str(), bpm, metre, swing,
                     key.name);
        for (const Section& s : sections)
            std::fprintf(f, "section %s %.4f %d\n", s.name.c_str(), seconds(s.beat), s.bars);
        std::vector<Placed> tune;
        for (const Placed& n : notes)
            if (n.tune)
                tune.push_back(n);
        std::stable_sort(tune.begin(), tune.end(),
                         [](const Placed& a, const Placed& b) { return a.beat < b.beat; });
        for (const Placed& n : tune)
            std::fprintf(f, "tune %.4f %.4f %d\n", seconds(n.beat), seconds(n.beat + n.len) - seconds(n.beat),
                         n.pitch);
        std::fclose(f);
    }

    const std::string name;
    const double bpm;
    const int metre;
    const double swing;
    const Key key;

private:
    std::vector<Section> sections;
    std::vector<Placed> notes;
};

// The loudness every piece opens at (the RMS of its first second), so that any piece can follow
// any other, or itself, at one level; each piece's ending settles back to it.
const double kMusicOpening = 0.045;
const double kOpeningSeconds = 1.0;

// Scales a piece so that its opening is at kMusicOpening.
void level(Wave& w)
{
    const size_t n = std::min(w.size(), static_cast<size_t>(kOpeningSeconds * kRate));
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double>(w[i]) * w[i];
    const double gain = kMusicOpening / std::sqrt(sum / n + 1e-12);
    for (float& v : w)
        v = static_cast<float>(v * gain);
    if (peak(w) > 0.98)
        std::fprintf(stderr, "soundgen: music peaks at %.2f\n", peak(w));
}

// The jukebox plays a song once and starts the next (or the same) at the next frame, so the file's
// ends meet silence: they fade over a few milliseconds, too short to hear as a fade, so that the
// song neither starts nor stops with a step.
void fadeEnds(Wave& w)
{
    const size_t n = std::min(w.size() / 2, static_cast<size_t>(0.006 * kRate));
    for (size_t i = 0; i < n; ++i)
    {
        const double e = 0.5 - 0.5 * std::cos(M_PI * i / n);
        w[i] = static_cast<float>(w[i] * e);
        w[w.size() - 1 - i] = static_cast<float>(w[w.size() - 1 - i] * e);
    }
}

void finish(const Piece& p, const std::string& scores)
{
    Wave w = p.render();
    level(w);
    fadeEnds(w);
    save(w, p.name);
    if (!scores.empty())
        p.writeScore(scores);
}

const Key kDMajor = {62, {0, 2, 4, 5, 7, 9, 11}, "D major"};
const Key kAMinor = {69, {0, 2, 3, 5, 7, 8, 10}, "A minor"};
const Key kEDorian = {64, {0, 2, 3, 5, 7, 9, 10}, "E dorian"};
const Key kFSharpDorian = {66, {0, 2, 3, 5, 7, 9, 10}, "F# dorian"};
const Key kFMajor = {65, {0, 2, 4, 5, 7, 9, 11}, "F major"};

// ---------------------------------------------------------------------------------------------
// The menu loop: calm, F major, 4/4 at 90, electric piano and flute, no drums but a shaker.
// intro (2 bars) | theme (8) | the theme varied, fuller (8) | a quiet bridge (4) | the theme again,
// settling (8): 30 bars, 80 s.
void menu(const std::string& scores)
{
    const Key& k = kFMajor;
    Piece p("alwaysloop", 90, 4, 0, k);
    const std::string themeChords = "1:4 3:4 4:4 5:4 6:4 4:4 2:2 5:2 1:4";
    const std::string theme =
        "3:1 5:1 8:2 | 7:1.5 6:.5 5:2 | 6:1 4:1 6:1 8:1 | 7:2 5:2 | 6:1 8:1 10:2 | 9:1.5 8:.5 6:2 | "
        "5:1 6:1 7:1 9:1 | 8:3 r:1";
    const std::string varied =
        "3:.5 4:.5 5:1 8:1.5 9:.5 | 7:1.5 6:.5 5:1 3:1 | 6:.5 5:.5 4:1 6:.5 7:.5 8:1 | 7:1 6:.5 7:.5 5:2 | "
        "6:.5 7:.5 8:1 10:1.5 11:.5 | 9:1 10:.5 8:.5 6:2 | 5:.5 6:.5 7:.5 8:.5 9:1 10:1 | 8:4";
    const std::vector<Chord> tc = chords(k, themeChords);
    const std::vector<Chord> intro = chords(k, "1:4 5:4");
    const std::vector<Chord> bridge = chords(k, "6:4 4:4 2:4 5:4");
    const std::vector<int> rolling = {0, 1, 2, 4, 3, 2, 1, 2};

    p.section("intro", 2, 0.6, 0.7);
    p.arpeggio(Voice::kEPiano, 0, intro, 62, 0.5, rolling, 0.8);
    p.bass(Voice::kBass, 0, intro, {{0, 0}}, 0.6);

    p.section("theme", 8, 0.75, 0.85);
    p.line(Voice::kFlute, 0, theme, 1.0, true);
    p.arpeggio(Voice::kEPiano, 0, tc, 60, 0.5, rolling, 0.75);
    p.bass(Voice::kBass, 0, tc, {{0, 0}, {2.5, 7}}, 0.6);

    p.section("variation", 8, 0.9, 1.0);
    p.line(Voice::kFlute, 0, varied, 1.0, true);
    p.arpeggio(Voice::kEPiano, 0, tc, 60, 0.5, rolling, 0.75);
    p.held(Voice::kPad, 0, tc, 60, 0.9);
    p.bass(Voice::kBass, 0, tc, {{0, 0}, {1.5, 7}, {2.5, 12}}, 0.7);
    p.drums(Voice::kShaker, 0, 8, "oxoxoxox", 0.5, 0.7);

    p.section("bridge", 4, 0.4, 0.42);
    p.held(Voice::kPad, 0, bridge, 60, 1.0);
    p.comp(Voice::kEPiano, 0, bridge, 62, {0, 2.5}, 1.5, 0.55);
    p.bass(Voice::kBass, 0, bridge, {{0, 0}}, 0.5);

    // The loop's last bar is a held chord that dies away before the first bar comes round again:
    // the menu breathes there, and the join falls where the sound is all but gone.
    std::vector<Chord> body = tc;
    body.back().len = 2;
    const std::vector<Chord> last = chords(k, "1:2");
    p.section("theme", 8, 0.8, 0.7);
    p.line(Voice::kFlute, 0, theme, 1.0, true);
    p.arpeggio(Voice::kEPiano, 0, body, 60, 0.5, rolling, 0.75);
    p.held(Voice::kPad, 0, body, 60, 0.5);
    p.bass(Voice::kBass, 0, tc, {{0, 0}, {2.5, 7}}, 0.6);
    p.held(Voice::kEPiano, 7.5, last, 60, 0.9);
    p.held(Voice::kPad, 7.5, last, 60, 0.6);
    finish(p, scores);
}

// Song a: bright, D major, 4/4 at 116, straight eighths; square lead, marimba, plucked bass, full
// kit. intro (4) | theme (8) | theme ornamented (8) | a second tune in the relative minor (8) |
// breakdown: the theme on vibes over the pad, no drums (8) | build (4) | the theme again with
// claps (8) | coda (4) with a pick-up into the intro: 52 bars, 108 s.
void songA(const std::string& scores)
{
    const Key& k = kDMajor;
    Piece p("a", 116, 4, 0, k);
    const std::string themeChords = "1:4 5:4 6:4 4:4 1:4 5:4 4:2 5:2 1:4";
    const std::string theme =
        "3:1 5:1 8:1.5 7:.5 | 6:1 5:1 2:2 | 3:1 4:.5 5:.5 6:1 8:1 | 6:1.5 5:.5 4:2 | 3:1 5:1 8:1.5 7:.5 | "
        "6:1 5:1 9:2 | 8:1 7:.5 6:.5 5:1 7:1 | 8:3 r:1";
    const std::string ornamented =
        "3:.5 4:.5 5:.5 6:.5 8:1 7:.5 8:.5 | 6:.5 7:.5 5:1 2:1 3:.5 2:.5 | 3:1 4:.5 5:.5 6:.5 5:.5 8:1 | "
        "6:1 5:.5 6:.5 4:2 | 3:.5 4:.5 5:.5 6:.5 8:1 7:.5 8:.5 | 9:.5 8:.5 6:.5 5:.5 9:2 | "
        "10:1 9:.5 8:.5 7:1 9:1 | 8:2 5:.5 3:.5 1:1";
    const std::string second =
        "8:2 7:1 6:1 | 5:3 3:1 | 4:2 6:2 | 5:4 | 8:2 9:1 10:1 | 9:3 6:1 | 8:2 7:1 6:1 | 7:3 r:1";
    const std::string breakdown =
        "3:1 5:1 8:2 | 6:1 5:1 2:2 | 3:1 5:1 8:2 | 7:4 | 6:1 5:1 4:2 | 3:1 2:1 1:2 | 2:1 3:1 4:1 6:1 | 5:4";
    const std::string build = "6:1 8:1 6:1 5:1 | 4:2 5:2 | 6:1 8:1 9:1 10:1 | 9:2 7:1 5:1";
    const std::vector<Chord> tc = chords(k, themeChords);
    const std::vector<Chord> intro = chords(k, "1:4 5:4 6:4 4:4");
    const std::vector<Chord> sc = chords(k, "6:4 3:4 4:4 1:4 6:4 2:4 4:4 5:4");
    const std::vector<Chord> bc = chords(k, "4:4 5:4 4:4 5:4");
    const std::vector<Chord> coda = chords(k, "1:4 4:4 1:4 5:4");
    const std::vector<int> up = {0, 1, 2, 3, 4, 3, 2, 1};
    const std::string kick = "x...x...x...x...", snare = "....x.......x...", hats = "x.o.x.o.x.o.x.o.";
    const double q = 0.25;  // a drum step: a sixteenth

    p.section("intro", 4, 0.55, 0.75);
    p.arpeggio(Voice::kMarimba, 0, intro, 62, 0.5, up, 0.9);
    p.held(Voice::kPad, 0, intro, 62, 0.8);
    p.bass(Voice::kBass, 0, intro, {{0, 0}, {2, 7}}, 0.7);
    p.drums(Voice::kKick, 0, 4, "x.......x.......", q, 0.6);
    p.drums(Voice::kHat, 0, 4, hats, q, 0.6);

    p.section("theme", 8, 0.85, 0.9);
    p.line(Voice::kSquare, 0, theme, 1.0, true);
    p.arpeggio(Voice::kMarimba, 0, tc, 59, 0.5, up, 0.75);
    p.bass(Voice::kBass, 0, tc, {{0, 0}, {2, 7}, {3.5, 12}}, 0.8);
    p.drums(Voice::kKick, 0, 8, kick, q, 0.8);
    p.drums(Voice::kSnare, 0, 8, snare, q, 0.7);
    p.drums(Voice::kHat, 0, 8, hats, q, 0.7);

    p.section("variation", 8, 0.95, 1.0);
    p.line(Voice::kSquare, 0, ornamented, 1.0, true);
    p.arpeggio(Voice::kMarimba, 0, tc, 59, 0.5, up, 0.7);
    p.held(Voice::kPad, 0, tc, 62, 0.7);
    p.bass(Voice::kBass, 0, tc, {{0, 0}, {1.5, 0}, {2, 7}, {3.5, 12}}, 0.8);
    p.drums(Voice::kKick, 0, 8, "x...x...x...x.x.", q, 0.85);
    p.drums(Voice::kSnare, 0, 8, snare, q, 0.75);
    p.drums(Voice::kHat, 0, 8, "xoxoXoxoxoxoXoxo", q, 0.6);

    p.section("second", 8, 0.9, 0.85);
    p.line(Voice::kSquare, 0, second, 0.9, true);
    p.held(Voice::kPad, 0, sc, 62, 1.0);
    p.arpeggio(Voice::kMarimba, 0, sc, 59, 1.0, {0, 2, 1, 2}, 0.6);
    p.bass(Voice::kBass, 0, sc, {{0, 0}, {2.5, 7}}, 0.8);
    p.drums(Voice::kKick, 0, 8, "x.........x.....", q, 0.8);
    p.drums(Voice::kSnare, 0, 8, "........x.......", q, 0.7);
    p.drums(Voice::kHat, 0, 8, hats, q, 0.6);

    p.section("breakdown", 8, 0.42, 0.45);
    p.line(Voice::kVibes, 0, breakdown, 1.0, true, 1);
    p.held(Voice::kPad, 0, tc, 62, 0.9);
    p.bass(Voice::kBass, 0, tc, {{0, 0}}, 0.6);

    p.section("build", 4, 0.55, 0.95);
    p.line(Voice::kSquare, 0, build, 0.9, true);
    p.arpeggio(Voice::kMarimba, 0, bc, 59, 0.5, up, 0.75);
    p.bass(Voice::kBass, 0, bc, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.75);
    p.drums(Voice::kKick, 0, 4, kick, q, 0.8);
    p.drums(Voice::kHat, 0, 4, hats, q, 0.6);
    p.drums(Voice::kSnare, 0, 3, "....x.......x...", q, 0.6);
    p.drums(Voice::kSnare, 3, 1, "x.x.x.x.xxxxXXXX", q, 0.55);

    p.section("theme", 8, 1.0, 1.0);
    p.line(Voice::kSquare, 0, theme, 1.0, true);
    p.arpeggio(Voice::kMarimba, 0, tc, 59, 0.5, up, 0.75);
    p.held(Voice::kPad, 0, tc, 62, 0.6);
    p.bass(Voice::kBass, 0, tc, {{0, 0}, {2, 7}, {3.5, 12}}, 0.85);
    p.drums(Voice::kKick, 0, 8, kick, q, 0.85);
    p.drums(Voice::kSnare, 0, 8, snare, q, 0.75);
    p.drums(Voice::kClap, 0, 8, snare, q, 0.6);
    p.drums(Voice::kHat, 0, 8, "xoxoXoxoxoxoXoxo", q, 0.6);

    p.section("coda", 4, 0.8, 0.55);
    p.line(Voice::kSquare, 0, "8:2 5:2 | 6:2 4:2 | 3:3 r:1 | r:4", 0.8, true);
    p.arpeggio(Voice::kMarimba, 0, coda, 59, 0.5, up, 0.8);
    p.held(Voice::kPad, 0, coda, 62, 0.8);
    p.bass(Voice::kBass, 0, coda, {{0, 0}, {2, 7}}, 0.7);
    p.drums(Voice::kKick, 0, 3, "x.......x.......", q, 0.7);
    p.drums(Voice::kHat, 0, 4, hats, q, 0.55);
    p.drums(Voice::kTom, 3, 1, "........x.x.x.x.", q, 0.6);
    finish(p, scores);
}

// Song b: a waltz, A minor, 3/4 at 138; flute over a harp's oom-pah-pah, strings, a soft kit of
// tom and shaker. A rondo: intro (4) | theme and its answer (16) | a second tune in C major (16) |
// the theme varied, low on strings with the flute above (16) | an interlude without drums that
// climbs the theme's first steps (12) | the theme and answer again (16) | coda (4): 84 bars, 110 s.
void songB(const std::string& scores)
{
    const Key& k = kAMinor;
    Piece p("b", 138, 3, 0, k);
    const std::string themeChords = "1:3 4:3 7:3 3:3 6:3 4:3 5M:3 1:3 3:3 6:3 4:3 5M:3 4:3 1:3 5M:3 1:3";
    const std::string theme =
        "1:1 2:1 3:1 | 4:2 3:1 | 2:1 7,:1 5,:1 | 3:3 | 6:1 5:1 4:1 | 4:1.5 3:.5 2:1 | #7,:1 2:1 5:1 | 1:3 | "
        "5:1 6:1 7:1 | 8:2 7:1 | 6:1 5:1 4:1 | 5:3 | 4:1 3:1 2:1 | 3:1.5 2:.5 1:1 | 5,:1 #7,:1 2:1 | 1:3";
    const std::string varied =
        "1:1.5 2:.5 3:1 | 4:1 5:1 3:1 | 2:1.5 7,:.5 5,:1 | 3:2 r:1 | 6:1.5 5:.5 4:1 | 4:1 3:1 2:1 | "
        "#7,:1.5 2:.5 5:1 | 1:2 r:1 | 5:1.5 6:.5 7:1 | 8:1 9:1 7:1 | 6:1.5 5:.5 4:1 | 5:2 r:1 | "
        "4:1.5 3:.5 2:1 | 3:1 2:1 1:1 | 5,:1 #7,:1 2:1 | 1:3";
    const std::string above =
        "r:3 | 8:3 | r:3 | 10:3 | r:3 | 8:3 | r:3 | 8:3 | r:3 | 12:3 | r:3 | 9:3 | r:3 | 10:3 | 9:3 | 8:3";
    const std::string secondChords = "3:3 7:3 3:3 6:3 4:3 7:3 3:3 5M:3";
    const std::string second =
        "5:1 3:1 5:1 | 4:2 2:1 | 3:1 5:1 7:1 | 8:3 | 6:1 8:1 6:1 | 4:2 7,:1 | 3:2 5:1 | #7,:3";
    const std::string interludeChords = "4:3 4:3 1:3 1:3 6:3 6:3 5M:3 5M:3 4:3 7:3 3:3 5M:3";
    const std::string interlude = "r:3 | 4:1 5:1 6:1 | 8:3 | r:3 | 3:1 4:1 5:1 | 7:3 | r:3 | 2:1 3:1 4:1 | "
                                  "6:3 | 5:1.5 4:.5 3:1 | 2:3 | #7,:3";
    const std::vector<Chord> tc = chords(k, themeChords);
    const std::vector<Chord> sc = chords(k, secondChords + " " + secondChords);
    const std::vector<Chord> ic = chords(k, interludeChords);
    const std::vector<Chord> intro = chords(k, "1:3 4:3 5M:3 1:3");
    const double q = 0.5;  // a drum step: an eighth
    const std::string tom = "x.....", shaker = "x.o.o.", softShaker = "o.o.o.";

    // The harp's waltz: the root low on the first beat, the chord on the second and third.
    auto waltz = [&](double at, const std::vector<Chord>& cs, double vel)
    {
        p.bass(Voice::kHarp, at, cs, {{0, 0}}, vel);
        p.comp(Voice::kHarp, at, cs, 60, {1, 2}, 1, 0.55 * vel);
    };

    p.section("intro", 4, 0.6, 0.75);
    waltz(0, intro, 1.0);
    p.held(Voice::kPad, 0, intro, 62, 0.7);

    p.section("theme", 16, 0.8, 0.9);
    p.line(Voice::kFlute, 0, theme, 1.0, true);
    waltz(0, tc, 1.0);
    p.drums(Voice::kTom, 0, 16, tom, q, 0.6);
    p.drums(Voice::kShaker, 0, 16, shaker, q, 0.7);

    p.section("second", 16, 0.95, 1.0);
    p.line(Voice::kFlute, 0, second, 0.95, true);
    p.line(Voice::kFlute, 8, second, 0.95, true, 1);
    waltz(0, sc, 1.0);
    p.held(Voice::kPad, 0, sc, 64, 0.8);
    p.drums(Voice::kTom, 0, 16, "x..x..", q, 0.6);
    p.drums(Voice::kShaker, 0, 16, "xooxoo", q / 2, 0.7);

    p.section("variation", 16, 0.9, 0.95);
    p.line(Voice::kStrings, 0, varied, 1.0, true);
    p.line(Voice::kFlute, 0, above, 0.45, false);
    waltz(0, tc, 0.9);
    p.held(Voice::kPad, 0, tc, 57, 0.5);
    p.drums(Voice::kTom, 0, 16, tom, q, 0.6);
    p.drums(Voice::kShaker, 0, 16, shaker, q, 0.7);

    p.section("interlude", 12, 0.4, 0.45);
    p.line(Voice::kFlute, 0, interlude, 0.9, true);
    p.held(Voice::kPad, 0, ic, 60, 1.0);
    p.arpeggio(Voice::kHarp, 0, ic, 57, 1.0, {0, 1, 2, 3, 2, 1}, 0.8);

    p.section("theme", 16, 1.0, 0.9);
    p.line(Voice::kFlute, 0, theme, 1.0, true);
    waltz(0, tc, 1.0);
    p.held(Voice::kPad, 0, tc, 62, 0.6);
    p.drums(Voice::kTom, 0, 16, "x..o..", q, 0.65);
    p.drums(Voice::kShaker, 0, 16, shaker, q, 0.75);

    p.section("coda", 4, 0.8, 0.62);
    p.line(Voice::kFlute, 0, "5:3 | 4:1 3:1 2:1 | #7,:1 2:1 5:1 | 1:3", 0.85, true);
    waltz(0, intro, 0.9);
    p.drums(Voice::kTom, 0, 4, tom, q, 0.5);
    p.drums(Voice::kShaker, 0, 4, softShaker, q, 0.6);
    finish(p, scores);
}

// Song c: a shuffle, E dorian, 4/4 at 128 with swung eighths; vibes over an organ, a synth bass
// riff, kit with claps. intro: the riff (4) | theme (8) | theme varied in runs (8) | a bridge led
// by the organ (8) | breakdown: the riff and the theme's first motif answered by silence (8) |
// the theme again a tone higher, in F# dorian (8) | coda: the theme's last bar three times, then
// the riff alone as at the start (8): 52 bars, 98 s.
void songC(const std::string& scores)
{
    const Key& k = kEDorian;
    Piece p("c", 128, 4, 0.64, k);
    const std::string themeChords = "1:4 4:4 1:4 4:4 7:4 3:4 1:2 5:2 1:4";
    const std::string theme =
        "r:.5 5:.5 7:.5 8:1 7:.5 5:1 | 6:.5 5:.5 4:.5 3:1.5 r:1 | r:.5 5:.5 7:.5 8:1 9:.5 10:1 | "
        "9:1.5 8:.5 6:2 | r:.5 7:.5 8:.5 9:1 8:.5 7:1 | 5:.5 3:.5 5:1 7:2 | 8:.5 7:.5 5:.5 4:.5 3:1 2:1 | "
        "1:3 r:1";
    const std::string runs =
        "r:.5 5:.5 7:.5 8:.5 9:.5 8:.5 7:.5 5:.5 | 6:.5 5:.5 4:.5 3:.5 2:.5 3:.5 r:1 | "
        "r:.5 5:.5 7:.5 8:1 9:.5 10:.5 12:.5 | 11:1.5 10:.5 8:2 | r:.5 7:.5 8:.5 9:.5 10:.5 9:.5 8:.5 7:.5 | "
        "5:.5 3:.5 5:.5 7:.5 9:2 | 8:.5 7:.5 5:.5 4:.5 3:.5 2:.5 3:.5 2:.5 | 1:3 r:1";
    const std::string bridgeChords = "4:4 3:4 4:4 3:4 2:4 3:4 4:4 5:4";
    const std::string bridge =
        "6:2 5:2 | 5:2 3:2 | 6:1 8:1 9:2 | 7:4 | 6:2 4:2 | 5:2 3:2 | 4:1 6:1 8:1 9:1 | 9:3 r:1";
    const std::string motif =
        "r:.5 5:.5 7:.5 8:2.5 | r:4 | r:.5 5:.5 7:.5 8:1 9:.5 10:1 | r:4 | r:.5 7:.5 8:.5 9:2.5 | r:4 | "
        "8:.5 7:.5 5:.5 4:.5 3:1 2:1 | 1:4";
    const std::vector<Chord> tc = chords(k, themeChords);
    const std::vector<Chord> bc = chords(k, bridgeChords);
    const std::vector<Chord> riffChords = chords(k, "1:4 4:4 1:4 4:4");
    const std::vector<Chord> high = chords(kFSharpDorian, themeChords);
    const std::vector<Chord> coda = chords(k, "1:2 5:2 1:2 5:2 1:2 5:2 1:4 1:4 4:4 1:4 4:4");
    const double q = 0.25;
    const std::string kick = "x.....x.x.......", snare = "....x.......x...", hats = "x.xox.xox.xox.xo";

    // The riff on each chord's root: root, octave, root, the minor seventh, the fifth, the fourth.
    auto riff = [&](double at, const std::vector<Chord>& cs, double vel)
    {
        for (const Chord& c : cs)
            for (double b0 = 0; b0 < c.len - 1e-9; b0 += 4)
            {
                const int r = c.tones[0] - 12;
                const double span = std::min(4.0, c.len - b0);
                const std::vector<std::pair<double, int>> steps = {{0, r},      {1, r + 12}, {1.5, r},
                                                                   {2, r + 10}, {3, r + 7},  {3.5, r + 5}};
                for (size_t i = 0; i < steps.size(); ++i)
                {
                    const double b = steps[i].first;
                    if (b >= span - 1e-9)
                        break;
                    const double next = i + 1 < steps.size() ? std::min(steps[i + 1].first, span) : span;
                    p.note(Voice::kSynthBass, p.bar(at) + c.beat + b0 + b, next - b, steps[i].second,
                           vel * (i == 0 ? 1.0 : 0.8));
                }
            }
    };

    p.section("intro", 4, 0.6, 0.75);
    riff(0, riffChords, 0.9);
    p.drums(Voice::kHat, 0, 4, hats, q, 0.6);
    p.comp(Voice::kOrgan, 0, riffChords, 64, {1.5, 3.5}, 0.4, 0.5);

    p.section("theme", 8, 0.9, 0.95);
    p.line(Voice::kVibes, 0, theme, 1.0, true);
    riff(0, tc, 0.9);
    p.comp(Voice::kOrgan, 0, tc, 64, {1.5, 3.5}, 0.4, 0.7);
    p.drums(Voice::kKick, 0, 8, kick, q, 0.8);
    p.drums(Voice::kSnare, 0, 8, snare, q, 0.7);
    p.drums(Voice::kHat, 0, 8, hats, q, 0.6);

    p.section("variation", 8, 0.95, 1.0);
    p.line(Voice::kVibes, 0, runs, 1.0, true);
    riff(0, tc, 0.9);
    p.comp(Voice::kOrgan, 0, tc, 64, {0, 1.5, 3.5}, 0.4, 0.7);
    p.drums(Voice::kKick, 0, 8, kick, q, 0.85);
    p.drums(Voice::kSnare, 0, 8, "....x.......x..o", q, 0.75);
    p.drums(Voice::kHat, 0, 8, hats, q, 0.65);

    p.section("bridge", 8, 0.9, 0.95);
    p.line(Voice::kOrgan, 0, bridge, 1.6, true, 1);
    p.bass(Voice::kSynthBass, 0, bc, {{0, 0}, {1, 7}, {2, 10}, {3, 7}}, 0.8);
    p.comp(Voice::kVibes, 0, bc, 64, {0.5, 2.5}, 0.5, 0.35);
    p.drums(Voice::kKick, 0, 8, "x.......x.......", q, 0.8);
    p.drums(Voice::kSnare, 0, 8, snare, q, 0.7);
    p.drums(Voice::kHat, 0, 8, "x.x.x.x.x.x.x.x.", q, 0.6);

    p.section("breakdown", 8, 0.4, 0.45);
    p.line(Voice::kVibes, 0, motif, 1.0, true);
    riff(0, tc, 0.8);
    p.held(Voice::kPad, 0, tc, 60, 0.8);
    p.drums(Voice::kShaker, 0, 7, "x.o.x.o.x.o.x.o.", q, 0.6);
    p.drums(Voice::kSnare, 7, 1, "x.x.x.x.xxxxXXXX", q, 0.5);

    p.section("theme", 8, 1.0, 1.0);
    p.line(Voice::kVibes, 0, theme, 1.0, true, 0, &kFSharpDorian);
    riff(0, high, 0.95);
    p.comp(Voice::kOrgan, 0, high, 66, {1.5, 3.5}, 0.4, 0.75);
    p.drums(Voice::kKick, 0, 8, kick, q, 0.85);
    p.drums(Voice::kSnare, 0, 8, snare, q, 0.75);
    p.drums(Voice::kClap, 0, 8, snare, q, 0.6);
    p.drums(Voice::kHat, 0, 8, hats, q, 0.65);

    p.section("coda", 8, 0.85, 0.65);
    p.line(Voice::kVibes, 0,
           "8:.5 7:.5 5:.5 4:.5 3:1 2:1 | 8:.5 7:.5 5:.5 4:.5 3:1 2:1 | 8:.5 7:.5 5:.5 4:.5 3:1 2:1 | 1:4 | "
           "r:4 | r:4 | r:4 | r:4",
           0.9, true);
    riff(0, coda, 0.85);
    p.comp(Voice::kOrgan, 0, coda, 64, {1.5, 3.5}, 0.4, 0.55);
    p.drums(Voice::kKick, 0, 4, kick, q, 0.75);
    p.drums(Voice::kSnare, 0, 4, snare, q, 0.6);
    p.drums(Voice::kHat, 0, 8, hats, q, 0.6);
    p.drums(Voice::kTom, 7, 1, "........x.x.xxxx", q, 0.5);
    finish(p, scores);
}

}  // namespace

void music(const std::string& scores)
{
    menu(scores);
    songA(scores);
    songB(scores);
    songC(scores);
}

}  // namespace soundgen
