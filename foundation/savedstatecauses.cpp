// The causes the saved files tell of: the table of their kinds, how each is seen and its words,
// the look at what would stop a save, and the paragraphs that tell them.
#include "foundation/savedstatecauses.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/savedstate.h"
#include "foundation/savedstaterun.h"
#include "foundation/stringtable.h"

namespace
{
using TLook = TSavedStateLook;

// What the run's system answers (the system itself where the run stands in for none of it).
TSavedStateSystem System()
{
    TLockedRun run;
    return run->mSystem;
}

// The access check (faccessat for the user the program runs as).
int Access(const std::string& path, int mode)
{
    const TSavedStateSystem system = System();
    return system.access ? system.access(path.c_str(), mode)
                         : faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS);
}

// The state of the disk that holds the path.
int Space(const std::string& path, struct statvfs* disk)
{
    const TSavedStateSystem system = System();
    return system.space ? system.space(path.c_str(), disk) : statvfs(path.c_str(), disk);
}

eReservedBlocks Reserved(const std::string& folder)
{
    const TSavedStateSystem system = System();
    return system.reserved ? system.reserved(folder.c_str()) : SavedStateReservedBlocks(folder);
}

// Makes a file in the folder as a save makes its temporary file, and takes it away at once: 0
// when one could be made, else why not. An unnamed one where the file system makes them, so
// nothing ever shows in the folder; elsewhere one under the temporary files' name, which the
// start's sweep takes away should the program be killed before it is gone.
int TryMakingAFile(const std::string& folder)
{
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
    {
        close(fd);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    std::string temp = folder + (folder == "/" ? "" : "/") + TDiskFileData::kTempPrefix + "XXXXXX";
    fd = mkstemp(temp.data());
    if (fd < 0)
        return errno;
    unlink(temp.c_str());
    close(fd);
    return 0;
}

// Whether a look narrowed to a save's errno asks for a cause that shows as cause (any, without
// one).
bool Asked(const TLook& look, int cause)
{
    return look.error == 0 || look.error == cause;
}

// Marked immutable or append-only (chattr +i, +a): neither replaced nor, for a folder, given new
// names, by any user.
bool Unchangeable(const std::string& path)
{
    struct statx st;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) != 0)
        return false;
    const unsigned long long marks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    return (st.stx_attributes & st.stx_attributes_mask & marks) != 0;
}

// Whether the disk that holds the folder has room for a save that writes size bytes (0: not
// known, at least a block): its new version is written beside the old file (and, should the
// backup's copy find no room after it, the save goes on without a new backup), so that much
// more, and a name for it. Room only some may use (the blocks a file system keeps back) counts
// for this process when it may use it, and when that cannot be told the disk counts as having
// room, as does a file system that tells no sizes.
bool RoomFor(const std::string& folder, unsigned long long size)
{
    struct statvfs disk;
    if (Space(folder, &disk) != 0 || disk.f_frsize == 0 || disk.f_blocks == 0)
        return true;
    if (disk.f_files > 0 && disk.f_ffree == 0)
        return false;
    const unsigned long long need = size == 0 ? 1 : (size + disk.f_frsize - 1) / disk.f_frsize;
    const bool names = disk.f_files == 0 || disk.f_favail > 0;
    if (disk.f_bavail >= need && names)
        return true;
    if (disk.f_bfree < need)
        return false;
    return Reserved(folder) != kReservedNotUsable;
}

// ---- how each cause is seen ------------------------------------------------------------------

// A file that is there but could not be read.
bool FolderInPlace(TLook& look)
{
    return look.folderInPlace;
}
bool FolderShut(TLook& look)
{
    return look.folderShut;
}
bool ReadFailed(TLook& look)
{
    return look.error != EACCES && look.error != EPERM;
}
bool OtherUsersFile(TLook& look)
{
    if (!look.ownerKnown || look.owner == look.self)
        return false;
    look.ownerName = SavedStateUserName(look.owner);
    return true;
}
bool OwnFile(TLook&)
{
    return true;
}

// Damaged bytes that could not be kept aside.
bool NoRoom(TLook& look)
{
    return look.error == ENOSPC || look.error == EDQUOT;
}
bool CopyFailed(TLook&)
{
    return true;
}

// What stops a save replacing a file. A failed save's full or read-only disk is taken from its
// error as it is, whatever a look finds now.
bool ReadOnlyDisk(TLook& look)
{
    struct statvfs disk;
    return look.error == EROFS || (look.error == 0 && look.folderThere && Space(look.folder, &disk) == 0 &&
                                   (disk.f_flag & ST_RDONLY) != 0);
}
// A save renames its new version over the name itself: a link is replaced, not followed.
bool UnchangeableFile(TLook& look)
{
    return Asked(look, EPERM) && look.folderThere && look.there && Unchangeable(look.path);
}
bool UnchangeableFolder(TLook& look)
{
    return Asked(look, EPERM) && look.folderThere && Unchangeable(look.folder);
}
// Root may replace any file there.
bool OwnersOnlyFolder(TLook& look)
{
    if (!Asked(look, EPERM) || !look.folderThere || !look.there || !look.folderSticky || look.self == 0 ||
        look.owner == look.self || look.folderOwner == look.self)
        return false;
    look.ownerName = SavedStateUserName(look.owner);
    return true;
}
// The access check is asked first, and only when it does not say yes (it may be refused by a
// sandbox's filter, which then answers "not permitted", "denied" or "not there" whatever the
// folder) is a file really made there: what cannot tell tells nothing.
bool FolderNotWritable(TLook& look)
{
    if (!(Asked(look, EACCES) || look.error == EPERM) || !look.folderThere ||
        Access(look.folder, W_OK | X_OK) == 0)
        return false;
    const int made = TryMakingAFile(look.folder);
    return made == EACCES || made == EPERM;
}
// Its folder is not there, and cannot be made: something that is no folder stands on its way (a
// plain file, a link to nothing), or the nearest folder above it does not let this user make one
// in it (seen as FolderNotWritable sees it). Where that cannot be told, the first save makes it.
bool FolderNotMade(TLook& look)
{
    if (look.folderThere || !(look.error == 0 || look.error == ENOENT || look.error == ENOTDIR))
        return false;
    for (std::string up = look.folder;; up = FolderOf(up))
    {
        struct stat st, target;
        if (lstat(up.c_str(), &st) != 0)
        {
            if (errno != ENOENT || up == "/" || up == ".")
                return false;
            continue;
        }
        const bool folder = S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && stat(up.c_str(), &target) == 0 &&
                                                    S_ISDIR(target.st_mode));
        if (!folder)
        {
            look.seen = up == look.folder ? EEXIST : ENOTDIR;
            return true;
        }
        if (up == look.folder || Access(up, W_OK | X_OK) == 0)
            return false;
        const int made = TryMakingAFile(up);
        look.seen = made;
        return made == EACCES || made == EPERM || made == EROFS;
    }
}

// A save writes its new version beside the old file: what it writes must find room.
bool DiskFull(TLook& look)
{
    return look.error == ENOSPC || look.error == EDQUOT ||
           (look.error == 0 && look.folderThere && !RoomFor(look.folder, look.writes));
}

// ---- the table -------------------------------------------------------------------------------

const std::vector<TSavedStateCause>& Table()
{
    static const std::vector<TSavedStateCause> rows = {
        {kFolderInTheWay, kNewsUnreadable, FolderInPlace, EISDIR, "savedfolderinplace", nullptr, true},
        {kFolderShut, kNewsUnreadable, FolderShut, EACCES, "savedunreadablefolder",
         "savedunreadablemendfolder", false},
        {kReadFailed, kNewsUnreadable, ReadFailed, EIO, "savedunreadableio", "savedunreadablemendio", false},
        {kOtherUsersFile, kNewsUnreadable, OtherUsersFile, EACCES, "savedunreadableowner",
         "savedunreadablemendowner", false},
        {kNoReadPermission, kNewsUnreadable, OwnFile, EACCES, "savedunreadablemode",
         "savedunreadablemendmode", false},

        {kNoRoomForCopy, kNewsNotKept, NoRoom, ENOSPC, "savednotkeptnoroom", nullptr, true},
        {kCopyFailed, kNewsNotKept, CopyFailed, 0, "savednotkeptmend", nullptr, true},

        {kReadOnlyDisk, kNewsUnwritable, ReadOnlyDisk, EROFS, "savedunwritablereadonly",
         "savedunwritablemendreadonly", false},
        {kUnchangeableFile, kNewsUnwritable, UnchangeableFile, EPERM, "savedunwritablefile",
         "savedunwritablemendfile", false},
        {kUnchangeableFolder, kNewsUnwritable, UnchangeableFolder, EPERM, "savedunwritablefolder",
         "savedunwritablemendfolder", false},
        {kOwnersOnlyFolder, kNewsUnwritable, OwnersOnlyFolder, EPERM, "savedunwritableowner",
         "savedunwritablemendowner", false},
        {kFolderNotWritable, kNewsUnwritable, FolderNotWritable, EACCES, "savedunwritableshut",
         "savedunwritablemendshut", false},
        {kFolderNotMade, kNewsUnwritable, FolderNotMade, ENOENT, "savedunwritablenotmade",
         "savedunwritablemendnotmade", false},
        {kDiskFull, kNewsUnwritable, DiskFull, ENOSPC, "savedunwritablefull", "savedunwritablemendfull",
         false},
        // Told only from what a save met: the file's own news at start told why.
        {kUnreadAtStart, kNewsUnwritable, nullptr, 0, "savedunwritableother", "savedunwritablemendother",
         false},
        {kDamagedNotKept, kNewsUnwritable, nullptr, 0, "savedunwritableother", "savedunwritablemendother",
         false},
        {kSaveFailed, kNewsUnwritable, nullptr, 0, "savedunwritableother", "savedunwritablemendother", false},
    };
    return rows;
}

// The keys of the kinds' own sentences: what happened to a damaged file, and what the files of
// an unreadable or unwritable cause are left as.
const char* const kKindKeys[] = {
    "savedrestored",
    "savedtoolargerestored",
    "savedrestorednotreplaced",
    "savedrestorednotputback",
    "savedlost",
    "savedtoolarge",
    "savedbackupkept",
    "savedbackuplost",
    "savednotkeptrestored",
    "savednotkept",
    "savedbackupnotkept",
    "savedunreadablekept",
    "savedheldforbackup",
    "savedunwritablelost",
    "savedunwritablenotyet",
    "savedunwritablesome",
};
}  // namespace

const std::vector<TSavedStateCause>& SavedStateCauses()
{
    return Table();
}

const TSavedStateCause& SavedStateCauseOf(eSavedStateCause cause)
{
    for (const TSavedStateCause& row : Table())
        if (row.cause == cause)
            return row;
    // kNoCause: a save that failed for no cause a look saw.
    return SavedStateCauseOf(kSaveFailed);
}

std::vector<const char*> SavedStateWordKeys()
{
    std::vector<const char*> keys(std::begin(kKindKeys), std::end(kKindKeys));
    for (const TSavedStateCause& row : Table())
        for (const char* key : {row.words, row.mend})
            if (key && std::find_if(keys.begin(), keys.end(),
                                    [key](const char* k) { return std::strcmp(k, key) == 0; }) == keys.end())
                keys.push_back(key);
    return keys;
}

eSavedStateCause SavedStateCauseSeen(eSavedStateNews kind, TSavedStateLook& look)
{
    for (const TSavedStateCause& row : Table())
        if (row.kind == kind && row.seen && row.seen(look))
            return row.cause;
    return kNoCause;
}

std::string SavedStateUserName(unsigned long uid)
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_name)
        return found->pw_name;
    return "user " + std::to_string(static_cast<unsigned long long>(uid));
}

// ---- the look at what would stop a save --------------------------------------------------------

TSavedStateReport SavedStateUnwritable(const std::string& path, int error, size_t size)
{
    TSavedStateReport report;
    report.mKind = kNewsUnwritable;
    report.mFile = FileNameOf(path);
    report.mPath = path;
    report.mError = error;
    TLook look;
    look.path = path;
    look.folder = FolderOf(path);
    look.error = error;
    look.writes = size;
    look.self = geteuid();
    struct stat folderState;
    look.folderThere = stat(look.folder.c_str(), &folderState) == 0 && S_ISDIR(folderState.st_mode);
    if (look.folderThere)
    {
        look.folderOwner = folderState.st_uid;
        look.folderSticky = (folderState.st_mode & S_ISVTX) != 0;
    }
    struct stat fileState;
    look.there = lstat(path.c_str(), &fileState) == 0;
    if (look.there)
    {
        look.ownerKnown = true;
        look.owner = fileState.st_uid;
    }
    report.mNeverSaved = !look.there;
    report.mCause = SavedStateCauseSeen(kNewsUnwritable, look);
    if (report.mCause == kNoCause)
        return report;
    // Who is to mend it, for the words (looked up only then: every save looks).
    report.mUser = SavedStateUserName(geteuid());
    report.mOwner = look.ownerName;
    // The errno its saves meet: a full disk as the failed save met it (over quota, say).
    const int shows = look.seen ? look.seen : SavedStateCauseOf(report.mCause).error;
    report.mError = report.mCause == kDiskFull && error != 0 ? error : shows;
    return report;
}

void CheckSavedStateWritable(const std::map<std::string, size_t>& sizes)
{
    std::vector<std::string> paths;
    {
        TLockedRun run;
        paths.swap(run->mReadSinceLook);
        // A file left alone, or a damaged one that could not be kept, was told already: no save
        // replaces it this run for that reason.
        paths.erase(std::remove_if(paths.begin(), paths.end(),
                                   [&run](const std::string& path) {
                                       return run->mLeftAlone.count(path) > 0 ||
                                              run->mNotKept.count(path) > 0;
                                   }),
                    paths.end());
    }
    for (const std::string& path : paths)
    {
        const auto writes = sizes.find(path);
        const TSavedStateReport report =
            SavedStateUnwritable(path, 0, writes == sizes.end() ? 0 : writes->second);
        if (report.mCause == kNoCause)
            continue;
        TellSavedState("Cannot save " + path, report);
        TLockedRun run;
        run->mReports.push_back(report);
    }
}

TSavedStateReport SavedStateFailure(const TSaveResult& result)
{
    if (result.mStep == TSaveResult::kLeftAlone)
    {
        TSavedStateReport why;
        why.mKind = kNewsUnwritable;
        why.mCause = kUnreadAtStart;
        why.mFile = FileNameOf(result.mPath);
        why.mPath = result.mPath;
        why.mError = result.mError;
        struct stat st;
        why.mNeverSaved = lstat(result.mPath.c_str(), &st) != 0;
        return why;
    }
    // A damaged file whose bytes could not be kept: what stands in the way of the copy.
    TSavedStateReport why = SavedStateUnwritable(result.mPath, result.mError);
    if (why.mCause == kNoCause)
        why.mCause = result.mStep == TSaveResult::kKeepAside ? kDamagedNotKept : kSaveFailed;
    return why;
}

eSavedStateCause SavedStateSaveCause(const TSaveResult& result, const TSavedStateReport& why)
{
    switch (result.mStep)
    {
    case TSaveResult::kLeftAlone: return kUnreadAtStart;
    case TSaveResult::kKeepAside: return kDamagedNotKept;
    default: return why.mCause;
    }
}

eSavedStateCause SavedStateSaveCause(const TSavedStateReport& report)
{
    switch (report.mKind)
    {
    case kNewsUnreadable: return report.mFileLeftAlone ? kUnreadAtStart : kNoCause;
    case kNewsNotKept: return report.mMissingBesideDamagedBackup ? kNoCause : kDamagedNotKept;
    case kNewsUnwritable: return report.mCause;
    case kNewsRestored:
    case kNewsLost: break;
    }
    return kNoCause;
}

// ---- the paragraphs ------------------------------------------------------------------------------

namespace
{
// The words of a key with the arguments every key takes (savedstatecauses.h).
class TWords
{
public:
    TWords(TStringTable& table, const TSavedStateReport& r, const str& names, const str& label)
        : mTable(table)
    {
        const std::string copy = r.mKind == kNewsLost || r.mKind == kNewsRestored ? r.mDamagedCopy : r.mPath;
        mArgs = {str(FolderOf(r.mPath).c_str()),
                 names,
                 str(r.mOwner.c_str()),
                 str(r.mUser.c_str()),
                 str(r.mError ? std::strerror(r.mError) : ""),
                 label,
                 str(FileNameOf(copy).c_str()),
                 str(FileNameOf(r.mBackupCopy).c_str())};
    }
    str operator()(const char* key)
    {
        return mTable.GetString(str(key), static_cast<unsigned>(mArgs.size()), mArgs.data());
    }
    // The same key of another file as the player knows it.
    str Of(const char* key, const str& label)
    {
        std::vector<str> args = mArgs;
        args[5] = label;
        return mTable.GetString(str(key), static_cast<unsigned>(args.size()), args.data());
    }

private:
    TStringTable& mTable;
    std::vector<str> mArgs;
};

// The files of one cause (in one folder, by one owner, met with one errno) told together.
struct TGroup
{
    const TSavedStateReport* first = nullptr;
    std::vector<const TSavedStateReport*> reports;
    std::vector<std::string> names;
    std::vector<str> heldForTheirBackup;  // files not saved for their unreadable backup's sake
};

bool Alike(const TSavedStateReport& a, const TSavedStateReport& b)
{
    const TSavedStateCause& rowA = SavedStateCauseOf(a.mCause);
    const TSavedStateCause& rowB = SavedStateCauseOf(b.mCause);
    return a.mKind == b.mKind && !rowA.perFile && std::strcmp(rowA.words, rowB.words) == 0 &&
           a.mOwner == b.mOwner && a.mError == b.mError && FolderOf(a.mPath) == FolderOf(b.mPath);
}

str Listed(const std::vector<std::string>& names)
{
    std::string listed;
    for (const std::string& name : names)
        listed += (listed.empty() ? "" : ", ") + name;
    return str(listed.c_str());
}

str Joined(std::initializer_list<str> sentences)
{
    str text;
    for (const str& s : sentences)
        if (!s.empty())
            text += (text.empty() ? str() : str(" ")) + s;
    return text;
}

// A damaged file's paragraph: restored, lost, or not kept aside.
str DamagedParagraph(TWords& words, const TSavedStateReport& r)
{
    const TSavedStateCause& row = SavedStateCauseOf(r.mCause);
    switch (r.mKind)
    {
    case kNewsRestored:
        if (r.mNotReplaced)
            return words(r.mDamagedCopy.empty() ? "savedrestorednotputback" : "savedrestorednotreplaced");
        return words(r.mTooLarge ? "savedtoolargerestored" : "savedrestored");
    case kNewsLost:
        if (r.mMissingBesideDamagedBackup)
            return words("savedbackuplost");
        return Joined({words(r.mTooLarge ? "savedtoolarge" : "savedlost"),
                       r.mBackupCopy.empty() ? str() : words("savedbackupkept")});
    case kNewsNotKept:
        return Joined({words(r.mMissingBesideDamagedBackup ? "savedbackupnotkept"
                             : r.mRestored                 ? "savednotkeptrestored"
                                                           : "savednotkept"),
                       words(row.words), row.mend ? words(row.mend) : str()});
    default: break;
    }
    // A cause told a file at a time (a folder in its place): its words say it all.
    return Joined({words(row.words), row.mend ? words(row.mend) : str()});
}

// The paragraph of the files of one unreadable or unwritable cause.
str GroupParagraph(TStringTable& table, const TGroup& group, const str& label)
{
    const TSavedStateReport& r = *group.first;
    const TSavedStateCause& row = SavedStateCauseOf(r.mCause);
    TWords words(table, r, Listed(group.names), label);
    str text = words(row.words);
    if (r.mKind == kNewsUnreadable)
    {
        text = Joined({text, words("savedunreadablekept")});
        for (const str& held : group.heldForTheirBackup)
            text = Joined({text, words.Of("savedheldforbackup", held)});
    }
    else
    {
        // What stays as it was: the last saved versions, of the files saved before.
        const size_t never = std::count_if(group.reports.begin(), group.reports.end(),
                                           [](const TSavedStateReport* g) { return g->mNeverSaved; });
        text = Joined({text, words(never == 0                      ? "savedunwritablelost"
                                   : never == group.reports.size() ? "savedunwritablenotyet"
                                                                   : "savedunwritablesome")});
    }
    return Joined({text, row.mend ? words(row.mend) : str()});
}
}  // namespace

std::vector<str> SavedStateParagraphs(const std::vector<TSavedStateReport>& reports, TStringTable& table,
                                      const std::function<str(const std::string& file)>& label)
{
    std::vector<str> paragraphs;
    std::vector<TGroup> unreadable, unwritable;
    for (const TSavedStateReport& r : reports)
    {
        const bool grouped = (r.mKind == kNewsUnreadable || r.mKind == kNewsUnwritable) &&
                             !SavedStateCauseOf(r.mCause).perFile;
        if (!grouped)
        {
            TWords words(table, r, str(r.mFile.c_str()), label(r.mFile));
            paragraphs.push_back(DamagedParagraph(words, r));
            continue;
        }
        std::vector<TGroup>& groups = r.mKind == kNewsUnreadable ? unreadable : unwritable;
        auto group =
            std::find_if(groups.begin(), groups.end(), [&r](const TGroup& g) { return Alike(*g.first, r); });
        if (group == groups.end())
        {
            groups.push_back(TGroup());
            group = groups.end() - 1;
            group->first = &r;
        }
        const std::string name = FileNameOf(r.mPath);
        // A file that could not be read is named as often as it was met; one a save cannot
        // replace, once.
        if (r.mKind == kNewsUnreadable ||
            std::find(group->names.begin(), group->names.end(), name) == group->names.end())
        {
            group->names.push_back(name);
            group->reports.push_back(&r);
        }
        // The file is left alone for its backup's sake: it is not saved either.
        if (r.mKind == kNewsUnreadable && r.mFileLeftAlone && name != r.mFile)
            group->heldForTheirBackup.push_back(label(r.mFile));
    }
    for (const std::vector<TGroup>* groups : {&unreadable, &unwritable})
        for (const TGroup& g : *groups)
            paragraphs.push_back(GroupParagraph(table, g, label(g.first->mFile)));
    return paragraphs;
}

void SetSavedStateWords(TStringTable* words)
{
    TLockedRun run;
    run->mWords = words;
}

void TellSavedState(const std::string& head, const TSavedStateReport& report)
{
    TStringTable* words;
    {
        TLockedRun run;
        words = run->mWords;
    }
    std::string line = head + " (" + std::strerror(report.mError) + ")";
    // A table without the saved files' words (a tool's, a test's) leaves the line without them.
    if (words && words->HasLabel(str(SavedStateCauseOf(report.mCause).words)))
    {
        // The file as the line names it: its path.
        const std::string folder = FolderOf(report.mPath);
        const std::vector<str> told = SavedStateParagraphs({report}, *words,
                                                           [&folder](const std::string& file)
                                                           { return str((folder + "/" + file).c_str()); });
        if (!told.empty())
            line += std::string(": ") + told[0].c_str();
    }
    WriteDbg("%s", line.c_str());
}

void SetSavedStateSystem(const TSavedStateSystem& system)
{
    TLockedRun run;
    run->mSystem = system;
}

eReservedBlocks ReservedBlocksFor(const TReservedBlocksFacts& facts)
{
    if (!facts.keepsBlocksBack)
        return kReservedCannotTell;
    // The file system compares the ids it holds with the system's own ids of the process, and
    // honours the capability only in the system's own namespace: in one of the process's own,
    // what its ids stand for is not known here.
    if (!facts.systemsIds)
        return kReservedCannotTell;
    if (facts.capability)
        return kReservedUsable;
    if (!facts.optionsKnown)
        return kReservedCannotTell;
    if (facts.uid == facts.resuid)
        return kReservedUsable;
    if (facts.resgid != 0 &&
        std::find(facts.groups.begin(), facts.groups.end(), facts.resgid) != facts.groups.end())
        return kReservedUsable;
    return kReservedNotUsable;
}

namespace
{
// The whole of a small file of the system ("" when it cannot be read).
std::string SystemFile(const char* path)
{
    std::string text;
    if (FILE* in = std::fopen(path, "re"))
    {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0 && text.size() < (1u << 22))
            text.append(buffer, got);
        std::fclose(in);
    }
    return text;
}

// The value of an option "name=<number>" in a comma-separated list; false when it is not there.
bool NumberOption(const std::string& options, const char* name, unsigned long* value)
{
    const std::string key = std::string(name) + "=";
    for (size_t at = 0; at < options.size();)
    {
        const size_t end = std::min(options.find(',', at), options.size());
        if (options.compare(at, key.size(), key) == 0)
        {
            *value = std::strtoul(options.c_str() + at + key.size(), nullptr, 10);
            return true;
        }
        at = end + 1;
    }
    return false;
}
}  // namespace

eReservedBlocks SavedStateReservedBlocks(const std::string& folder)
{
    TReservedBlocksFacts facts;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return kReservedCannotTell;
    // The mount table's line of the file system: "<id> <parent> <major>:<minor> <root> <mount
    // point> <options> [<optional fields>] - <type> <source> <its own options>".
    const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    const std::string table = SystemFile("/proc/self/mountinfo");
    for (size_t at = 0; at < table.size();)
    {
        const size_t end = std::min(table.find('\n', at), table.size());
        const std::string line = table.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        const size_t third = second == std::string::npos ? second : line.find(' ', second + 1);
        const size_t dash = line.find(" - ");
        if (third == std::string::npos || dash == std::string::npos ||
            line.compare(second + 1, third - second - 1, device) != 0)
            continue;
        const size_t typeEnd = line.find(' ', dash + 3);
        const size_t sourceEnd = typeEnd == std::string::npos ? typeEnd : line.find(' ', typeEnd + 1);
        const std::string type = line.substr(dash + 3, typeEnd - dash - 3);
        facts.keepsBlocksBack = type == "ext2" || type == "ext3" || type == "ext4";
        if (sourceEnd != std::string::npos)
        {
            const std::string options = line.substr(sourceEnd + 1);
            facts.optionsKnown = true;
            // Those the file system was made with show only where they are not 0.
            NumberOption(options, "resuid", &facts.resuid);
            NumberOption(options, "resgid", &facts.resgid);
        }
        break;
    }
    // The system's own ids: a user namespace of the process's own maps them otherwise.
    const std::string map = SystemFile("/proc/self/uid_map");
    unsigned long inside = 1, outside = 1, count = 0;
    facts.systemsIds = std::sscanf(map.c_str(), "%lu %lu %lu", &inside, &outside, &count) == 3 &&
                       inside == 0 && outside == 0 && count == 4294967295ul &&
                       map.find('\n') == map.size() - 1;
    facts.uid = geteuid();
    facts.groups.push_back(getegid());
    const int many = getgroups(0, nullptr);
    if (many > 0)
    {
        std::vector<gid_t> groups(static_cast<size_t>(many));
        const int got = getgroups(many, groups.data());
        for (int i = 0; i < got; ++i)
            facts.groups.push_back(groups[static_cast<size_t>(i)]);
    }
    // CAP_SYS_RESOURCE is bit 24 of the effective capabilities.
    const std::string status = SystemFile("/proc/self/status");
    const size_t caps = status.find("\nCapEff:");
    if (caps != std::string::npos)
        facts.capability = (std::strtoull(status.c_str() + caps + 8, nullptr, 16) >> 24) & 1u;
    return ReservedBlocksFor(facts);
}
