// Saved state: backups kept on each save, damaged files kept aside and replaced by a whole
// backup, files nobody can read left alone, strays under a saved file's name or in the lock's
// place, one report per restored, lost or unreadable file, and the sweep of interrupted saves.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/folderlock.h"
#include "foundation/foundationcontext.h"
#include "foundation/savedstate.h"
#include "foundation/xml.h"
#include "otheruser.h"
#include "test_file_support.h"
#include "test_savedstate_support.h"

using qftest::FolderState;
using qftest::ListDir;
using qftest::ReadAll;

namespace
{
std::vector<std::string> Damaged(const std::string& folder, const std::string& file)
{
    std::vector<std::string> out;
    for (const std::string& name : ListDir(folder))
        if (name.compare(0, file.size() + 9, file + ".damaged-") == 0)
            out.push_back(name);
    return out;
}

const std::string kOld = "<profiles active=\"Ann\"><profile name=\"Ann\"></profile></profiles>";
const std::string kNew = "<profiles active=\"Bob\"><profile name=\"Bob\"></profile></profiles>";

class SavedState : public qftest::SavedStateTest
{
protected:
    TSavedStateRead Read(const char* name = "user:profiles.xml")
    {
        return ReadSavedState(str(name), TXmlNode::IsWholeDocument);
    }
    bool Write(const std::string& bytes, const char* name = "user:profiles.xml")
    {
        return WriteSavedState(str(name), bytes.data(), bytes.size(), TXmlNode::IsWholeDocument).Ok();
    }
    // The save folder emptied and handed to the player.
    void EmptyPlayersFolder()
    {
        std::filesystem::remove_all(mDir / "user");
        mDir.MakeDir("user");
        HandToPlayer(User(""));
    }
    // The bytes written under the name in the save folder, the file handed to the player.
    void WriteForPlayer(const std::string& name, const std::string& bytes)
    {
        mDir.Write("user/" + name, bytes);
        HandToPlayer(User(name));
    }
};
}  // namespace

TEST_F(SavedState, EachSaveKeepsTheVersionItReplacesAsTheBackup)
{
    ASSERT_TRUE(Write(kOld));
    EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
    EXPECT_FALSE(std::filesystem::exists(User("profiles.xml.bak")));  // nothing replaced yet
    ASSERT_TRUE(Write(kNew));
    EXPECT_EQ(ReadAll(User("profiles.xml")), kNew);
    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOld);
    ASSERT_TRUE(Write(kOld));
    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kNew);
    // No temporary file is left behind.
    EXPECT_EQ(ListDir(mDir / "user"), (std::vector<std::string>{"profiles.xml", "profiles.xml.bak"}));
}

TEST_F(SavedState, ADamagedVersionIsNeverTakenAsTheBackup)
{
    ASSERT_TRUE(Write(kOld));
    ASSERT_TRUE(Write(kNew));                             // backup: kOld
    mDir.Write("user/profiles.xml", kNew.substr(0, 20));  // damaged while the game ran
    ASSERT_TRUE(Write(kNew));
    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOld);
    const std::vector<std::string> kept = Damaged(mDir / "user", "profiles.xml");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(User(kept[0])), kNew.substr(0, 20));
}

TEST_F(SavedState, WholeFilesReadAsTheyAre)
{
    EXPECT_EQ(Read().mOutcome, kSavedStateMissing);
    mDir.Write("user/profiles.xml", kOld);
    TSavedStateRead read = Read();
    EXPECT_EQ(read.mOutcome, kSavedStateRead);
    EXPECT_EQ(read.mBytes, kOld);
    EXPECT_TRUE(TakeSavedStateReports().empty());
    EXPECT_TRUE(mLines.empty());
}

TEST_F(SavedState, DamagedFilesAreKeptAsideAndTheirBackupTakesTheirPlace)
{
    struct Case
    {
        std::string file;  // "" for an empty file
        bool withBackup;
        eSavedStateOutcome outcome;
        bool keptCopy;
    };
    const std::string truncated = kNew.substr(0, kNew.size() / 2);
    const std::string noise("\x9c\x01<<\xff\"q=", 8);
    const Case cases[] = {
        {truncated, true, kSavedStateRestored, true}, {noise, true, kSavedStateRestored, true},
        {"", true, kSavedStateRestored, false},       {truncated, false, kSavedStateLost, true},
        {noise, false, kSavedStateLost, true},        {"", false, kSavedStateMissing, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file + (c.withBackup ? " with backup" : " without backup"));
        std::filesystem::remove_all(mDir / "user");
        mDir.MakeDir("user");
        mDir.Write("user/profiles.xml", c.file);
        if (c.withBackup)
            mDir.Write("user/profiles.xml.bak", kOld);
        mLines.clear();

        TSavedStateRead read = Read();
        EXPECT_EQ(read.mOutcome, c.outcome);
        const std::vector<std::string> kept = Damaged(mDir / "user", "profiles.xml");
        ASSERT_EQ(kept.size(), c.keptCopy ? 1u : 0u);
        if (c.keptCopy)
        {
            // The damaged bytes are kept whole, under the documented name.
            EXPECT_EQ(ReadAll(User(kept[0])), c.file);
            EXPECT_EQ(kept[0].size(), std::string("profiles.xml.damaged-YYYYMMDD-HHMMSS").size());
            EXPECT_EQ(read.mDamagedCopy, User(kept[0]));
            EXPECT_EQ(std::count_if(mLines.begin(), mLines.end(),
                                    [](const std::string& l)
                                    { return l.find("damaged") != std::string::npos; }),
                      1);
        }
        std::vector<TSavedStateReport> reports = TakeSavedStateReports();
        if (c.outcome == kSavedStateRestored)
        {
            EXPECT_EQ(read.mBytes, kOld);
            EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_TRUE(reports[0].mRestored);
            EXPECT_EQ(reports[0].mFile, "profiles.xml");
        }
        else if (c.outcome == kSavedStateLost)
        {
            EXPECT_TRUE(read.mBytes.empty());
            EXPECT_FALSE(std::filesystem::exists(User("profiles.xml")));
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_FALSE(reports[0].mRestored);
        }
        else
            EXPECT_TRUE(reports.empty());
    }
}

TEST_F(SavedState, KeptCopiesAreNeverOverwritten)
{
    // Three damaged files within the same second get three names.
    for (int i = 0; i < 3; ++i)
    {
        mDir.Write("user/profiles.xml", "<damaged " + std::to_string(i));
        EXPECT_EQ(Read().mOutcome, kSavedStateLost);
    }
    const std::vector<std::string> kept = Damaged(mDir / "user", "profiles.xml");
    ASSERT_EQ(kept.size(), 3u);
    std::vector<std::string> contents;
    for (const std::string& name : kept)
        contents.push_back(ReadAll(User(name)));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"<damaged 0", "<damaged 1", "<damaged 2"}));
}

TEST_F(SavedState, HostPathsWorkLikeUserNames)
{
    const std::string path = mDir / "data/time.dat";
    mDir.MakeDir("data");
    auto fourBytes = [](const char*, size_t n) { return n == 4; };
    const str name(("::" + path).c_str());
    ASSERT_TRUE(WriteSavedState(name, "abcd", 4, fourBytes).Ok());  // a new file under "::"
    ASSERT_TRUE(WriteSavedState(name, "efgh", 4, fourBytes).Ok());
    EXPECT_EQ(ReadAll(path + ".bak"), "abcd");
    mDir.Write("data/time.dat", "ef");
    TSavedStateRead read = ReadSavedState(name, fourBytes);
    EXPECT_EQ(read.mOutcome, kSavedStateRestored);
    EXPECT_EQ(read.mBytes, "abcd");
}

TEST_F(SavedState, StartUpRemovesOnlyTheTemporariesOfDeadSaves)
{
    mDir.Write("user/.save-AbC123", "left by a killed save");
    mDir.Write("user/.save-live01", "being written");
    mDir.Write("user/.save-toolongname", "not ours");
    mDir.Write("common/.save-XyZ789", "left by a killed save");
    int live = open(User(".save-live01").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);  // a save in progress holds its lock

    EXPECT_EQ(RemoveInterruptedSaves(), 2);
    close(live);
    EXPECT_EQ(ListDir(mDir / "user"), (std::vector<std::string>{".save-live01", ".save-toolongname"}));
    EXPECT_EQ(ListDir(mDir / "common"), std::vector<std::string>{});
}

namespace
{
// Watches the disk writes of the saved-state code: at each one, whether the file it guards is
// there (a restore or a save must never have taken it away first), and it can fail them as a
// full disk would, as if the program died there.
struct WriteWatch
{
    static std::string sGuarded;  // host path that must exist at every write
    static int sWrites;
    static int sWritesWithoutTheFile;
    static int sFailFrom;  // the first write (counted from 1) that fails; 0: none fails
    static int sFailTo;    // the last one that fails
    static size_t Write(const void* data, size_t n, FILE* file)
    {
        ++sWrites;
        struct stat st;
        if (lstat(sGuarded.c_str(), &st) != 0)
            ++sWritesWithoutTheFile;
        if (sFailFrom > 0 && sWrites >= sFailFrom && sWrites <= sFailTo)
        {
            errno = ENOSPC;
            return 0;
        }
        return fwrite(data, 1, n, file);
    }
    explicit WriteWatch(const std::string& guarded, int failFrom = 0, int failTo = 1 << 30)
    {
        sGuarded = guarded;
        sWrites = sWritesWithoutTheFile = 0;
        sFailFrom = failFrom;
        sFailTo = failTo;
        TDiskFileData::SetWriteFunction(Write);
    }
    ~WriteWatch() { TDiskFileData::SetWriteFunction(nullptr); }
};
std::string WriteWatch::sGuarded;
int WriteWatch::sWrites = 0;
int WriteWatch::sWritesWithoutTheFile = 0;
int WriteWatch::sFailFrom = 0;
int WriteWatch::sFailTo = 0;
}  // namespace

// The damaged file stays in its place until the backup replaces it in one step: a restore that
// dies half-way (here, on a full disk) leaves the damaged file beside the whole backup, so the
// next start restores it then. Nothing is ever written while the file is missing.
TEST_F(SavedState, ARestoreNeverLeavesTheFileMissingBesideItsBackup)
{
    const std::string damaged = kNew.substr(0, 25);
    mDir.Write("user/profiles.xml", damaged);
    mDir.Write("user/profiles.xml.bak", kOld);
    {
        WriteWatch watch(User("profiles.xml"), 1);
        TSavedStateRead read = Read();
        EXPECT_EQ(read.mOutcome, kSavedStateRestored);  // this run goes on with the backup's bytes
        EXPECT_EQ(read.mBytes, kOld);
        EXPECT_GE(WriteWatch::sWrites, 1);
        EXPECT_EQ(WriteWatch::sWritesWithoutTheFile, 0);
    }
    EXPECT_EQ(ReadAll(User("profiles.xml")), damaged);
    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOld);
    TakeSavedStateReports();

    // The next start: the same damaged bytes, the same whole backup, restored this time.
    {
        WriteWatch watch(User("profiles.xml"));
        TSavedStateRead read = Read();
        EXPECT_EQ(read.mOutcome, kSavedStateRestored);
        EXPECT_EQ(read.mBytes, kOld);
        EXPECT_EQ(WriteWatch::sWritesWithoutTheFile, 0);
    }
    EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
    const std::vector<std::string> kept = Damaged(mDir / "user", "profiles.xml");
    ASSERT_GE(kept.size(), 1u);
    for (const std::string& name : kept)
        EXPECT_EQ(ReadAll(User(name)), damaged);
    const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].mRestored);
}

// A file that is not there beside its whole backup (lost by a crash of an older restore, or
// removed by hand) is restored as a damaged one is, with the same report, and so is one where
// something that is no plain file holds the name; without a backup nothing changes, and a
// damaged backup is kept aside and told.
TEST_F(SavedState, AWholeBackupBesideAMissingFileIsRestored)
{
    struct Case
    {
        const char* what;
        const char* backup;  // null: none
        bool fifo;           // a named pipe holds the file's name
        eSavedStateOutcome outcome;
    };
    const std::string halfBackup = kOld.substr(0, 30);
    const Case cases[] = {
        {"a whole backup", kOld.c_str(), false, kSavedStateRestored},
        {"a damaged backup", halfBackup.c_str(), false, kSavedStateLost},
        {"no backup", nullptr, false, kSavedStateMissing},
        {"a pipe in the file's place", kOld.c_str(), true, kSavedStateRestored},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mDir / "user");
        mDir.MakeDir("user");
        if (c.backup)
            mDir.Write("user/profiles.xml.bak", c.backup);
        if (c.fifo)
            ASSERT_EQ(mkfifo(User("profiles.xml").c_str(), 0600), 0);
        const std::vector<std::string> before = ListDir(mDir / "user");
        mLines.clear();
        TSavedStateRead read = Read();
        EXPECT_EQ(read.mOutcome, c.outcome);
        const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
        if (c.outcome == kSavedStateRestored)
        {
            EXPECT_EQ(read.mBytes, kOld);
            EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
            EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOld);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_TRUE(reports[0].mRestored);
            EXPECT_EQ(reports[0].mFile, "profiles.xml");
            EXPECT_EQ(reports[0].mDamagedCopy, "");
            ASSERT_EQ(mLines.size(), 1u);
            EXPECT_NE(mLines[0].find("Restored " + User("profiles.xml") + " from its backup"),
                      std::string::npos);
        }
        else if (c.outcome == kSavedStateLost)
        {
            // The damaged backup stays in place, its bytes kept aside, and the loss is told.
            EXPECT_TRUE(read.mBytes.empty());
            EXPECT_EQ(ReadAll(User("profiles.xml.bak")), c.backup);
            const std::vector<std::string> kept = Damaged(mDir / "user", "profiles.xml.bak");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(ReadAll(User(kept[0])), c.backup);
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_FALSE(reports[0].mRestored);
            EXPECT_TRUE(reports[0].mMissingBesideDamagedBackup);
            EXPECT_EQ(reports[0].mBackupCopy, User(kept[0]));
        }
        else
        {
            EXPECT_TRUE(read.mBytes.empty());
            EXPECT_TRUE(reports.empty());
            EXPECT_TRUE(mLines.empty());
            EXPECT_EQ(ListDir(mDir / "user"), before);
        }
    }
}

// A save over a file damaged since it was read keeps the damaged bytes and replaces the file
// by the rename alone: the file is there at every write, and the older backup stays.
TEST_F(SavedState, SavesReplaceADamagedFileWithoutRemovingItFirst)
{
    ASSERT_TRUE(Write(kOld));
    ASSERT_TRUE(Write(kNew));  // backup: kOld
    const std::string damaged = kNew.substr(0, 20);
    mDir.Write("user/profiles.xml", damaged);
    {
        WriteWatch watch(User("profiles.xml"));
        ASSERT_TRUE(Write(kNew));
        EXPECT_GE(WriteWatch::sWrites, 1);
        EXPECT_EQ(WriteWatch::sWritesWithoutTheFile, 0);
    }
    EXPECT_EQ(ReadAll(User("profiles.xml")), kNew);
    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOld);
    const std::vector<std::string> kept = Damaged(mDir / "user", "profiles.xml");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(User(kept[0])), damaged);
}

// A file larger than any saved file of ours is never read: it is kept aside as a damaged one is,
// but said to be too large, in the log and in its report.
TEST_F(SavedState, FilesTooLargeToReadAreToldSo)
{
    for (bool withBackup : {true, false})
    {
        SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
        std::filesystem::remove_all(mDir / "user");
        mDir.MakeDir("user");
        // Well-formed from its first byte, and sparse: its size costs no disk.
        mDir.Write("user/profiles.xml", kOld);
        ASSERT_EQ(truncate(User("profiles.xml").c_str(), 64 * 1024 * 1024 + 1), 0);
        if (withBackup)
            mDir.Write("user/profiles.xml.bak", kOld);
        mLines.clear();
        TSavedStateRead read = Read();
        EXPECT_EQ(read.mOutcome, withBackup ? kSavedStateRestored : kSavedStateLost);
        const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].mTooLarge);
        EXPECT_EQ(reports[0].mRestored, withBackup);
        const std::vector<std::string> kept = Damaged(mDir / "user", "profiles.xml");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(std::filesystem::file_size(User(kept[0])), 64u * 1024 * 1024 + 1);
        ASSERT_FALSE(mLines.empty());
        EXPECT_EQ(mLines[0],
                  "Kept " + User("profiles.xml") +
                      ", too large to be read (67108865 bytes; saved files are read up to 64 MB), as " +
                      User(kept[0]));
        for (const std::string& line : mLines)
            EXPECT_EQ(line.find("damaged " + User("profiles.xml")), std::string::npos) << line;
    }
}

// A save that is lost says so once, in the caller's line: the backup that could not be kept
// on the way adds no line of its own. A backup lost while the save itself went through is told.
TEST_F(SavedState, ALostSaveLeavesNoLineOfItsOwn)
{
    ASSERT_TRUE(Write(kOld));
    {
        WriteWatch watch(User("profiles.xml"), 1);  // every write fails: the disk is full
        EXPECT_FALSE(Write(kNew));
    }
    EXPECT_TRUE(mLines.empty()) << mLines.front();
    EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
    {
        // Only the backup's write fails (the second: a save writes its new version first); the
        // save's own goes through.
        WriteWatch watch(User("profiles.xml"), 2, 2);
        EXPECT_TRUE(Write(kNew));
    }
    EXPECT_EQ(ReadAll(User("profiles.xml")), kNew);
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_EQ(mLines[0].rfind("Could not keep the backup of " + User("profiles.xml") + ": ", 0), 0u)
        << mLines[0];
}

namespace
{
// The outcome of LockSaveFolder in another process (a second copy of the program).
eSaveFolderLock LockInAnotherProcess(const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(static_cast<int>(LockSaveFolder(folder)));
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<eSaveFolderLock>(WEXITSTATUS(status)) : kSaveFolderUnlocked;
}
}  // namespace

// One process at a time holds a save folder; a second one finds it in use and makes nothing;
// the lock of a process that was killed goes with it. A missing folder is made for the lock,
// private to the user; where no lock can be had, the program goes on unlocked.
TEST_F(SavedState, ASaveFolderIsLockedByOneProcessAtATime)
{
    const std::string folder = mDir / "saves/game";
    std::string why;
    ASSERT_EQ(LockSaveFolder(folder, &why), kSaveFolderLocked) << why;
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/" + kSaveFolderLockName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(LockInAnotherProcess(folder), kSaveFolderInUse);
    EXPECT_EQ(ListDir(folder), std::vector<std::string>{kSaveFolderLockName});
    ReleaseSaveFolder();
    EXPECT_EQ(LockInAnotherProcess(folder), kSaveFolderLocked);

    // A holder killed outright: its lock is gone with it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0)
    {
        const char held = LockSaveFolder(folder) == kSaveFolderLocked ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_EQ(LockSaveFolder(folder), kSaveFolderInUse);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(LockSaveFolder(folder), kSaveFolderLocked);
    ReleaseSaveFolder();

    // No lock to be had: no folder, a file standing where the folder should be.
    why.clear();
    EXPECT_EQ(LockSaveFolder("", &why), kSaveFolderUnlocked);
    EXPECT_FALSE(why.empty());
    why.clear();
    const std::string file = mDir.Write("afile", "not a folder");
    EXPECT_EQ(LockSaveFolder(file, &why), kSaveFolderUnlocked);
    EXPECT_EQ(why, file + ": Not a directory; " + file + "/.lock: Not a directory");
    EXPECT_EQ(ReadAll(file), "not a folder");
    // A link in the lock file's place stops nothing: the folder is locked, and nothing is made
    // where the link leads.
    const std::string linked = mDir.MakeDir("linked");
    ASSERT_EQ(symlink((mDir / "elsewhere").c_str(), (linked + "/" + kSaveFolderLockName).c_str()), 0);
    EXPECT_EQ(LockSaveFolder(linked), kSaveFolderLocked);
    EXPECT_EQ(LockInAnotherProcess(linked), kSaveFolderInUse);
    ReleaseSaveFolder();
    EXPECT_FALSE(std::filesystem::exists(mDir / "elsewhere"));
}

namespace
{

// A socket bound under the path (left there when the descriptor is closed).
bool MakeSocket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}
}  // namespace

// A file that is there but cannot be read (another user's: the player of the folder may not
// read it) is no damaged file. Nothing is kept aside, restored or replaced, at the read or by a
// save of the run, and neither is its backup; the same when it is the backup that cannot be read
// beside a damaged or missing file (it may hold the only whole version). A backup that cannot be
// read beside a whole file is left as it is while the saves go on. Each read says which file and
// why in one line and one report.
// A copy started on a save folder that was moved away and made again under the same name while
// the first runs (both would save into the new one) finds it in use: the lock is also taken on a
// file beside the folder, which the move leaves where it was. Only a plain file of the user's own
// counts there: another user's (in a shared folder) stops nothing, however long it is held.
TEST_F(SavedState, AFolderMovedAwayAndMadeAgainIsStillInUse)
{
    const std::string folder = mDir / "saves/game";
    const std::string beside = mDir / "saves/.game.lock";
    ASSERT_EQ(LockSaveFolder(folder), kSaveFolderLocked);
    ASSERT_EQ(rename(folder.c_str(), (folder + ".moved").c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(LockInAnotherProcess(folder), kSaveFolderInUse);
    ReleaseSaveFolder();
    EXPECT_EQ(LockInAnotherProcess(folder), kSaveFolderLocked);
    struct stat st;
    ASSERT_EQ(lstat(beside.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    if (geteuid() == 0)
    {
        // Another user's file held locked beside the folder: the folder is still the process's.
        ASSERT_EQ(unlink(beside.c_str()), 0);
        mDir.Write("saves/.game.lock", "");
        HandToPlayer(beside);
        ASSERT_EQ(chmod(beside.c_str(), 0644), 0);
        const int held = open(beside.c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(LockInAnotherProcess(folder), kSaveFolderLocked);
        close(held);
    }
}

TEST_F(SavedState, AFileThatCannotBeReadIsLeftAsItIs)
{
    enum Kind
    {
        kNone,
        kWhole,
        kDamaged,
        kShut  // whole, but the player cannot read it
    };
    struct Case
    {
        const char* what;
        Kind file;
        Kind backup;
        const char* unreadable;  // the one that cannot be read
        bool fileLeftAlone;      // the file is neither read nor saved
    };
    const Case cases[] = {
        {"the file, beside a whole backup", kShut, kWhole, "profiles.xml", true},
        {"the file, without a backup", kShut, kNone, "profiles.xml", true},
        {"the backup of a damaged file", kDamaged, kShut, "profiles.xml.bak", true},
        {"the backup of a missing file", kNone, kShut, "profiles.xml.bak", true},
        {"the backup of a whole file", kWhole, kShut, "profiles.xml.bak", false},
    };
    const bool otherUser = PlayerUserId() != geteuid();
    const struct passwd* entry = getpwuid(PlayerUserId());
    const std::string player = entry ? entry->pw_name : "user " + std::to_string(PlayerUserId());
    HandToPlayer(mDir.Path());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EmptyPlayersFolder();
        const std::pair<Kind, const char*> files[] = {{c.file, "profiles.xml"},
                                                      {c.backup, "profiles.xml.bak"}};
        for (const auto& f : files)
        {
            if (f.first == kNone)
                continue;
            WriteForPlayer(f.second, f.first == kDamaged ? kOld.substr(0, 30) : kOld);
            if (f.first == kShut)
                ShutFromPlayer(User(f.second));
        }
        const std::vector<std::string> before = FolderState(User(""));
        const int failed = RunAsPlayer(
            [&]
            {
                mLines.clear();
                const TSavedStateRead read = Read();
                EXPECT_EQ(read.mOutcome, c.fileLeftAlone ? kSavedStateLeftAlone : kSavedStateRead);
                EXPECT_EQ(read.mBytes, c.fileLeftAlone ? "" : kOld);
                const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
                EXPECT_EQ(reports.size(), 1u);
                if (!reports.empty())
                {
                    const TSavedStateReport& r = reports[0];
                    EXPECT_EQ(r.mFile, "profiles.xml");
                    EXPECT_EQ(r.mCause, otherUser ? kOtherUsersFile : kNoReadPermission);
                    EXPECT_EQ(r.mPath, User(c.unreadable));
                    EXPECT_EQ(r.mError, EACCES);
                    EXPECT_EQ(r.mOwner, otherUser ? "root" : "");
                    EXPECT_EQ(r.mFileLeftAlone, c.fileLeftAlone);
                    EXPECT_FALSE(r.mRestored);
                    EXPECT_EQ(r.mDamagedCopy, "");
                }
                // One line: which file, why, and what mends it.
                EXPECT_EQ(mLines.size(), 1u);
                if (!mLines.empty())
                {
                    EXPECT_EQ(
                        mLines[0].rfind("Could not read " + User(c.unreadable) + " (Permission denied): ", 0),
                        0u)
                        << mLines[0];
                    // In the notice's words: why, what is left as it is, and what mends it.
                    const std::string why =
                        otherUser ? "These saved files belong to another user, root, so the game cannot read "
                                    "them: "
                                  : "These saved files do not let the game read them: ";
                    const std::string held =
                        c.fileLeftAlone && std::string(c.unreadable) != "profiles.xml"
                            ? " " + User("profiles.xml") +
                                  " is not saved either, because its backup is among them."
                            : "";
                    const std::string mend =
                        otherUser
                            ? "To mend it, give them back to your user, " + player +
                                  " (for example: sudo chown " + player +
                                  " followed by their names, in the save folder " + mDir / "user" + "),"
                            : "To mend it, let yourself read and write them again (for example: chmod u+rw "
                              "followed by their names, in the save folder " +
                                  mDir / "user" + "),";
                    EXPECT_EQ(mLines[0], "Could not read " + User(c.unreadable) +
                                             " (Permission denied): " + why + c.unreadable +
                                             ". They are left as they are, and nothing in this game is saved "
                                             "over them." +
                                             held + " " + mend + " then start the game again.");
                }
                // The exit's save, twice (two runs' worth): refused, or without a new backup.
                for (int exit = 0; exit < 2; ++exit)
                {
                    const TSaveResult saved = WriteSavedState(str("user:profiles.xml"), kNew.data(),
                                                              kNew.size(), TXmlNode::IsWholeDocument);
                    EXPECT_EQ(saved.Ok(), !c.fileLeftAlone);
                    if (c.fileLeftAlone)
                    {
                        EXPECT_EQ(saved.mStep, TSaveResult::kLeftAlone);
                        EXPECT_EQ(saved.Describe(), "Permission denied (" + User(c.unreadable) +
                                                        " could not be read; it is left as it is)");
                    }
                }
                return ::testing::Test::HasFailure() ? 1 : 0;
            });
        EXPECT_EQ(failed, 0);
        if (c.fileLeftAlone)
            EXPECT_EQ(FolderState(User("")), before);
        else
        {
            // The saves went on; the backup nobody could read is the same file, untouched.
            EXPECT_EQ(ReadAll(User("profiles.xml")), kNew);
            const std::vector<std::string> after = FolderState(User(""));
            EXPECT_EQ(std::count(after.begin(), after.end(), before[1]), 1) << before[1];
        }
        EXPECT_TRUE(Damaged(User(""), "profiles.xml").empty());
    }
}

// A file whose bytes cannot be read (an input/output error: here the process's own memory file,
// which fails the first read) is left alone as one without read permission is, and told with
// what may save what is left.
TEST_F(SavedState, AFileWhoseReadFailsIsLeftAlone)
{
    const str name("::/proc/self/mem");
    const TSavedStateRead read = ReadSavedState(name, TXmlNode::IsWholeDocument);
    EXPECT_EQ(read.mOutcome, kSavedStateLeftAlone);
    const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].mCause, kReadFailed);
    EXPECT_EQ(reports[0].mError, EIO);
    EXPECT_EQ(reports[0].mFile, "mem");
    ASSERT_EQ(mLines.size(), 1u);
    EXPECT_EQ(mLines[0],
              "Could not read /proc/self/mem (Input/output error): These saved files could not be read "
              "(Input/output error): mem. They are left as they are, and nothing in this game is saved over "
              "them. The disk may be failing: copy what can still be read of the save folder /proc/self to a "
              "safe place, then start the game again.");
    const TSaveResult saved = WriteSavedState(name, kNew.data(), kNew.size(), TXmlNode::IsWholeDocument);
    EXPECT_EQ(saved.mStep, TSaveResult::kLeftAlone);
    EXPECT_EQ(saved.mError, EIO);
}

// Whatever stands under a saved file's name that is no file of ours (a link to nothing, into a
// folder that is not there, to itself, to a device or to a folder; a pipe; a socket) gives way
// to a whole backup as a missing file does, with the same line and report: the backup is never
// overwritten by a state that did not come from it, and nothing is written where a link leads.
// A folder under the name cannot give way: it and the backup are left as they are, and told.
TEST_F(SavedState, AStrayUnderTheNameOfAFileGivesWayToItsWholeBackup)
{
    struct Case
    {
        const char* what;
        std::function<bool(const std::string& path)> make;
        bool restored;
    };
    const std::string nowhere = mDir / "nowhere";
    const std::string folder = mDir.MakeDir("afolder");
    auto linkTo = [](const std::string& target)
    { return [target](const std::string& path) { return symlink(target.c_str(), path.c_str()) == 0; }; };
    const Case cases[] = {
        {"a link to nothing", linkTo(nowhere), true},
        {"a link into a folder that is not mounted", linkTo("/nonexistent-sync-folder/profiles.xml"), true},
        {"a link to itself", linkTo("profiles.xml"), true},
        {"a link to /dev/null", linkTo("/dev/null"), true},
        {"a link to a folder", linkTo(folder), true},
        {"a pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }, true},
        {"a socket", MakeSocket, true},
        {"a folder", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mDir / "user");
        mDir.MakeDir("user");
        mDir.Write("user/profiles.xml.bak", kOld);
        ASSERT_TRUE(c.make(User("profiles.xml")));
        const std::vector<std::string> before = FolderState(User(""));
        mLines.clear();
        const TSavedStateRead read = Read();
        const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
        ASSERT_EQ(reports.size(), 1u);
        ASSERT_EQ(mLines.size(), 1u);
        if (c.restored)
        {
            EXPECT_EQ(read.mOutcome, kSavedStateRestored);
            EXPECT_EQ(read.mBytes, kOld);
            struct stat st;
            ASSERT_EQ(lstat(User("profiles.xml").c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
            EXPECT_TRUE(reports[0].mRestored);
            EXPECT_EQ(reports[0].mDamagedCopy, "");
            EXPECT_EQ(mLines[0],
                      "Restored " + User("profiles.xml") + " from its backup (the file was missing)");
            // The exit's save keeps what the backup held.
            ASSERT_TRUE(Write(kNew));
            EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOld);
        }
        else
        {
            EXPECT_EQ(read.mOutcome, kSavedStateLeftAlone);
            EXPECT_EQ(reports[0].mCause, kFolderInTheWay);
            EXPECT_TRUE(reports[0].mFileLeftAlone);
            EXPECT_EQ(mLines[0],
                      "Could not read " + User("profiles.xml") +
                          " (Is a directory): " + User("profiles.xml") +
                          " cannot be read or saved: a folder named profiles.xml stands in its place in "
                          "the save folder, so it and its backup are left as they are. Move that "
                          "folder away, then start the game again.");
            const TSaveResult saved = WriteSavedState(str("user:profiles.xml"), kNew.data(), kNew.size(),
                                                      TXmlNode::IsWholeDocument);
            EXPECT_EQ(saved.mStep, TSaveResult::kLeftAlone);
            EXPECT_EQ(FolderState(User("")), before);
        }
        EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOld);
        EXPECT_FALSE(std::filesystem::exists(nowhere));
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        struct stat null;
        ASSERT_EQ(stat("/dev/null", &null), 0);
        EXPECT_TRUE(S_ISCHR(null.st_mode));
    }
}

// Both the file and its backup damaged: the backup's bytes are kept aside as the file's are, and
// the loss is told. A run killed after the file's bytes were set aside but before the player was
// told leaves no file beside the damaged backup: the next start tells it (naming the copy kept
// before, without another), and no save overwrites the damaged backup before its bytes are kept.
TEST_F(SavedState, ADamagedBackupIsKeptAsideAndToldEvenAfterAKill)
{
    const std::string damagedFile = kNew.substr(0, 20);
    const std::string damagedBackup = kOld.substr(0, kOld.size() / 3);
    mDir.Write("user/profiles.xml", damagedFile);
    mDir.Write("user/profiles.xml.bak", damagedBackup);
    TSavedStateRead read = Read();
    EXPECT_EQ(read.mOutcome, kSavedStateLost);
    std::vector<TSavedStateReport> reports = TakeSavedStateReports();
    ASSERT_EQ(reports.size(), 1u);
    const std::vector<std::string> fileKept = Damaged(User(""), "profiles.xml");
    const std::vector<std::string> backupKept = Damaged(User(""), "profiles.xml.bak");
    ASSERT_EQ(fileKept.size(), 1u);
    ASSERT_EQ(backupKept.size(), 1u);
    EXPECT_EQ(reports[0].mDamagedCopy, User(fileKept[0]));
    EXPECT_EQ(reports[0].mBackupCopy, User(backupKept[0]));
    EXPECT_EQ(ReadAll(User(backupKept[0])), damagedBackup);
    EXPECT_FALSE(std::filesystem::exists(User("profiles.xml")));
    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), damagedBackup);

    // Killed before the notice: the next start tells the loss, once per start until a save.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start + 2));
        mLines.clear();
        read = Read();
        EXPECT_EQ(read.mOutcome, kSavedStateLost);
        reports = TakeSavedStateReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].mMissingBesideDamagedBackup);
        EXPECT_FALSE(reports[0].mRestored);
        EXPECT_EQ(reports[0].mBackupCopy, User(backupKept[0]));
        EXPECT_TRUE(mLines.empty()) << mLines[0];
        EXPECT_EQ(Damaged(User(""), "profiles.xml.bak"), backupKept);
    }
    // Two exits: the first makes the file, the second replaces the damaged backup, whose bytes
    // were kept; nothing more is told.
    ASSERT_TRUE(Write(kNew));
    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), damagedBackup);
    const std::string newer = kNew + "\n";
    ASSERT_TRUE(Write(newer));
    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kNew);
    EXPECT_EQ(Damaged(User(""), "profiles.xml.bak"), backupKept);
    EXPECT_EQ(ReadAll(User(backupKept[0])), damagedBackup);
    EXPECT_EQ(Read().mOutcome, kSavedStateRead);
    EXPECT_TRUE(TakeSavedStateReports().empty());

    // A backup damaged beside a whole file: a save keeps its bytes before it replaces them.
    mDir.Write("user/profiles.xml.bak", damagedBackup + "x");
    ASSERT_TRUE(Write(kOld));
    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), newer);
    const std::vector<std::string> keptNow = Damaged(User(""), "profiles.xml.bak");
    ASSERT_EQ(keptNow.size(), 2u);
    EXPECT_EQ(ReadAll(User(keptNow[0] == backupKept[0] ? keptNow[1] : keptNow[0])), damagedBackup + "x");
}

// Whatever stands in the lock file's place (a pipe, a folder, a socket, a link of any kind, a
// file the player cannot open) never lets a second copy run on a folder the player can write,
// even when several start at the same moment; the stray is left as it is and nothing is made
// where a link leads.
TEST_F(SavedState, AStrayInTheLockFilesPlaceNeverLetsASecondCopyIn)
{
    mDir.Write("elsewhere.txt", "not a lock");
    const std::string nowhere = mDir / "nowhere";
    struct Case
    {
        const char* what;
        std::function<bool(const std::string& path)> make;
    };
    auto linkTo = [](const std::string& target)
    { return [target](const std::string& path) { return symlink(target.c_str(), path.c_str()) == 0; }; };
    const Case cases[] = {
        {"a pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
        {"a folder", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }},
        {"a socket", MakeSocket},
        {"a link to a file", linkTo(mDir / "elsewhere.txt")},
        {"a link to nothing", linkTo(nowhere)},
        {"a link to /dev/null", linkTo("/dev/null")},
        {"a file the player cannot open",
         [](const std::string& path)
         {
             std::ofstream(path) << "";
             ShutFromPlayer(path);
             return chmod(path.c_str(), 0) == 0;
         }},
    };
    HandToPlayer(mDir.Path());
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = mDir.MakeDir("saves" + std::to_string(n++));
        HandToPlayer(folder);
        const std::string lock = folder + "/" + kSaveFolderLockName;
        ASSERT_TRUE(c.make(lock));
        const std::vector<std::string> before = FolderState(folder);
        const int failed = RunAsPlayer(
            [&]
            {
                std::string why;
                EXPECT_EQ(LockSaveFolder(folder, &why), kSaveFolderLocked) << why;
                EXPECT_EQ(LockInAnotherProcess(folder), kSaveFolderInUse);
                ReleaseSaveFolder();
                // Copies that start at the same moment: one of them runs.
                int go[2];
                if (pipe(go) != 0)
                    return 1;
                std::vector<pid_t> copies;
                for (int i = 0; i < 4; ++i)
                {
                    const pid_t copy = fork();
                    if (copy == 0)
                    {
                        char start;
                        close(go[1]);
                        if (read(go[0], &start, 1) != 0)
                            _exit(9);
                        const eSaveFolderLock got = LockSaveFolder(folder);
                        usleep(200 * 1000);  // held while the others try
                        _exit(static_cast<int>(got));
                    }
                    copies.push_back(copy);
                }
                close(go[0]);
                close(go[1]);  // all start now
                int locked = 0;
                for (pid_t copy : copies)
                {
                    int status = 0;
                    waitpid(copy, &status, 0);
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= kSaveFolderInUse) << status;
                    locked += WIFEXITED(status) && WEXITSTATUS(status) == kSaveFolderLocked;
                }
                EXPECT_EQ(locked, 1);
                return ::testing::Test::HasFailure() ? 1 : 0;
            });
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(FolderState(folder), before);
        EXPECT_EQ(ReadAll(mDir / "elsewhere.txt"), "not a lock");
        EXPECT_FALSE(std::filesystem::exists(nowhere));
    }
}

// A copy that reaches the save folder by a way it cannot write (the player's copy in a folder
// only its owner may write, as through a read-only bind mount) meets the lock of the one that
// runs there, with a pipe in the lock file's place too; alone, it takes the folder's lock itself.
// Only a folder that cannot be opened at all, without a lock file, has no lock to give.
TEST_F(SavedState, AFolderThatCannotBeWrittenIsLockedAsWell)
{
    HandToPlayer(mDir.Path());
    const std::string folder = mDir.MakeDir("readonly");
    ASSERT_EQ(mkfifo((folder + "/" + kSaveFolderLockName).c_str(), 0600), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::vector<std::string> before = FolderState(folder);
    std::string why;
    ASSERT_EQ(LockSaveFolder(folder, &why), kSaveFolderLocked) << why;
    auto lockAsPlayer = [&folder](eSaveFolderLock expected)
    {
        return RunAsPlayer(
            [&]
            {
                std::string why;
                EXPECT_EQ(LockSaveFolder(folder, &why), expected) << why;
                return ::testing::Test::HasFailure() ? 1 : 0;
            });
    };
    EXPECT_EQ(lockAsPlayer(kSaveFolderInUse), 0);
    EXPECT_EQ(LockInAnotherProcess(folder), kSaveFolderInUse);
    ReleaseSaveFolder();
    EXPECT_EQ(lockAsPlayer(kSaveFolderLocked), 0);
    EXPECT_EQ(FolderState(folder), before);

    // A folder the player may enter but not open, without a lock file: no lock, and why; with
    // a lock file it can open (read-only), that lock.
    const std::string shut = mDir.MakeDir("shut");
    ASSERT_EQ(chmod(shut.c_str(), 0111), 0);
    const int failed = RunAsPlayer(
        [&]
        {
            std::string why;
            EXPECT_EQ(LockSaveFolder(shut, &why), kSaveFolderUnlocked);
            EXPECT_EQ(why, shut + ": Permission denied; " + shut + "/.lock: Permission denied") << why;
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(chmod(shut.c_str(), 0755), 0);
    mDir.Write("shut/.lock", "");
    ASSERT_EQ(chmod(shut.c_str(), 0111), 0);
    const int locked = RunAsPlayer(
        [&]
        {
            std::string why;
            EXPECT_EQ(LockSaveFolder(shut, &why), kSaveFolderLocked) << why;
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
    EXPECT_EQ(locked, 0);
    chmod(shut.c_str(), 0755);
    chmod(folder.c_str(), 0755);
}

namespace
{
// What a player sees who mends a saved file while the program runs: first runs as the player,
// then the hand (as the tests' own user, who can give back root's files) while the player's
// process waits, then second in that same process. The player's result, as RunAsPlayer's.
int RunAsPlayerAroundAHand(const std::function<int()>& first, const std::function<void()>& hand,
                           const std::function<int()>& second)
{
    int ready[2];
    int go[2];
    if (pipe(ready) != 0)
        return -1;
    if (pipe(go) != 0)
    {
        close(ready[0]);
        close(ready[1]);
        return -1;
    }
    std::thread helper(
        [&]
        {
            // Started: from here on the helper only waits in a read until the player asks.
            const char started = 's';
            if (write(go[1], &started, 1) != 1)
                return;
            char asked = 0;
            if (read(ready[0], &asked, 1) == 1 && asked == 'h')
                hand();
            const char done = 'd';
            EXPECT_EQ(write(go[1], &done, 1), 1);
        });
    // The player's process is forked only once the helper has started: a fork while the new
    // thread was still being set up (its memory taken from the allocator) could leave the
    // allocator's lock held for good in the child, which would then wait on it for ever.
    char started = 0;
    if (read(go[0], &started, 1) != 1 || started != 's')
    {
        const char quit = 'q';
        EXPECT_EQ(write(ready[1], &quit, 1), 1);
        helper.join();
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            close(fd);
        return -1;
    }
    const int result = RunAsPlayer(
        [&]
        {
            const int firstResult = first();
            const char ask = 'h';
            char done = 0;
            if (write(ready[1], &ask, 1) != 1 || read(go[0], &done, 1) != 1)
                return 1;
            const int secondResult = second();
            return firstResult != 0 ? firstResult : secondResult;
        });
    // A player's process that ended before it asked for the hand lets the helper go.
    const char quit = 'q';
    EXPECT_EQ(write(ready[1], &quit, 1), 1);
    helper.join();
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
    return result;
}
}  // namespace

// A file a read left alone (one the player could not read, or the backup of a missing or
// damaged one) holds what the run never read, so no save of the run replaces it or its backup,
// even once the player mends it while the program runs: a readable copy put in its place, the
// same file given back, or the file removed. The exit's save says so; the next start reads
// what the player put there, and its saves go on.
TEST_F(SavedState, AFileLeftAloneIsNeverSavedOverInThatRunEvenOnceMended)
{
    const std::string damaged = kOld.substr(0, 30);
    struct Case
    {
        const char* what;
        const char* file;    // the file's bytes at start; null: none
        const char* backup;  // the backup's; null: none
        const char* shut;    // the one the player cannot read at start
        // The hand that mends it, on its host path.
        std::function<void(const std::string& path)> mend;
        eSavedStateOutcome nextStart;  // what the next start's read finds
        std::string nextBytes;         // and reads
    };
    auto copyPut = [](const std::string& path)
    {
        // As cp and mv put it: a new file renamed over the name.
        const std::string copy = FolderOf(path) + "/copy.tmp";
        std::ofstream(copy, std::ios::binary) << kOld;
        HandToPlayer(copy);
        EXPECT_EQ(rename(copy.c_str(), path.c_str()), 0);
    };
    auto givenBack = [](const std::string& path)
    {
        HandToPlayer(path);
        EXPECT_EQ(chmod(path.c_str(), 0600), 0);
    };
    auto removed = [](const std::string& path) { EXPECT_EQ(unlink(path.c_str()), 0); };
    const Case cases[] = {
        {"the file, a readable copy put in its place", kOld.c_str(), nullptr, "profiles.xml", copyPut,
         kSavedStateRead, kOld},
        {"the file, given back in place", kOld.c_str(), kOld.c_str(), "profiles.xml", givenBack,
         kSavedStateRead, kOld},
        {"the file, removed", kOld.c_str(), nullptr, "profiles.xml", removed, kSavedStateMissing, ""},
        {"the backup of a missing file, a readable copy put in its place", nullptr, kOld.c_str(),
         "profiles.xml.bak", copyPut, kSavedStateRestored, kOld},
        {"the backup of a damaged file, given back in place", damaged.c_str(), kOld.c_str(),
         "profiles.xml.bak", givenBack, kSavedStateRestored, kOld},
    };
    HandToPlayer(mDir.Path());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EmptyPlayersFolder();
        for (const auto& f :
             {std::make_pair(c.file, "profiles.xml"), std::make_pair(c.backup, "profiles.xml.bak")})
        {
            if (!f.first)
                continue;
            WriteForPlayer(f.second, f.first);
        }
        ShutFromPlayer(User(c.shut));
        std::vector<std::string> mended;
        const int failed = RunAsPlayerAroundAHand(
            [&]
            {
                EXPECT_EQ(Read().mOutcome, kSavedStateLeftAlone);
                EXPECT_EQ(TakeSavedStateReports().size(), 1u);
                return ::testing::Test::HasFailure() ? 1 : 0;
            },
            [&] { c.mend(User(c.shut)); },
            [&]
            {
                const std::vector<std::string> before = FolderState(User(""));
                // A save while the game runs, and the exit's: neither replaces anything.
                for (int save = 0; save < 2; ++save)
                {
                    const TSaveResult saved = WriteSavedState(str("user:profiles.xml"), kNew.data(),
                                                              kNew.size(), TXmlNode::IsWholeDocument);
                    EXPECT_EQ(saved.mStep, TSaveResult::kLeftAlone);
                    EXPECT_TRUE(saved.mChangedSinceRead);
                    EXPECT_EQ(saved.Describe(),
                              "Permission denied (" + User(c.shut) +
                                  " could not be read at start and has changed since; the "
                                  "file and its backup are left as they are for the next start "
                                  "to read)");
                }
                EXPECT_EQ(FolderState(User("")), before);
                return ::testing::Test::HasFailure() ? 1 : 0;
            });
        EXPECT_EQ(failed, 0);
        EXPECT_TRUE(Damaged(User(""), "profiles.xml").empty());
        EXPECT_NE(ReadAll(User("profiles.xml")), kNew);

        // The next start reads what the player put there, and its saves go on.
        const int next = RunAsPlayer(
            [&]
            {
                const TSavedStateRead read = Read();
                EXPECT_EQ(read.mOutcome, c.nextStart);
                EXPECT_EQ(read.mBytes, c.nextBytes);
                EXPECT_TRUE(Write(kNew));
                EXPECT_EQ(ReadAll(User("profiles.xml")), kNew);
                if (!c.nextBytes.empty())
                    EXPECT_EQ(ReadAll(User("profiles.xml.bak")), c.nextBytes);
                TakeSavedStateReports();
                return ::testing::Test::HasFailure() ? 1 : 0;
            });
        EXPECT_EQ(next, 0);
    }
}

namespace
{
// Whether the player may not link the tests' own files, as the kernel's protected hard links
// make it for another user's file the player cannot write (the player's own files and those of
// a test run without root can always be linked, so there the case cannot be made).
bool PlayerMayNotLink(const std::string& folder)
{
    if (PlayerUserId() == geteuid())
        return false;
    const std::string file = folder + "/linkprobe";
    std::ofstream(file) << "probe";
    chmod(file.c_str(), 0644);
    const int linked = RunAsPlayer([&] { return link(file.c_str(), (file + ".2").c_str()) == 0 ? 0 : 1; });
    unlink((file + ".2").c_str());
    unlink(file.c_str());
    return linked == 1;
}

// The player's process with no room for more than 16 KB in a file (as a nearly full disk): a
// copy of larger bytes fails half-way, while the saves' small files still go through. Lifted
// when it goes (the room made).
struct SmallRoom
{
    SmallRoom()
    {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mWas);
        struct rlimit small = mWas;
        small.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallRoom() { setrlimit(RLIMIT_FSIZE, &mWas); }
    struct rlimit mWas;
};
}  // namespace

// A damaged file (or a damaged backup beside a missing one) whose bytes cannot be kept aside,
// here another user's readable file the player may not link, with no room for a copy, is never
// replaced, at start or by a save: it and its backup are left as they are, the run goes on with
// the backup's version (or afresh), and one line and one report say why and what mends it. Once
// there is room, a save keeps the bytes first and then replaces the file.
TEST_F(SavedState, ADamagedFileIsNeverReplacedUnlessItsBytesAreKept)
{
    HandToPlayer(mDir.Path());
    if (!PlayerMayNotLink(mDir.Path()))
        GTEST_SKIP() << "only where the tests run as root and the kernel protects hard links "
                        "(fs.protected_hardlinks = 1) can the player be refused a link to a file";
    // Larger than the room: a copy of it fails, a link to it is refused.
    const std::string damaged = kNew.substr(0, 20) + std::string(64 * 1024, 'x');
    struct Case
    {
        const char* what;
        bool file;              // a damaged file (else none)
        const char* backup;     // the backup: whole, damaged (the damaged bytes), or none (null)
        bool damagedSinceRead;  // the file was whole at the read, and damaged by then hand after
        eSavedStateOutcome outcome;
    };
    const Case cases[] = {
        {"a damaged file beside a whole backup", true, kOld.c_str(), false, kSavedStateNotKept},
        {"a damaged file without a backup", true, nullptr, false, kSavedStateLost},
        {"a damaged backup beside a missing file", false, damaged.c_str(), false, kSavedStateLost},
        {"a file damaged since it was read", true, kOld.c_str(), true, kSavedStateRead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EmptyPlayersFolder();
        const std::string path = User("profiles.xml");
        const std::string bakPath = path + ".bak";
        // The damaged one is another user's (root's), readable by the player.
        auto putDamaged = [&](const std::string& at)
        {
            unlink(at.c_str());
            std::ofstream(at, std::ios::binary) << damaged;
            EXPECT_EQ(chmod(at.c_str(), 0644), 0);
        };
        if (c.file)
        {
            if (c.damagedSinceRead)
            {
                mDir.Write("user/profiles.xml", kOld);
                HandToPlayer(path);
            }
            else
                putDamaged(path);
        }
        if (c.backup == damaged.c_str())
            putDamaged(bakPath);
        else if (c.backup)
        {
            mDir.Write("user/profiles.xml.bak", c.backup);
            HandToPlayer(bakPath);
        }
        const std::string notKept = c.file ? path : bakPath;
        const int failed = RunAsPlayerAroundAHand(
            [&]
            {
                SmallRoom room;
                mLines.clear();
                const std::vector<std::string> before = FolderState(User(""));
                const TSavedStateRead read = Read();
                EXPECT_EQ(read.mOutcome, c.outcome);
                EXPECT_EQ(read.mBytes, c.outcome == kSavedStateLost ? "" : kOld);
                EXPECT_EQ(FolderState(User("")), before);
                const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
                if (c.damagedSinceRead)
                {
                    EXPECT_TRUE(reports.empty());
                    EXPECT_TRUE(mLines.empty());
                    return ::testing::Test::HasFailure() ? 1 : 0;
                }
                EXPECT_EQ(reports.size(), 1u);
                if (!reports.empty())
                {
                    EXPECT_EQ(reports[0].mFile, "profiles.xml");
                    EXPECT_EQ(reports[0].mPath, notKept);
                    EXPECT_EQ(reports[0].mError, EFBIG);
                    EXPECT_EQ(reports[0].mRestored, c.outcome == kSavedStateNotKept);
                    EXPECT_EQ(reports[0].mMissingBesideDamagedBackup, !c.file);
                    EXPECT_EQ(reports[0].mDamagedCopy, "");
                }
                // One line, in the notice's words: which, what is left as it is, how the run goes on,
                // why the copy failed and what mends it.
                const std::string lead =
                    c.outcome == kSavedStateNotKept
                        ? path + " could not be read, and the damaged file profiles.xml could not be kept "
                                 "aside, so "
                                 "it and its backup are left as they are: this game goes on with the last "
                                 "good copy "
                                 "from the backup, and saves over the damaged file only once it can be kept."
                    : c.file
                        ? path +
                              " could not be read and there was no good copy to bring back, so it starts "
                              "anew; the damaged file profiles.xml could not be kept aside, so it is left as "
                              "it is, and nothing is saved over it until it can be kept."
                        : path +
                              " was missing and its backup was damaged, so it starts anew; the damaged "
                              "backup profiles.xml.bak could not be kept aside, so it is left as it is, and "
                              "nothing is saved over it until it can be kept.";
                EXPECT_EQ(mLines.size(), 1u);
                if (!mLines.empty())
                    EXPECT_EQ(mLines[0],
                              "Could not keep the damaged " + notKept + " aside (File too large): " + lead +
                                  " The copy could not be made (File too large). To mend it, move the "
                                  "damaged file out of the save folder " +
                                  mDir / "user" + " to a safe place yourself, then start the game again.");
                return ::testing::Test::HasFailure() ? 1 : 0;
            },
            [&]
            {
                if (c.damagedSinceRead)
                    putDamaged(path);
            },
            [&]
            {
                {
                    SmallRoom room;
                    // The saves while there is no room: the damaged file is not replaced. Beside a
                    // missing file the first save makes the file (it replaces nothing), and the
                    // next keeps the damaged backup as it is.
                    const std::vector<std::string> before = FolderState(User(""));
                    mLines.clear();
                    const TSaveResult saved = WriteSavedState(str("user:profiles.xml"), kNew.data(),
                                                              kNew.size(), TXmlNode::IsWholeDocument);
                    if (c.file)
                    {
                        EXPECT_EQ(saved.mStep, TSaveResult::kKeepAside);
                        EXPECT_EQ(saved.mError, EFBIG);
                        EXPECT_EQ(saved.Describe(), "File too large (the damaged " + path +
                                                        " could not be kept aside; it is left as it is)");
                        EXPECT_EQ(FolderState(User("")), before);
                    }
                    else
                    {
                        EXPECT_TRUE(saved.Ok()) << saved.Describe();
                        EXPECT_TRUE(Write(kNew + "\n"));
                        EXPECT_EQ(ReadAll(path), kNew + "\n");
                        EXPECT_EQ(mLines.size(), 1u);
                        if (!mLines.empty())
                            EXPECT_EQ(mLines[0], "Could not keep the backup of " + path +
                                                     ": File too large (the damaged " + bakPath +
                                                     " could not be kept aside; it is left as it is)");
                    }
                    EXPECT_TRUE(Damaged(User(""), "profiles.xml").empty());
                    EXPECT_TRUE(Damaged(User(""), "profiles.xml.bak").empty());
                }
                // With room, the next save keeps the damaged bytes first, then replaces them.
                EXPECT_TRUE(Write(kNew));
                EXPECT_EQ(ReadAll(path), kNew);
                const std::vector<std::string> kept =
                    Damaged(User(""), c.file ? "profiles.xml" : "profiles.xml.bak");
                EXPECT_EQ(kept.size(), 1u);
                if (!kept.empty())
                    EXPECT_EQ(ReadAll(User(kept[0])), damaged);
                EXPECT_EQ(ReadAll(bakPath), c.file ? std::string(c.backup ? c.backup : "") : kNew + "\n");
                return ::testing::Test::HasFailure() ? 1 : 0;
            });
        EXPECT_EQ(failed, 0);
    }
}
