// The start-up's care of the saved games: temporaries of interrupted saves are removed before
// anything is read; once every saved file is read and the screens exist, records under a name no
// profile lists are made reachable again (the name becomes a profile), and the player gets one
// notice saying which saved files were restored from their backup or, when nothing could be
// read, that a copy was kept and that part starts afresh (a file too large to be read is told
// as such); which files could not be read at all (another user's, say), that they are left as
// they are and what mends it; and that the save folder could not be locked, when so.
#pragma once

#include <vector>

#include "foundation/savedstate.h"
#include "foundation/str.h"
#include "savefolderlock.h"

namespace Game
{

class TotalEntitiesEaten;

namespace SavedStateCheck
{

// Before the first saved file is read.
void prepare();
// After the start-up read everything; shows the notice on "noticewindow" when there is news.
void afterStartUp(TotalEntitiesEaten* totals);

// The notice's text for the reports and a save folder without a lock ("" when there is nothing
// to tell). Files that could not be read for the same cause are told together.
str noticeText(const std::vector<TSavedStateReport>& reports,
               const Frontend::UnlockedSaveFolder& unlocked = Frontend::UnlockedSaveFolder());

}  // namespace SavedStateCheck

}  // namespace Game
