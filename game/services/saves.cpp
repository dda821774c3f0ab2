// Checked saves of the player's state.
#include "services/saves.h"

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/singletons.h"
#include "services/eatenentities.h"
#include "services/gamecontext.h"
#include "services/levelprogress.h"
#include "services/profiles.h"

namespace Game::services
{

namespace
{

// A file and why its saves fail: what stands in the way, or else the errno met; a file left alone
// for its own or its backup's sake is one cause whatever the errno, and so is a damaged file whose
// bytes could not be kept aside.
SaveFailureKey keyOf(const std::string& path, eSavedStateUnwritable why, int error, bool leftAlone,
                     bool notKept = false)
{
    if (leftAlone)
        return SaveFailureKey{path, -1, 0};
    if (notKept)
        return SaveFailureKey{path, -2, 0};
    return SaveFailureKey{path, static_cast<int>(why), why == kWritable ? error : 0};
}

void tellSaveFailed(const TSaveResult& result, const char* what)
{
    GameContext* context = gCurrentContext<GameContext>;
    if (!context || !context->saveFailureListener)
        return;
    const bool leftAlone = result.mStep == TSaveResult::kLeftAlone;
    TSavedStateReport why;
    if (leftAlone)
    {
        why.mFile = FileNameOf(result.mPath);
        why.mUnwritablePath = result.mPath;
        why.mError = result.mError;
    }
    else
        why = SavedStateUnwritable(result.mPath, result.mError);
    const bool notKept = result.mStep == TSaveResult::kKeepAside;
    if (context->toldSaveFailures.insert(keyOf(result.mPath, why.mUnwritable, why.mError, leftAlone, notKept))
            .second)
        context->saveFailureListener->saveFailed(why, result, what);
}

}  // namespace

bool checkSave(const TSaveResult& result, const char* what)
{
    if (result.Ok())
        return true;
    WriteDbg("The %s could not be saved: %s", what, result.Describe().c_str());
    tellSaveFailed(result, what);
    return false;
}

void setSaveFailureListener(SaveFailureListener* listener)
{
    if (GameContext* context = gCurrentContext<GameContext>)
        context->saveFailureListener = listener;
}

void noteSaveFailuresTold(const std::vector<TSavedStateReport>& reports)
{
    GameContext* context = gCurrentContext<GameContext>;
    if (!context)
        return;
    for (const TSavedStateReport& r : reports)
    {
        if (r.mUnreadable != kReadable && r.mFileLeftAlone)
            context->toldSaveFailures.insert(keyOf(r.mUnreadablePath, kWritable, 0, true));
        else if (r.mUnwritable != kWritable)
            context->toldSaveFailures.insert(keyOf(r.mUnwritablePath, r.mUnwritable, r.mError, false));
        else if (!r.mNotKept.empty() && !r.mMissingBesideDamagedBackup)
            context->toldSaveFailures.insert(keyOf(r.mNotKept, kWritable, 0, false, true));
    }
}

bool saveProfileFiles(LevelProgress* progress, TotalEntitiesEaten* totals, Profiles* profiles)
{
    bool saved = true;
    if (progress)
        saved = checkSave(progress->writeXML(), "level progress") && saved;
    if (totals)
        saved = checkSave(totals->writeXML(), "eaten totals") && saved;
    if (profiles)
        saved = checkSave(profiles->writeXML(), "profiles") && saved;
    return saved;
}

bool activateAndSaveProfile(const str& name, TotalEntitiesEaten* totals)
{
    Profiles::instance()->setActiveProfile(name);
    LevelProgress::instance()->setActiveProfile();
    if (totals)
        totals->setActiveProfile();
    return saveProfileFiles(LevelProgress::instance(), totals, Profiles::instance());
}

}  // namespace Game::services
