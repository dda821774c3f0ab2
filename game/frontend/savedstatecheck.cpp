// The start-up's checks of the saved games and the notice of what was restored or started afresh.
#include "savedstatecheck.h"

#include <string>

#include "app/platform.h"
#include "foundation/stringtable.h"
#include "noticewindow.h"
#include "services/levelprogress.h"
#include "services/profilereconcile.h"

namespace Game::SavedStateCheck
{

namespace
{

// What each saved file holds, as the player knows it.
struct SavedFileLabel
{
    const char* file;
    const char* key;
};
const SavedFileLabel kLabels[] = {
    {"options.xml", "savedoptions"},
    {"profiles.xml", "savedprofiles"},
    {"levelprogress.xml", "savedlevelprogress"},
    {"eatenentities.xml", "savedeatentotals"},
    {"hiscore.dat", "savedhiscores"},
    {"time.dat", "savedplaytime"},
};

// Looks the file up by exact name in kLabels and returns that key's text from the string table; a
// file not in the table is shown under its own name.
str labelOf(const std::string& file)
{
    for (const SavedFileLabel& l : kLabels)
        if (file == l.file)
            return screens::text(l.key);
    return str(file.c_str());
}

}  // namespace

void prepare()
{
    // Runs before any saved file is read, so what is read never includes the temporaries of a save
    // that was cut short.
    RemoveInterruptedSaves();
}

namespace
{

// The paragraphs of the reports, in the words of the game's string table.
std::vector<str> paragraphsOf(const std::vector<TSavedStateReport>& reports)
{
    // Without a platform or its string table, an empty local table is passed, so
    // SavedStateParagraphs still runs and its paragraphs come back.
    TPlatform* platform = TPlatform::GetInstance();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    TStringTable none;
    return SavedStateParagraphs(reports, table ? *table : none, labelOf);
}

str joined(const std::vector<str>& paragraphs)
{
    // Paragraphs are parted by a blank line, none before the first: {"a", "b"} gives "a\n\nb", and
    // no paragraphs give "", which callers read as nothing to tell.
    str text;
    for (const str& p : paragraphs)
    {
        if (!text.empty())
            text += "\n\n";
        text += p;
    }
    return text;
}

}  // namespace

str noticeText(const std::vector<TSavedStateReport>& reports, const Frontend::UnlockedSaveFolder& unlocked)
{
    std::vector<str> paragraphs = paragraphsOf(reports);
    // The folder is empty when the lock was held, so the unlocked paragraph is added, after the
    // reports' own, only when there is one.
    if (!unlocked.folder.empty())
        paragraphs.push_back(
            screens::text("savefolderunlocked", str(unlocked.folder.c_str()), str(unlocked.why.c_str())));
    return joined(paragraphs);
}

void afterStartUp(TotalEntitiesEaten* totals, const std::function<void()>& quitSaves)
{
    // The profile records are reconciled before the saves are measured, and the reports are taken
    // only after the writability check, so that check's findings are among those told.
    services::reconcileProfileRecords(LevelProgress::instance(), totals);
    CheckSavedStateWritable(MeasureSavedState(quitSaves));
    const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
    services::noteSaveFailuresTold(reports);
    const str text = noticeText(reports, Frontend::TakeUnlockedSaveFolder());
    if (text.empty())
        return;
    // Without a notice screen the reports are dropped unshown, though they were already counted as
    // told.
    if (NoticeWindow* notice = screenOf<NoticeWindow>())
        notice->showNotice(screens::text("savednoticetitle"), text);
}

void SaveFailureNotice::saveFailed(const TSavedStateReport& why, const TSaveResult&, const char*)
{
    NoticeWindow* notice = screenOf<NoticeWindow>();
    if (!notice)
        return;
    // A closed notice, or one whose message is no longer the text last set here, starts a new
    // list; an open one keeps its other message in before, first. With "X" open, one failure gives
    // "X\n\n" plus its paragraph, and a second failure rebuilds both paragraphs together after
    // "X".
    const bool open = notice->isOpen();
    // A notice put away, or one that tells something else now, starts a new list.
    if (!open || notice->getMessage() != shown)
    {
        told.clear();
        before = open ? notice->getMessage() : str();
    }
    told.push_back(why);
    std::vector<str> paragraphs = paragraphsOf(told);
    if (!before.empty())
        paragraphs.insert(paragraphs.begin(), before);
    const str text = joined(paragraphs);
    // Remembered so the next failure can tell its own text from a message that has since replaced
    // it.
    shown = text;
    if (open)
        notice->setMessage(text);
    else
        notice->showNotice(screens::text("savednoticetitle"), text);
}

}  // namespace Game::SavedStateCheck
