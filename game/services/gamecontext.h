// The game services' singletons, held in one place: the options, the profiles, the medal times,
// the level progress, the sound groups, the sound effects, the cheats, the intro loop and the
// music. The game's composition root owns one (a test owns its own); while it lives every
// accessor of those classes (Options::instance() and the others) forwards to it. Made and deleted
// in the start-up's and the shut-down's orders (servicelifetime.h).
#pragma once

#include <set>
#include <string>
#include <tuple>

#include "foundation/savedstatecauses.h"
#include "foundation/singletons.h"

namespace Game
{

class Options;
class Profiles;
class MedalTimes;
class LevelProgress;
class TSoundHelper;
class SoundEffectSystem;
class Cheats;
class IntroLoop;
class MusicSystem;
class GameManagerServices;
namespace services
{
class SaveFailureListener;
}  // namespace services

// A saved file's host path and why its saves failed (services/saves.h), told once a run.
struct SaveFailureKey
{
    std::string path;
    eSavedStateCause why = kNoCause;
    int error = 0;  // the errno, when no look explains the failure (kSaveFailed)
    bool operator<(const SaveFailureKey& o) const
    {
        return std::tie(path, why, error) < std::tie(o.path, o.why, o.error);
    }
};

class GameContext
{
public:
    GameContext();
    // Deletes what its owner left (unnoted).
    ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // First: the others' destructors may still look up through this context.
    TCurrentContext<GameContext> current;
    TSingletonSlot<Options> options;
    TSingletonSlot<Profiles> profiles;
    TSingletonSlot<MedalTimes> medalTimes;
    TSingletonSlot<LevelProgress> levelProgress;
    TSingletonSlot<TSoundHelper> soundHelper;
    TSingletonSlot<SoundEffectSystem> soundEffects;
    TSingletonSlot<Cheats> cheats;
    TSingletonSlot<IntroLoop> introLoop;
    TSingletonSlot<MusicSystem> music;
    // The game's services the GUI manager runs with (none while it runs with others).
    GameManagerServices* managerServices = nullptr;
    // Who tells the player of a failed save while the window is up, and what was told already.
    services::SaveFailureListener* saveFailureListener = nullptr;
    std::set<SaveFailureKey> toldSaveFailures;
};

}  // namespace Game
