// Saved-state files: atomic saves keeping a whole backup, reads that keep damaged files aside
// and restore their backup, and the lock of the save folder.
#include "foundation/savedstate.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/filesafety.h"

namespace
{
// Saved-state files are small; anything larger is not one of ours.
const size_t kMaxSavedState = 64u * 1024u * 1024u;

std::mutex gReportsLock;
std::vector<TSavedStateReport> gReports;

// The descriptor of the save folder's lock file while this process holds its lock.
int gFolderLock = -1;

void AddReport(const std::string& path, bool restored, bool tooLarge, const std::string& damagedCopy)
{
    TSavedStateReport report;
    size_t slash = path.rfind('/');
    report.mFile = slash == std::string::npos ? path : path.substr(slash + 1);
    report.mRestored = restored;
    report.mTooLarge = tooLarge;
    report.mDamagedCopy = damagedCopy;
    std::lock_guard<std::mutex> lock(gReportsLock);
    gReports.push_back(report);
}

enum eReadBytes
{
    kBytesRead,      // the whole file is in out
    kBytesAbsent,    // no file of that name, or something that is no plain file (a pipe, a device)
    kBytesTooLarge,  // a plain file larger than any saved file of ours: not read
    kBytesUnread     // a plain file that could not be read (no permission, an input error)
};

// The file's bytes, read whole; the size of a file too large to read goes to tooLargeSize.
eReadBytes ReadBytes(const std::string& path, std::string& out, unsigned long long* tooLargeSize = nullptr)
{
    out.clear();
    // Never blocks: a named pipe or a device under a saved file's name is not one of ours.
    FILE* file = qfOpenRegularFile(path.c_str(), "rb");
    if (!file)
    {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return kBytesAbsent;
        if (static_cast<unsigned long long>(st.st_size) > kMaxSavedState)
        {
            if (tooLargeSize)
                *tooLargeSize = static_cast<unsigned long long>(st.st_size);
            return kBytesTooLarge;
        }
        return kBytesUnread;
    }
    eReadBytes result = kBytesRead;
    struct stat st;
    if (fstat(fileno(file), &st) != 0)
        result = kBytesUnread;
    else if (static_cast<unsigned long long>(st.st_size) > kMaxSavedState)
    {
        result = kBytesTooLarge;
        if (tooLargeSize)
            *tooLargeSize = static_cast<unsigned long long>(st.st_size);
    }
    else
    {
        char buffer[65536];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, file)) > 0 && out.size() <= kMaxSavedState)
            out.append(buffer, got);
        if (ferror(file))
            result = kBytesUnread;
        else if (out.size() > kMaxSavedState)
        {
            // It grew while it was read.
            result = kBytesTooLarge;
            if (tooLargeSize)
                *tooLargeSize = out.size();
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

// Keeps the file's present bytes as NAME.damaged-YYYYMMDD-HHMMSS without overwriting anything
// and without touching the file itself: a second link to them, or a copy where the file system
// has no links. The kept copy's path, or "" when they could not be kept. The line written says
// what was kept: "the damaged" file, or one too large to be read.
std::string KeepCopy(const std::string& path, bool tooLarge = false, unsigned long long size = 0)
{
    const std::string what = tooLarge ? path + ", too large to be read (" + std::to_string(size) +
                                            " bytes; saved files are read up to 64 MB),"
                                      : "the damaged " + path;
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
    WriteDbg("Could not keep %s aside: %s", what.c_str(), strerror(errno));
    return std::string();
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

// Makes the folder and the missing folders above it, private to the user (as a first save
// makes them). False, with errno, when it is still not a folder.
bool MakeFolder(const std::string& folder)
{
    qfMakeFoldersAbove(folder);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    if (stat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
    {
        errno = ENOTDIR;
        return false;
    }
    return true;
}
}  // namespace

void SyncFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".")
                         : slash == 0               ? std::string("/")
                                                    : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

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
    const std::string bakPath = path + ".bak";
    std::string bytes;
    unsigned long long size = 0;
    const eReadBytes read = ReadBytes(path, bytes, &size);
    if (read == kBytesRead && IsWhole(isWhole, bytes))
    {
        result.mOutcome = kSavedStateRead;
        result.mBytes.swap(bytes);
        return result;
    }
    bool missing = false;
    if (read == kBytesAbsent)
    {
        // Something that is not a plain file of ours (a pipe, a device, a link to one) is left
        // alone. A file that is not there at all may have been lost between the two steps of
        // an older restore, or removed by hand: its whole backup is brought back.
        struct stat st;
        missing = lstat(path.c_str(), &st) != 0 && errno == ENOENT;
        if (!missing)
            return result;
    }
    const bool tooLarge = read == kBytesTooLarge;

    // The damaged bytes are kept first (an empty file holds nothing to keep), and the file
    // stays in place until the backup replaces it in one step.
    const bool keep = !missing && !(read == kBytesRead && bytes.empty());
    if (keep)
        result.mDamagedCopy = KeepCopy(path, tooLarge, size);

    std::string backup;
    if (ReadBytes(bakPath, backup) == kBytesRead && IsWhole(isWhole, backup))
    {
        const TSaveResult put = ReplaceWith(path, backup);
        if (!put.Ok())
            WriteDbg("Could not put the backup of %s back in place: %s", path.c_str(),
                     put.Describe().c_str());
        else
            WriteDbg("Restored %s from its backup%s", path.c_str(), missing ? " (the file was missing)" : "");
        result.mOutcome = kSavedStateRestored;
        result.mBytes.swap(backup);
        AddReport(path, true, tooLarge, result.mDamagedCopy);
        return result;
    }
    if (keep)
    {
        // No backup to bring back: the kept copy holds the bytes, and the file goes, so that
        // the next start begins afresh instead of keeping another copy of the same bytes.
        if (!result.mDamagedCopy.empty() && unlink(path.c_str()) == 0)
            SyncFolderOf(path);
        result.mOutcome = kSavedStateLost;
        AddReport(path, false, tooLarge, result.mDamagedCopy);
    }
    return result;
}

TSaveResult WriteSavedState(const str& name, const void* data, size_t size, const TSavedStateCheck& isWhole)
{
    const std::string path = SavedStatePath(name);
    if (path.empty() || (!data && size > 0))
        return TSaveResult::Failed(TSaveResult::kNoFile, 0, name.c_str());
    std::string old;
    TSaveResult backupKept;
    unsigned long long oldSize = 0;
    const eReadBytes read = ReadBytes(path, old, &oldSize);
    if (read == kBytesRead && IsWhole(isWhole, old))
    {
        std::string backup;
        const std::string bakPath = path + ".bak";
        if (!(ReadBytes(bakPath, backup) == kBytesRead && backup == old))
            backupKept = ReplaceWith(bakPath, old);
    }
    else if ((read == kBytesRead && !old.empty()) || read == kBytesTooLarge || read == kBytesUnread)
    {
        // Damaged since it was read: its bytes are kept; the older backup stays. The rename
        // of the save below is what replaces the file.
        KeepCopy(path, read == kBytesTooLarge, oldSize);
    }
    TSaveResult saved;
    if (strncmp(name.c_str(), "::", 2) == 0)
        saved = ReplaceWith(path, data, size);
    else
    {
        // Through the file layer's own name, which also makes missing folders of the user's.
        TFile out;
        if (out.Open(name, kFileWrite) && size > 0)
            out.Write(data, static_cast<unsigned long>(size));
        saved = out.Commit();
    }
    // The save went on without a fresh backup: the file it replaced was whole. When the save
    // itself failed, its own line (the caller's) tells the one thing lost.
    if (!backupKept.Ok() && saved.Ok())
        WriteDbg("Could not keep the backup of %s: %s", path.c_str(), backupKept.Describe().c_str());
    return saved;
}

std::vector<TSavedStateReport> TakeSavedStateReports()
{
    std::lock_guard<std::mutex> lock(gReportsLock);
    std::vector<TSavedStateReport> reports;
    reports.swap(gReports);
    return reports;
}

eSaveFolderLock LockSaveFolder(const std::string& folder, std::string* why)
{
    auto unlocked = [why](const std::string& reason)
    {
        if (why)
            *why = reason;
        return kSaveFolderUnlocked;
    };
    if (folder.empty())
        return unlocked("there is no save folder");
    if (gFolderLock >= 0)
        ReleaseSaveFolder();
    // The folder exists (and is ours) before a second copy could find it in use; a copy that
    // finds it in use has made nothing.
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 && !MakeFolder(folder))
        return unlocked(std::string("the folder could not be made: ") + strerror(errno));
    const std::string path = folder + "/" + kSaveFolderLockName;
    // Never a link (which could make a file elsewhere) nor anything but a plain file; a lock
    // file made earlier in a folder that is read-only now is still locked, read-only.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | flags, 0600);
    int error = errno;
    if (fd < 0 && (error == EACCES || error == EROFS || error == EPERM))
    {
        fd = open(path.c_str(), O_RDONLY | flags);
        // No lock file to open either: why none could be made is the news.
        if (fd < 0 && errno != ENOENT)
            error = errno;
    }
    if (fd < 0)
        return unlocked(path + ": " + strerror(error));
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return unlocked(path + " is not a plain file");
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return kSaveFolderInUse;
        return unlocked(path + ": " + strerror(error));
    }
    gFolderLock = fd;
    return kSaveFolderLocked;
}

void ReleaseSaveFolder()
{
    if (gFolderLock < 0)
        return;
    close(gFolderLock);
    gFolderLock = -1;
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
