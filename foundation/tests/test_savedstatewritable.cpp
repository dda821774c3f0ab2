// Saved files a save could not replace: a read-only disk, a file or folder marked immutable or
// append-only, another user's file in a folder that lets only owners replace files, a folder the
// program cannot write, a full disk. The look after the reads tells each once, with one line, and
// a save of it fails as told while the old file stays whole; once mended, the save goes through.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/foundationcontext.h"
#include "foundation/savedstate.h"
#include "foundation/xml.h"
#include "fakedisk.h"
#include "otheruser.h"
#include "test_file_support.h"
#include "test_savedstate_support.h"

using qftest::FolderState;
using qftest::ReadAll;

namespace
{

const std::string kOld = "<profiles active=\"Ann\"><profile name=\"Ann\"></profile></profiles>";
const std::string kNew = "<profiles active=\"Bob\"><profile name=\"Bob\"></profile></profiles>";

// Sets the immutable and append-only marks of a file or folder to marks (chattr); "" when done,
// else why not (it needs CAP_LINUX_IMMUTABLE and a file system that keeps the marks).
std::string SetMarks(const std::string& path, int marks)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return path + ": " + std::strerror(errno);
    int flags = 0;
    std::string why;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        why = std::string("reading the marks: ") + std::strerror(errno);
    else
    {
        flags = (flags & ~(FS_IMMUTABLE_FL | FS_APPEND_FL)) | marks;
        if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            why = std::string("setting the marks: ") + std::strerror(errno);
    }
    close(fd);
    return why;
}

// Takes the marks off again however the test ends: the scratch folder must go.
class Marked
{
public:
    explicit Marked(std::string path) : mPath(std::move(path)) {}
    ~Marked() { SetMarks(mPath, 0); }
    Marked(const Marked&) = delete;
    Marked& operator=(const Marked&) = delete;

private:
    std::string mPath;
};

// Fills the disk that holds the file with it, a block at a time; false when it cannot be made.
bool FillUp(const std::string& filler)
{
    FILE* out = std::fopen(filler.c_str(), "wb");
    if (!out)
        return false;
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0)
        ;
    std::fclose(out);
    return true;
}

std::string UserNameOf(uid_t uid)
{
    const struct passwd* entry = getpwuid(uid);
    return entry ? entry->pw_name : "user " + std::to_string(uid);
}

class SavedStateWritable : public qftest::SavedStateTest
{
protected:
    void SetUp() override
    {
        qftest::SavedStateTest::SetUp();
        CheckSavedStateWritable();  // what earlier tests read
        TakeSavedStateReports();
        mLines.clear();
    }
    // The start: the file read, then the look at whether its saves can replace it; its reports.
    std::vector<TSavedStateReport> Start()
    {
        mLines.clear();
        const TSavedStateRead read = ReadSavedState(str("user:profiles.xml"), TXmlNode::IsWholeDocument);
        EXPECT_EQ(read.mBytes, kOld);
        CheckSavedStateWritable();
        return TakeSavedStateReports();
    }
    TSaveResult Save()
    {
        return WriteSavedState(str("user:profiles.xml"), kNew.data(), kNew.size(), TXmlNode::IsWholeDocument);
    }
    // The start told the one file, for the cause and in its line the words of the notice given
    // (what stands in the way, what stays as it is, what mends it); a save of it fails with the
    // cause's errno and leaves the file whole; the failure's errno names the same cause.
    void ExpectToldAndRefused(const std::vector<TSavedStateReport>& reports, eSavedStateCause why, int error,
                              const std::string& cause, const std::string& mend)
    {
        ASSERT_EQ(reports.size(), 1u);
        const TSavedStateReport& r = reports[0];
        EXPECT_EQ(r.mFile, "profiles.xml");
        EXPECT_EQ(r.mCause, why);
        EXPECT_EQ(r.mPath, User("profiles.xml"));
        EXPECT_EQ(r.mError, error);
        EXPECT_EQ(r.mKind, kNewsUnwritable);
        EXPECT_FALSE(r.mNeverSaved);
        EXPECT_FALSE(r.mRestored);
        EXPECT_EQ(r.mUser, UserNameOf(geteuid()));
        ASSERT_EQ(mLines.size(), 1u);
        EXPECT_EQ(mLines[0], "Cannot save " + User("profiles.xml") + " (" + std::strerror(error) +
                                 "): " + cause +
                                 " Their last saved versions and their backups stay as they are, and what "
                                 "you win or change in "
                                 "this game is kept only if this is mended before you quit (the game saves "
                                 "again then). " +
                                 mend);
        mLines.clear();
        const TSaveResult saved = Save();
        EXPECT_FALSE(saved.Ok());
        EXPECT_EQ(saved.mError, error) << saved.Describe();
        EXPECT_EQ(saved.mPath, User("profiles.xml"));
        EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
        EXPECT_EQ(SavedStateUnwritable(saved.mPath, saved.mError).mCause, why);
        // Nothing more to tell until the next reads.
        CheckSavedStateWritable();
        EXPECT_TRUE(TakeSavedStateReports().empty());
    }
    // The save folder emptied, then the file and its backup put in it.
    void PutFileAndBackup(const std::string& file, const std::string& backup)
    {
        for (const std::string& name : qftest::ListDir(mDir / "user"))
            std::filesystem::remove_all(mDir / ("user/" + name));
        mDir.Write("user/profiles.xml", file);
        mDir.Write("user/profiles.xml.bak", backup);
    }
    // Runs the steps on the file and its backup put anew, where no save can replace the file, in
    // each way this process can make: the file marked (with each of marks), and, as the player,
    // root's readable file in a shared folder with the sticky bit beside the player's backup.
    void WhereTheFileCannotBeReplaced(const std::string& file, const std::string& backup,
                                      const std::vector<int>& marks, const std::function<int()>& steps)
    {
        for (int mark : marks)
        {
            SCOPED_TRACE(mark == FS_IMMUTABLE_FL ? "an immutable file" : "an append-only file");
            PutFileAndBackup(file, backup);
            const std::string why = SetMarks(User("profiles.xml"), mark);
            if (!why.empty())
            {
                std::printf("[ skipped  ] files cannot be marked immutable here (%s)\n", why.c_str());
                break;
            }
            Marked unmark(User("profiles.xml"));
            EXPECT_EQ(steps(), 0);
        }
        if (geteuid() != 0)
            return;
        SCOPED_TRACE("root's file in a shared folder with the sticky bit, the backup the player's");
        PutFileAndBackup(file, backup);
        HandToPlayer(mDir.Path());
        ASSERT_EQ(chmod((mDir / "user").c_str(), 01777), 0);
        ASSERT_EQ(chmod(User("profiles.xml").c_str(), 0644), 0);
        HandToPlayer(User("profiles.xml.bak"));
        EXPECT_EQ(RunAsPlayer(steps), 0);
        ASSERT_EQ(chmod((mDir / "user").c_str(), 0755), 0);
    }
    // Mended while the program runs: the look sees nothing in the way, and the next save goes
    // through.
    void ExpectMended()
    {
        EXPECT_EQ(SavedStateUnwritable(User("profiles.xml")).mCause, kNoCause);
        EXPECT_TRUE(Save().Ok());
        EXPECT_EQ(ReadAll(User("profiles.xml")), kNew);
    }
};

}  // namespace

// Where saves can replace the files nothing is told, and a file the read left alone (a folder in
// its place) is told once, as one left alone.
TEST_F(SavedStateWritable, NothingIsToldWhereTheSavesCanReplaceTheFiles)
{
    mDir.Write("user/profiles.xml", kOld);
    EXPECT_TRUE(Start().empty());
    EXPECT_TRUE(mLines.empty());
    EXPECT_EQ(SavedStateUnwritable(User("missing.xml")).mCause, kNoCause);
    // A folder that is not there yet is made by the first save.
    EXPECT_EQ(SavedStateUnwritable(mDir / "none/profiles.xml").mCause, kNoCause);

    mDir.MakeDir("user/options.xml");
    ReadSavedState(str("user:options.xml"), TXmlNode::IsWholeDocument);
    CheckSavedStateWritable();
    const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].mCause, kFolderInTheWay);
    EXPECT_EQ(reports[0].mKind, kNewsUnreadable);
}

// A file or its folder marked immutable or append-only (chattr +i, +a): no user may replace it,
// root included.
TEST_F(SavedStateWritable, AFileOrFolderMarkedUnchangeableIsToldAndItsSavesFail)
{
    struct Case
    {
        const char* what;
        bool folder;  // the mark is on the folder, not on the file
        int marks;
        eSavedStateCause why;
    };
    const Case cases[] = {
        {"an immutable file", false, FS_IMMUTABLE_FL, kUnchangeableFile},
        {"an append-only file", false, FS_APPEND_FL, kUnchangeableFile},
        {"an immutable folder", true, FS_IMMUTABLE_FL, kUnchangeableFolder},
        {"an append-only folder", true, FS_APPEND_FL, kUnchangeableFolder},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mDir / "user");
        mDir.Write("user/profiles.xml", kOld);
        const std::string marked = c.folder ? User("") : User("profiles.xml");
        {
            const std::string why = SetMarks(marked, c.marks);
            if (!why.empty())
                GTEST_SKIP() << "files cannot be marked immutable here (" << why
                             << "): it needs root and a file system that keeps the marks";
            Marked unmark(marked);
            const std::string folder = mDir / "user";
            ExpectToldAndRefused(
                Start(), c.why, EPERM,
                c.folder
                    ? "The save folder " + folder +
                          " is marked so that nothing may change it (immutable or append-only), so these "
                          "saved files cannot be saved: profiles.xml."
                    : "These saved files are marked so that nothing may change them (immutable or "
                      "append-only), so they cannot be saved: profiles.xml.",
                c.folder
                    ? "To mend it, take that mark off the folder (for example: sudo chattr -i -a " + folder +
                          ")."
                    : "To mend it, take that mark off them (for example: sudo chattr -i -a followed by their "
                      "names, in the save folder " +
                          folder + ").");
            // An error of another kind is not put down to the mark.
            EXPECT_EQ(SavedStateUnwritable(User("profiles.xml"), EIO).mCause, kNoCause);
        }
        ExpectMended();
    }
}

// A disk mounted read-only (here a read-only bind mount of the save folder, as a second spelling
// of a folder may be): root cannot write there either.
TEST_F(SavedStateWritable, AReadOnlyDiskIsToldAndItsSavesFail)
{
    mDir.Write("user/profiles.xml", kOld);
    const int result = RunWithOwnMounts(
        [&]
        {
            const std::string folder = mDir / "user";
            if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return kNoMounts;
            ExpectToldAndRefused(
                Start(), kReadOnlyDisk, EROFS,
                "The save folder " + folder +
                    " is on a disk that is mounted read-only, so these saved files cannot be "
                    "saved: profiles.xml.",
                "To mend it, mount that disk so that it can be written (for example: sudo mount "
                "-o remount,rw followed by the folder it is mounted on).");
            if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) != 0)
                ADD_FAILURE() << "remounting it read-write: " << std::strerror(errno);
            ExpectMended();
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
    if (result == kNoMounts)
        GTEST_SKIP() << "this process may not make mounts of its own (it needs root): no read-only disk";
    EXPECT_EQ(result, 0);
}

// A full disk (a small memory disk filled up): no room for the new version, or for the copy the
// save keeps as the backup, so the save fails and the old file stays whole. A disk with room for
// the file is not full, however little it has left.
TEST_F(SavedStateWritable, AFullDiskIsToldAndItsSavesFail)
{
    const int result = RunWithOwnMounts(
        [&]
        {
            const std::string folder = mDir.MakeDir("user");
            if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
                return kNoMounts;
            mDir.Write("user/profiles.xml", kOld);
            const std::string filler = mDir / "user/filler";
            if (!FillUp(filler))
                return 2;
            ExpectToldAndRefused(Start(), kDiskFull, ENOSPC,
                                 "The disk that holds the save folder " + folder +
                                     " is full, so these saved files cannot be saved: profiles.xml.",
                                 "To mend it, make room on that disk.");
            // No temporary file of the failed save is left to fill the disk further.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);

            // Room made, down to the last block, and the file is saved.
            if (truncate(filler.c_str(), 0) != 0 || truncate(filler.c_str(), 64 * 1024 - 4 * 4096) != 0)
                ADD_FAILURE() << "shrinking the filler: " << std::strerror(errno);
            ExpectMended();
            // A failed save's full disk is taken from its error.
            EXPECT_EQ(SavedStateUnwritable(User("profiles.xml"), ENOSPC).mCause, kDiskFull);
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
    if (result == kNoMounts)
        GTEST_SKIP() << "this process may not make mounts of its own (it needs root): no small disk to fill";
    EXPECT_EQ(result, 0);
}

// A save that cannot land (a file marked immutable or append-only, another user's file in a
// folder that lets only owners replace it, a disk with room for the backup's copy but not for the
// new version) fails with the old file and its backup as they are: the backup turns only once
// the new version is sure to take the file's place.
TEST_F(SavedStateWritable, ASaveThatCannotLandLeavesTheBackupAsItIs)
{
    const std::string kOlder = "<profiles active=\"Cy\"><profile name=\"Cy\"></profile></profiles>";
    // More than a block: the new version needs more room than the backup's copy of the old.
    std::string big = "<profiles active=\"Dee\">";
    while (big.size() < 6000)
        big += "<profile name=\"Dee\"></profile>";
    big += "</profiles>";
    const std::string folder = mDir / "user";
    auto saveBig = [&]
    { return WriteSavedState(str("user:profiles.xml"), big.data(), big.size(), TXmlNode::IsWholeDocument); };
    // The save failed as its rename over the file would, and changed nothing: the file, its
    // backup, no temporary file left.
    WhereTheFileCannotBeReplaced(kOld, kOlder, {FS_IMMUTABLE_FL, FS_APPEND_FL},
                                 [&]
                                 {
                                     const TSaveResult saved = saveBig();
                                     EXPECT_FALSE(saved.Ok());
                                     EXPECT_EQ(saved.mError, EPERM) << saved.Describe();
                                     EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
                                     EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOlder);
                                     EXPECT_EQ(qftest::ListDir(folder).size(), 2u);
                                     return ::testing::Test::HasFailure() ? 1 : 0;
                                 });

    const int result = RunWithOwnMounts(
        [&]
        {
            SCOPED_TRACE("a disk with room for the backup's copy only");
            if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
                return kNoMounts;
            PutFileAndBackup(kOld, kOlder);
            const std::string filler = mDir / "user/filler";
            if (!FillUp(filler))
                return 2;
            // One page left: room for a copy of the small old file, none for the new version.
            if (truncate(filler.c_str(), static_cast<off_t>(std::filesystem::file_size(filler)) - 4096) != 0)
                return 3;
            const TSaveResult saved = saveBig();
            EXPECT_EQ(saved.mError, ENOSPC) << saved.Describe();
            EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
            EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOlder);
            EXPECT_EQ(qftest::ListDir(folder).size(), 3u);
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
    if (result != kNoMounts)
        EXPECT_EQ(result, 0);
}

// A damaged file its whole backup cannot replace (marked immutable; another user's in a folder
// that lets only owners replace files): its bytes are kept once, however many starts and saves
// meet them, and the report says that the run goes on with the backup's version while the
// damaged file stays as it is, not that the backup took its place.
TEST_F(SavedStateWritable, ADamagedFileThatCannotBeReplacedIsKeptOnceAndToldAsItStands)
{
    const std::string damaged = kOld.substr(0, 30);
    const std::string folder = mDir / "user";
    // Three starts, each reading the file and saving it at the quit.
    auto threeRuns = [&]
    {
        for (int run = 0; run < 3; ++run)
        {
            SCOPED_TRACE("run " + std::to_string(run + 1));
            const TSavedStateRead read = ReadSavedState(str("user:profiles.xml"), TXmlNode::IsWholeDocument);
            EXPECT_EQ(read.mBytes, kOld);
            const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
            EXPECT_EQ(reports.size(), 1u);
            if (!reports.empty())
            {
                EXPECT_EQ(reports[0].mKind, kNewsRestored);
                EXPECT_TRUE(reports[0].mNotReplaced);
                EXPECT_EQ(reports[0].mError, EPERM);
                EXPECT_EQ(FileNameOf(reports[0].mDamagedCopy).rfind("profiles.xml.damaged-", 0), 0u);
            }
            EXPECT_FALSE(Save().Ok());
            EXPECT_EQ(ReadAll(User("profiles.xml")), damaged);
            EXPECT_EQ(ReadAll(User("profiles.xml.bak")), kOld);
            std::vector<std::string> kept;
            for (const std::string& name : qftest::ListDir(folder))
                if (name.rfind("profiles.xml.damaged-", 0) == 0)
                    kept.push_back(name);
            EXPECT_EQ(kept.size(), 1u);
            if (!kept.empty())
                EXPECT_EQ(ReadAll(folder + "/" + kept[0]), damaged);
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    };

    WhereTheFileCannotBeReplaced(damaged, kOld, {FS_IMMUTABLE_FL}, threeRuns);
}

// A nearly full disk with room left only in the blocks the file system keeps back: a save fails
// there only for a process that may not use them, so the disk is told as full only where this
// process may not, and where that cannot be told nothing is said. Root and the player alike.
TEST_F(SavedStateWritable, ADiskWhoseRoomOnlySomeMayUseIsToldFullOnlyWhereASaveWouldFail)
{
    mDir.Write("user/profiles.xml", kOld);
    for (const std::string& path : {mDir.Path(), mDir / "user", User("profiles.xml")})
        HandToPlayer(path);
    struct Case
    {
        const char* what;
        unsigned long available;  // blocks any user may use
        unsigned long free;       // blocks left, those kept back included
        eReservedBlocks reserved;
        bool told;
    };
    const Case cases[] = {
        {"room for anyone", 100, 100, kReservedNotUsable, false},
        {"no room for anyone", 0, 0, kReservedUsable, true},
        {"room kept back, which this process may use", 0, 100, kReservedUsable, false},
        {"room kept back, which this process may not use", 0, 100, kReservedNotUsable, true},
        {"room kept back, for whom cannot be told", 0, 100, kReservedCannotTell, false},
    };
    auto check = [&]
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            TSavedStateSystem system;
            system.space = FakeDisk(4096, c.available, c.free);
            system.reserved = [&c](const char*) { return c.reserved; };
            SetSavedStateSystem(system);
            const std::vector<TSavedStateReport> reports = Start();
            EXPECT_EQ(reports.size(), c.told ? 1u : 0u);
            if (!reports.empty())
                EXPECT_EQ(reports[0].mCause, kDiskFull);
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    };
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(RunAsPlayer(check), 0);
}

// Room is judged by what the save would write, not by the file's size now: a small file whose
// save writes more than the room left is told, a large one whose save writes little is not, and
// where what it would write is not known a disk is full only without a block to spare.
TEST_F(SavedStateWritable, RoomIsJudgedByWhatTheSaveWouldWrite)
{
    mDir.Write("user/profiles.xml", kOld);  // 62 bytes
    mDir.Write("user/options.xml", "<options>" + std::string(20000, ' ') + "</options>");
    TSavedStateSystem system;
    system.space = FakeDisk(4096, 2, 2);
    SetSavedStateSystem(system);
    struct Case
    {
        const char* what;
        size_t profiles;  // what the saves would write (0: not known)
        size_t options;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"the small file's save writes three blocks, the large one's one", 9000, 100, {"profiles.xml"}},
        {"both saves fit in the two blocks left", 8192, 4000, {}},
        {"what the saves write is not known", 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const char* name : {"user:profiles.xml", "user:options.xml"})
            ReadSavedState(str(name), TXmlNode::IsWholeDocument);
        std::map<std::string, size_t> sizes;
        if (c.profiles)
            sizes[User("profiles.xml")] = c.profiles;
        if (c.options)
            sizes[User("options.xml")] = c.options;
        CheckSavedStateWritable(sizes);
        std::vector<std::string> told;
        for (const TSavedStateReport& r : TakeSavedStateReports())
        {
            EXPECT_EQ(r.mCause, kDiskFull);
            told.push_back(r.mFile);
        }
        EXPECT_EQ(told, c.told);
    }
    // What the saves would write is measured without writing, and without a line.
    mLines.clear();
    const std::vector<std::string> before = FolderState(mDir / "user");
    const std::map<std::string, size_t> measured = MeasureSavedState([this] { EXPECT_FALSE(Save().Ok()); });
    EXPECT_EQ(measured, (std::map<std::string, size_t>{{User("profiles.xml"), kNew.size()}}));
    EXPECT_EQ(FolderState(mDir / "user"), before);
    EXPECT_TRUE(mLines.empty()) << mLines.front();
}

// Who may use the blocks a file system keeps back: its resuid, the members of its resgid (unless
// that is 0), a process with CAP_SYS_RESOURCE; only on the file systems that keep them, and only
// where the process's ids are the system's own.
TEST(ReservedBlocks, TheyAreTheirOwnersAndTheCapabilitysAndWhatCannotBeToldIsSaidSo)
{
    TReservedBlocksFacts ext;
    ext.keepsBlocksBack = true;
    ext.optionsKnown = true;
    ext.systemsIds = true;
    ext.uid = 1000;
    ext.groups = {1000, 27};
    struct Case
    {
        const char* what;
        std::function<void(TReservedBlocksFacts&)> change;
        eReservedBlocks expected;
    };
    const Case cases[] = {
        {"an ordinary user, the blocks root's", [](TReservedBlocksFacts&) {}, kReservedNotUsable},
        {"root, the blocks root's", [](TReservedBlocksFacts& f) { f.uid = 0; }, kReservedUsable},
        {"root, the blocks another user's",
         [](TReservedBlocksFacts& f)
         {
             f.uid = 0;
             f.resuid = 65534;
         },
         kReservedNotUsable},
        {"the user they are kept for", [](TReservedBlocksFacts& f) { f.resuid = 1000; }, kReservedUsable},
        {"a member of the group they are kept for", [](TReservedBlocksFacts& f) { f.resgid = 27; },
         kReservedUsable},
        {"the group root (0) stands for no group",
         [](TReservedBlocksFacts& f)
         {
             f.groups = {0};
             f.resuid = 5;
         },
         kReservedNotUsable},
        {"a process that holds the capability", [](TReservedBlocksFacts& f) { f.capability = true; },
         kReservedUsable},
        {"a file system that keeps none back", [](TReservedBlocksFacts& f) { f.keepsBlocksBack = false; },
         kReservedCannotTell},
        {"the mount table not read", [](TReservedBlocksFacts& f) { f.optionsKnown = false; },
         kReservedCannotTell},
        {"ids of a namespace of the process's own",
         [](TReservedBlocksFacts& f)
         {
             f.systemsIds = false;
             f.resuid = 1000;
         },
         kReservedCannotTell},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TReservedBlocksFacts facts = ext;
        c.change(facts);
        EXPECT_EQ(ReservedBlocksFor(facts), c.expected);
    }
}

// Another user's file in a folder that lets only a file's owner replace it (the sticky bit, as in
// a shared temporary folder): the player reads it, but no save of the player's can replace it.
// The player's own folder with that bit, or the same folder without it, replaces it.
TEST_F(SavedStateWritable, AnotherUsersFileInAnOwnersOnlyFolderIsToldAndItsSavesFail)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file needs the tests to run as root, which gives it away";
    const std::string folder = mDir / "user";
    const std::string player = UserNameOf(PlayerUserId());
    HandToPlayer(mDir.Path());
    struct Case
    {
        const char* what;
        mode_t mode;
        bool players;  // the folder is the player's
        bool told;
    };
    const Case cases[] = {
        {"root's shared folder with the sticky bit", 01777, false, true},
        {"root's shared folder without it", 0777, false, false},
        {"the player's own folder with the sticky bit", 01777, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        mDir.Write("user/profiles.xml", kOld);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        if (c.players)
            HandToPlayer(folder);
        ASSERT_EQ(chmod(User("profiles.xml").c_str(), 0644), 0);
        const int failed = RunAsPlayer(
            [&]
            {
                const std::vector<TSavedStateReport> reports = Start();
                if (c.told)
                {
                    ExpectToldAndRefused(
                        reports, kOwnersOnlyFolder, EPERM,
                        "These saved files belong to another user, root, in a save folder that "
                        "lets only their owner replace them, so they cannot be saved: "
                        "profiles.xml.",
                        "To mend it, give them back to your user, " + player + " (for example: sudo chown " +
                            player + " followed by their names, in the save folder " + folder + ").");
                    if (!reports.empty())
                        EXPECT_EQ(reports[0].mOwner, "root");
                }
                else
                {
                    EXPECT_TRUE(reports.empty());
                    EXPECT_TRUE(mLines.empty());
                    EXPECT_TRUE(Save().Ok());
                }
                return ::testing::Test::HasFailure() ? 1 : 0;
            });
        EXPECT_EQ(failed, 0);
        if (c.told)
        {
            // Given back to the player, the save goes through.
            EXPECT_EQ(ReadAll(User("profiles.xml")), kOld);
            HandToPlayer(User("profiles.xml"));
            EXPECT_EQ(RunAsPlayer(
                          [&]
                          {
                              ExpectMended();
                              return ::testing::Test::HasFailure() ? 1 : 0;
                          }),
                      0);
        }
    }
}

// A save folder that is not there and cannot be made (its folder another user's, a link to a
// folder not made yet, a plain file in its place): told at start, with what mends it, and every
// save of the files fails without making or changing anything.
TEST_F(SavedStateWritable, ASaveFolderThatCannotBeMadeIsToldAtStart)
{
    const std::string player = UserNameOf(PlayerUserId());
    struct Case
    {
        const char* what;
        const char* folder;  // the save folder, below the scratch folder
        std::function<void()> make;
        int error;  // why it cannot be made
    };
    const Case cases[] = {
        {"its folder another user's", "shut/user",
         [&]
         {
             mDir.MakeDir("shut");
             // Root's, which a player who is not root may not write; the player's own, shut.
             ASSERT_EQ(chmod((mDir / "shut").c_str(), PlayerUserId() != geteuid() ? 0755 : 0555), 0);
         },
         EACCES},
        {"a link to a folder not made yet", "link",
         [&] { ASSERT_EQ(symlink((mDir / "later/user").c_str(), (mDir / "link").c_str()), 0); }, EEXIST},
        {"a plain file in its place", "file", [&] { mDir.Write("file", "not a folder"); }, EEXIST},
    };
    HandToPlayer(mDir.Path());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.make();
        const std::string folder = mDir / c.folder;
        const std::string path = folder + "/profiles.xml";
        TFile::SetUserDir(str(folder.c_str()));
        const std::vector<std::string> before = FolderState(mDir.Path());
        const int failed = RunAsPlayer(
            [&]
            {
                mLines.clear();
                EXPECT_EQ(ReadSavedState(str("user:profiles.xml"), TXmlNode::IsWholeDocument).mOutcome,
                          kSavedStateMissing);
                CheckSavedStateWritable();
                const std::vector<TSavedStateReport> reports = TakeSavedStateReports();
                EXPECT_EQ(reports.size(), 1u);
                if (!reports.empty())
                {
                    EXPECT_EQ(reports[0].mKind, kNewsUnwritable);
                    EXPECT_EQ(reports[0].mCause, kFolderNotMade);
                    EXPECT_TRUE(reports[0].mNeverSaved);
                    EXPECT_EQ(reports[0].mPath, path);
                    EXPECT_EQ(reports[0].mError, c.error);
                }
                const std::string why = std::strerror(c.error);
                EXPECT_EQ(mLines.size(), 1u);
                if (!mLines.empty())
                {
                    EXPECT_EQ(mLines[0].rfind("Cannot save " + path + " (" + why + "): The save folder " +
                                                  folder + " is not there, and the game cannot make it (" +
                                                  why +
                                                  "), so these saved files cannot be saved: profiles.xml.",
                                              0),
                              0u)
                        << mLines[0];
                    const std::string mend =
                        "To mend it, make that folder and give it to your user, " + player +
                        " (for example: sudo mkdir -p " + folder + " and sudo chown " + player + " " +
                        folder +
                        "); if a file or a link stands where it should be, move that away "
                        "first.";
                    EXPECT_EQ(mLines[0].substr(mLines[0].size() - std::min(mLines[0].size(), mend.size())),
                              mend);
                }
                EXPECT_FALSE(Save().Ok());
                return ::testing::Test::HasFailure() ? 1 : 0;
            });
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(FolderState(mDir.Path()), before);
    }
}

// The access check a sandbox's filter refuses (as not permitted, as denied, or as not there): a
// check that cannot tell tells nothing, and only a folder where a file really cannot be made is
// told as one the player cannot write.
const int kRefusals[] = {0, EPERM, EACCES, ENOSYS};

void RefuseTheAccessCheck(int refusal)
{
    TSavedStateSystem system;
    if (refusal)
        system.access = [refusal](const char*, int)
        {
            errno = refusal;
            return -1;
        };
    SetSavedStateSystem(system);
}

TEST_F(SavedStateWritable, AnAccessCheckThatCannotTellTellsNothing)
{
    mDir.Write("user/profiles.xml", kOld);
    for (int refusal : kRefusals)
    {
        SCOPED_TRACE(refusal ? std::strerror(refusal) : "the check answers");
        RefuseTheAccessCheck(refusal);
        EXPECT_TRUE(Start().empty());
        EXPECT_TRUE(mLines.empty()) << mLines.front();
        // Nor is a save's failure put down to the folder.
        EXPECT_EQ(SavedStateUnwritable(User("profiles.xml"), EACCES).mCause, kNoCause);
        EXPECT_EQ(SavedStateUnwritable(User("profiles.xml"), EPERM).mCause, kNoCause);
        EXPECT_TRUE(Save().Ok());
        mDir.Write("user/profiles.xml", kOld);
    }
    // The look left nothing in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDir / "user"), {}), 2);
}

// A save folder the player may read but not write: no new version can be made beside the file,
// whatever the access check answers.
TEST_F(SavedStateWritable, AFolderThePlayerCannotWriteIsToldAndItsSavesFail)
{
    const std::string folder = mDir / "user";
    mDir.Write("user/profiles.xml", kOld);
    HandToPlayer(mDir.Path());
    // Root's and 0755 for a player who is not root; the player's own without write permission
    // otherwise.
    ASSERT_EQ(chmod(User("profiles.xml").c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.c_str(), PlayerUserId() != geteuid() ? 0755 : 0555), 0);
    const std::string player = UserNameOf(PlayerUserId());
    const int failed = RunAsPlayer(
        [&]
        {
            for (int refusal : kRefusals)
            {
                SCOPED_TRACE(refusal ? std::strerror(refusal) : "the check answers");
                RefuseTheAccessCheck(refusal);
                ExpectToldAndRefused(
                    Start(), kFolderNotWritable, EACCES,
                    "The save folder " + folder +
                        " does not let the game write in it, so these saved files cannot be saved: "
                        "profiles.xml.",
                    "To mend it, give the folder back to your user, " + player +
                        ", and let yourself write in it (for example: sudo chown " + player +
                        " and chmod u+rwx on the folder).");
            }
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}
