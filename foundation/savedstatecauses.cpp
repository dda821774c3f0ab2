// The causes the saved files tell of: the table of their kinds, how each is seen and the keys of
// its words, and the look at what would stop a save (the words themselves: savedstatewords.cpp).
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

namespace
{
// The file at path and its folder as a look sees them, for a save that met error and writes size.
TLook LookAt(const std::string& path, int error, size_t size)
{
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
    return look;
}
}  // namespace

TSavedStateReport SavedStateUnwritable(const std::string& path, int error, size_t size)
{
    TSavedStateReport report;
    report.mKind = kNewsUnwritable;
    report.mFile = FileNameOf(path);
    report.mPath = path;
    report.mError = error;
    TLook look = LookAt(path, error, size);
    report.mNeverSaved = !look.there;
    report.mCause = SavedStateCauseSeen(kNewsUnwritable, look);
    if (report.mCause == kNoCause)
        return report;
    // Who is to mend it, for the words (looked up only then: every failed save looks).
    report.mUser = SavedStateUserName(geteuid());
    report.mOwner = look.ownerName;
    // The errno its saves meet: a full disk as the failed save met it (over quota, say).
    const int shows = look.seen ? look.seen : SavedStateCauseOf(report.mCause).error;
    report.mError = report.mCause == kDiskFull && error != 0 ? error : shows;
    return report;
}

bool SavedStateRenameRefused(const std::string& path)
{
    TLook look = LookAt(path, EPERM, 0);
    for (const TSavedStateCause& row : Table())
        if (row.kind == kNewsUnwritable && row.error == EPERM && row.seen && row.seen(look))
            return true;
    return false;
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
