// The start-up's care of the saved games: temporaries of interrupted saves are removed before
// anything is read; once every saved file is read and the screens exist, records under a name no
// profile lists are made reachable again (the name becomes a profile), and the player gets one
// notice saying which saved files were restored from their backup or, when nothing could be
// read, that a copy was kept and that part starts afresh (a file too large to be read is told
// as such); which damaged files could not be kept aside, so they and their backups are left as
// they are, why and what mends it; which files could not be read at all (another user's, say),
// that they are left as they are and what mends it; which files a save could not replace (a
// read-only disk, a file marked immutable, another user's file in a folder that lets only owners
// replace files, a folder the game cannot write, a full disk), why and what mends it; and that
// the save folder could not be locked, when so. While the window is up, a save that fails is
// told on the same notice.
#pragma once

#include <functional>
#include <vector>

#include "foundation/savedstate.h"
#include "foundation/str.h"
#include "savefolderlock.h"
#include "services/saves.h"

namespace Game
{

class TotalEntitiesEaten;

namespace SavedStateCheck
{

// Before the first saved file is read.
void prepare();
// After the start-up read everything: looks at whether the files read can be saved (with room
// for what quitSaves, run without writing, would write), shows the notice on "noticewindow" when
// there is news, and counts what it told as told (a failed save of those files for the same cause
// is not told again).
void afterStartUp(TotalEntitiesEaten* totals, const std::function<void()>& quitSaves);

// The notice's text for the reports and a save folder without a lock ("" when there is nothing
// to tell). Files that could not be read, or cannot be saved, for the same cause are told
// together.
str noticeText(const std::vector<TSavedStateReport>& reports,
               const Frontend::UnlockedSaveFolder& unlocked = Frontend::UnlockedSaveFolder());

// Tells each failed save the services hand it (the first of its file and cause) on the notice:
// opened for it, or, while the notice is open, added to what it tells, with the files that
// failed for the same cause told together. Installed while the window is up (GameShell).
class SaveFailureNotice : public services::SaveFailureListener
{
public:
    void saveFailed(const TSavedStateReport& why, const TSaveResult& result, const char* what) override;

private:
    std::vector<TSavedStateReport> told;  // what the open notice tells of, in order
    str before;                           // what it told before them
    str shown;                            // the message it was given last
};

}  // namespace SavedStateCheck

}  // namespace Game
