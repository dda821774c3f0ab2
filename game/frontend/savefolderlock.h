// One running copy of the game per save folder: each copy saves its own state when it ends, so
// two copies on one folder would overwrite each other's progress. The first copy holds the lock
// of the folder (foundation/folderlock.h) from before it reads any saved file to its end; a second
// copy started on the same folder stops at once, having written nothing.
#pragma once

#include <string>

namespace Game
{
namespace Frontend
{

// Takes the lock of the save folder (the one the platform will use, from the game's name and
// the environment) for the rest of the run. "" when the game may go on: the lock is held, or
// none can be had there (no save folder, a read-only one: a line on the standard error says why,
// the start-up notice says it again, and the game runs unlocked). Otherwise another copy runs
// with that folder, and the result is the one line (without a line feed) for the standard
// error; onScreen, when given, gets the same news worded for a box on the screen.
std::string LockTheSaveFolder(std::string* onScreen = nullptr);
// The same for a given save folder.
std::string LockSaveFolderAt(const std::string& folder, std::string* onScreen = nullptr);

// A save folder the game runs on without a lock, and why; empty when there is none to tell.
struct UnlockedSaveFolder
{
    std::string folder;
    std::string why;
};
// Hands over (and forgets) what the last lock left for the start-up notice.
UnlockedSaveFolder TakeUnlockedSaveFolder();

}  // namespace Frontend
}  // namespace Game
