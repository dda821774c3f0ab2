/*
 * Renders mono sounds into float Waves at kRate and writes each one as an Ogg Vorbis file in the
 * folder given to setOutput, which must be set before any save. The generators (tone, noise,
 * bandNoise, struck) mix into a wave through add. While any Circular guard is alive, add wraps
 * indices past the end back to the start, so loops join without a gap. Curves are functions of a
 * position u that runs from 0 towards 1 across each event. save copies the wave, turns short loops
 * round to their calmest point and encodes the copy with the next stream serial; any failure
 * clears a flag that allWritten reports.
 */
#include "synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace soundgen
{

namespace
{
// Counts the live Circular guards, so nested guards keep wrapping on until the outermost one is
// destroyed.
int gCircularDepth = 0;
std::string gOut;
bool gOk = true;
// Each saved file takes the next serial, so the serials depend only on the order of save calls.
uint32_t gSerial = 0x51f0;

const int kSineSize = 4096;
// The table has one extra entry so that interpolation from the last index can read t[i + 1]
// without wrapping.
const std::array<double, kSineSize + 1>& sineTable()
{
    static const std::array<double, kSineSize + 1> table = []
    {
        std::array<double, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i)
            t[static_cast<size_t>(i)] = std::sin(kTau * i / kSineSize);
        return t;
    }();
    return table;
}

// The fade every tone and noise burst gets at its ends (a raised cosine), as a factor for sample i
// of n.
double edge(size_t i, size_t n)
{
    const double in = kAttack * kRate, out = kRelease * kRate;
    double e = 1.0;
    if (i < in)
        e *= 0.5 - 0.5 * std::cos(M_PI * i / in);
    // Because i only reaches n - 1, n - i is at least 1, so the last sample gets a tiny factor
    // rather than zero.
    if (n - i < out)
        e *= 0.5 - 0.5 * std::cos(M_PI * (n - i) / out);
    return e;
}

// The first sample of something that starts at `start` seconds (never before the wave's start).
size_t firstSample(double start)
{
    // A negative start is clamped to sample 0, which cuts off the part before the wave's start.
    return start > 0 ? static_cast<size_t>(start * kRate) : 0;
}

bool encode(const Wave& in, const std::string& name, uint32_t serial, float quality)
{
    // A last guard against clipping; the effects are levelled well below it.
    const double top = peak(in);
    // For example, a peak of 1.2 gives a gain of 0.98 / 1.2 ≈ 0.817; quieter waves are left as
    // they are.
    const double gain = top > 0.98 ? 0.98 / top : 1.0;

    const std::string path = gOut + "/" + name + ".ogg";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, quality) != 0)
    {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", name.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));
    ogg_packet header, comments, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    bool ok = true;
    // Flushing here puts the three header packets on their own pages before any audio, as Ogg
    // Vorbis requires.
    while (ogg_stream_flush(&os, &og) != 0)
        ok = ok && std::fwrite(og.header, 1, og.header_len, f) == static_cast<size_t>(og.header_len) &&
             std::fwrite(og.body, 1, og.body_len, f) == static_cast<size_t>(og.body_len);

    size_t pos = 0;
    const size_t chunk = 1024;
    bool eos = false;
    while (!eos)
    {
        // Feeds at most 1024 samples per pass; once pos reaches the end, n is 0 and wrote(0) marks
        // the end of the stream. The loop goes on until a page carrying the end-of-stream flag has
        // been written.
        const size_t n = std::min(chunk, in.size() - pos);
        if (n == 0)
            vorbis_analysis_wrote(&vd, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                buffer[0][i] = static_cast<float>(in[pos + i] * gain);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op))
            {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0)
                {
                    ok = ok &&
                         std::fwrite(og.header, 1, og.header_len, f) == static_cast<size_t>(og.header_len) &&
                         std::fwrite(og.body, 1, og.body_len, f) == static_cast<size_t>(og.body_len);
                    if (ogg_page_eos(&og))
                        eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // The result is false if any page write fell short or if closing the file failed.
    return std::fclose(f) == 0 && ok;
}

// Turns a loop round (it has no start of its own) so that it begins at its calmest moment: where
// the waveform moves least over a few milliseconds. The coder's small error at the ends of a
// file then falls where the sound is quiet and smooth, not on one of its steepest steps.
void startAtCalmest(Wave& w)
{
    // half is 1 ms of samples, so the window of 2 * half spans 2 ms; waves shorter than two
    // windows are left unturned.
    const size_t n = w.size(), half = kRate / 1000;  // a 2 ms window
    if (n < 4 * half)
        return;
    std::vector<double> step(n);
    for (size_t i = 0; i < n; ++i)
        step[i] = std::fabs(w[i] - w[(i + n - 1) % n]);
    double run = 0;
    // The first window is centred on sample 0 and covers indices n - half through half - 1.
    for (size_t i = 0; i < 2 * half; ++i)
        run += step[(i + n - half) % n];
    double best = run;
    size_t at = 0;
    for (size_t k = 1; k < n; ++k)
    {
        // Slides the window from centre k - 1 to centre k: step k + half - 1 enters and step k -
        // half - 1 leaves.
        run += step[(k + half - 1) % n] - step[(k + n - half - 1) % n];
        // The small margin keeps rounding drift in the running sum from moving the choice to a
        // later, equal window; the earliest minimum wins.
        if (run < best - 1e-12)
        {
            best = run;
            at = k;
        }
    }
    std::rotate(w.begin(), w.begin() + static_cast<long>(at), w.end());
}

}  // namespace

Wave make(double seconds)
{
    return Wave(static_cast<size_t>(seconds * kRate), 0.0f);
}

Circular::Circular()
{
    ++gCircularDepth;
}
Circular::~Circular()
{
    --gCircularDepth;
}
bool circular()
{
    return gCircularDepth > 0;
}

void add(Wave& w, size_t i, double v)
{
    // Samples past the end are dropped unless a Circular guard is alive, in which case they wrap
    // modulo the size; an empty wave takes nothing.
    if (i < w.size())
        w[i] += static_cast<float>(v);
    else if (circular() && !w.empty())
        w[i % w.size()] += static_cast<float>(v);
}

double sine(double phase)
{
    // Reducing the phase to [0, 1) also handles negative phases, and it keeps i below kSineSize,
    // so i + 1 stays inside the table.
    const double p = (phase - std::floor(phase)) * kSineSize;
    const size_t i = static_cast<size_t>(p);
    const double f = p - i;
    const auto& t = sineTable();
    return t[i] + (t[i + 1] - t[i]) * f;
}

void tone(Wave& w, double start, double length, const Curve& freq, const Curve& amp, int shape, Edges edges)
{
    double phase = 0.0;
    const size_t first = firstSample(start);
    const size_t n = static_cast<size_t>(length * kRate);
    // Outside a Circular guard, the loop stops at the wave's end; inside one, it runs the whole
    // length and add wraps the excess.
    for (size_t i = 0; i < n && (circular() || first + i < w.size()); ++i)
    {
        const double u = static_cast<double>(i) / n;
        // Accumulating phase keeps the waveform continuous while freq changes, so sweeps have no
        // jumps.
        phase += freq(u) / kRate;
        phase -= std::floor(phase);
        double v;
        // Shape 1 soft-clips the sine towards a square. Any shape other than 0 or 1 sums three
        // harmonics weighted 0.6, 0.3 and 0.15.
        if (shape == 0)
            v = sine(phase);
        else if (shape == 1)
            v = std::tanh(4.0 * sine(phase));
        else
            v = 0.6 * sine(phase) + 0.3 * sine(2 * phase) + 0.15 * sine(3 * phase);
        add(w, first + i, v * amp(u) * (edges == Edges::kRamped ? edge(i, n) : 1.0));
    }
}

void noise(Wave& w, double start, double length, const Curve& amp, double cutoff, uint32_t seed)
{
    Noise n(seed);
    double y = 0.0;
    const size_t first = firstSample(start);
    const size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && (circular() || first + i < w.size()); ++i)
    {
        const double u = static_cast<double>(i) / count;
        // A one-pole low-pass: a cutoff of 1 passes the raw noise, and smaller values smooth it
        // more.
        y += cutoff * (n.next() - y);
        add(w, first + i, y * amp(u) * edge(i, count));
    }
}

void bandNoise(Wave& w, double start, double length, const Curve& amp, const Curve& centre, double q,
               uint32_t seed, Pass pass)
{
    Noise n(seed);
    Filter f;
    const size_t first = firstSample(start);
    const size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && (circular() || first + i < w.size()); ++i)
    {
        const double u = static_cast<double>(i) / count;
        // Called for every sample, but set only recomputes coefficients when the centre or q
        // actually changes.
        f.set(centre(u), q);
        f.run(n.next());
        add(w, first + i, (pass == Pass::kLow ? f.low : f.band) * amp(u) * edge(i, count));
    }
}

void struck(Wave& w, double start, double length, double freq, const std::vector<Partial>& partials,
            double attack, double damp, double vibrato)
{
    const size_t first = firstSample(start);
    // The note rings for length, then fades over a tail of damp seconds; fall is at least 1 sample
    // so that the division below never divides by zero.
    const size_t n = static_cast<size_t>((length + damp) * kRate);
    const size_t ringing = static_cast<size_t>(length * kRate);
    const size_t rise = std::max<size_t>(static_cast<size_t>(attack * kRate), 1);
    const size_t fall = std::max<size_t>(n - ringing, 1);
    // each partial's phase, amplitude now and its fall over one sample (the tool renders minutes
    // of notes: an exponential a sample per partial would dominate its time)
    std::vector<double> phase, level, fade, ratio;
    for (const Partial& p : partials)
        if (p.ratio * freq <= 0.45 * kRate)
        {
            phase.push_back(0.0);
            level.push_back(p.amp);
            // This per-sample factor scales a partial's level by exp(-decay) each second.
            fade.push_back(std::exp(-p.decay / kRate));
            ratio.push_back(p.ratio);
        }
    for (size_t i = 0; i < n && (circular() || first + i < w.size()); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double f = freq;
        if (vibrato > 0)
            f *= std::exp2(vibrato / 12.0 * sine(5.5 * t) * std::min(1.0, t / 0.3));
        double v = 0;
        for (size_t k = 0; k < phase.size(); ++k)
        {
            phase[k] += ratio[k] * f / kRate;
            v += level[k] * sine(phase[k]);
            level[k] *= fade[k];
        }
        double e = i < rise ? 0.5 - 0.5 * std::cos(M_PI * i / rise) : 1.0;
        if (i >= ringing)
            e *= 0.5 + 0.5 * std::cos(M_PI * (i - ringing) / fall);
        add(w, first + i, v * e * edge(i, n));
    }
}

void Filter::set(double cutoffHz, double q)
{
    // Clamping the cutoff to between 10 Hz and 0.45 × kRate keeps the tan argument below π/2, so
    // it stays finite.
    const double fc = std::min(std::max(cutoffHz, 10.0), 0.45 * kRate);
    if (fc == lastCutoff && q == lastQ)
        return;
    lastCutoff = fc;
    lastQ = q;
    g = std::tan(M_PI * fc / kRate);
    // q is floored at 0.05, so k never exceeds 20.
    k = 1.0 / std::max(q, 0.05);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void Filter::run(double x)
{
    const double v3 = x - s2;
    const double v1 = a1 * s1 + a2 * v3;
    const double v2 = s2 + a2 * s1 + a3 * v3;
    // Each state becomes 2v − s, the trapezoidal integrator update; s1 and s2 carry the filter
    // from one sample to the next.
    s1 = 2 * v1 - s1;
    s2 = 2 * v2 - s2;
    low = v2;
    band = k * v1;  // unity gain at the centre
    high = x - k * v1 - v2;
}

Curve decay(double a, double k)
{
    // Gives a at u = 0 and a·e^(−k) at the end; for example, a = 1 and k = 3 falls to about 0.05.
    return [a, k](double u) { return a * std::exp(-k * u); };
}
Curve env(double a, double attack, double release)
{
    return [=](double u)
    {
        double e = 1.0;
        // An attack or release of 0 never satisfies its test, because u is never below 0 or above
        // 1, so there is no ramp and no division by zero.
        if (u < attack)
            e = u / attack;
        else if (u > 1.0 - release)
            e = (1.0 - u) / release;
        return a * e;
    };
}
Curve fixed(double f)
{
    return [f](double) { return f; };
}
Curve sweep(double f1, double f2)
{
    return [f1, f2](double u) { return f1 + (f2 - f1) * u; };
}

double midi(double note)
{
    // Note 69 gives 440 Hz; note 60 gives 440 × 2^(−9/12) ≈ 261.6 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

double loudness(const Wave& w)
{
    const size_t window = kRate / 10, hop = kRate / 200;
    double best = 0;
    // The result is the loudest 100 ms mean square, stepped every 5 ms. A wave shorter than one
    // window is measured once but still divided by the full window, so it reads quieter.
    for (size_t at = 0; at == 0 || at + window <= w.size(); at += hop)
    {
        double sum = 0;
        for (size_t i = at; i < at + window && i < w.size(); ++i)
            sum += static_cast<double>(w[i]) * w[i];
        best = std::max(best, sum / window);
    }
    // The 1e-20 floor makes silence read as −200 dB instead of taking the log of zero.
    return 10.0 * std::log10(best + 1e-20);
}

double peak(const Wave& w)
{
    double top = 0;
    for (float v : w)
        top = std::max(top, static_cast<double>(std::fabs(v)));
    return top;
}

void setLoudness(Wave& w, double db)
{
    // For example, a measured −20 dB and a target of −12 dB give a gain of 10^(8/20) ≈ 2.51.
    const double gain = std::pow(10.0, (db - loudness(w)) / 20.0);
    for (float& v : w)
        v = static_cast<float>(v * gain);
}

void setOutput(const std::string& folder)
{
    gOut = folder;
}

bool allWritten()
{
    return gOk;
}

// Sounds are coded at quality 0.3, which is plenty for effects and music; the short looping
// effects at 0.8, where the coder's error at the join of the loop stays below the steps of the
// waveform itself (they are small files either way).
void save(const Wave& sound, const std::string& name)
{
    Wave w = sound;
    // Only waves saved inside a Circular guard and at most 2 s long count as looping effects.
    const bool loopEffect = circular() && w.size() <= static_cast<size_t>(2 * kRate);
    if (loopEffect)
        startAtCalmest(w);
    // The serial advances even when writing fails, so later files keep the same serials.
    if (!encode(w, name, gSerial++, loopEffect ? 0.8f : 0.3f))
    {
        std::fprintf(stderr, "soundgen: cannot write %s/%s.ogg\n", gOut.c_str(), name.c_str());
        gOk = false;
    }
}

}  // namespace soundgen
