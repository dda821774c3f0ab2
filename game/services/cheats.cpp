// Cheats: the toggles, the typed cheat words and whether a result may count.
#include "services/cheats.h"

#include "foundation/singletons.h"
#include "services/gamecontext.h"
#include "services/soundeffects.h"
#include "wgui_input.h"

namespace Game
{

// The three sounds are looked up once here; any of them is null when the sound table lacks it.
Cheats::Cheats()
{
    SoundEffectSystem* effects = SoundEffectSystem::instance();
    personSound = effects->getSoundEffect("scream");
    womanSound = effects->getSoundEffect("womanscream");
    catSound = effects->getSoundEffect("cat");
}

QF_HELD_SINGLETON_FORWARDS(Cheats, GameContext, cheats)

void Cheats::messageCallback(WGUI::WEvent& e)
{
    // Only character events count, and only while listening.
    if (e.type != WGUI::WEvent::kChar || !listening)
        return;
    const unsigned char c = static_cast<unsigned char>(e.code);
    // Codes outside '0'..'z' neither enter nor clear the buffer. The range also admits upper case
    // and some punctuation, and the match is case-sensitive.
    if (c < '0' || c > 'z')
        return;
    // The buffer slides and keeps its length of eight: typing 'r' turns "   bigge" into "
    // bigger". An eight-letter word such as "writexml" needs the whole buffer.
    typed = typed.substr(1) + static_cast<char>(c);

    enum Word
    {
        kBigger,
        kIncrease,
        kTimer,
        kLevels,
        kWriteXml,
        kVersion,
        kCheats,
        kNone
    };
    static const char* const kWords[] = {"bigger",   "increase", "timer", "levels",
                                         "writexml", "version",  "cheats"};
    Word found = kNone;
    for (int w = 0; w < kNone; ++w)
    {
        if (typed.find(str(kWords[w])) != str::npos)
        {
            found = static_cast<Word>(w);
            break;
        }
    }
    if (found == kNone)
        return;

    // Blanking matters because the word would otherwise still be in the buffer and fire again on
    // the next character.
    typed = blank;
    switch (found)
    {
    case kBigger:
        if (listener)
            listener->cheatScaleGooArea(3.0);
        break;
    case kIncrease:
        if (listener)
            listener->cheatScaleGooArea(1.2);
        break;
    case kTimer:
        if (listener)
            listener->cheatScaleLevelTime(0.5);
        break;
    // "levels" and "cheats" set their flags even with no listener installed.
    case kLevels:
        allLevels = true;
        if (listener)
            listener->cheatLevelsOpened();
        break;
    case kWriteXml:
        if (listener)
            listener->cheatWriteMedalTimes();
        break;
    case kVersion:
        if (listener)
            listener->cheatShowVersion();
        break;
    case kCheats:
        if (listener)
            listener->cheatAllCheatsAvailable();
        cheats = true;
        break;
    case kNone: break;
    }
}

}  // namespace Game
