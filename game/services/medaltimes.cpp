// MedalTimes: the medal-time table by level file, its file and the medal of a time.
#include "services/medaltimes.h"

#include "foundation/singletons.h"
#include "services/gamecontext.h"
#include "services/xmlfile.h"
#include "wgui_paths.h"
#include "wgui_xmldocument.h"

namespace Game
{

MedalTimes::~MedalTimes()
{
    // clear frees every item, which the table owns.
    clear();
}

QF_HELD_SINGLETON_FORWARDS(MedalTimes, GameContext, medalTimes)

void MedalTimes::clear()
{
    for (auto& entry : items)
        delete entry.second;
    items.clear();
}

str MedalTimes::getFilePath() const
{
    // The file name is appended directly to the levels folder path.
    return WGUI::Pathnames::instance()->getLevels() + fileName;
}

void MedalTimes::readXML()
{
    services::XmlFile file(getFilePath());
    WGUI::XmlElement root = file.getRoot();
    // Nothing is cleared before reading, so entries from the file are added to or replace those
    // already held.
    if (!root.isValid() || root.getName() != "medaltimes")
        return;
    for (WGUI::XmlElement level = root.iterateChildren("level"); level.isValid();
         level = root.iterateChildren("level"))
    {
        // Any missing attribute stays 0. A level without a name is stored under the empty name.
        str name = "";
        int timeLimit = 0, gold = 0, silver = 0, bronze = 0;
        level.queryStringAttribute("name", name);
        level.queryIntAttribute("timelimit", timeLimit);
        level.queryIntAttribute("goldtime", gold);
        level.queryIntAttribute("silvertime", silver);
        level.queryIntAttribute("bronzetime", bronze);
        setLevelTimes(name, timeLimit, gold, silver, bronze);
    }
}

TSaveResult MedalTimes::writeXML()
{
    WGUI::XmlDocument doc(false);
    WGUI::XmlElement root("medaltimes");
    for (const auto& entry : items)
    {
        WGUI::XmlElement level("level");
        level.setAttribute("name", entry.first);
        level.setAttribute("timelimit", entry.second->timeLimit);
        level.setAttribute("goldtime", entry.second->goldTime);
        level.setAttribute("silvertime", entry.second->silverTime);
        level.setAttribute("bronzetime", entry.second->bronzeTime);
        root.insertEndChild(level);
    }
    doc.setRoot(root);
    // Saved straight to the levels folder, not through the preferences state-file path.
    return doc.saveFile(getFilePath());
}

MedalTimesItem* MedalTimes::getMedalTimesItem(const str& level)
{
    auto it = items.find(level);
    return it == items.end() ? nullptr : it->second;
}

void MedalTimes::getMedalTimes(const str& level, int& gold, int& silver, int& bronze)
{
    // Unknown levels leave the caller's values untouched, so callers must initialise them.
    if (MedalTimesItem* item = getMedalTimesItem(level))
    {
        gold = item->goldTime;
        silver = item->silverTime;
        bronze = item->bronzeTime;
    }
}

void MedalTimes::setLevelTimes(const str& level, int timeLimit, int gold, int silver, int bronze)
{
    // operator[] finds or inserts a null slot, and the new item fills it. All four times are then
    // overwritten.
    MedalTimesItem*& item = items[level];
    if (!item)
        item = new MedalTimesItem();
    item->timeLimit = timeLimit;
    item->goldTime = gold;
    item->silverTime = silver;
    item->bronzeTime = bronze;
}

int MedalTimes::getMedalType(int time, int gold, int silver, int bronze)
{
    // Checked from best to worst, and ties go to the better medal. For example, with gold 30,
    // silver 40 and bronze 50, a time of 40 is silver and 51 is none.
    if (time <= gold)
        return kGold;
    if (time <= silver)
        return kSilver;
    if (time <= bronze)
        return kBronze;
    return kNone;
}

int MedalTimes::getMedalType(const str& level, int time)
{
    // Zeros stand for an unknown level, so any positive time there gives kNone, and kNoTime always
    // does.
    int gold = 0, silver = 0, bronze = 0;
    getMedalTimes(level, gold, silver, bronze);
    return getMedalType(time, gold, silver, bronze);
}

}  // namespace Game
