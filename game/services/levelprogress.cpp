// LevelProgress: per-profile progress in the three modes, its file and the achievement counts.
#include "services/levelprogress.h"

#include <algorithm>

#include "foundation/singletons.h"
#include "services/cheats.h"
#include "services/gamecontext.h"
#include "services/medaltimes.h"
#include "services/profilerecords.h"
#include "services/profiles.h"
#include "services/saves.h"
#include "services/xmlfile.h"
#include "wgui_xmldocument.h"

namespace Game
{

// Both tables are indexed by levelModeIndex, so their entries must stay in the same mode order.
// These counts are the thresholds the all...Beaten checks compare against: for example, timedGold
// must reach 60 and enduranceCompleted must reach 3.
const int LevelProgressProfile::kLevelCounts[kNumLevelModes] = {60, 60, 3};
// The same names are used for reading and for writing. readXML also looks for them directly under
// the root to recognise the older file form.
const char* const LevelProgressProfile::kModeElements[kNumLevelModes] = {"normal", "timeattack", "endurance"};

// ---- LevelProgressProfile ----

LevelProgressProfile::~LevelProgressProfile()
{
    // Each profile owns its items, which are plain new'd pointers stored in the three maps.
    for (auto& mode : modes)
        for (auto& entry : mode)
            delete entry.second;
}

LevelProgressItem* LevelProgressProfile::getItem(LevelMode mode, const str& level)
{
    const int i = levelModeIndex(mode);
    // Guards the index into modes, which is a fixed array of kNumLevelModes maps.
    if (i < 0 || i >= kNumLevelModes)
        return nullptr;
    // Uses find rather than operator[] so that a lookup never inserts an empty entry, unlike
    // makeItem.
    auto it = modes[i].find(level);
    return it == modes[i].end() ? nullptr : it->second;
}

LevelProgressItem* LevelProgressProfile::makeItem(LevelMode mode, const str& level)
{
    const int i = levelModeIndex(mode);
    if (i < 0 || i >= kNumLevelModes)
        return nullptr;
    // operator[] inserts a null slot for a new level name. The reference lets that slot be filled
    // in place, and a name already present returns its existing item.
    LevelProgressItem*& item = modes[i][level];
    if (!item)
        item = new LevelProgressItem();
    return item;
}

void LevelProgressProfile::calcLevelCompletionStats()
{
    // All counts are reset first, so repeated calls recompute rather than accumulate.
    timedCompleted = timedBronze = timedSilver = timedGold = 0;
    casualCompleted = enduranceCompleted = 0;
    MedalTimes* medals = MedalTimes::instance();
    for (const auto& entry : getMode(LevelMode::kTimed))
    {
        // Medals count from the best time whether or not the level is marked completed; a
        // better medal also counts as each lesser one.
        const int medal = medals->getMedalType(entry.first, entry.second->time);
        if (entry.second->completed)
            ++timedCompleted;
        // Relies on kGold 0 < kSilver 1 < kBronze 2 < kNone 3. A gold (0) passes all three tests,
        // a silver (1) passes the bronze and silver tests, and kNone (3) passes none.
        if (medal <= MedalTimes::kBronze)
            ++timedBronze;
        if (medal <= MedalTimes::kSilver)
            ++timedSilver;
        if (medal == MedalTimes::kGold)
            ++timedGold;
    }
    // Casual and endurance modes count only completion, not times.
    for (const auto& entry : getMode(LevelMode::kCasual))
        if (entry.second->completed)
            ++casualCompleted;
    for (const auto& entry : getMode(LevelMode::kEndurance))
        if (entry.second->completed)
            ++enduranceCompleted;
}

// ---- LevelProgress ----

LevelProgress::~LevelProgress()
{
    // clear deletes every held profile.
    clear();
}

QF_HELD_SINGLETON_FORWARDS(LevelProgress, GameContext, levelProgress)

void LevelProgress::clear()
{
    // LevelProgress owns its profiles and deletes them here.
    for (LevelProgressProfile* p : profiles)
        delete p;
    profiles.clear();
    // With -1, getActiveProfile returns null until setActiveProfile runs again.
    activeIndex = -1;
}

str LevelProgress::getFilePath() const
{
    return services::preferencesPath(fileName);
}

void LevelProgress::readProfile(WGUI::XmlElement& element, LevelProgressProfile* profile)
{
    // The name is pre-filled with the profile's current one, and only a query result of 0 stores
    // what was read.
    str name = profile->getName();
    if (element.queryStringAttribute("name", name) == 0)
        profile->setName(name);
    for (LevelMode mode : kLevelModes)
    {
        // Child iteration on the element is stateful. It is restarted before each mode's search,
        // so the three mode elements are found in any order.
        element.resetIterateChildren();
        WGUI::XmlElement modeElement =
            element.iterateChildren(LevelProgressProfile::kModeElements[levelModeIndex(mode)]);
        // A missing mode element leaves that mode as it was, empty for a new profile.
        if (!modeElement.isValid())
            continue;
        for (WGUI::XmlElement level = modeElement.iterateChildren("level"); level.isValid();
             level = modeElement.iterateChildren("level"))
        {
            // Missing attributes give an empty name, not completed, and kNoTime (1000000).
            str levelName = "";
            bool completed = false;
            int time = LevelProgressItem::kNoTime;
            level.queryStringAttribute("name", levelName);
            level.queryBoolAttribute("completed", completed);
            level.queryIntAttribute("time", time);
            // A later entry of the same name replaces an earlier one.
            LevelProgressItem* item = profile->makeItem(mode, levelName);
            item->completed = completed;
            item->time = time;
        }
    }
    // Leaves the element's child iteration at its start for whoever iterates it next.
    element.resetIterateChildren();
}

void LevelProgress::readXML()
{
    bool converted = false;
    {
        // The file and its root live in their own block, so they are gone before setActiveProfile
        // and the possible rewrite below.
        services::XmlFile file(getFilePath(), services::XmlFile::kSavedState, "levelprogress");
        WGUI::XmlElement root = file.getRoot();
        if (root.isValid() && root.getName() == "levelprogress")
        {
            // Any one of the three mode elements directly under the root marks the older
            // single-profile form.
            const bool olderForm = services::hasChild(root, "normal") ||
                                   services::hasChild(root, "timeattack") ||
                                   services::hasChild(root, "endurance");
            // Clearing happens only once a valid root is found, so a missing or damaged file keeps
            // the profiles already held.
            clear();
            if (!olderForm)
            {
                for (WGUI::XmlElement child = root.iterateChildren("profile"); child.isValid();
                     child = root.iterateChildren("profile"))
                {
                    // The profile is stored before it is read, so the list owns it even if reading
                    // stops part-way.
                    LevelProgressProfile* profile = new LevelProgressProfile();
                    profiles.push_back(profile);
                    readProfile(child, profile);
                }
            }
            else
            {
                LevelProgressProfile* profile = new LevelProgressProfile();
                profiles.push_back(profile);
                readProfile(root, profile);
                // The converted profile takes the name Profiles hands out for an older-form file,
                // replacing any name attribute read from the root.
                profile->setName(Profiles::instance()->claimForOlderFormFile());
                converted = true;
            }
        }
    }
    // Runs even when nothing was read, so a profile for the active name always exists afterwards.
    setActiveProfile();
    // Only a conversion writes files here.
    if (converted)
        services::saveProfileFiles(this, nullptr, Profiles::instance());
}

TSaveResult LevelProgress::writeXML()
{
    WGUI::XmlDocument doc(false);
    WGUI::XmlElement root("levelprogress");
    // Profiles are written in list order and levels in map key order.
    for (LevelProgressProfile* profile : profiles)
    {
        WGUI::XmlElement profileElement("profile");
        profileElement.setAttribute("name", profile->getName());
        for (LevelMode mode : kLevelModes)
        {
            WGUI::XmlElement modeElement(LevelProgressProfile::kModeElements[levelModeIndex(mode)]);
            for (const auto& entry : profile->getMode(mode))
            {
                WGUI::XmlElement level("level");
                level.setAttribute("name", entry.first);
                level.setBoolAttribute("completed", entry.second->completed);
                // An item without a recorded time is written as 1000000, which reads back as
                // kNoTime.
                level.setAttribute("time", entry.second->time);
                modeElement.insertEndChild(level);
            }
            profileElement.insertEndChild(modeElement);
        }
        root.insertEndChild(profileElement);
    }
    doc.setRoot(root);
    // Unlike MedalTimes, which saves the document directly, this goes through the state-file save.
    return services::saveStateFile(doc, getFilePath());
}

void LevelProgress::addProfile(const str& name)
{
    // No duplicate check is made. When names repeat, lookups by name find the first profile.
    profiles.push_back(new LevelProgressProfile(name));
}

void LevelProgress::setActiveProfile()
{
    const str active = Profiles::instance()->getActiveProfile();
    // For example, with profiles "A" and "B" and active name "C", indexOf gives -1, so "C" is
    // added and activeIndex becomes 2.
    activeIndex = ProfileRecords::indexOf(profiles, active);
    // Without an active name this is the record of the empty name, made like any other.
    if (activeIndex >= 0)
        return;
    addProfile(active);
    activeIndex = static_cast<int>(profiles.size()) - 1;
}

void LevelProgress::removeProfile(const str& name)
{
    // The list and the active index are handed over together so the removal can keep them
    // consistent.
    ProfileRecords::remove(profiles, activeIndex, name);
}

void LevelProgress::changePlayerName(const str& oldName, const str& newName)
{
    ProfileRecords::rename(profiles, oldName, newName);
}

LevelProgressProfile* LevelProgress::getActiveProfile()
{
    return getProfile(activeIndex);
}

LevelProgressProfile* LevelProgress::getProfile(int i)
{
    // -1, the index before setActiveProfile, and any stale index both give null.
    if (i < 0 || i >= static_cast<int>(profiles.size()))
        return nullptr;
    return profiles[static_cast<size_t>(i)];
}

LevelProgressItem* LevelProgress::getLevelProgressItem(LevelMode mode, const str& level)
{
    LevelProgressProfile* profile = getActiveProfile();
    return profile ? profile->getItem(mode, level) : nullptr;
}

bool LevelProgress::getProgressVars(LevelMode mode, const str& level, bool& completed, int& time)
{
    LevelProgressItem* item = getLevelProgressItem(mode, level);
    if (!item)
    {
        // A missing item reports time 0, not kNoTime as a new item holds. Callers should use the
        // return value to tell the two apart.
        completed = false;
        time = 0;
        return false;
    }
    completed = item->completed;
    time = item->time;
    return true;
}

void LevelProgress::setProgressVars(LevelMode mode, const str& level, bool completed, int time)
{
    // With a cheat on, results are dropped entirely, neither completion nor time being stored.
    if (!Cheats::instance()->allowLevelToCount())
        return;
    LevelProgressProfile* profile = getActiveProfile();
    if (!profile)
        return;
    // The first result for a level creates its item, whose time starts at kNoTime.
    LevelProgressItem* item = profile->makeItem(mode, level);
    if (!item)
        return;
    item->completed = completed;
    // Starting from kNoTime, the first time is always taken, and later times only lower it. For
    // example, a stored 45 with a new 50 stays 45. completed is overwritten as given, even to
    // false.
    item->time = std::min(item->time, time);
}

void LevelProgress::calcLevelCompletionStats()
{
    // Without an active profile nothing is recomputed, and the all... checks then report 0.
    if (LevelProgressProfile* profile = getActiveProfile())
        profile->calcLevelCompletionStats();
}

namespace
{
// Reads one count field through a pointer to member, with a null profile counting as 0.
int countOf(LevelProgressProfile* p, int LevelProgressProfile::*field)
{
    return p ? p->*field : 0;
}
}  // namespace

bool LevelProgress::allNormalModeBeaten()
{
    // These checks read the counts stored by the last calcLevelCompletionStats call and do not
    // recompute them.
    return countOf(getActiveProfile(), &LevelProgressProfile::casualCompleted) >=
           LevelProgressProfile::kLevelCounts[levelModeIndex(LevelMode::kCasual)];
}

bool LevelProgress::allTimeAttackBeaten()
{
    return countOf(getActiveProfile(), &LevelProgressProfile::timedCompleted) >=
           LevelProgressProfile::kLevelCounts[levelModeIndex(LevelMode::kTimed)];
}

bool LevelProgress::allTimeAttackBronze()
{
    return countOf(getActiveProfile(), &LevelProgressProfile::timedBronze) >=
           LevelProgressProfile::kLevelCounts[levelModeIndex(LevelMode::kTimed)];
}

bool LevelProgress::allTimeAttackSilver()
{
    return countOf(getActiveProfile(), &LevelProgressProfile::timedSilver) >=
           LevelProgressProfile::kLevelCounts[levelModeIndex(LevelMode::kTimed)];
}

bool LevelProgress::allTimeAttackGold()
{
    return countOf(getActiveProfile(), &LevelProgressProfile::timedGold) >=
           LevelProgressProfile::kLevelCounts[levelModeIndex(LevelMode::kTimed)];
}

bool LevelProgress::allEnduranceModeBeaten()
{
    return countOf(getActiveProfile(), &LevelProgressProfile::enduranceCompleted) >=
           LevelProgressProfile::kLevelCounts[levelModeIndex(LevelMode::kEndurance)];
}

}  // namespace Game
