// The game's sound effects and looping sounds.
#include "effects.h"

#include <cmath>
#include <string>
#include <vector>

#include "synth.h"

namespace soundgen
{

namespace
{

// Loudness (dB, see loudness()) of each effect as the game plays it at full volume, from the
// eating sounds: heard most often, they sit at one level whatever the thing eaten is made of, a
// little above the music's bed. The alarms (the last seconds' ticks and the time-out buzzer) sit a
// little above them, enough to be noticed over the eating, not so much that they startle; a
// level's end, a hurt and an explosion a little above too; the interface's click well below.
const double kEat = -21.0;
const double kAlarmTick = kEat + 1.5;
const double kAlarmBuzz = kEat + 2.5;

// Writes one effect levelled to its loudness.
void effect(Wave w, const std::string& name, double db)
{
    setLoudness(w, db);
    save(w, name);
}

// A short knock of wood: a struck block, one strong partial and a weak inharmonic one, both dying
// within about 60 ms (an edge of noise on it would be heard as a click of its own).
void woodKnock(Wave& w, double at, double freq, double a)
{
    struck(w, at, 0.09, freq, {{1.0, a, 35}, {2.57, 0.3 * a, 50}}, 0.002, 0.04);
}

// Eating sounds, one family for each kind of stuff, three variants each (the game picks a free
// one at random, so eating a row of things never sounds like a machine): v = 0, 1, 2.

// Soft: fur, feathers, pollen, a pea, a planet's bulk; a muffled bite, two chews.
Wave munch(int v)
{
    const double pitch[] = {1.0, 0.88, 1.13};
    const double gap[] = {0.075, 0.085, 0.065};
    Wave w = make(0.26);
    for (int c = 0; c < 2; ++c)
    {
        const double at = c * gap[v], a = c ? 0.6 : 1.0;
        bandNoise(
            w, at, 0.09, [a](double u) { return a * std::sin(M_PI * std::sqrt(u)) * (1 - u); },
            fixed(650 * pitch[v]), 0.8, 20 + 3 * v + c, Pass::kLow);
        tone(w, at, 0.08, sweep(190 * pitch[v], 105 * pitch[v]), env(0.45 * a, 0.08, 0.7));
    }
    return w;
}

// Crunchy: shells, crumbs, rock; a crackle of small brittle breaks over a dull body.
Wave crunch(int v)
{
    Wave w = make(0.2);
    Noise pick(31 + v);
    const double centre = 2600 + 500 * v;
    double at = 0.0;
    for (int g = 0; at < 0.13; ++g)
    {
        const double a = (0.55 + 0.45 * std::fabs(pick.next())) * std::exp(-at * 9);
        const double len = 0.004 + 0.004 * std::fabs(pick.next());
        bandNoise(w, at, len + 0.008, decay(a, 5), fixed(centre * (1 + 0.25 * pick.next())), 1.6,
                  100 + 37 * v + g);
        at += 0.005 + 0.007 * std::fabs(pick.next());
    }
    bandNoise(w, 0, 0.09, decay(0.6, 4), fixed(700 + 80 * v), 1.0, 60 + v);
    tone(w, 0, 0.06, sweep(170, 90), env(0.25, 0.1, 0.7));
    return w;
}

// Wet: cells, fish, jelly, a grape; a squelch (a resonance that slides up) and the bubbles it
// lets go, each rising in pitch as bubbles do.
Wave squelch(int v)
{
    const double pitch[] = {1.0, 0.85, 1.18};
    const double p = pitch[v];
    Wave w = make(0.24);
    bandNoise(w, 0, 0.13, env(0.9, 0.15, 0.6), sweep(380 * p, 1300 * p), 5.0, 70 + v);
    tone(
        w, 0.015, 0.05, [p](double u) { return p * (260 + 420 * u * u); }, env(0.5, 0.15, 0.5));
    tone(
        w, 0.085 + 0.01 * v, 0.04, [p](double u) { return p * (420 + 520 * u * u); }, env(0.3, 0.15, 0.5));
    return w;
}

// Metallic: cars, bicycles, forks, satellites, a teacup's china; a struck piece of metal (the
// inharmonic partials of a free bar) over a short scrape.
Wave clink(int v)
{
    const double base[] = {900, 780, 1040};
    Wave w = make(0.4);
    struck(w, 0, 0.25, base[v], {{1.0, 0.6, 9}, {2.76, 0.35, 13}, {5.40, 0.18, 22}, {8.93, 0.08, 30}}, 0.001,
           0.14);
    bandNoise(w, 0, 0.035, decay(0.5, 5), fixed(3200 + 300 * v), 2.5, 80 + v);
    tone(w, 0, 0.07, sweep(210, 140), env(0.25, 0.1, 0.7));
    return w;
}

// Airy: balloons, clouds, gas and starlight; a breath that swells and rushes off upward.
Wave whoosh(int v)
{
    const double from[] = {500, 420, 600};
    Wave w = make(0.3);
    bandNoise(
        w, 0, 0.28, [](double u) { return std::sin(M_PI * std::pow(u, 0.6)) * (1 - 0.4 * u); },
        [v, &from](double u) { return from[v] * std::pow(5.5, u); }, 1.4, 90 + v);
    tone(w, 0, 0.05, sweep(240, 160), env(0.18, 0.2, 0.7));
    return w;
}

struct Family
{
    const char* name;
    Wave (*make)(int);
};
const Family kEating[] = {
    {"munch", munch}, {"crunch", crunch}, {"squelch", squelch}, {"clink", clink}, {"whoosh", whoosh}};

}  // namespace

void effects()
{
    for (const Family& f : kEating)
        for (int v = 0; v < 3; ++v)
            effect(f.make(v), f.name + std::to_string(v + 1), kEat);
    {  // the interface's click: a light tap of wood
        Wave w = make(0.08);
        woodKnock(w, 0, 1700, 0.6);
        effect(w, "click", kEat - 6);
    }
    {  // the clock in the last seconds: a tick and a lower tock a second
        Wave w = make(1.0);
        woodKnock(w, 0.0, 1250, 0.8);
        woodKnock(w, 0.5, 940, 0.8);
        effect(w, "clock", kAlarmTick);
    }
    {  // time is up: a low buzzer, two square waves beating
        Wave w = make(0.45);
        tone(w, 0, 0.45, fixed(110), env(0.6, 0.02, 0.2), 1);
        tone(w, 0, 0.45, fixed(113), env(0.4, 0.02, 0.2), 1);
        effect(w, "buzz", kAlarmBuzz);
    }
    {  // the level won: a bright arpeggio up to the octave, its top note ringing
        Wave w = make(1.4);
        const int notes[] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i)
        {
            const double at = i * 0.13;
            struck(w, at, 1.15 - at, midi(notes[i]),
                   {{1, 0.5, 3}, {2, 0.22, 4.5}, {3, 0.1, 6}, {4, 0.05, 8}, {5.02, 0.02, 10}}, 0.006, 0.2);
            struck(w, at, 1.15 - at, midi(notes[i] - 12), {{1, 0.25, 4}, {2, 0.1, 6}}, 0.01, 0.2);
        }
        effect(w, "levelcomplete", kEat + 3);
    }
    {
        Wave w = make(0.4);
        for (int i = 0; i < 2; ++i)
            tone(
                w, i * 0.18, 0.16, [](double u) { return 320 - 140 * u + 20 * std::sin(u * 40); },
                env(0.6, 0.1, 0.4), 2);
        effect(w, "yumyum", kEat);
    }
    {
        Wave w = make(0.35);
        noise(
            w, 0, 0.35, [](double u) { return 0.9 * std::sin(M_PI * std::sqrt(u)) * (1 - u); }, 0.25, 4);
        effect(w, "puff", kEat - 2);
    }
    {
        Wave w = make(1.3);
        noise(w, 0, 1.3, decay(1.0, 4), 0.12, 5);
        noise(w, 0, 0.2, decay(0.6, 10), 0.8, 6);
        tone(w, 0, 1.0, sweep(70, 35), decay(0.6, 4));
        effect(w, "explosion", kEat + 4);
    }
    {
        Wave w = make(0.8);
        tone(
            w, 0, 0.8, [](double u) { return 500 + 400 * std::sin(M_PI * u) + 25 * std::sin(u * 90); },
            env(0.5, 0.08, 0.35), 2);
        noise(w, 0, 0.8, env(0.06, 0.1, 0.3), 0.6, 7);
        effect(w, "scream", kEat);
    }
    {
        Wave w = make(0.8);
        tone(
            w, 0, 0.8, [](double u) { return 950 + 450 * std::sin(M_PI * u) + 35 * std::sin(u * 110); },
            env(0.45, 0.06, 0.35), 2);
        effect(w, "womanscream", kEat);
    }
    {
        Wave w = make(0.6);
        tone(
            w, 0, 0.6, [](double u) { return 560 + 260 * std::sin(M_PI * u * 0.8) - 120 * u; },
            env(0.5, 0.15, 0.4), 2);
        tone(
            w, 0, 0.6, [](double u) { return 2 * (560 + 260 * std::sin(M_PI * u * 0.8) - 120 * u); },
            env(0.15, 0.2, 0.4));
        effect(w, "cat", kEat);
    }
    {  // a spark of energy eaten
        Wave w = make(0.25);
        tone(w, 0, 0.25, sweep(1500, 300), decay(0.5, 3), 1);
        effect(w, "zap", kEat + 1);
    }
    {  // a hunter bites
        Wave w = make(0.22);
        tone(w, 0, 0.2, sweep(140, 60), decay(0.8, 6));
        bandNoise(w, 0, 0.1, decay(0.5, 4), fixed(900), 0.8, 12);
        effect(w, "chomp", kEat + 2);
    }
    {
        Wave w = make(0.15);
        noise(w, 0, 0.15, decay(0.7, 5), 0.7, 13);
        tone(w, 0, 0.15, sweep(900, 400), decay(0.3, 5));
        effect(w, "spitsound", kEat - 1);
    }
    {
        Wave w = make(0.35);
        tone(
            w, 0, 0.35, [](double u) { return 260 - 150 * u + 30 * std::sin(u * 60); }, env(0.6, 0.05, 0.5),
            2);
        effect(w, "goohurt", kEat + 2);
    }
    {
        Wave w = make(0.28);
        tone(w, 0, 0.28, sweep(220, 110), env(0.6, 0.1, 0.5));
        tone(w, 0.12, 0.08, sweep(700, 1100), env(0.2, 0.2, 0.6));
        effect(w, "gulp", kEat);
    }
}

// Looping sounds of moving things, rendered as loops (see Circular). Every partial makes a whole
// number of cycles in the loop's length and every modulation a whole number of periods, so the
// waveform runs on across the join as it does everywhere else.
void loops()
{
    Circular loop;
    const double len = 1.0;
    const Edges whole = Edges::kNone;
    {
        Wave w = make(len);  // a fly's buzz: a saw at 180 Hz, wavering 6 times a second
        tone(
            w, 0, len, [](double u) { return 180.0 + 6.0 * std::cos(kTau * 6 * u); },
            [](double u) { return 0.35 + 0.1 * std::sin(kTau * 12 * u); }, 2, whole);
        save(w, "buzzloop");
    }
    {
        Wave w = make(len);  // an engine: 55 Hz square-ish with a 110 Hz saw, throbbing at 8 Hz
        tone(
            w, 0, len, fixed(55), [](double u) { return 0.3 + 0.12 * std::sin(kTau * 8 * u); }, 1, whole);
        tone(w, 0, len, fixed(110), fixed(0.12), 2, whole);
        save(w, "engineloop");
    }
    {
        Wave w = make(len);  // rotor blades: a low thud 12 times a second
        tone(
            w, 0, len, fixed(70),
            [](double u) { return 0.5 * std::pow(0.5 + 0.5 * std::cos(kTau * 12 * u), 6); }, 0, whole);
        tone(
            w, 0, len, fixed(140),
            [](double u) { return 0.15 * std::pow(0.5 + 0.5 * std::cos(kTau * 12 * u), 4); }, 2, whole);
        save(w, "rotorloop");
    }
    {
        Wave w = make(2.0);  // a deep hum with a slow beat (two partials 1 Hz apart)
        tone(w, 0, 2.0, fixed(48), fixed(0.35), 0, whole);
        tone(w, 0, 2.0, fixed(49), fixed(0.3), 0, whole);
        tone(w, 0, 2.0, fixed(96), fixed(0.1), 2, whole);
        save(w, "humloop");
    }
    {
        // A two-tone siren that glides between its notes (660 and 880 Hz, one of each a
        // second) instead of switching: its mean pitch of 770 Hz makes 770 whole cycles a
        // loop, and the glide is symmetric, so the waveform is the same on both sides of the
        // join.
        Wave w = make(len);
        auto pitch = [](double u) { return 770.0 - 110.0 * std::tanh(5.0 * std::cos(kTau * u)); };
        tone(w, 0, len, pitch, fixed(0.3), 2, whole);
        tone(
            w, 0, len, [&](double u) { return 2 * pitch(u); }, fixed(0.06), 0, whole);
        save(w, "sirenloop");
    }
}

}  // namespace soundgen
