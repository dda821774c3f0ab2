// Volume types for game audio. The game never changes a playing instance's volume: every sound
// effect variant, looping slot and song plays under a volume type of its own, whose volume is
// set through the sound manager. The ids count up from 1000, shared by effects and music.
#pragma once

#include <memory>
#include <vector>

#include "foundation/singletons.h"

class TSound;

namespace Game
{

class TSoundHelper
{
public:
    static constexpr int kFirstId = 1000;

    QF_HELD_SINGLETON(TSoundHelper);

    int getSoundEffectGroupID();
    int getMusicGroupID();
    const std::vector<int>& getSoundEffectIDs() const { return effectIds; }
    const std::vector<int>& getMusicIDs() const { return musicIds; }

    // Sets a type's volume on the current sound manager (nothing without one), clamped to 0..1.
    static void setTypeVolume(int type, double volume);

private:
    TSoundHelper() = default;
    int nextId();

    int next = kFirstId;
    std::vector<int> effectIds;
    std::vector<int> musicIds;
};

}  // namespace Game
