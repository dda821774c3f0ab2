// Saved state: the files the program writes and reads back later (settings, player progress,
// stores of scores and medals, statistics). Every reader and writer of such a file goes through
// the two functions below, so a crash or a damaged file never loses what was saved before:
// - a save replaces the file atomically (file.h) and first keeps the version it replaces, when
//   that version is whole, as NAME.bak; the rename of the new version is what replaces the old
//   one: nothing is removed before it. A damaged NAME.bak is kept aside (below) before a save
//   replaces it;
// - a read checks that the bytes are a whole version of the file. When a file that exists and is
//   not empty is not (a file of more than 64 MB is never read and counts as not whole), its
//   bytes are kept as NAME.damaged-YYYYMMDD-HHMMSS (local time; a name already taken gets "-2",
//   "-3"... so nothing is ever overwritten) by a second link to them (or a copy), and only then
//   does a whole NAME.bak take its place, by one rename over it. At every moment the damaged
//   file or the restored one is there beside the backup. Bytes that cannot be kept (no room for
//   the copy of a file that cannot be linked, another user's say) are never replaced: the file
//   and its backup stay as they are, the run goes on with the backup's whole version (or afresh),
//   and a save replaces the file only once its bytes are kept. A whole NAME.bak beside a missing file
//   is restored the same way, and so is one beside anything else that stands under the name (a
//   link to nothing or to something that is no plain file, a pipe, a socket, a device): that
//   thing is replaced, never written through. Without a whole backup, a damaged one is kept
//   aside too (it stays in place until a save replaces it), and it is told at every start that
//   finds it beside a missing file: a run killed before it could tell still tells the next time.
//   Bytes already kept aside (the same file, by a second link) are not kept again;
// - a file that is there but cannot be read (another user's, one without read permission, an
//   input error, a folder that does not let the program in) is not damaged: it is left as it is,
//   and so is its backup. When the file itself (or, beside a damaged or missing file, its backup)
//   cannot be read, or a folder stands under its name, no save of this run replaces the file or
//   its backup, whatever stands under their names later in the run (a readable copy put there
//   is read at the next start, never saved over with a state that did not come from it); when
//   only the backup cannot be read, saves go on but keep no new backup;
// - a file that can be read but that a save could not replace (a read-only disk, a file marked
//   immutable, another user's file in a folder that lets only owners replace files, a folder
//   the program cannot write, a full disk) is read as usual; the look after the reads tells it
//   (CheckSavedStateWritable), and each save tries again, so one mended meanwhile is saved.
// Each such event leaves a report for the program to show the player, and one line on the
// standard error.
// What the reads of a run remember for the rest of it (the reports not handed over yet, the files
// left alone, the damaged files whose bytes could not be kept, the files read since the last look)
// is the run's, held by the foundation's context (foundationcontext.h): a program reads and saves
// these files while one lives, and a new one starts with nothing remembered.
// The save folder also holds the lock of the running program (folderlock.h), so that two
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
    kSavedStateNotKept,   // the file was damaged and its bytes could not be kept aside: it stays
                          // as it is, and the whole version read is its backup's
    kSavedStateLost,      // the file was damaged (or missing beside a damaged backup) and no
                          // backup was whole: start fresh
    kSavedStateLeftAlone  // the file (or, beside a damaged or missing file, its backup) could
                          // not be read, or a folder stands under its name: both are left as
                          // they are, nothing was read and no save of this run replaces them
};

struct TSavedStateRead
{
    eSavedStateOutcome mOutcome = kSavedStateMissing;
    std::string mBytes;        // the whole version read; empty when there is none
    std::string mDamagedCopy;  // host path of the damaged bytes kept aside, or empty
};

// Why a saved file (or its backup) that is there could not be read.
enum eSavedStateUnreadable
{
    kReadable,          // nothing: the report is of a restored or lost file
    kOtherUsersFile,    // it belongs to another user, who did not let this one read it
    kNoReadPermission,  // it is this user's, but its permissions do not let it be read
    kFolderShut,        // the folder that holds it does not let this user in
    kReadFailed,        // opening or reading it failed (an input/output error)
    kFolderInTheWay     // a folder stands under the file's name
};

// Why a save cannot replace a saved file now (or make it), as far as can be seen without trying
// one: each stops every save of the file until it is mended, and leaves the old file whole.
enum eSavedStateUnwritable
{
    kWritable,            // nothing is seen in the way
    kReadOnlyDisk,        // its folder is on a file system mounted read-only (EROFS)
    kUnchangeableFile,    // the file is marked immutable or append-only (EPERM)
    kUnchangeableFolder,  // its folder is marked immutable or append-only (EPERM)
    kOwnersOnlyFolder,    // another user's file, in a folder that lets only a file's owner replace
                          // it (the sticky bit) and is not this user's (EPERM)
    kFolderNotWritable,   // its folder does not let this user make files in it (EACCES)
    kDiskFull             // the disk that holds it has no room for a new version (ENOSPC)
};

// One restored, lost, unreadable or unwritable file, for the message the player sees.
struct TSavedStateReport
{
    std::string mFile;         // the file name without its folder, e.g. "profiles.xml"
    bool mRestored = false;    // true: from its backup; false: progress starts fresh
    bool mTooLarge = false;    // the file was not read because it was larger than any of ours
    std::string mDamagedCopy;  // host path of the kept copy, or empty
    std::string mBackupCopy;   // host path of the damaged backup's kept copy, or empty
    // The file was not there (or empty, or something else stood under its name) and its backup
    // was damaged: that is what was lost, and mBackupCopy holds the backup's bytes.
    bool mMissingBesideDamagedBackup = false;
    // The host path of the damaged file (or, beside a missing file, of its damaged backup) whose
    // bytes could not be kept aside, and mError says why; empty when they were. It is left as it
    // is with its backup, and no save replaces it before its bytes are kept; mRestored tells
    // whether the run goes on with the backup's version.
    std::string mNotKept;

    // A file that could not be read (mUnreadable is not kReadable): the host path of the one that
    // could not be read (the file, or its backup), the errno, and the user names that tell how
    // to mend it. Both the file and its backup are left as they are.
    eSavedStateUnreadable mUnreadable = kReadable;
    std::string mUnreadablePath;
    int mError = 0;
    std::string mOwner;  // kOtherUsersFile: the user it belongs to (a name, or "user <id>")
    std::string mUser;   // the user the program runs as (a name, or "user <id>")
    // True when the file itself is not read and not saved this run (it, or its backup beside a
    // damaged or missing file, could not be read); false when only its backup could not be read
    // and the file was read (its saves go on, without a new backup).
    bool mFileLeftAlone = false;

    // A file that a save cannot replace now (mUnwritable is not kWritable): its host path, with
    // mError the errno its saves meet, mOwner (kOwnersOnlyFolder: the file's owner) and mUser as
    // above. The file was read as usual; what stands in the way may be mended while the program
    // runs, and each save tries again.
    eSavedStateUnwritable mUnwritable = kWritable;
    std::string mUnwritablePath;
};

TSavedStateRead ReadSavedState(const str& name, const TSavedStateCheck& isWhole);
// Writes the bytes in place of the file, keeping the replaced version as NAME.bak when it is
// whole (a damaged one is moved aside instead, and the older backup stays). On failure the old
// file stays and the result says which step failed and why; reporting it is the caller's part.
// A file left alone by a read of this run (see above), or one that cannot be read now, is not
// replaced: the result is a kLeftAlone failure. Nor is a damaged file whose bytes cannot be kept
// aside: a kKeepAside failure.
TSaveResult WriteSavedState(const str& name, const void* data, size_t size, const TSavedStateCheck& isWhole);

// Hands over (and forgets) the reports of the reads so far, in the order they happened.
std::vector<TSavedStateReport> TakeSavedStateReports();

// Why a save cannot replace the saved file at the host path now: a report of the file whose
// mUnwritable is kWritable when nothing is seen in the way (nor when its folder is not there
// yet: the first save makes it). error, the errno of a save of it that failed (0: none), narrows
// the look to what gives that error; a full or read-only disk is taken from it as it is.
TSavedStateReport SavedStateUnwritable(const std::string& path, int error = 0);
// Looks at each file read since the last look (those left alone aside, which are told already):
// one that a save could not replace now gets a report, in the order they were read, and one
// line that says which, why and what mends it.
void CheckSavedStateWritable();

// The host path of a saved-state name, or "" when it names no disk file.
std::string SavedStatePath(const str& name);
// Removes the temporary files of interrupted saves from the user and common folders and from
// the extra folder when one is given; returns how many were removed.
int RemoveInterruptedSaves(const std::string& extraFolder = std::string());
