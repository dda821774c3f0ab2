// The game services' singletons in their context.
#include "services/gamecontext.h"

#include "services/cheats.h"
#include "services/levelprogress.h"
#include "services/medaltimes.h"
#include "services/music.h"
#include "services/options.h"
#include "services/profiles.h"
#include "services/soundeffects.h"
#include "services/soundhelper.h"
#include "wgui_paths.h"

namespace Game
{

// Members are built in declaration order, so current, declared first, is up before any slot. Five
// of the slots (options, profiles, medal times, level progress, sound effects) are given a loader
// that reads their saved state or sound file.
GameContext::GameContext()
    : current(this, "game services context"), options("Options", [](Options& o) { o.readXML(); }),
      profiles("Profiles", [](Profiles& p) { p.readXML(); }),
      medalTimes("MedalTimes", [](MedalTimes& m) { m.readXML(); }),
      levelProgress("LevelProgress", [](LevelProgress& l) { l.readXML(); }), soundHelper("TSoundHelper"),
      soundEffects("SoundEffectSystem",
                   [](SoundEffectSystem& s)
                   {
                       s.setSoundEffectVolumeFromOptions();
                       s.readFile(WGUI::Pathnames::instance()->getSound() + "soundeffects.xml");
                   }),
      cheats("Cheats"), introLoop("IntroLoop"), music("MusicSystem")
{
}

// Members are destroyed in reverse declaration order, so current goes last and the slots'
// destructors can still look up through this context.
GameContext::~GameContext() = default;

}  // namespace Game
