// The sound tool's instruments: waves, oscillators, noise, filters and envelopes, the loudness
// measure every effect is levelled by, and the Ogg Vorbis writer. Everything is deterministic: a
// fixed noise generator, fixed stream serial numbers, no clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace soundgen
{

const int kRate = 22050;
const double kTau = 6.283185307179586;

using Wave = std::vector<float>;
// A value over a note or sound, as a function of the fraction u (0..1) of its length.
using Curve = std::function<double(double)>;

// A fixed pseudo-random source (xorshift), so that every build writes the same bytes.
class Noise
{
public:
    explicit Noise(uint32_t seed) : s(seed | 1u) {}
    double next()  // -1 .. 1
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967295.0) * 2.0 - 1.0;
    }

private:
    uint32_t s;
};

Wave make(double seconds);

// While a Circular lives, sounds are rendered as loops: whatever runs past the end of the wave
// (a note's tail, a drum's decay) continues at its start, so the end flows into the start when
// the sound repeats.
class Circular
{
public:
    Circular();
    ~Circular();
    Circular(const Circular&) = delete;
    Circular& operator=(const Circular&) = delete;
};
bool circular();

// Adds v to sample i of w (wrapped round when rendering a loop; dropped past the end otherwise).
void add(Wave& w, size_t i, double v);

// sin(2 pi phase) from a table (phase in turns, any value): the tool renders minutes of music
// with hundreds of partials, and the table is exact to about 1e-7.
double sine(double phase);

// Every tone and noise burst fades in over its first kAttack seconds and out over its last
// kRelease seconds on top of its own envelope, so that no note starts or stops with a step or a
// kink in the waveform (which is heard as a click). Partials of a looping sound that run through
// the whole loop pass Edges::kNone: they have no start or end.
const double kAttack = 0.002;
const double kRelease = 0.004;
enum class Edges
{
    kRamped,
    kNone
};

// Adds a tone whose frequency and amplitude follow curves over its length; shape 0 sine,
// 1 square-ish, 2 saw-ish (three partials).
void tone(Wave& w, double start, double length, const Curve& freq, const Curve& amp, int shape = 0,
          Edges edges = Edges::kRamped);
// Adds noise through a one-pole low-pass (cutoff 0..1, higher is brighter).
void noise(Wave& w, double start, double length, const Curve& amp, double cutoff, uint32_t seed);
// Adds noise through a resonant band-pass whose centre (Hz) follows a curve; q is its sharpness
// (about centre / bandwidth). With Pass::kLow, through a low-pass of that cutoff instead.
enum class Pass
{
    kBand,
    kLow
};
void bandNoise(Wave& w, double start, double length, const Curve& amp, const Curve& centre, double q,
               uint32_t seed, Pass pass = Pass::kBand);

// One partial of a struck or plucked sound: a multiple of the note's frequency, its amplitude and
// how fast it dies away (per second).
struct Partial
{
    double ratio, amp, decay;
};
// Adds a note made of partials of `freq` (Hz), each dying away at its own rate; the note sounds for
// `length` seconds and is then damped over `damp` seconds. `vibrato` is a depth in semitones at
// 5.5 Hz, coming in over the first 0.3 s.
void struck(Wave& w, double start, double length, double freq, const std::vector<Partial>& partials,
            double attack, double damp, double vibrato = 0.0);

// A resonant state-variable filter (low, band and high outputs) whose cutoff may change every
// sample; stable at any cutoff below the Nyquist frequency.
class Filter
{
public:
    void set(double cutoffHz, double q);
    // Filters one sample; the three outputs are read afterwards.
    void run(double x);
    double low = 0, band = 0, high = 0;

private:
    double g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0, s1 = 0, s2 = 0;
    double lastCutoff = -1, lastQ = -1;  // the coefficients are worked out again only on a change
};

Curve decay(double a, double k);
Curve env(double a, double attack = 0.05, double release = 0.3);
Curve fixed(double f);
Curve sweep(double f1, double f2);
double midi(double note);

// The loudness of a sound as a listener hears a short one: the RMS of its loudest 100 ms (a sound
// shorter than that counts as padded with silence), in dB below full scale.
double loudness(const Wave& w);
double peak(const Wave& w);
// Scales the wave so that its loudness is `db`.
void setLoudness(Wave& w, double db);

// The folder the sounds are written to, and whether every write so far succeeded.
void setOutput(const std::string& folder);
bool allWritten();
// Writes the wave as <output>/<name>.ogg. Short loops are turned to start at their calmest
// moment and coded at a higher quality (see the definition).
void save(const Wave& sound, const std::string& name);

}  // namespace soundgen
