// The save folder's lock: the folder itself and its lock file, held with flock for the rest of
// the run.
#include "foundation/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/file.h"
#include "foundation/filesafety.h"

namespace
{
// The save folder, its lock file and the lock beside it while this process holds their locks
// (-1 when not).
int gFolderLock = -1;
int gLockFile = -1;
int gBesideLock = -1;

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

// Opens the lock file, never through a link and never anything but a plain file (a pipe, a
// device or a socket there is not opened at all); made when missing, private to the user. A
// lock file in a folder that is read-only now opens read-only. -1 when it could not be opened,
// with why.
int OpenLockFile(const std::string& path, std::string* why)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    {
        *why = path + " is not a plain file";
        return -1;
    }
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
    {
        *why = path + ": " + strerror(error);
        return -1;
    }
    // Checked again on what was opened: the name may have been replaced in between.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        *why = path + " is not a plain file";
        return -1;
    }
    return fd;
}
// Locks the file beside the folder (".<name>.lock" in the folder above it), which stays where it
// is when the folder is moved away and made again under its name: a copy started on the new one
// meets the lock of the copy that runs on the moved one. Only a plain file of this user's own
// counts (made when missing): one of another user's, in a shared folder, could be held to keep
// the game from starting, so it is left alone, as is a folder above that cannot be written. True
// unless another process holds it.
bool LockBeside(const std::string& folder)
{
    const std::string name = FileNameOf(folder);
    if (name.empty() || name == "." || name == "..")
        return true;
    const std::string path = FolderOf(folder) + "/." + name + ".lock";
    std::string why;
    const int fd = OpenLockFile(path, &why);
    if (fd < 0)
        return true;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid())
    {
        close(fd);
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
    {
        gBesideLock = fd;
        return true;
    }
    const int error = errno;
    close(fd);
    return error != EWOULDBLOCK;
}
}  // namespace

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
    ReleaseSaveFolder();
    // The folder exists (and is ours) before a second copy could find it in use; a copy that
    // finds it in use has made nothing.
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 && !MakeFolder(folder))
        return unlocked(std::string("the folder could not be made: ") + strerror(errno));
    std::string reasons;
    auto reason = [&reasons](const std::string& text) { reasons += (reasons.empty() ? "" : "; ") + text; };
    // The folder itself: no name in it can stand in the way. A lock needs no more than the folder
    // opened for reading, so a copy that reaches it by a spelling it cannot write (a read-only
    // bind mount, a folder whose permissions were taken away) meets the same lock as one that
    // can. Two copies that meet at the same moment both ask for this one lock, and one gets it.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        reason(folder + ": " + strerror(errno));
    else if (flock(folderFd, LOCK_EX | LOCK_NB) == 0)
        gFolderLock = folderFd;
    else
    {
        const int error = errno;
        close(folderFd);
        if (error == EWOULDBLOCK)
            return kSaveFolderInUse;
        reason(folder + ": " + strerror(error));
    }
    // The lock file, which older copies of the program lock (and the only lock to be had in a
    // folder that cannot be opened): whatever else stands under its name is left as it is.
    std::string fileWhy;
    const int fd = OpenLockFile(folder + "/" + kSaveFolderLockName, &fileWhy);
    if (fd >= 0)
    {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            gLockFile = fd;
        else
        {
            const int error = errno;
            close(fd);
            if (error == EWOULDBLOCK)
            {
                ReleaseSaveFolder();
                return kSaveFolderInUse;
            }
            fileWhy = folder + "/" + kSaveFolderLockName + ": " + strerror(error);
        }
    }
    if (!LockBeside(folder))
    {
        ReleaseSaveFolder();
        return kSaveFolderInUse;
    }
    if (gFolderLock >= 0 || gLockFile >= 0)
        return kSaveFolderLocked;
    reason(fileWhy);
    return unlocked(reasons);
}

void ReleaseSaveFolder()
{
    for (int* fd : {&gFolderLock, &gLockFile, &gBesideLock})
    {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}
