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

// A file and why its saves fail: each is told once a run (the errno only for a failure no look
// explains).
SaveFailureKey keyOf(const std::string& path, eSavedStateCause cause, int error)
{
    // The errno is kept only for kSaveFailed and is 0 for any other cause, so repeated failures of
    // one file for the same cause make a single key even when their errnos differ.
    return SaveFailureKey{path, cause, cause == kSaveFailed ? error : 0};
}

void tellSaveFailed(const TSaveResult& result, const char* what)
{
    GameContext* context = gCurrentContext<GameContext>;
    // With no context or no listener, the failure is only logged by checkSave and no key is
    // recorded, so a later failure of the same file and cause is still passed on once a listener
    // is set.
    if (!context || !context->saveFailureListener)
        return;
    const TSavedStateReport why = SavedStateFailure(result);
    // insert reports true only for a key not yet in toldSaveFailures, so the listener hears of
    // each file and cause once; keys recorded by noteSaveFailuresTold are never passed on.
    if (context->toldSaveFailures.insert(keyOf(why.mPath, SavedStateSaveCause(result, why), why.mError))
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
        const eSavedStateCause cause = SavedStateSaveCause(r);
        // A report whose cause is kNoCause names no failure and records nothing.
        if (cause != kNoCause)
            context->toldSaveFailures.insert(keyOf(r.mPath, cause, r.mError));
    }
}

bool saveProfileFiles(LevelProgress* progress, TotalEntitiesEaten* totals, Profiles* profiles)
{
    bool saved = true;
    // checkSave is called before the && so each save still runs after an earlier one failed;
    // swapping the operands would skip the later saves.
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
    // The list's active name is set before the two stores' setActiveProfile calls, which take no
    // name, and only then are the three files saved.
    Profiles::instance()->setActiveProfile(name);
    LevelProgress::instance()->setActiveProfile();
    if (totals)
        totals->setActiveProfile();
    return saveProfileFiles(LevelProgress::instance(), totals, Profiles::instance());
}

}  // namespace Game::services
