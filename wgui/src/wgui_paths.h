// Where the game's data is: the folder prefixes of the levels, pictures, sounds, fonts and the
// player's preferences; and whether a file is there.
#pragma once

#include "foundation/singletons.h"
#include "foundation/str.h"

namespace WGUI
{

class Pathnames
{
public:
    QF_HELD_SINGLETON(Pathnames);

    const str& getLevels() const { return levels; }
    const str& getGraphics() const { return graphics; }
    const str& getSound() const { return sounds; }
    const str& getFonts() const { return fonts; }
    const str& getPreferences() const { return preferences; }

private:
    Pathnames();
    str gameWord, base, levels, graphics, sounds, music, fonts, preferences;
};

// Whether a file of that name is there, as the file layer names files (TFile::Exists).
bool fileExists(const str& name);

}  // namespace WGUI
