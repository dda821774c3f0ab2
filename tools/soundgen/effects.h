// The game's sound effects (the names of sounds/soundeffects.xml) and its looping sounds.
#pragma once

namespace soundgen
{

// click, clock, buzz, levelcomplete, yumyum, puff, explosion, scream, womanscream, cat, zap,
// chomp, spitsound, goohurt, gulp, and the eating sounds of five families (munch, crunch, squelch,
// clink, whoosh: three variants each, <family>1..3), each levelled to its loudness.
void effects();
// buzzloop, engineloop, rotorloop, humloop, sirenloop.
void loops();

}  // namespace soundgen
