// The save folder's lock, taken at start.
#include "savefolderlock.h"

#include "app/platform.h"
#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/folderlock.h"

namespace Game
{
namespace Frontend
{

namespace
{
// Left by the lock for the notice the player sees once the screens are up.
UnlockedSaveFolder gUnlocked;
}  // namespace

std::string LockTheSaveFolder(std::string* onScreen)
{
    // The platform names the user folder after the game's name, which ZestkitInit has set.
    const str game = TPlatform::GetConfig(str(TPlatform::kGameName), str("wombixomnivora"));
    const str named = TFile::DefaultUserDir(game.c_str());
    return LockSaveFolderAt(std::string(named.c_str(), named.length()), onScreen);
}

std::string LockSaveFolderAt(const std::string& folder, std::string* onScreen)
{
    gUnlocked = UnlockedSaveFolder();
    if (folder.empty())
        return std::string();
    std::string why;
    switch (LockSaveFolder(folder, &why))
    {
    case kSaveFolderLocked: return std::string();
    case kSaveFolderInUse:
        if (onScreen)
            *onScreen = "Wombix Omnivora is already running with the save folder " + folder +
                        ".\nOnly one copy of the game can use it at a time.";
        return "wombixomnivora: the game is already running with the save folder " + folder +
               "; only one copy can use it at a time";
    case kSaveFolderUnlocked: break;
    }
    WriteDbg("wombixomnivora: the save folder %s cannot be locked (%s): a second copy started on it "
             "would not be stopped",
             folder.c_str(), why.c_str());
    gUnlocked.folder = folder;
    gUnlocked.why = why;
    return std::string();
}

UnlockedSaveFolder TakeUnlockedSaveFolder()
{
    UnlockedSaveFolder taken = gUnlocked;
    gUnlocked = UnlockedSaveFolder();
    return taken;
}

}  // namespace Frontend
}  // namespace Game
