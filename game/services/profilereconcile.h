// Keeping the per-player records of level progress and eaten totals reachable from the profile
// list. The three files are saved one after the other, and profiles.xml may come back from its
// backup or be edited by hand, so a record can lie under a name that profiles.xml does not list.
// At start each such name is added to the profile list, so that its player can be chosen again.
// A record is never given to another name, and nothing is ever dropped.
#pragma once

namespace Game
{

class LevelProgress;
class TotalEntitiesEaten;

namespace services
{

// Reconciles both stores with Profiles (either store may be null), in memory only: nothing is
// saved here. True when a name was added.
bool reconcileProfileRecords(LevelProgress* progress, TotalEntitiesEaten* totals);

}  // namespace services

}  // namespace Game
