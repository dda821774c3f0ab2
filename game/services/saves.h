// Saving the player's state: every save's outcome is checked, and a failed one is logged with
// its cause from the file layer ("No space left on device"), so a lost save never goes unseen;
// while the game's window is up the player is told too, once per file and cause.
#pragma once

#include <vector>

#include "foundation/savedstate.h"
#include "foundation/saveresult.h"
#include "foundation/str.h"

namespace Game
{

class LevelProgress;
class Profiles;
class TotalEntitiesEaten;

namespace services
{

// Who tells the player of a save that failed, while there is a screen to tell it on. The front
// end implements it (the services do not know its screens).
class SaveFailureListener
{
public:
    virtual ~SaveFailureListener() = default;
    // A failure the player has not been told of: the first of its file for its cause in this run.
    // why says why it failed (SavedStateFailure): the file's news told at start, what stands in
    // the way of its saves, or (kSaveFailed) only the errno the save met.
    virtual void saveFailed(const TSavedStateReport& why, const TSaveResult& result, const char* what) = 0;
};

// The outcome of a writeXML(). A failure logs "The <what> could not be saved: <cause> (<step>
// <file>)", the one line a failed save leaves, and is handed to the listener when one is set and
// it is news. True when the file was written.
bool checkSave(const TSaveResult& result, const char* what);

// The listener of the game services' context (null: none, as before the window is up and once
// the quit's saves begin).
void setSaveFailureListener(SaveFailureListener* listener);
// What the start-up notice told (files left alone, damaged files that could not be kept aside,
// files a save cannot replace): a failed save of one of them for the same cause is no news.
void noteSaveFailuresTold(const std::vector<TSavedStateReport>& reports);

// Saves the per-player records, then the profile list, in the order the profile screens and the
// start-up repairs keep: levelprogress.xml, eatenentities.xml, profiles.xml. A null one is passed
// over; a failure does not stop the later saves. True when every one given was written.
bool saveProfileFiles(LevelProgress* progress, TotalEntitiesEaten* totals, Profiles* profiles);

// Makes name the active profile of the list, the level progress and the eaten totals (which may
// be null), then saves the three as saveProfileFiles does. True when every file was written.
bool activateAndSaveProfile(const str& name, TotalEntitiesEaten* totals);

}  // namespace services

}  // namespace Game
