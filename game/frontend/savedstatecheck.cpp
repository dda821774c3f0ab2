// The start-up's checks of the saved games and the notice of what was restored or started afresh.
#include "savedstatecheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/file.h"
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
    RemoveInterruptedSaves();
}

namespace
{

// The news of a restored or lost file.
str restoredOrLost(const TSavedStateReport& r)
{
    if (r.mRestored)
        return screens::text(r.mTooLarge ? "savedtoolargerestored" : "savedrestored", labelOf(r.mFile));
    if (r.mMissingBesideDamagedBackup)
        return screens::text("savedbackuplost", labelOf(r.mFile), str(FileNameOf(r.mBackupCopy).c_str()));
    str line = screens::text(r.mTooLarge ? "savedtoolarge" : "savedlost", labelOf(r.mFile),
                             str(FileNameOf(r.mDamagedCopy).c_str()));
    if (!r.mBackupCopy.empty())
        line += str(" ") + screens::text("savedbackupkept", str(FileNameOf(r.mBackupCopy).c_str()));
    return line;
}

// The news of a damaged file (or backup) whose bytes could not be kept aside, so it was left as it
// is: which, how the game goes on, why the copy failed and what mends it.
str notKept(const TSavedStateReport& r)
{
    const str name(FileNameOf(r.mNotKept).c_str());
    str line =
        r.mMissingBesideDamagedBackup
            ? screens::text("savedbackupnotkept", labelOf(r.mFile), name)
            : screens::text(r.mRestored ? "savednotkeptrestored" : "savednotkept", labelOf(r.mFile), name);
    const bool noRoom = r.mError == ENOSPC || r.mError == EDQUOT;
    line += str(" ") + screens::text(noRoom ? "savednotkeptnoroom" : "savednotkeptmend",
                                     str(std::strerror(r.mError)), str(FolderOf(r.mNotKept).c_str()));
    return line;
}

// The names as a paragraph lists them, in their order.
str listedNames(const std::vector<std::string>& names)
{
    std::string listed;
    for (const std::string& name : names)
        listed += (listed.empty() ? "" : ", ") + name;
    return str(listed.c_str());
}

// The group of the reports alike (by alike, given a group's first report), or a new one at the
// end with r first.
template <class Group, class Alike>
Group& groupOf(std::vector<Group>& groups, const TSavedStateReport& r, Alike alike)
{
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return alike(*g.first); });
    if (group != groups.end())
        return *group;
    groups.push_back(Group());
    groups.back().first = &r;
    return groups.back();
}

// Files that could not be read for one cause (and by one owner), told in one paragraph: which,
// why, that they are left as they are, and what mends it.
struct UnreadableGroup
{
    const TSavedStateReport* first = nullptr;
    std::vector<std::string> names;
    std::vector<str> leftAloneForTheirBackup;
};

str unreadableParagraph(const UnreadableGroup& group)
{
    const TSavedStateReport& r = *group.first;
    const str listed = listedNames(group.names);
    const str folder(FolderOf(r.mUnreadablePath).c_str());
    const str user(r.mUser.c_str());
    str text;
    switch (r.mUnreadable)
    {
    case kOtherUsersFile: text = screens::text("savedunreadableowner", str(r.mOwner.c_str()), listed); break;
    case kNoReadPermission: text = screens::text("savedunreadablemode", listed); break;
    case kFolderShut: text = screens::text("savedunreadablefolder", folder, listed); break;
    default: text = screens::text("savedunreadableio", str(std::strerror(r.mError)), listed); break;
    }
    text += str(" ") + screens::text("savedunreadablekept");
    for (const str& label : group.leftAloneForTheirBackup)
        text += str(" ") + screens::text("savedheldforbackup", label);
    switch (r.mUnreadable)
    {
    case kOtherUsersFile: text += str(" ") + screens::text("savedunreadablemendowner", user, folder); break;
    case kNoReadPermission: text += str(" ") + screens::text("savedunreadablemendmode", folder); break;
    case kFolderShut: text += str(" ") + screens::text("savedunreadablemendfolder", user); break;
    default: text += str(" ") + screens::text("savedunreadablemendio", folder); break;
    }
    return text;
}

// Files a save cannot replace for one cause (by one owner, in one folder), told in one
// paragraph: which, why, that the saves try again, and what mends it.
struct UnwritableGroup
{
    const TSavedStateReport* first = nullptr;
    std::vector<std::string> names;
};

str unwritableParagraph(const UnwritableGroup& group)
{
    const TSavedStateReport& r = *group.first;
    const str listed = listedNames(group.names);
    const str folder(FolderOf(r.mUnwritablePath).c_str());
    const str user(r.mUser.c_str());
    str text, mend;
    switch (r.mUnwritable)
    {
    case kReadOnlyDisk:
        text = screens::text("savedunwritablereadonly", folder, listed);
        mend = screens::text("savedunwritablemendreadonly");
        break;
    case kUnchangeableFile:
        text = screens::text("savedunwritablefile", listed);
        mend = screens::text("savedunwritablemendfile", folder);
        break;
    case kUnchangeableFolder:
        text = screens::text("savedunwritablefolder", folder, listed);
        mend = screens::text("savedunwritablemendfolder", folder);
        break;
    case kOwnersOnlyFolder:
        text = screens::text("savedunwritableowner", str(r.mOwner.c_str()), listed);
        mend = screens::text("savedunwritablemendowner", user, folder);
        break;
    case kFolderNotWritable:
        text = screens::text("savedunwritableshut", folder, listed);
        mend = screens::text("savedunwritablemendshut", user);
        break;
    case kDiskFull:
        text = screens::text("savedunwritablefull", folder, listed);
        mend = screens::text("savedunwritablemendfull");
        break;
    case kWritable:
        // A save that failed for a cause no look can see: the cause as the system words it.
        text = screens::text("savedunwritableother", str(std::strerror(r.mError)), listed);
        mend = screens::text("savedunwritablemendother", folder);
        break;
    }
    return text + str(" ") + screens::text("savedunwritablelost") + str(" ") + mend;
}

std::vector<str> unwritableParagraphs(const std::vector<const TSavedStateReport*>& reports)
{
    std::vector<UnwritableGroup> groups;
    for (const TSavedStateReport* r : reports)
    {
        UnwritableGroup& group =
            groupOf(groups, *r,
                    [r](const TSavedStateReport& first)
                    {
                        return first.mUnwritable == r->mUnwritable && first.mOwner == r->mOwner &&
                               first.mError == r->mError &&
                               FolderOf(first.mUnwritablePath) == FolderOf(r->mUnwritablePath);
                    });
        const std::string name = FileNameOf(r->mUnwritablePath);
        if (std::find(group.names.begin(), group.names.end(), name) == group.names.end())
            group.names.push_back(name);
    }
    std::vector<str> paragraphs;
    for (const UnwritableGroup& g : groups)
        paragraphs.push_back(unwritableParagraph(g));
    return paragraphs;
}

}  // namespace

str noticeText(const std::vector<TSavedStateReport>& reports, const Frontend::UnlockedSaveFolder& unlocked)
{
    std::vector<str> paragraphs;
    std::vector<UnreadableGroup> groups;
    std::vector<const TSavedStateReport*> unwritable;
    for (const TSavedStateReport& r : reports)
    {
        if (r.mUnwritable != kWritable)
            unwritable.push_back(&r);
        else if (!r.mNotKept.empty())
            paragraphs.push_back(notKept(r));
        else if (r.mUnreadable == kReadable)
            paragraphs.push_back(restoredOrLost(r));
        else if (r.mUnreadable == kFolderInTheWay)
            paragraphs.push_back(screens::text("savedfolderinplace", labelOf(r.mFile),
                                               str(FileNameOf(r.mUnreadablePath).c_str())));
        else
        {
            UnreadableGroup& group =
                groupOf(groups, r,
                        [&r](const TSavedStateReport& first)
                        {
                            return first.mUnreadable == r.mUnreadable && first.mOwner == r.mOwner &&
                                   first.mError == r.mError &&
                                   FolderOf(first.mUnreadablePath) == FolderOf(r.mUnreadablePath);
                        });
            group.names.push_back(FileNameOf(r.mUnreadablePath));
            // The file is left alone for its backup's sake: it is not saved either.
            if (r.mFileLeftAlone && FileNameOf(r.mUnreadablePath) != r.mFile)
                group.leftAloneForTheirBackup.push_back(labelOf(r.mFile));
        }
    }
    for (const UnreadableGroup& g : groups)
        paragraphs.push_back(unreadableParagraph(g));
    for (const str& p : unwritableParagraphs(unwritable))
        paragraphs.push_back(p);
    if (!unlocked.folder.empty())
        paragraphs.push_back(
            screens::text("savefolderunlocked", str(unlocked.folder.c_str()), str(unlocked.why.c_str())));
    str text;
    for (const str& p : paragraphs)
    {
        if (!text.empty())
            text += "\n\n";
        text += p;
    }
    return text;
}

void afterStartUp(TotalEntitiesEaten* totals)
{
    services::reconcileProfileRecords(LevelProgress::instance(), totals);
    CheckSavedStateWritable();
    const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
    services::noteSaveFailuresTold(reports);
    const str text = noticeText(reports, Frontend::TakeUnlockedSaveFolder());
    if (text.empty())
        return;
    if (NoticeWindow* notice = screenOf<NoticeWindow>())
        notice->showNotice(screens::text("savednoticetitle"), text);
}

void SaveFailureNotice::saveFailed(const TSavedStateReport& why, const TSaveResult&, const char*)
{
    NoticeWindow* notice = screenOf<NoticeWindow>();
    if (!notice)
        return;
    const bool open = notice->isOpen();
    // A notice put away, or one that tells something else now, starts a new list.
    if (!open || notice->getMessage() != shown)
    {
        told.clear();
        before = open ? notice->getMessage() : str();
    }
    told.push_back(why);
    std::vector<const TSavedStateReport*> reports;
    for (const TSavedStateReport& r : told)
        reports.push_back(&r);
    str text = before;
    for (const str& p : unwritableParagraphs(reports))
    {
        if (!text.empty())
            text += "\n\n";
        text += p;
    }
    shown = text;
    if (open)
        notice->setMessage(text);
    else
        notice->showNotice(screens::text("savednoticetitle"), text);
}

}  // namespace Game::SavedStateCheck
