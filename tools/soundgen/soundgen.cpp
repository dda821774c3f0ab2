// soundgen: synthesises the game's sound effects and music as Ogg Vorbis files, deterministically
// (fixed stream serial numbers, a fixed noise generator, no clock).
// Usage: soundgen <output folder> [<scores folder>]
//
// Effects (names of sounds/soundeffects.xml) and looping sounds: effects.h. Music: alwaysloop (the
// menu loop) and a, b, c (the level songs): music.h; their scores go to the scores folder.
#include <cstdio>
#include <string>

#include "effects.h"
#include "music.h"
#include "synth.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: soundgen <output folder> [<scores folder>]\n");
        return 2;
    }
    soundgen::setOutput(argv[1]);
    soundgen::effects();
    soundgen::loops();
    soundgen::music(argc == 3 ? argv[2] : "");
    return soundgen::allWritten() ? 0 : 1;
}
