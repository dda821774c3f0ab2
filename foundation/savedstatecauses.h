// What the saved files tell the player of, and why: the kinds of news a read or a look leaves
// (savedstate.h), and one table of the causes behind them. Each cause's row says which kind it
// is of, how it is seen and the keys of its words in the string table, so the line on the
// standard error and the notice on the screen take the same words from one place; the kinds and
// the causes are all any reader of a report has to know. The table also holds the look at what
// would stop a save replacing a file (SavedStateUnwritable).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/str.h"

class TStringTable;
struct TSaveResult;
struct statvfs;
struct TSavedStateReport;

// What a report tells of.
enum eSavedStateNews
{
    kNewsRestored,    // a damaged (or missing) file: its whole backup took its place
    kNewsLost,        // a damaged file (or a damaged backup beside a missing one) without a whole
                      // backup: that part starts afresh, the damaged bytes kept aside
    kNewsNotKept,     // damaged bytes that could not be kept aside: the file (or backup) is left
                      // as it is, and the run goes on with the backup's version or afresh
    kNewsUnreadable,  // a file (or its backup) that is there but could not be read: left as it is
    kNewsUnwritable   // a file a save cannot replace now (or one whose save failed)
};

// Why. Each belongs to one kind of news; restored and lost files have none.
enum eSavedStateCause
{
    kNoCause,
    // Why a file (or its backup) that is there could not be read
    kOtherUsersFile,    // it belongs to another user, who did not let this one read it
    kNoReadPermission,  // it is this user's, but its permissions do not let it be read
    kFolderShut,        // the folder that holds it does not let this user in
    kReadFailed,        // opening or reading it failed (an input/output error)
    kFolderInTheWay,    // a folder stands under the file's name
    // Why damaged bytes could not be kept aside
    kNoRoomForCopy,  // no room on the disk for the copy (ENOSPC, EDQUOT)
    kCopyFailed,     // the copy failed otherwise
    // What stops a save replacing a file: each stops every save of it until it is mended, and
    // leaves the old file whole
    kReadOnlyDisk,        // its folder is on a file system mounted read-only (EROFS)
    kUnchangeableFile,    // the file is marked immutable or append-only (EPERM)
    kUnchangeableFolder,  // its folder is marked immutable or append-only (EPERM)
    kOwnersOnlyFolder,    // another user's file, in a folder that lets only a file's owner replace
                          // it (the sticky bit) and is not this user's (EPERM)
    kFolderNotWritable,   // its folder does not let this user make files in it (EACCES)
    kFolderNotMade,       // its folder is not there, and cannot be made (its own folder does not
                          // let this user make it, or something else stands on its way)
    kDiskFull,            // the disk that holds it has no room for a new version (ENOSPC)
    kUnreadAtStart,       // it (or its backup) could not be read at start: no save of the run
                          // replaces it
    kDamagedNotKept,      // its damaged bytes could not be kept aside, so no save replaces it
    kSaveFailed           // a save of it failed for a cause no look sees: its errno says it
};

// What a read or a look saw of a saved file: what the causes' rows are seen by. A read fills in
// what it met; the look fills in what it finds of the file and its folder, and the rows ask the
// system the rest.
struct TSavedStateLook
{
    std::string path;        // the file (or backup) looked at
    std::string folder;      // the folder that holds it
    int error = 0;           // the errno met: a read's, a copy's, or a failed save's (0: none)
    unsigned long self = 0;  // the user the program runs as
    // What stands under the name, and its owner when known.
    bool there = false;
    bool ownerKnown = false;
    unsigned long owner = 0;
    // What a save of it would write (0: not known).
    unsigned long long writes = 0;
    // A read's: a folder stands under the name; its folder does not let the program in.
    bool folderInPlace = false;
    bool folderShut = false;
    // The look's: the folder that holds it is one, with its owner and sticky bit.
    bool folderThere = false;
    unsigned long folderOwner = 0;
    bool folderSticky = false;
    // Another user the file belongs to, named by the row that sees it, and the errno a row saw
    // of its own (0: the one its cause shows as).
    std::string ownerName;
    int seen = 0;
};

// One cause: its kind, how it is seen, and its words. Every key takes the same arguments:
// %1% the folder of the file, %2% the files told (by name), %3% the owner of the file, %4% the
// user the program runs as, %5% the cause as the system words it (its errno), %6% the file as
// the player knows it, %7% the name of the file its news is of (the damaged copy kept, or the
// damaged one not kept), %8% the name of the damaged backup's kept copy.
struct TSavedStateCause
{
    eSavedStateCause cause;
    eSavedStateNews kind;
    // Whether the look shows it (null: told only from what a save met).
    bool (*seen)(TSavedStateLook& look);
    // The errno a save of the file meets for it, which its report gives (0: none of its own).
    int error;
    const char* words;  // what stands in the way, and of which files
    const char* mend;   // what mends it (null: the words say)
    bool perFile;       // told in a paragraph of its own for each file
};

// The first cause of the kind the look shows (kNoCause: none).
eSavedStateCause SavedStateCauseSeen(eSavedStateNews kind, TSavedStateLook& look);
// The row of a cause.
const TSavedStateCause& SavedStateCauseOf(eSavedStateCause cause);
// Every row, in the order the look tries them.
const std::vector<TSavedStateCause>& SavedStateCauses();

// Why a save cannot replace the saved file at the host path now: an unwritable report of the
// file whose cause is kNoCause when nothing is seen in the way (nor when its folder is not there
// yet: the first save makes it). error, the errno of a save of it that failed (0: none), narrows
// the look to what gives that error; a full or read-only disk is taken from it as it is. size is
// what the save would write (0: not known, when a disk is full only without a block to spare).
TSavedStateReport SavedStateUnwritable(const std::string& path, int error = 0, size_t size = 0);
// Whether what refuses a rename over the file at the host path is seen now (a mark on the file
// or its folder, another user's file in a folder that lets only owners replace it): asked by a
// save whose new version already stands beside the file, so that nothing else is looked at.
bool SavedStateRenameRefused(const std::string& path);
// Looks at each file read since the last look (those whose reads are told already aside): one
// that a save could not replace now gets a report, in the order they were read, and one line
// that says which, why and what mends it. sizes holds what the saves would write, by host path
// (MeasureSavedState).
void CheckSavedStateWritable(const std::map<std::string, size_t>& sizes = {});
// What the player is told of a failed save: the cause that made it fail (one of the file's reads
// told already, what stands in the way of its saves, or only the errno it met).
TSavedStateReport SavedStateFailure(const TSaveResult& result);
// The cause a failed save is told once a run for: its file left alone, its damaged bytes not
// kept, or what stands in the way (why, from SavedStateFailure).
eSavedStateCause SavedStateSaveCause(const TSaveResult& result, const TSavedStateReport& why);
// The same for a file the start told of: the cause every save of it fails with for the rest of
// the run (kNoCause: its saves go on), so that a failure for it is no news.
eSavedStateCause SavedStateSaveCause(const TSavedStateReport& told);

// Whether this process may use the blocks a file system keeps back from ordinary users (ext2, 3
// and 4 keep some for their resuid, the members of their resgid and a process that holds
// CAP_SYS_RESOURCE), as far as can be told.
enum eReservedBlocks
{
    kReservedCannotTell,
    kReservedUsable,
    kReservedNotUsable
};
// What tells it.
struct TReservedBlocksFacts
{
    bool keepsBlocksBack = false;  // an ext2, 3 or 4 file system
    bool optionsKnown = false;     // its resuid and resgid were read (from the mount table)
    unsigned long resuid = 0;
    unsigned long resgid = 0;
    // The process's user and group ids are the system's own (no user namespace of its own maps
    // them).
    bool systemsIds = false;
    unsigned long uid = 0;              // the user the program runs as
    std::vector<unsigned long> groups;  // its group and supplementary groups
    bool capability = false;            // it holds CAP_SYS_RESOURCE
};
eReservedBlocks ReservedBlocksFor(const TReservedBlocksFacts& facts);
// The same for this process on the file system that holds the folder.
eReservedBlocks SavedStateReservedBlocks(const std::string& folder);

// What the look asks of the system, for a test to stand in for a system it cannot make (a filter
// that refuses a call, a nearly full disk whose reserved blocks this process may use): the
// current run's, so it goes with the run. An empty member asks the system itself.
struct TSavedStateSystem
{
    // faccessat(AT_FDCWD, path, mode, AT_EACCESS): 0, or -1 with errno.
    std::function<int(const char* path, int mode)> access;
    // statvfs: 0, or -1 with errno.
    std::function<int(const char* path, struct statvfs* disk)> space;
    // SavedStateReservedBlocks.
    std::function<eReservedBlocks(const char* folder)> reserved;
};
void SetSavedStateSystem(const TSavedStateSystem& system);

// ---- the words (savedstatewords.cpp) ---------------------------------------------------------

// Every key of the saved files' words (the causes' and the kinds'), for the string tables to hold.
std::vector<const char*> SavedStateWordKeys();

// The string table the lines on the standard error take the saved files' words from: the
// program's own, which its platform hands over once it has read it (null: a line says only what
// happened, where and the errno). The current run's, so it goes with the run.
void SetSavedStateWords(TStringTable* words);

// The paragraphs that tell the reports, in their words from the table: a restored, lost or
// not kept file each in its own, then the files of one cause (by one owner, in one folder)
// together, those that could not be read first. label gives the file as the player knows it.
std::vector<str> SavedStateParagraphs(const std::vector<TSavedStateReport>& reports, TStringTable& words,
                                      const std::function<str(const std::string& file)>& label);
