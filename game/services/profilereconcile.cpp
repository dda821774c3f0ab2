// Start-up reconciliation of the per-profile records with the profile list.
#include "services/profilereconcile.h"

#include "foundation/debug.h"
#include "services/eatenentities.h"
#include "services/levelprogress.h"
#include "services/profiles.h"

namespace Game::services
{

namespace
{

// A name as the log quotes it: names may be of any length (a damaged or hostile file can hold
// megabytes), and the line must stay a line. Longer names keep their first kLogNameBytes bytes,
// cut at a character boundary, and say how long they were.
constexpr unsigned int kLogNameBytes = 64;

str nameForLog(const str& name)
{
    if (name.length() <= kLogNameBytes)
        return name;
    unsigned int cut = kLogNameBytes;
    const char* bytes = name.c_str();
    // Back up over UTF-8 continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, static_cast<int>(cut)) + str::getFormatted("... (%u bytes)", name.length());
}

// One store: returns true when it changed (names added to Profiles). A record is never given to
// another name: a listed profile without results may belong to another player (one made but not
// played yet), and a record under an unlisted name may be a player's whose entry the list lost
// (a list restored from its backup, or edited by hand). Listing the name reaches the record
// whatever happened, the rename that reached this store but not the list included.
template <class Store>
bool reconcileStore(Store* store, Profiles* profiles, const char* what)
{
    bool changed = false;
    for (int i = 0; i < store->getNumProfiles(); ++i)
    {
        const str& name = store->getProfile(i)->getName();
        // The unnamed record stands for "no active profile": nothing to reach.
        if (name.empty() || profiles->profileExists(name))
            continue;
        profiles->addProfile(name);
        WriteDbg("Added \"%s\" to the profiles: it has records in the %s", nameForLog(name).c_str(), what);
        changed = true;
    }
    return changed;
}

}  // namespace

bool reconcileProfileRecords(LevelProgress* progress, TotalEntitiesEaten* totals)
{
    Profiles* profiles = Profiles::instance();
    // Only what is held changes: the files are written when the game stops (or a profile screen
    // saves), and a start that ends before that reconciles the same way next time.
    const bool progressChanged = progress && reconcileStore(progress, profiles, "level progress");
    const bool totalsChanged = totals && reconcileStore(totals, profiles, "eaten totals");
    return progressChanged || totalsChanged;
}

}  // namespace Game::services
