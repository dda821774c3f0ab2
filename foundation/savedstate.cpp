// Saved-state files: atomic saves keeping a whole backup, and reads that keep damaged files aside
// and restore their backup.
#include "foundation/savedstate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/filesafety.h"
#include "foundation/savedstaterun.h"

namespace
{
// Saved-state files are small; anything larger is not one of ours.
const size_t kMaxSavedState = 64u * 1024u * 1024u;

// A file's device and inode numbers are kept in the run's memory unchanged.
static_assert(sizeof(dev_t) <= sizeof(unsigned long long) && sizeof(ino_t) <= sizeof(unsigned long long),
              "device and inode numbers fit the run's memory");

// A report on the saved file at path: whether the run goes on from its backup (else afresh), and
// whether it was left unread for being larger than any of ours.
TSavedStateReport ReportOn(const std::string& path, bool restored, bool tooLarge)
{
    TSavedStateReport report;
    report.mKind = restored ? kNewsRestored : kNewsLost;
    report.mFile = FileNameOf(path);
    report.mPath = path;
    report.mRestored = restored;
    report.mTooLarge = tooLarge;
    return report;
}

void AddReport(const std::string& path, bool restored, bool tooLarge, const std::string& damagedCopy,
               const std::string& backupCopy = std::string(), bool missingBesideDamagedBackup = false)
{
    TSavedStateReport report = ReportOn(path, restored, tooLarge);
    report.mDamagedCopy = damagedCopy;
    report.mBackupCopy = backupCopy;
    report.mMissingBesideDamagedBackup = missingBesideDamagedBackup;
    TLockedRun run;
    run->mReports.push_back(report);
}

enum eReadBytes
{
    kBytesRead,      // the whole file is in out
    kBytesMissing,   // nothing stands under the name
    kBytesStray,     // something that is no plain file: a link to nothing or to no plain file, a
                     // pipe, a socket, a device, a folder
    kBytesTooLarge,  // a plain file larger than any saved file of ours: not read
    kBytesUnread     // a file that is there but could not be read (no permission, an input
                     // error, a folder that does not let the program in)
};

// What stands under a name whose bytes were not read.
struct TNameState
{
    int mError = 0;                // kBytesUnread: why
    unsigned long long mSize = 0;  // kBytesTooLarge: the size
    bool mFolder = false;          // kBytesStray: a folder (not a link to one) stands there
    bool mFolderShut = false;      // kBytesUnread: the folder does not let the program in
    bool mKnown = false;           // mStat is the file's (kBytesUnread, kBytesTooLarge)
    struct stat mStat = {};
};

// What a name that did not open as a plain file holds; openError is why it did not open.
eReadBytes Classify(const std::string& path, int openError, TNameState& state)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return kBytesMissing;
        state.mError = errno;
        state.mFolderShut = errno == EACCES || errno == EPERM;
        return kBytesUnread;
    }
    if (S_ISLNK(st.st_mode))
    {
        struct stat target;
        if (stat(path.c_str(), &target) != 0)
        {
            // A link to nothing: into a folder that is not there (not mounted), or to itself.
            if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
                return kBytesStray;
            // A link into a folder that does not let the program in.
            state.mError = errno;
            state.mFolderShut = errno == EACCES || errno == EPERM;
            return kBytesUnread;
        }
        st = target;
    }
    else if (S_ISDIR(st.st_mode))
    {
        state.mFolder = true;
        return kBytesStray;
    }
    if (!S_ISREG(st.st_mode))
        return kBytesStray;
    state.mStat = st;
    state.mKnown = true;
    if (static_cast<unsigned long long>(st.st_size) > kMaxSavedState)
    {
        state.mSize = static_cast<unsigned long long>(st.st_size);
        return kBytesTooLarge;
    }
    state.mError = openError ? openError : EIO;
    return kBytesUnread;
}

// The file's bytes, read whole; what stood there instead goes to state.
eReadBytes ReadBytes(const std::string& path, std::string& out, TNameState& state)
{
    state = TNameState();
    out.clear();
    // Never blocks: a named pipe or a device under a saved file's name is not one of ours.
    FILE* file = qfOpenRegularFile(path.c_str(), "rb");
    if (!file)
        return Classify(path, errno, state);
    eReadBytes result = kBytesRead;
    if (fstat(fileno(file), &state.mStat) != 0)
    {
        state.mError = errno;
        result = kBytesUnread;
    }
    else if (static_cast<unsigned long long>(state.mStat.st_size) > kMaxSavedState)
    {
        state.mKnown = true;
        state.mSize = static_cast<unsigned long long>(state.mStat.st_size);
        result = kBytesTooLarge;
    }
    else
    {
        state.mKnown = true;
        char buffer[65536];
        size_t got;
        errno = 0;
        while ((got = fread(buffer, 1, sizeof buffer, file)) > 0 && out.size() <= kMaxSavedState)
            out.append(buffer, got);
        if (ferror(file))
        {
            state.mError = errno ? errno : EIO;
            result = kBytesUnread;
        }
        else if (out.size() > kMaxSavedState)
        {
            // It grew while it was read.
            result = kBytesTooLarge;
            state.mSize = out.size();
        }
    }
    if (result != kBytesRead)
        out.clear();
    fclose(file);
    return result;
}

bool IsWhole(const TSavedStateCheck& isWhole, const std::string& bytes)
{
    return !bytes.empty() && (!isWhole || isWhole(bytes.data(), bytes.size()));
}

// Leaves a file that could not be read (unreadable: the file itself or its backup) as it is, with
// its report and one line that says which and why, and what would mend it. When fileLeftAlone,
// no save of this run replaces the file or its backup.
void LeaveAlone(const std::string& path, const std::string& unreadable, const TNameState& state,
                bool fileLeftAlone)
{
    TSavedStateReport report;
    report.mKind = kNewsUnreadable;
    report.mFile = FileNameOf(path);
    report.mPath = unreadable;
    report.mError = state.mFolder ? EISDIR : state.mError;
    report.mUser = SavedStateUserName(geteuid());
    report.mFileLeftAlone = fileLeftAlone;
    TSavedStateLook look;
    look.path = unreadable;
    look.folder = FolderOf(unreadable);
    look.error = report.mError;
    look.self = geteuid();
    look.folderInPlace = state.mFolder;
    look.folderShut = state.mFolderShut;
    look.ownerKnown = state.mKnown;
    look.owner = state.mKnown ? state.mStat.st_uid : 0;
    report.mCause = SavedStateCauseSeen(kNewsUnreadable, look);
    report.mOwner = look.ownerName;
    TellSavedState("Could not read " + unreadable, report);
    TLockedRun run;
    run->mReports.push_back(report);
    if (fileLeftAlone)
    {
        TSavedStateLeftAlone left;
        left.mUnreadable = unreadable;
        left.mError = report.mError;
        struct stat st;
        left.mKnown = lstat(unreadable.c_str(), &st) == 0;
        left.mDevice = left.mKnown ? st.st_dev : 0;
        left.mInode = left.mKnown ? st.st_ino : 0;
        run->mLeftAlone[path] = left;
    }
}

// The read of this run that left the file alone, for the rest of the run. What the run holds
// did not come from the file, so it is never saved over whatever stands there now: a readable
// copy the player put in its place while the program ran (or the same file, mended in place)
// holds what the run never read, and the next start reads it.
bool LeftAlone(const std::string& path, TSavedStateLeftAlone* left)
{
    TLockedRun run;
    auto found = run->mLeftAlone.find(path);
    if (found == run->mLeftAlone.end())
        return false;
    *left = found->second;
    struct stat st;
    const bool there = lstat(left->mUnreadable.c_str(), &st) == 0;
    left->mChanged =
        there != left->mKnown || (there && (st.st_dev != left->mDevice || st.st_ino != left->mInode));
    if (!left->mChanged && there)
    {
        FILE* now = qfOpenRegularFile(left->mUnreadable.c_str(), "rb");
        left->mChanged = now != nullptr;
        if (now)
            fclose(now);
    }
    return true;
}

// Remembers a saved file read, for the look at whether its saves can replace it.
void NoteRead(const std::string& path)
{
    TLockedRun run;
    if (std::find(run->mReadSinceLook.begin(), run->mReadSinceLook.end(), path) == run->mReadSinceLook.end())
        run->mReadSinceLook.push_back(path);
}

// Copies the file's bytes into a new file of the name (which must not exist yet), synced: the
// way to keep them where the file system has no hard links. False, with errno, when it failed.
bool CopyInto(const std::string& path, const std::string& copy)
{
    FILE* in = qfOpenRegularFile(path.c_str(), "rb");
    if (!in)
        return false;
    const int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
    {
        const int error = errno;
        fclose(in);
        errno = error;
        return false;
    }
    bool ok = true;
    char buffer[65536];
    size_t got;
    while (ok && (got = fread(buffer, 1, sizeof buffer, in)) > 0)
    {
        for (size_t done = 0; ok && done < got;)
        {
            const ssize_t put = write(out, buffer + done, got - done);
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            if (ok)
                done += static_cast<size_t>(put);
        }
    }
    ok = ok && !ferror(in) && fsync(out) == 0;
    const int error = errno;
    ok = close(out) == 0 && ok;
    fclose(in);
    if (!ok)
    {
        unlink(copy.c_str());
        errno = error ? error : EIO;
    }
    return ok;
}

// Whether the two files hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b)
{
    FILE* one = qfOpenRegularFile(a.c_str(), "rb");
    FILE* two = one ? qfOpenRegularFile(b.c_str(), "rb") : nullptr;
    bool same = one && two;
    char left[65536], right[65536];
    while (same)
    {
        const size_t got = fread(left, 1, sizeof left, one);
        same = fread(right, 1, sizeof right, two) == got && memcmp(left, right, got) == 0 && !ferror(one) &&
               !ferror(two);
        if (got == 0)
            break;
    }
    if (one)
        fclose(one);
    if (two)
        fclose(two);
    return same;
}

// The copy already kept of the file's present bytes (a second link to them, or a copy of the
// same bytes, named NAME.damaged-...), or "": a run killed before its news reached the player,
// or one that finds a damaged file nothing could replace, finds the same bytes again, and they
// are kept once.
std::string KeptBefore(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::string();
    const std::string folder = FolderOf(path);
    const std::string prefix = FileNameOf(path) + ".damaged-";
    TDirectorySearch search(folder.c_str());
    str name;
    std::string same;
    while (search.GetNextFile(&name, nullptr))
    {
        if (strncmp(name.c_str(), prefix.c_str(), prefix.size()) != 0)
            continue;
        const std::string candidate = (folder == "/" ? "" : folder) + "/" + name.c_str();
        struct stat kept;
        if (lstat(candidate.c_str(), &kept) != 0 || !S_ISREG(kept.st_mode))
            continue;
        if (kept.st_dev == st.st_dev && kept.st_ino == st.st_ino)
            return candidate;
        if (same.empty() && kept.st_size == st.st_size && SameBytes(path, candidate))
            same = candidate;
    }
    return same;
}

// What is kept aside, for the lines: "the damaged" file, or one too large to be read.
std::string KeptWhat(const std::string& path, bool tooLarge, unsigned long long size)
{
    return tooLarge ? path + ", too large to be read (" + std::to_string(size) +
                          " bytes; saved files are read up to 64 MB),"
                    : "the damaged " + path;
}

// Keeps the file's present bytes as NAME.damaged-YYYYMMDD-HHMMSS without overwriting anything
// and without touching the file itself: a second link to them, or a copy where they cannot be
// linked (a file system without links, another user's file) (bytes an earlier run kept that way
// are not kept again). The kept copy's path, with its line; or "" with errno when they could not
// be kept, which the caller tells, since only it knows what is left as it is.
std::string KeepCopy(const std::string& path, bool tooLarge = false, unsigned long long size = 0)
{
    const std::string before = KeptBefore(path);
    if (!before.empty())
        return before;
    const std::string what = KeptWhat(path, tooLarge, size);
    char stamp[32] = "";
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local))
        strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n)
    {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        // Both fail when the name is taken, so no earlier copy is ever replaced.
        bool kept = link(path.c_str(), candidate.c_str()) == 0;
        if (!kept && errno != EEXIST)
            kept = CopyInto(path, candidate);
        if (kept)
        {
            SyncFolderOf(candidate);
            WriteDbg("Kept %s as %s", what.c_str(), candidate.c_str());
            return candidate;
        }
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

// The news of damaged bytes that could not be kept aside at a read (what: KeptWhat), and its
// line: the damaged file (or its backup, when the file was missing) is left as it is, and the run
// goes on with the backup's version when restored, else afresh. A report is left only when told.
TSavedStateReport NotKept(const std::string& path, const std::string& damaged, const std::string& what,
                          int error, bool restored, bool tooLarge, bool missing)
{
    TSavedStateReport report = ReportOn(path, restored, tooLarge);
    report.mKind = kNewsNotKept;
    report.mPath = damaged;
    report.mError = error;
    TSavedStateLook look;
    look.error = error;
    report.mCause = SavedStateCauseSeen(kNewsNotKept, look);
    report.mMissingBesideDamagedBackup = missing;
    TellSavedState("Could not keep " + what + " aside", report);
    return report;
}

void AddNotKeptReport(const TSavedStateReport& report, const std::string& path)
{
    TLockedRun run;
    run->mReports.push_back(report);
    run->mNotKept.insert(path);
}

// An atomic replace of a host path with the bytes (a new file is made when there is none).
TSaveResult ReplaceWith(const std::string& path, const void* data, size_t size)
{
    TDiskFileData out;
    if (!out.Open(str(path.c_str()), kFileWrite))
        return out.OpenFailure();
    // A short write marks the file as failed, so the commit reports it.
    if (size > 0)
        out.Write(data, static_cast<unsigned long>(size));
    return out.Commit();
}

TSaveResult ReplaceWith(const std::string& path, const std::string& bytes)
{
    return ReplaceWith(path, bytes.data(), bytes.size());
}

// Keeps the whole version a save replaces as the backup. A backup that cannot be read is left
// as it is; a damaged one is kept aside first (when it cannot be, it stays).
TSaveResult KeepAsBackup(const std::string& bakPath, const std::string& old, const TSavedStateCheck& isWhole)
{
    std::string backup;
    TNameState state;
    const eReadBytes read = ReadBytes(bakPath, backup, state);
    if (read == kBytesRead && backup == old)
        return TSaveResult::Saved(bakPath);
    if (read == kBytesUnread)
        return TSaveResult::Failed(TSaveResult::kLeftAlone, state.mError, bakPath);
    const bool damaged =
        (read == kBytesRead && !backup.empty() && !IsWhole(isWhole, backup)) || read == kBytesTooLarge;
    if (damaged && KeepCopy(bakPath, read == kBytesTooLarge, state.mSize).empty())
        return TSaveResult::Failed(TSaveResult::kKeepAside, errno, bakPath);
    return ReplaceWith(bakPath, old);
}
}  // namespace

std::string SavedStatePath(const str& name)
{
    const char* text = name.c_str();
    if (strncmp(text, "::", 2) == 0)
        return std::string(text + 2);
    str location = TFile::TranslateResource(name, false);
    if (location.length() == 0 || location.c_str()[0] == '@' || location.c_str()[0] == '&')
        return std::string();
    return std::string(location.c_str(), location.length());
}

TSavedStateRead ReadSavedState(const str& name, const TSavedStateCheck& isWhole)
{
    TSavedStateRead result;
    const std::string path = SavedStatePath(name);
    if (path.empty())
        return result;
    NoteRead(path);
    const std::string bakPath = path + ".bak";
    {
        // This read decides anew whether what the run holds came from the file.
        TLockedRun run;
        run->mLeftAlone.erase(path);
        run->mNotKept.erase(path);
    }
    std::string bytes;
    TNameState state;
    const eReadBytes read = ReadBytes(path, bytes, state);
    if (read == kBytesRead && IsWhole(isWhole, bytes))
    {
        result.mOutcome = kSavedStateRead;
        result.mBytes.swap(bytes);
        // A backup that is there but cannot be read is told: saves keep no new backup then.
        TNameState backupState;
        FILE* backup = qfOpenRegularFile(bakPath.c_str(), "rb");
        if (backup)
            fclose(backup);
        else if (Classify(bakPath, errno, backupState) == kBytesUnread)
            LeaveAlone(path, bakPath, backupState, false);
        return result;
    }
    // A file that cannot be read is no damaged file: nothing is kept, restored or replaced. Nor
    // can a folder under the name be kept aside or replaced.
    if (read == kBytesUnread || (read == kBytesStray && state.mFolder))
    {
        LeaveAlone(path, path, state, true);
        result.mOutcome = kSavedStateLeftAlone;
        return result;
    }
    // Nothing under the name (lost between the two steps of an older restore, or removed by
    // hand), or something that is no file of ours (a link to nothing, a pipe, a device, a link
    // to one): a whole backup is brought back in its place.
    const bool missing = read == kBytesMissing || read == kBytesStray;
    const bool tooLarge = read == kBytesTooLarge;
    std::string backup;
    TNameState backupState;
    const eReadBytes backupRead = ReadBytes(bakPath, backup, backupState);
    if (backupRead == kBytesUnread)
    {
        // Its backup may be the only whole version: both stay as they are until it is mended.
        LeaveAlone(path, bakPath, backupState, true);
        result.mOutcome = kSavedStateLeftAlone;
        return result;
    }

    // The damaged bytes are kept first (an empty file holds nothing to keep), and the file
    // stays in place until the backup replaces it in one step.
    const bool keep = !missing && !(read == kBytesRead && bytes.empty());
    const bool backupWhole = backupRead == kBytesRead && IsWhole(isWhole, backup);
    if (keep)
    {
        result.mDamagedCopy = KeepCopy(path, tooLarge, state.mSize);
        if (result.mDamagedCopy.empty())
        {
            // Bytes that could not be kept may be the newest a hand could mend: the file and its
            // backup stay as they are, and a save replaces the file only once they are kept.
            const int error = errno;
            AddNotKeptReport(NotKept(path, path, KeptWhat(path, tooLarge, state.mSize), error, backupWhole,
                                     tooLarge, false),
                             path);
            result.mOutcome = backupWhole ? kSavedStateNotKept : kSavedStateLost;
            if (backupWhole)
                result.mBytes.swap(backup);
            return result;
        }
    }

    if (backupWhole)
    {
        // The run goes on with the backup's version, which takes the file's place where it can;
        // where it cannot (the file marked immutable, another user's in an owners-only folder),
        // what stands there stays as it is, its bytes kept, and the news says so.
        const TSaveResult put = ReplaceWith(path, backup);
        if (!put.Ok())
            WriteDbg("Could not put the backup of %s back in place: %s", path.c_str(),
                     put.Describe().c_str());
        else
            WriteDbg("Restored %s from its backup%s", path.c_str(), missing ? " (the file was missing)" : "");
        result.mOutcome = kSavedStateRestored;
        result.mBytes.swap(backup);
        TSavedStateReport report = ReportOn(path, true, tooLarge);
        report.mDamagedCopy = result.mDamagedCopy;
        report.mNotReplaced = !put.Ok();
        report.mError = put.mError;
        TLockedRun run;
        run->mReports.push_back(report);
        return result;
    }
    // No whole backup. A damaged one is kept aside as the file is, and stays in place until a
    // save replaces it: beside a missing file it is told at every start until then.
    const bool backupDamaged = (backupRead == kBytesRead && !backup.empty()) || backupRead == kBytesTooLarge;
    std::string backupCopy;
    if (backupDamaged)
    {
        backupCopy = KeepCopy(bakPath, backupRead == kBytesTooLarge, backupState.mSize);
        if (backupCopy.empty())
        {
            const int error = errno;
            const TSavedStateReport notKept =
                NotKept(path, bakPath, KeptWhat(bakPath, backupRead == kBytesTooLarge, backupState.mSize),
                        error, false, false, !keep);
            if (!keep)
            {
                result.mOutcome = kSavedStateLost;
                AddNotKeptReport(notKept, path);
                return result;
            }
        }
    }
    if (keep)
    {
        // No backup to bring back: the kept copy holds the bytes, and the file goes, so that
        // the next start begins afresh instead of keeping another copy of the same bytes.
        if (!result.mDamagedCopy.empty() && unlink(path.c_str()) == 0)
            SyncFolderOf(path);
        result.mOutcome = kSavedStateLost;
        AddReport(path, false, tooLarge, result.mDamagedCopy, backupCopy);
    }
    else if (backupDamaged)
    {
        result.mOutcome = kSavedStateLost;
        AddReport(path, false, false, std::string(), backupCopy, true);
    }
    return result;
}

TSaveResult WriteSavedState(const str& name, const void* data, size_t size, const TSavedStateCheck& isWhole)
{
    const std::string path = SavedStatePath(name);
    if (path.empty() || (!data && size > 0))
        return TSaveResult::Failed(TSaveResult::kNoFile, 0, name.c_str());
    {
        TLockedRun run;
        if (run->mMeasured)
        {
            (*run->mMeasured)[path] = size;
            return TSaveResult::Failed(TSaveResult::kNoContent, 0, path);
        }
    }
    // What nobody could read is never replaced: not the file a read left alone, nor its backup,
    // nor a file that cannot be read now.
    TSavedStateLeftAlone left;
    if (LeftAlone(path, &left))
    {
        TSaveResult refused = TSaveResult::Failed(TSaveResult::kLeftAlone, left.mError, left.mUnreadable);
        refused.mChangedSinceRead = left.mChanged;
        return refused;
    }
    std::string old;
    TNameState state;
    TSaveResult backupKept;
    const eReadBytes read = ReadBytes(path, old, state);
    if (read == kBytesUnread)
        return TSaveResult::Failed(TSaveResult::kLeftAlone, state.mError, path);
    const bool whole = read == kBytesRead && IsWhole(isWhole, old);
    if (!whole && ((read == kBytesRead && !old.empty()) || read == kBytesTooLarge))
    {
        // Damaged since it was read: its bytes are kept; the older backup stays. The rename
        // of the save below is what replaces the file, never before they are kept.
        if (KeepCopy(path, read == kBytesTooLarge, state.mSize).empty())
            return TSaveResult::Failed(TSaveResult::kKeepAside, errno, path);
    }
    // The new version first, whole and synced in its temporary file beside the file: a save that
    // cannot land there (no room for it, a folder it cannot write) fails before anything has
    // changed. A file-layer name goes through the file layer, which also makes the missing
    // folders of the user's; a host path is written as it is.
    const bool host = strncmp(name.c_str(), "::", 2) == 0;
    TFile out;
    TDiskFileData direct;
    const bool opened = host ? direct.Open(str(path.c_str()), kFileWrite) : out.Open(name, kFileWrite);
    if (opened && size > 0)
        host ? direct.Write(data, static_cast<unsigned long>(size))
             : out.Write(data, static_cast<unsigned long>(size));
    auto commit = [&] { return host ? (opened ? direct.Commit() : direct.OpenFailure()) : out.Commit(); };
    if (!opened || !(host ? direct.Ready() : out.Ready()))
        return commit();
    if (whole)
    {
        // The backup turns only once the new version is sure to take the file's place: what would
        // refuse its rename over the file (a mark on the file or its folder, another user's file
        // in a folder that lets only owners replace it) leaves the file and its backup as they are.
        if (SavedStateRenameRefused(path))
        {
            host ? direct.Discard() : out.Discard();
            return TSaveResult::Failed(TSaveResult::kRename, EPERM, path);
        }
        backupKept = KeepAsBackup(path + ".bak", old, isWhole);
    }
    const TSaveResult saved = commit();
    // The save went on without a fresh backup: the file it replaced was whole. When the save
    // itself failed, its own line (the caller's) tells the one thing lost.
    if (!backupKept.Ok() && saved.Ok())
        WriteDbg("Could not keep the backup of %s: %s", path.c_str(), backupKept.Describe().c_str());
    return saved;
}

std::map<std::string, size_t> MeasureSavedState(const std::function<void()>& saves)
{
    std::map<std::string, size_t> measured;
    {
        TLockedRun run;
        run->mMeasured = &measured;
    }
    saves();
    TLockedRun run;
    run->mMeasured = nullptr;
    return measured;
}

std::vector<TSavedStateReport> TakeSavedStateReports()
{
    TLockedRun run;
    std::vector<TSavedStateReport> reports;
    reports.swap(run->mReports);
    return reports;
}

int RemoveInterruptedSaves(const std::string& extraFolder)
{
    int removed = 0;
    for (const str* dir : {&TFile::mUserDir, &TFile::mCommonDir})
        if (dir->length() > 0)
            removed += TDiskFileData::RemoveStaleTemporaries(std::string(dir->c_str()));
    if (!extraFolder.empty())
        removed += TDiskFileData::RemoveStaleTemporaries(extraFolder);
    return removed;
}

TSavedStateRunHolder::TSavedStateRunHolder() : mRun(new TSavedStateRun())
{
}

TSavedStateRunHolder::~TSavedStateRunHolder() = default;
