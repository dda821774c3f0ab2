// The lock that keeps a second copy of the program off a save folder while one runs on it, for
// the rest of the run: each copy saves its own state when it ends, so two on one folder would save
// over each other's progress. The folder itself is locked (flock on the folder, opened read-only,
// so a read-only spelling of it, a read-only bind mount say, meets the same lock), so whatever
// stands under any name in it (a pipe, a link, another user's file) never lets a second copy in;
// the lock file in it (kSaveFolderLockName) is made when missing and locked too, where it is a
// plain file that opens (older copies of the program lock only that file), and never opened
// through a link. A file beside the folder (".<name>.lock" in the folder above it, this user's own
// plain file, made when missing) is locked as well, so that a copy started on a folder made anew
// under the name of one moved away while a copy runs on it meets that copy's lock. The locks go with the process, so one left by a copy that was killed never
// stops a start; they are the process's own, taken before anything of the run is made and held
// after it went. A missing folder is made first (private to the user, 0700), as the first save
// would make it.
#pragma once

#include <string>

enum eSaveFolderLock
{
    kSaveFolderLocked,   // this process holds the lock until it ends (or ReleaseSaveFolder)
    kSaveFolderInUse,    // another running process holds it: nothing was made or changed
    kSaveFolderUnlocked  // no lock could be had (no folder, one that cannot be opened without a
                         // lock file, no locks there)
};
constexpr const char* kSaveFolderLockName = ".lock";
// Takes the lock of the folder; on kSaveFolderUnlocked, why says what failed.
eSaveFolderLock LockSaveFolder(const std::string& folder, std::string* why = nullptr);
// Lets the lock go (the end of the process does it too).
void ReleaseSaveFolder();
