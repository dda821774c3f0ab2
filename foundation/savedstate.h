// Saved state: the files the program writes and reads back later (settings, player progress,
// stores of scores and medals, statistics). Every reader and writer of such a file goes through
// the two functions below, so a crash or a damaged file never loses what was saved before:
// - a save replaces the file atomically (file.h) and first keeps the version it replaces, when
//   that version is whole, as NAME.bak; the rename of the new version is what replaces the old
//   one: nothing is removed before it;
// - a read checks that the bytes are a whole version of the file. When a file that exists and is
//   not empty is not (a file of more than 64 MB is never read and counts as not whole), its
//   bytes are kept as NAME.damaged-YYYYMMDD-HHMMSS (local time; a name already taken gets "-2",
//   "-3"... so nothing is ever overwritten) by a second link to them (or a copy), and only then
//   does a whole NAME.bak take its place, by one rename over it. At every moment the damaged
//   file or the restored one is there beside the backup. A whole NAME.bak beside a missing file
//   is restored the same way. Each such event leaves a report for the program to show the
//   player.
// The save folder also holds the lock of the running program (LockSaveFolder), so that two
// copies of it never save over each other's progress.
// Names are file-layer names: "user:..." and "common:..." files, or "::" + a host path.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "foundation/saveresult.h"
#include "foundation/str.h"

// Whether the bytes are a whole version of the file (for XML: TXmlNode::IsWholeDocument).
typedef std::function<bool(const char* data, size_t size)> TSavedStateCheck;

enum eSavedStateOutcome
{
    kSavedStateMissing,   // no file (or an empty one and no usable backup): start fresh
    kSavedStateRead,      // the file was whole
    kSavedStateRestored,  // the file was damaged or empty; its backup was whole and took its place
    kSavedStateLost       // the file was damaged and no backup was whole: start fresh
};

struct TSavedStateRead
{
    eSavedStateOutcome mOutcome = kSavedStateMissing;
    std::string mBytes;        // the whole version read; empty when there is none
    std::string mDamagedCopy;  // host path of the damaged bytes kept aside, or empty
};

// One restored or lost file, for the message the player sees.
struct TSavedStateReport
{
    std::string mFile;         // the file name without its folder, e.g. "profiles.xml"
    bool mRestored = false;    // true: from its backup; false: progress starts fresh
    bool mTooLarge = false;    // the file was not read because it was larger than any of ours
    std::string mDamagedCopy;  // host path of the kept copy, or empty
};

TSavedStateRead ReadSavedState(const str& name, const TSavedStateCheck& isWhole);
// Writes the bytes in place of the file, keeping the replaced version as NAME.bak when it is
// whole (a damaged one is moved aside instead, and the older backup stays). On failure the old
// file stays and the result says which step failed and why; reporting it is the caller's part.
TSaveResult WriteSavedState(const str& name, const void* data, size_t size, const TSavedStateCheck& isWhole);

// Hands over (and forgets) the reports of the reads so far, in the order they happened.
std::vector<TSavedStateReport> TakeSavedStateReports();

// The host path of a saved-state name, or "" when it names no disk file.
std::string SavedStatePath(const str& name);
// Removes the temporary files of interrupted saves from the user and common folders and from
// the extra folder when one is given; returns how many were removed.
int RemoveInterruptedSaves(const std::string& extraFolder = std::string());

// The lock that keeps a second copy of the program off a save folder while one runs on it: a
// lock file in the folder (kSaveFolderLockName), locked for the rest of the run. The lock goes
// with the process, so one left by a copy that was killed never stops a start. A missing folder
// is made first (private to the user, 0700), as the first save would make it.
enum eSaveFolderLock
{
    kSaveFolderLocked,   // this process holds the lock until it ends (or ReleaseSaveFolder)
    kSaveFolderInUse,    // another running process holds it: nothing was made or changed
    kSaveFolderUnlocked  // no lock could be had (no folder, a read-only one, no locks there)
};
constexpr const char* kSaveFolderLockName = ".lock";
// Takes the lock of the folder; on kSaveFolderUnlocked, why says what failed.
eSaveFolderLock LockSaveFolder(const std::string& folder, std::string* why = nullptr);
// Lets the lock go (the end of the process does it too).
void ReleaseSaveFolder();

// Makes a rename in the folder that holds path durable: without it a crash soon after a save
// can bring back the old name's contents, or neither.
void SyncFolderOf(const std::string& path);
