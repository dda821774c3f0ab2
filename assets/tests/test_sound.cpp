// The built sounds as a player hears them, decoded as the game decodes them:
// - every looping effect (the "loopsound" entries of soundeffects.xml) and every piece of music
//   joins its end to its start without a jump: the step across the join is no larger than the
//   largest step inside the sound, and the last second is about as loud as the first;
// - any level piece can follow any other (the jukebox plays them in a random order, or one
//   over and over), so each one's end is about as loud as every one's start;
// - every piece of music has an arc: a clearly quieter stretch, and its loudest part is not its
//   opening;
// - the eating sounds come in families by what the thing eaten is made of, at one loudness, and
//   the alarms stand out from them a little; no note of any sound starts with a click;
// - each level song has a form of its own and a tune: a theme stated, varied and stated again,
//   found in the score the sound tool writes beside the music and heard in the music itself.
// The per-piece loudness arcs, the loudness table and the songs' forms are printed.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "artfiles.h"

namespace
{
using namespace arttest;

struct Sound
{
    long rate = 0;
    std::vector<float> samples;  // the first channel
};

bool Decode(const std::string& path, Sound* out)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return false;
    out->rate = ov_info(&vf, -1)->rate;
    int section = 0;
    for (;;)
    {
        float** pcm = nullptr;
        const long got = ov_read_float(&vf, &pcm, 4096, &section);
        if (got < 0)
        {
            ov_clear(&vf);
            return false;
        }
        if (got == 0)
            break;
        out->samples.insert(out->samples.end(), pcm[0], pcm[0] + got);
    }
    ov_clear(&vf);
    return true;
}

double Rms(const std::vector<float>& x, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count && i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return count ? std::sqrt(sum / count) : 0.0;
}

// The end's loudness may differ from the start's by at most 3 dB, the step at which a change of
// level is heard as a change rather than a drift (the old pieces restarted several dB louder
// than they ended).
const double kLevelRatio = 1.41;

struct LoopFigures
{
    double join = 0, largestStep = 0, startRms = 0, endRms = 0;
};

LoopFigures Measure(const Sound& s)
{
    LoopFigures f;
    const std::vector<float>& x = s.samples;
    for (size_t i = 1; i < x.size(); ++i)
        f.largestStep = std::max(f.largestStep, static_cast<double>(std::fabs(x[i] - x[i - 1])));
    f.join = std::fabs(x.front() - x.back());
    const size_t second = std::min(static_cast<size_t>(s.rate), x.size());
    f.startRms = Rms(x, 0, second);
    f.endRms = Rms(x, x.size() - second, second);
    return f;
}

std::vector<std::string> LoopingEffects(std::vector<double>* volumes = nullptr)
{
    std::vector<std::string> files;
    Doc d = LoadXml(contenttest::SourceAssets() + "sounds/soundeffects.xml");
    if (d.root)
        for (TXmlNode* l : Children(d.root, "loopsound"))
        {
            files.push_back(Attr(l, "filename"));
            if (volumes)
                volumes->push_back(NumAttr(l, "volume", 1.0));
        }
    return files;
}

// The menu loop and the level pieces the music system streams.
const char* const kMenuLoop = "alwaysloop";
const char* const kSongs[] = {"a", "b", "c"};

// Each file decoded once for all the cases (the pieces run to minutes).
const Sound& Load(const std::string& name)
{
    static std::map<std::string, Sound> decoded;
    auto it = decoded.find(name);
    if (it == decoded.end())
    {
        Sound s;
        EXPECT_TRUE(Decode(contenttest::BuiltAssets() + "sounds/" + name + ".ogg", &s)) << name;
        EXPECT_FALSE(s.samples.empty()) << name;
        it = decoded.emplace(name, std::move(s)).first;
    }
    return it->second;
}

TEST(SoundLoopTest, EveryLoopJoinsItsEndToItsStart)
{
    std::vector<std::string> loops = LoopingEffects();
    ASSERT_GE(loops.size(), 5u);
    loops.push_back(kMenuLoop);
    for (const char* song : kSongs)
        loops.push_back(song);
    std::printf("%-12s %7s %8s %8s %8s %8s %6s\n", "loop", "seconds", "join", "largest", "rms at", "rms at",
                "ratio");
    std::printf("%-12s %7s %8s %8s %8s %8s %6s\n", "", "", "step", "step", "start", "end", "");
    for (const std::string& name : loops)
    {
        const Sound& s = Load(name);
        EXPECT_GT(s.samples.size(), static_cast<size_t>(s.rate / 2)) << name;
        if (s.samples.size() < 2)
            continue;
        const LoopFigures f = Measure(s);
        const double ratio = f.endRms / std::max(f.startRms, 1e-9);
        std::printf("%-12s %7.2f %8.4f %8.4f %8.4f %8.4f %6.2f\n", name.c_str(),
                    static_cast<double>(s.samples.size()) / s.rate, f.join, f.largestStep, f.startRms,
                    f.endRms, ratio);
        EXPECT_LE(f.join, f.largestStep) << name << ": the join jumps";
        EXPECT_LE(ratio, kLevelRatio) << name << ": the end is louder than the start";
        EXPECT_GE(ratio, 1.0 / kLevelRatio) << name << ": the end is quieter than the start";
    }
}

TEST(SoundLoopTest, AnyPieceCanFollowAnyOther)
{
    std::vector<LoopFigures> f;
    for (const char* song : kSongs)
        f.push_back(Measure(Load(song)));
    for (size_t i = 0; i < f.size(); ++i)
        for (size_t j = 0; j < f.size(); ++j)
        {
            const double ratio = f[j].startRms / std::max(f[i].endRms, 1e-9);
            EXPECT_LE(ratio, kLevelRatio) << kSongs[j] << " starts much louder than " << kSongs[i] << " ends";
            EXPECT_GE(ratio, 1.0 / kLevelRatio)
                << kSongs[j] << " starts much quieter than " << kSongs[i] << " ends";
        }
}

TEST(SoundLoopTest, EveryPieceHasAnArc)
{
    // A quieter stretch at least 6 dB under the loudest (half its RMS), and a build: the
    // loudest stretch is not the opening one.
    const double kQuieter = 0.5;
    std::vector<std::string> pieces = {kMenuLoop};
    for (const char* song : kSongs)
        pieces.push_back(song);
    std::printf("Loudness arcs (RMS x 100 per 4 s):\n");
    for (const std::string& name : pieces)
    {
        const Sound& s = Load(name);
        const size_t window = static_cast<size_t>(4 * s.rate);
        std::vector<double> arc;
        for (size_t at = 0; at + window <= s.samples.size(); at += window)
            arc.push_back(Rms(s.samples, at, window));
        ASSERT_GE(arc.size(), 6u) << name;
        std::printf("  %-12s", name.c_str());
        for (double v : arc)
            std::printf(" %2.0f", v * 100);
        std::printf("\n");
        const double loudest = *std::max_element(arc.begin(), arc.end());
        const double quietest = *std::min_element(arc.begin(), arc.end());
        EXPECT_LE(quietest, kQuieter * loudest) << name << " has no quieter section";
        EXPECT_LT(arc.front(), 0.8 * loudest) << name << " opens at its loudest: it does not build";
    }
}

// ---------------------------------------------------------------------------------------------
// Loudness and clicks.

// The loudness of a sound as a listener hears a short one: the RMS of its loudest 100 ms (a sound
// shorter than that counts as padded with silence), in dB below full scale.
double LoudnessDb(const Sound& s)
{
    const size_t window = static_cast<size_t>(s.rate / 10), hop = static_cast<size_t>(s.rate / 200);
    double best = 0;
    for (size_t at = 0; at == 0 || at + window <= s.samples.size(); at += hop)
    {
        double sum = 0;
        for (size_t i = at; i < at + window && i < s.samples.size(); ++i)
            sum += static_cast<double>(s.samples[i]) * s.samples[i];
        best = std::max(best, sum / window);
    }
    return 10.0 * std::log10(best + 1e-20);
}

double PeakDb(const Sound& s)
{
    double top = 1e-10;
    for (float v : s.samples)
        top = std::max(top, static_cast<double>(std::fabs(v)));
    return 20.0 * std::log10(top);
}

// A click is what a note makes that starts (or stops) with a step or a kink in its waveform
// instead of a ramp: a burst of high frequencies that the sound around it does not have, a
// vertical line on a spectrogram. The sound is cut into 2 ms frames; a frame's high frequencies
// are the energy of the fourth difference of its samples (a high-pass that gives 4 kHz and up
// full weight and 1 kHz and down almost none). A frame whose high frequencies stand kClickDb above
// both the frames 14-34 ms before it and those 14-34 ms after it (past the coder's smearing of an
// onset) is a click, unless they are more than 40 dB below the sound's loudest frame (the coder's
// own small step where a file starts lies below that). Drums and crackles are noise that lasts
// past the frame; a tone that starts with a step is not.
const double kClickDb = 20.0;

struct Click
{
    double at = 0;    // seconds
    double rise = 0;  // dB over the high frequencies around it
};

// Every click of the sound, and the frame that comes closest to one (`worst`). A loop's frames
// run on across its join; a one-shot is silent before and after.
std::vector<Click> Clicks(const Sound& s, bool loop, Click* worst)
{
    const std::vector<float>& x = s.samples;
    const size_t n = x.size(), frame = static_cast<size_t>(s.rate / 500);
    const size_t frames = n / frame;
    std::vector<double> high(frames), full(frames);
    auto wrap = [](long i, size_t count)
    {
        return static_cast<size_t>((i % static_cast<long>(count) + static_cast<long>(count)) %
                                   static_cast<long>(count));
    };
    auto sample = [&](long i) -> double
    {
        if (i >= 0 && i < static_cast<long>(n))
            return x[static_cast<size_t>(i)];
        return loop ? x[wrap(i, n)] : 0.0;
    };
    for (size_t k = 0; k < frames; ++k)
    {
        double h = 0, e = 0;
        for (size_t i = k * frame; i < (k + 1) * frame; ++i)
        {
            const long j = static_cast<long>(i);
            const double d =
                sample(j) - 4 * sample(j - 1) + 6 * sample(j - 2) - 4 * sample(j - 3) + sample(j - 4);
            h += d * d;
            e += static_cast<double>(x[i]) * x[i];
        }
        high[k] = h / frame;
        full[k] = e / frame;
    }
    const double loudest = frames ? *std::max_element(full.begin(), full.end()) : 0.0;
    auto around = [&](long from, long to)
    {
        double sum = 0;
        for (long k = from; k <= to; ++k)
            if (k >= 0 && k < static_cast<long>(frames))
                sum += high[static_cast<size_t>(k)];
            else if (loop && frames)
                sum += high[wrap(k, frames)];
        return sum / (to - from + 1);
    };
    std::vector<Click> clicks;
    *worst = Click();
    for (size_t k = 0; k < frames; ++k)
    {
        if (high[k] < 1e-4 * loudest)
            continue;
        const long f = static_cast<long>(k);
        const double context = std::max(around(f - 17, f - 7), around(f + 7, f + 17));
        const double rise = 10.0 * std::log10(high[k] / std::max(context, 1e-20));
        const double at = static_cast<double>(k * frame) / s.rate;
        if (rise > worst->rise)
            *worst = {at, rise};
        if (rise >= kClickDb && (clicks.empty() || at - clicks.back().at > 0.01))
            clicks.push_back({at, rise});
    }
    return clicks;
}

// The one-shot effects of soundeffects.xml: name, and each variant's file and base volume.
struct Effect
{
    std::string name;
    std::vector<std::pair<std::string, double>> variants;
};

std::vector<Effect> OneShotEffects()
{
    std::vector<Effect> out;
    Doc d = LoadXml(contenttest::SourceAssets() + "sounds/soundeffects.xml");
    if (d.root)
        for (TXmlNode* e : Children(d.root, "sound"))
        {
            Effect fx{Attr(e, "name"), {}};
            for (TXmlNode* v : Children(e, "sample"))
                fx.variants.emplace_back(Attr(v, "filename"), NumAttr(v, "volume", 1.0));
            out.push_back(fx);
        }
    return out;
}

// Kind -> the effect it makes when eaten, from the entity definitions.
std::map<std::string, std::string> EatenSounds()
{
    std::map<std::string, std::string> out;
    Doc d = LoadXml(contenttest::SourceAssets() + "graphics/entitydefs.xml");
    if (d.root)
        for (TXmlNode* def : Children(d.root, "entitydef"))
            if (!Attr(def, "eatensound").empty())
                out[Attr(def, "name")] = Attr(def, "eatensound");
    return out;
}

// Loudness of each variant of an effect as the game plays it at full volume (its base volume
// applied).
std::vector<double> VariantLoudness(const Effect& e)
{
    std::vector<double> out;
    for (const auto& v : e.variants)
        out.push_back(LoudnessDb(Load(v.first)) + 20.0 * std::log10(std::max(v.second, 1e-6)));
    return out;
}

// An effect that at least this many kinds make when eaten is a family's eating sound.
const size_t kFamilyKinds = 3;
// The eating families' loudness may spread over at most this (a change heard as a change, not as
// a drift, is about 3 dB).
const double kFamilySpreadDb = 3.0;
// The alarms stand above the eating sounds' mean by at least 0 and at most this.
const double kAlarmAboveDb = 6.0;
const char* const kAlarms[] = {"clock", "buzz"};

// The eating families and their mean loudness (dB, the mean over all their variants).
std::map<std::string, std::vector<double>> EatingFamilies(double* mean)
{
    std::map<std::string, size_t> kinds;
    for (const auto& k : EatenSounds())
        ++kinds[k.second];
    std::map<std::string, std::vector<double>> out;
    double sum = 0;
    int count = 0;
    for (const Effect& e : OneShotEffects())
        if (kinds[e.name] >= kFamilyKinds)
        {
            out[e.name] = VariantLoudness(e);
            for (double db : out[e.name])
                sum += db, ++count;
        }
    *mean = count ? sum / count : 0.0;
    return out;
}

TEST(SoundEffectTest, EatingSoundsComeInFamiliesOfOneLoudness)
{
    const std::map<std::string, std::string> eaten = EatenSounds();
    ASSERT_GT(eaten.size(), 50u);
    std::map<std::string, size_t> kinds;
    for (const auto& k : eaten)
        ++kinds[k.second];
    double mean = 0;
    const auto families = EatingFamilies(&mean);

    std::printf("Loudness of the effects at full volume (loudest 100 ms, RMS) and their peaks:\n");
    std::printf("  %-14s %8s %6s %16s %8s %10s\n", "effect", "variants", "kinds", "loudness dB", "peak dB",
                "worst click");
    for (const Effect& e : OneShotEffects())
    {
        const std::vector<double> db = VariantLoudness(e);
        if (db.empty())
            continue;
        double top = -200, worstClick = 0;
        for (const auto& v : e.variants)
        {
            Click worst;
            Clicks(Load(v.first), false, &worst);
            top = std::max(top, PeakDb(Load(v.first)));
            worstClick = std::max(worstClick, worst.rise);
        }
        const auto lo = std::min_element(db.begin(), db.end()), hi = std::max_element(db.begin(), db.end());
        std::printf("  %-14s %8zu %6zu %7.1f .. %5.1f %8.1f %7.1f dB\n", e.name.c_str(), db.size(),
                    kinds[e.name], *lo, *hi, top, worstClick);
    }
    std::vector<double> volumes;
    const std::vector<std::string> loops = LoopingEffects(&volumes);
    for (size_t i = 0; i < loops.size(); ++i)
    {
        const double db = 20.0 * std::log10(std::max(volumes[i], 1e-6));
        std::printf("  %-14s %8s %6s %16.1f %8.1f (a loop, its base volume %.2f applied)\n", loops[i].c_str(),
                    "loop", "", LoudnessDb(Load(loops[i])) + db, PeakDb(Load(loops[i])) + db, volumes[i]);
    }

    EXPECT_GE(families.size(), 5u) << "the eating sounds are not told apart by what is eaten";
    size_t most = 0;
    for (const auto& k : kinds)
        most = std::max(most, k.second);
    EXPECT_LE(most * 10, eaten.size() * 4)
        << "one eating sound serves " << most << " of " << eaten.size() << " kinds";
    double lo = 1e9, hi = -1e9;
    for (const auto& f : families)
        for (double db : f.second)
            lo = std::min(lo, db), hi = std::max(hi, db);
    EXPECT_LE(hi - lo, kFamilySpreadDb) << "the eating families spread from " << lo << " to " << hi << " dB";
}

TEST(SoundEffectTest, AlarmsStandOutALittleFromTheEating)
{
    double mean = 0;
    const auto families = EatingFamilies(&mean);
    ASSERT_FALSE(families.empty());
    std::map<std::string, Effect> effects;
    for (const Effect& e : OneShotEffects())
        effects[e.name] = e;
    for (const char* alarm : kAlarms)
    {
        ASSERT_TRUE(effects.count(alarm)) << alarm;
        for (double db : VariantLoudness(effects[alarm]))
        {
            std::printf("%-6s %6.1f dB, %+5.1f dB from the eating sounds' %.1f dB\n", alarm, db, db - mean,
                        mean);
            EXPECT_GE(db - mean, 0.0) << alarm << " is lost under the eating";
            EXPECT_LE(db - mean, kAlarmAboveDb) << alarm << " is much louder than the eating";
        }
    }
}

// Every effect, and the music as the game plays it: the menu loop over and over, each level song
// once (the jukebox starts the next at the next frame). The looping effects have no notes (each of
// their partials runs through the whole loop); their joins are EveryLoopJoinsItsEndToItsStart's.
TEST(SoundEffectTest, NoNoteStartsWithAClick)
{
    std::vector<std::pair<std::string, bool>> sounds;  // file, loops
    for (const Effect& e : OneShotEffects())
        for (const auto& v : e.variants)
            sounds.emplace_back(v.first, false);
    sounds.emplace_back(kMenuLoop, true);
    for (const char* song : kSongs)
        sounds.emplace_back(song, false);
    ASSERT_GT(sounds.size(), 15u);
    for (const auto& s : sounds)
    {
        Click worst;
        const std::vector<Click> clicks = Clicks(Load(s.first), s.second, &worst);
        std::printf("  %-14s closest to a click: %5.1f dB at %.3f s\n", s.first.c_str(), worst.rise,
                    worst.at);
        for (const Click& c : clicks)
            ADD_FAILURE() << s.first << " clicks at " << c.at << " s (" << c.rise << " dB)";
    }
}

// ---------------------------------------------------------------------------------------------
// The songs' forms and tunes, from the scores the sound tool writes beside the music:
//   piece <name> / tempo <beats a minute> / metre <beats a bar> / swing <where the off-beat eighth
//   falls, 0 for straight> / key <name> / section <name> <start s> <bars> ... /
//   tune <start s> <length s> <MIDI note> ...

struct TuneNote
{
    double at = 0, len = 0, beat = 0;  // seconds, and the start in beats
    int pitch = 0;
};

struct Score
{
    std::string name, key;
    double tempo = 0, swing = 0;
    int metre = 0;
    std::vector<std::pair<std::string, int>> sections;  // name, bars
    std::vector<double> sectionStarts;
    std::vector<TuneNote> tune;
};

bool ReadScore(const std::string& name, Score* out)
{
    const char* dir = std::getenv("QF_BINARY_DIR");
    std::ifstream in(std::string(dir ? dir : ".") + "/soundscores/" + name + ".txt");
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "piece")
            words >> out->name;
        else if (what == "tempo")
            words >> out->tempo;
        else if (what == "metre")
            words >> out->metre;
        else if (what == "swing")
            words >> out->swing;
        else if (what == "key")
            std::getline(words >> std::ws, out->key);
        else if (what == "section")
        {
            std::string title;
            double start = 0;
            int bars = 0;
            words >> title >> start >> bars;
            out->sections.emplace_back(title, bars);
            out->sectionStarts.push_back(start);
        }
        else if (what == "tune")
        {
            TuneNote n;
            words >> n.at >> n.len >> n.pitch;
            out->tune.push_back(n);
        }
    }
    for (size_t i = 0; i < out->sections.size(); ++i)
        for (TuneNote& n : out->tune)
            if (n.at >= out->sectionStarts[i] - 1e-6)
            {
                // beats from the section's start, in whole bars from the piece's start (a swung
                // piece's off-beats fall alike in every statement)
                int bars = 0;
                for (size_t j = 0; j < i; ++j)
                    bars += out->sections[j].second;
                n.beat = bars * out->metre + (n.at - out->sectionStarts[i]) * out->tempo / 60.0;
            }
    return out->tempo > 0 && out->metre > 0 && !out->tune.empty();
}

// The theme is the tune's first kThemeNotes notes.
const size_t kThemeNotes = 12;
// A statement plays at least this share of the theme's notes (a varied one less than all of them).
const double kVaried = 0.5;
// One piece plays another's theme when its tune is this much like it anywhere (melodies in one
// style share half their notes by chance at some transposition).
const double kBorrowed = 0.75;

// How alike the tune from its note j on is to the theme: the theme's notes it plays at the same
// place relative to the first (within a tenth of a beat) and at the same pitch moved by the best
// transposition, as a share of the theme's notes or of the tune's notes over the theme's span,
// whichever are more (notes added to the theme make it less alike too): 1 for the theme itself,
// at any key.
double Likeness(const std::vector<TuneNote>& theme, const std::vector<TuneNote>& tune, size_t j)
{
    const double span = theme.back().beat - theme.front().beat;
    size_t played = 0;
    for (size_t k = j; k < tune.size() && tune[k].beat <= tune[j].beat + span + 0.1; ++k)
        ++played;
    double best = 0;
    for (int shift = -12; shift <= 12; ++shift)
    {
        size_t found = 0;
        for (const TuneNote& t : theme)
        {
            const double where = tune[j].beat + (t.beat - theme[0].beat);
            for (size_t k = j; k < tune.size() && tune[k].beat < where + 0.1; ++k)
                if (std::fabs(tune[k].beat - where) <= 0.1 && tune[k].pitch == t.pitch + shift)
                {
                    ++found;
                    break;
                }
        }
        best = std::max(best, static_cast<double>(found) / std::max(theme.size(), played));
    }
    return best;
}

struct Statement
{
    size_t note = 0;  // the tune note it starts on
    double likeness = 0;
    size_t section = 0;  // the section it starts in
};

// The theme's statements in order: wherever the tune plays at least kVaried of it, the best start
// within a bar, one statement at a time.
std::vector<Statement> Statements(const Score& s)
{
    std::vector<Statement> out;
    if (s.tune.size() < kThemeNotes)
        return out;
    const std::vector<TuneNote> theme(s.tune.begin(), s.tune.begin() + kThemeNotes);
    const double span = theme.back().beat - theme.front().beat;
    double free = -1e9;
    for (size_t j = 0; j < s.tune.size(); ++j)
    {
        if (s.tune[j].beat < free || Likeness(theme, s.tune, j) < kVaried)
            continue;
        Statement best{j, Likeness(theme, s.tune, j), 0};
        for (size_t k = j + 1; k < s.tune.size() && s.tune[k].beat < s.tune[j].beat + s.metre; ++k)
        {
            const double l = Likeness(theme, s.tune, k);
            if (l > best.likeness)
                best = {k, l};
        }
        for (size_t i = 0; i < s.sectionStarts.size(); ++i)
            if (s.tune[best.note].at >= s.sectionStarts[i] - 1e-6)
                best.section = i;
        out.push_back(best);
        free = s.tune[best.note].beat + span;
    }
    return out;
}

// Whether the note is heard in the sound: over its first quarter second (after its attack), the
// sound holds more energy at the note's pitch than a semitone either side (twice as much).
bool Heard(const Sound& sound, const TuneNote& n)
{
    const size_t from = static_cast<size_t>((n.at + 0.02) * sound.rate);
    const size_t count = static_cast<size_t>(std::min(n.len - 0.02, 0.25) * sound.rate);
    if (count < static_cast<size_t>(0.08 * sound.rate) || from + count > sound.samples.size())
        return true;  // too short to tell a pitch from its neighbours
    auto power = [&](double f)
    {
        double re = 0, im = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / count);
            const double phase = 2 * M_PI * f * i / sound.rate;
            re += w * sound.samples[from + i] * std::cos(phase);
            im += w * sound.samples[from + i] * std::sin(phase);
        }
        return re * re + im * im;
    };
    const double f = 440.0 * std::pow(2.0, (n.pitch - 69) / 12.0);
    return power(f) >= 2.0 * std::max(power(f * std::pow(2.0, 1 / 12.0)), power(f / std::pow(2.0, 1 / 12.0)));
}

TEST(SongTest, EachSongHasAFormOfItsOwnAndATuneThatReturns)
{
    std::vector<std::string> names = {kMenuLoop};
    for (const char* song : kSongs)
        names.push_back(song);
    std::map<std::string, Score> scores;
    for (const std::string& name : names)
    {
        Score s;
        ASSERT_TRUE(ReadScore(name, &s)) << "no score for " << name;
        const Sound& sound = Load(name);
        const double seconds = static_cast<double>(sound.samples.size()) / sound.rate;
        std::printf("%s: %s, %d/%d at %g%s, %.0f s:", name.c_str(), s.key.c_str(), s.metre, 4, s.tempo,
                    s.swing > 0 ? " swung" : "", seconds);
        for (size_t i = 0; i < s.sections.size(); ++i)
            std::printf(" %s %d (%.0f s)%s", s.sections[i].first.c_str(), s.sections[i].second,
                        s.sectionStarts[i], i + 1 < s.sections.size() ? " |" : "\n");
        if (name != kMenuLoop)
            EXPECT_GT(seconds, 90.0) << name;

        const std::vector<Statement> statements = Statements(s);
        ASSERT_FALSE(statements.empty()) << name;
        size_t heard = 0, checked = 0;
        std::printf("  theme:");
        for (const Statement& st : statements)
        {
            std::printf(" %.1f s in %s (%.0f%%)", s.tune[st.note].at, s.sections[st.section].first.c_str(),
                        100 * st.likeness);
            const double end = s.tune[st.note].beat + (s.tune[kThemeNotes - 1].beat - s.tune[0].beat);
            for (size_t k = st.note; k < s.tune.size() && s.tune[k].beat <= end + 1e-6; ++k)
                ++checked, heard += Heard(sound, s.tune[k]);
        }
        std::printf("; %zu of %zu of its notes heard\n", heard, checked);
        EXPECT_EQ(statements.front().note, 0u) << name;
        // stated, varied, stated again: a varied statement in a later section than the first,
        // and a whole one in a section after that
        size_t varied = 0, again = 0;
        for (size_t i = 1; i < statements.size(); ++i)
        {
            if (statements[i].likeness < 1.0 && !varied && statements[i].section > statements[0].section)
                varied = i;
            if (statements[i].likeness >= 1.0 && varied && statements[i].section > statements[varied].section)
                again = i;
        }
        EXPECT_GT(varied, 0u) << name << ": the theme is never varied";
        EXPECT_GT(again, varied) << name << ": the theme is not stated again after it is varied";
        EXPECT_GE(heard * 10, checked * 9) << name << ": the theme is not heard in the music";
        scores[name] = s;
    }

    // Each song its own form: at least two of tempo, metre, feel and key differ, the plans of
    // sections differ, and no piece plays another's theme.
    for (const std::string& x : names)
        for (const std::string& y : names)
        {
            if (x >= y || !scores.count(x) || !scores.count(y))
                continue;
            const Score &a = scores[x], &b = scores[y];
            const int differ = (std::fabs(a.tempo - b.tempo) >= 5) + (a.metre != b.metre) +
                               (std::fabs(a.swing - b.swing) >= 0.05) + (a.key != b.key);
            EXPECT_GE(differ, 2) << x << " and " << y << " share tempo, metre, feel or key";
            EXPECT_NE(a.sections, b.sections) << x << " and " << y << " have one plan";
            const std::vector<TuneNote> themeA(a.tune.begin(),
                                               a.tune.begin() + std::min(kThemeNotes, a.tune.size()));
            const std::vector<TuneNote> themeB(b.tune.begin(),
                                               b.tune.begin() + std::min(kThemeNotes, b.tune.size()));
            for (size_t j = 0; j < b.tune.size(); ++j)
                EXPECT_LT(Likeness(themeA, b.tune, j), kBorrowed) << y << " plays " << x << "'s theme";
            for (size_t j = 0; j < a.tune.size(); ++j)
                EXPECT_LT(Likeness(themeB, a.tune, j), kBorrowed) << x << " plays " << y << "'s theme";
        }
}

}  // namespace
