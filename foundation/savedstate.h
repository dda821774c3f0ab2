// Saved state: the files the program writes and reads back later (settings, player progress,
// stores of scores and medals, statistics). Every reader and writer of such a file goes through
// the two functions below, so a crash or a damaged file never loses what was saved before:
// - a save replaces the file atomically (file.h) and keeps the version it replaces, when that
//   version is whole, as NAME.bak, once its new version is written and nothing seen would refuse
//   it the file's place; the rename of the new version is what replaces the old one: nothing is
//   removed before it. A damaged NAME.bak is kept aside (below) before a save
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
//   (CheckSavedStateWritable, savedstatecauses.h), and each save tries again, so one mended
//   meanwhile is saved.
// Each such event leaves a report for the program to show the player, which says what happened
// and why (savedstatecauses.h), and one line on the standard error in the same words.
// A new cause is one row of the causes' table: its name in savedstatecauses.h, its row in
// savedstatecauses.cpp (its kind, how it is seen, the keys of its words), its words in
// tools/levelgen/levelgen.py (which writes them into assets/strings.xml, where the line on the
// standard error and the notice both take them), and a test of it; docs/running.md and the
// manual page list what the player may be told.
// What the reads of a run remember for the rest of it (the reports not handed over yet, the files
// left alone, the damaged files whose bytes could not be kept, the files read since the last look)
// is the run's, held by the foundation's context (foundationcontext.h) and known only to these
// files (savedstaterun.h): a program reads and saves these files while one lives, and a new one
// starts with nothing remembered.
// The save folder also holds the lock of the running program (folderlock.h), so that two
// copies of it never save over each other's progress.
// Names are file-layer names: "user:..." and "common:..." files, or "::" + a host path.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/savedstatecauses.h"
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

// One restored, lost, not kept, unreadable or unwritable file, for the player: what happened
// (mKind), why (mCause, whose row in savedstatecauses.h holds its words), and what the words need.
struct TSavedStateReport
{
    eSavedStateNews mKind = kNewsLost;
    eSavedStateCause mCause = kNoCause;
    std::string mFile;  // the file name without its folder, e.g. "profiles.xml"
    // The host path of what the news is of: the file, or its backup when that is the one that
    // could not be read (kNewsUnreadable) or kept aside (kNewsNotKept).
    std::string mPath;
    int mError = 0;      // the errno met (unreadable, not kept, unwritable)
    std::string mOwner;  // kOtherUsersFile, kOwnersOnlyFolder: the user the file belongs to (a name,
                         // or "user <id>")
    std::string mUser;   // the user the program runs as (a name, or "user <id>")

    // Damaged files (kNewsRestored, kNewsLost, kNewsNotKept).
    bool mRestored = false;    // the run goes on with the backup's version (else that part anew)
    bool mTooLarge = false;    // the file was not read because it was larger than any of ours
    std::string mDamagedCopy;  // host path of the kept copy, or empty
    std::string mBackupCopy;   // host path of the damaged backup's kept copy, or empty
    // The file was not there (or empty, or something else stood under its name) and its backup
    // was damaged: that is what was lost (or not kept), and mBackupCopy holds the backup's bytes.
    bool mMissingBesideDamagedBackup = false;
    // kNewsRestored: the backup's version could not take the file's place (mError says why), so
    // what stood there (the damaged file, kept as mDamagedCopy) stays as it is.
    bool mNotReplaced = false;

    // kNewsUnwritable: nothing stands under the file's name: it has not been saved before (or is
    // gone), so no last saved version of it stays.
    bool mNeverSaved = false;

    // kNewsUnreadable: true when the file itself is not read and not saved this run (it, or its
    // backup beside a damaged or missing file, could not be read); false when only its backup
    // could not be read and the file was read (its saves go on, without a new backup). Both the
    // file and its backup are left as they are.
    bool mFileLeftAlone = false;
};

TSavedStateRead ReadSavedState(const str& name, const TSavedStateCheck& isWhole);
// Writes the bytes in place of the file, keeping the replaced version as NAME.bak when it is
// whole (a damaged one is moved aside instead, and the older backup stays). The new version is
// written first, and the backup turns only once it is sure to take the file's place: on failure
// the old file and its backup stay as they are, and the result says which step failed and why;
// reporting it is the caller's part.
// A file left alone by a read of this run (see above), or one that cannot be read now, is not
// replaced: the result is a kLeftAlone failure. Nor is a damaged file whose bytes cannot be kept
// aside: a kKeepAside failure.
TSaveResult WriteSavedState(const str& name, const void* data, size_t size, const TSavedStateCheck& isWhole);

// What the saves would write now, measured without writing anything: while saves runs, each
// WriteSavedState of this run notes the size of what it was given, by the file's host path, and
// writes nothing (its result is a kNoContent failure, with no line). For the look at whether a
// save has room (CheckSavedStateWritable).
std::map<std::string, size_t> MeasureSavedState(const std::function<void()>& saves);

// Hands over (and forgets) the reports of the reads so far, in the order they happened.
std::vector<TSavedStateReport> TakeSavedStateReports();

// The host path of a saved-state name, or "" when it names no disk file.
std::string SavedStatePath(const str& name);
// Removes the temporary files of interrupted saves from the user and common folders and from
// the extra folder when one is given; returns how many were removed.
int RemoveInterruptedSaves(const std::string& extraFolder = std::string());
