// Save and shared folders as a hostile user can leave them: links that lead out of the folder,
// into the whole file system, around a loop or into an exponential number of paths, the
// process's own /proc folder, and named pipes under the names of saved files, their backups and
// temporaries, of packs and of the mask file. The start-up scan follows no link and ends in a
// bounded walk (and at once when the program is asked to stop), and no open ever waits on a
// pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/filesafety.h"
#include "foundation/foundationcontext.h"
#include "foundation/savedstate.h"
#include "foundation/xml.h"
#include "pipewatch.h"
#include "test_file_support.h"

using qftest::ReadAll;

namespace
{
const std::string kOld = "<options><sound volume=\"3\"></sound></options>";
const std::string kNew = "<options><sound volume=\"9\"></sound></options>";

// The four files the game saves at exit, in its save order.
const char* const kSavedFiles[] = {"options.xml", "eatenentities.xml", "levelprogress.xml", "profiles.xml"};

class HostileFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qftest::ResetFileLayer(mDir);
        qfRequestStop(false);
        TakeSavedStateReports();
        qfSetDbgSink([this](const char* line) { mLines.push_back(line); });
    }
    void TearDown() override
    {
        qfSetDbgSink(TDbgSink());
        qfRequestStop(false);
        TakeSavedStateReports();
        TFile::ShutDownFileSystem();
        TFile::InternalAddFileMask("-*", true);
    }

    size_t KeysStartingWith(const std::string& prefix) const
    {
        size_t n = 0;
        for (const auto& entry : TFile::mResourceMap)
            if (std::string(entry.first.c_str()).compare(0, prefix.size(), prefix) == 0)
                ++n;
        return n;
    }
    bool Mapped(const std::string& key) const { return TFile::mResourceMap.count(str(key.c_str())) > 0; }
    bool Logged(const std::string& part) const
    {
        for (const std::string& line : mLines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string Fifo(const std::string& relative) { return Fifo(mDir, relative); }
    std::string Fifo(const TScratchDir& dir, const std::string& relative)
    {
        const std::string path = dir / relative;
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        mFifos.push_back(path);
        return path;
    }
    static bool IsRegular(const std::string& path)
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    // The step never waits on one of the pipes the test made.
    bool FinishesWithoutBlocking(const std::function<void()>& step)
    {
        return ::FinishesWithoutBlocking(step, mFifos);
    }

    // The run the test's reads and saves belong to, as the program's platform holds it.
    TFoundationContext mRun;
    TScratchDir mDir;
    std::vector<std::string> mLines;
    std::vector<std::string> mFifos;
};
}  // namespace

// Each shape of user folder is scanned to its end, and no link is followed: what lies in the
// folder itself is found, a link is registered under its own name (as an entry that is no
// folder) and nothing below it is, whether it leads out of the folder, into it or around a loop.
TEST_F(HostileFolders, ScansFollowNoLinkAndNeverLeaveTheirFolder)
{
    struct Case
    {
        const char* what;
        std::function<std::string(TScratchDir&)> make;  // the user folder
        std::vector<std::string> found;
        std::vector<std::string> notFound;  // key prefixes
        size_t maxKeys;
    };
    const Case cases[] = {
        {"a link to the root of the file system",
         [](TScratchDir& d)
         {
             d.Write("user/keep.txt", "k");
             EXPECT_EQ(symlink("/", (d / "user/everything").c_str()), 0);
             return d / "user";
         },
         {"user:keep.txt", "user:everything"},
         {"user:everything/"},
         2},
        {"30 folders each holding two links to the next (2^30 paths)",
         [](TScratchDir& d)
         {
             char folder[16], next[16];
             for (int i = 0; i < 30; ++i)
             {
                 snprintf(folder, sizeof folder, "user/d%02d", i);
                 d.MakeDir(folder);
                 snprintf(next, sizeof next, "../d%02d", i + 1);
                 for (const char* link : {"/a", "/b"})
                     if (i < 29)
                         EXPECT_EQ(symlink(next, (d / (folder + std::string(link))).c_str()), 0);
             }
             d.Write("user/d29/end.txt", "end");
             return d / "user";
         },
         {"user:d29/end.txt", "user:d00/a", "user:d28/b"},
         {"user:d00/a/", "user:d00/b/"},
         29 * 2 + 1},
        {"a link out of the folder to its neighbour",
         [](TScratchDir& d)
         {
             d.Write("user/keep.txt", "k");
             EXPECT_EQ(symlink("../common", (d / "user/out").c_str()), 0);
             EXPECT_EQ(symlink((d / "common").c_str(), (d / "user/out2").c_str()), 0);
             return d / "user";
         },
         {"user:keep.txt", "common:shared.txt", "user:out", "user:out2"},
         {"user:out/", "user:out2/"},
         3},
        {"a link to a folder inside the folder, and loops through the folder and its parent",
         [](TScratchDir& d)
         {
             d.Write("user/real/inside.txt", "in");
             EXPECT_EQ(symlink("real", (d / "user/alias").c_str()), 0);
             EXPECT_EQ(symlink(".", (d / "user/real/self").c_str()), 0);
             EXPECT_EQ(symlink("..", (d / "user/real/up").c_str()), 0);
             return d / "user";
         },
         {"user:real/inside.txt", "user:alias", "user:real/self", "user:real/up"},
         {"user:alias/", "user:real/self/", "user:real/up/"},
         4},
        {"the process's own /proc folder",
         [](TScratchDir&) { return std::string("/proc/self"); },
         {"user:status", "user:cmdline", "user:root", "user:cwd", "user:exe"},
         {"user:root/", "user:cwd/", "user:exe/"},
         10000},
    };
    for (const Case& c : cases)
    {
        TScratchDir dir;
        qftest::ResetFileLayer(dir);
        dir.Write("common/shared.txt", "s");
        TFile::SetUserDir(str(c.make(dir).c_str()));
        ASSERT_TRUE(FinishesWithoutBlocking([] { TFile::ScanForResources(); })) << c.what;
        for (const std::string& key : c.found)
            EXPECT_TRUE(Mapped(key)) << c.what << ": " << key;
        for (const std::string& prefix : c.notFound)
            EXPECT_EQ(KeysStartingWith(prefix), 0u) << c.what << ": " << prefix;
        EXPECT_LE(KeysStartingWith("user:"), c.maxKeys) << c.what;
        TFile::ShutDownFileSystem();
    }
}

// A folder holding more than a scan looks at (here the whole file system as the save folder)
// is scanned only that far, and a line says so.
TEST_F(HostileFolders, ScansOfHugeTreesEndAfterTheirEntryBudget)
{
    TFile::SetUserDir(str("/"));
    ASSERT_TRUE(FinishesWithoutBlocking([] { TFile::ScanForResources(); }));
    EXPECT_LE(KeysStartingWith("user:"), 10000u);
    EXPECT_TRUE(Logged("Scan of / ended early: it holds more than 10000 entries"));
}

// Once the program is asked to stop, a scan of the user's folders gives up at once: nothing more
// is registered. The assets folder, which the program needs on its way out too, is still read.
TEST_F(HostileFolders, AStopRequestEndsTheScansOfTheUsersFoldersAtOnce)
{
    mDir.Write("assets/a.txt", "a");
    mDir.Write("user/options.xml", kOld);
    mDir.Write("common/shared.txt", "s");
    qfRequestStop();
    TFile::ScanForResources();
    EXPECT_TRUE(Mapped("a.txt"));
    EXPECT_EQ(KeysStartingWith("user:"), 0u);
    EXPECT_EQ(KeysStartingWith("common:"), 0u);
    EXPECT_TRUE(Logged("Scan of " + (mDir / "user") + " ended early: the program is stopping"));
    qfRequestStop(false);
    TFile::ScanForResources();
    EXPECT_TRUE(Mapped("a.txt"));
    EXPECT_TRUE(Mapped("user:options.xml"));
}

// The mask file is opened as every other data file is: a named pipe or a device under its name
// is passed over at once, as a missing one is, and the scan goes on to register everything; a
// regular one is read.
TEST_F(HostileFolders, AMaskFileThatIsNoRegularFileIsPassedOverAtOnce)
{
    enum Kind
    {
        kPipe,
        kDeviceLink,
        kRegular
    };
    struct Case
    {
        const char* what;
        const char* mask;
        bool glimmora;
        Kind kind;
        std::set<str> ignored;
    };
    const Case cases[] = {
        {"a pipe as final.txt", "final.txt", false, kPipe, {}},
        {"a pipe as glimmora.txt", "glimmora.txt", true, kPipe, {}},
        {"a link to a device as final.txt", "final.txt", false, kDeviceLink, {}},
        {"a regular final.txt", "final.txt", false, kRegular, {str("b.txt")}},
        {"a regular glimmora.txt", "glimmora.txt", true, kRegular, {str("b.txt")}},
    };
    for (const Case& c : cases)
    {
        TScratchDir dir;
        qftest::ResetFileLayer(dir);
        mFifos.clear();
        TFile::mGlimmora = c.glimmora;
        dir.Write("assets/a.txt", "a");
        dir.Write("assets/b.txt", "b");
        if (c.kind == kPipe)
            Fifo(dir, c.mask);
        else if (c.kind == kDeviceLink)
            EXPECT_EQ(symlink("/dev/zero", (dir / c.mask).c_str()), 0) << c.what;
        else
            dir.Write(c.mask, "b.txt\n");
        ASSERT_TRUE(FinishesWithoutBlocking([] { TFile::ScanForResources(); })) << c.what;
        EXPECT_EQ(TFile::mIgnoredFiles, c.ignored) << c.what;
        EXPECT_TRUE(Mapped("a.txt")) << c.what;
        EXPECT_EQ(Mapped("b.txt"), c.ignored.empty()) << c.what;
        TFile::ShutDownFileSystem();
        TFile::InternalAddFileMask("-*", true);
    }
    TFile::mGlimmora = false;
}

// A named pipe under a saved file's name reads as no file, and the save replaces it with the
// file; under a backup's name it is never read and the save puts the backup in its place.
TEST_F(HostileFolders, NamedPipesUnderSavedNamesNeverBlockAReadOrASave)
{
    struct Case
    {
        std::string pipe;      // under user/
        std::string contents;  // of the saved file beside it ("" for none)
        eSavedStateOutcome read;
    };
    std::vector<Case> cases;
    for (const char* file : kSavedFiles)
    {
        cases.push_back({file, "", kSavedStateMissing});
        cases.push_back({std::string(file) + ".bak", kOld, kSavedStateRead});
        cases.push_back({std::string(file) + ".bak", "<options><sound volu", kSavedStateLost});
    }
    for (const Case& c : cases)
    {
        TScratchDir dir;
        qftest::ResetFileLayer(dir);
        mFifos.clear();
        const std::string bak = ".bak";
        const bool onBackup = c.pipe.size() > bak.size() && c.pipe.compare(c.pipe.size() - 4, 4, bak) == 0;
        const std::string file = onBackup ? c.pipe.substr(0, c.pipe.size() - 4) : c.pipe;
        const std::string name = "user:" + file;
        if (!c.contents.empty())
            dir.Write("user/" + file, c.contents);
        Fifo(dir, "user/" + c.pipe);
        TFile::ScanForResources();

        TSavedStateRead read;
        bool saved = false;
        EXPECT_TRUE(FinishesWithoutBlocking(
            [&]
            {
                read = ReadSavedState(str(name.c_str()), TXmlNode::IsWholeDocument);
                saved =
                    WriteSavedState(str(name.c_str()), kNew.data(), kNew.size(), TXmlNode::IsWholeDocument)
                        .Ok();
            }))
            << c.pipe;
        EXPECT_EQ(read.mOutcome, c.read) << c.pipe;
        EXPECT_TRUE(saved) << c.pipe;
        EXPECT_TRUE(IsRegular(dir / ("user/" + file))) << c.pipe;
        EXPECT_EQ(ReadAll(dir / ("user/" + file)), kNew) << c.pipe;
        if (c.read == kSavedStateRead)
        {
            EXPECT_TRUE(IsRegular(dir / ("user/" + c.pipe))) << c.pipe;
            EXPECT_EQ(ReadAll(dir / ("user/" + c.pipe)), kOld) << c.pipe;
        }
        TFile::ShutDownFileSystem();
    }
}

// Start-up's sweep of interrupted saves, the pack scan and plain opens of resources never wait
// on a pipe: a pipe named like a save's temporary file stays (it is no save of ours), a pipe
// named like a pack is passed over, and opening one for reading or appending fails.
TEST_F(HostileFolders, NamedPipesNeverBlockTheSweepThePackScanOrAnOpen)
{
    Fifo("user/.save-AbC123");
    mDir.Write("user/.save-XyZ789", "left by a killed save");
    Fifo("assets/big.qfp");
    mDir.Write("assets/a.qfp", qftest::MakePack({{"packed.txt", "in the pack"}}));
    Fifo("user/strings.xml");
    Fifo("user/metrics.txt");

    int removed = -1;
    EXPECT_TRUE(FinishesWithoutBlocking([&] { removed = RemoveInterruptedSaves(); }));
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(mDir.Exists("user/.save-XyZ789"));
    struct stat st;
    EXPECT_EQ(lstat((mDir / "user/.save-AbC123").c_str(), &st), 0);

    EXPECT_TRUE(FinishesWithoutBlocking([] { TFile::ScanForResources(); }));
    EXPECT_EQ(qftest::ReadResource("packed.txt"), "in the pack");

    const std::vector<std::pair<const char*, eFileMode>> opens = {
        {"user:strings.xml", kFileRead},   {"user:strings.xml", kFileReadText},
        {"user:metrics.txt", kFileAppend}, {"::assets/big.qfp", kFileRead},
        {"user:.save-AbC123", kFileRead},
    };
    for (const auto& open : opens)
    {
        bool opened = true;
        EXPECT_TRUE(FinishesWithoutBlocking(
            [&]
            {
                TFile f;
                opened = f.Open(str(open.first), open.second);
            }))
            << open.first;
        EXPECT_FALSE(opened) << open.first << " in mode " << open.second;
    }
    FILE* direct = nullptr;
    EXPECT_TRUE(FinishesWithoutBlocking(
        [&] { direct = qfOpenRegularFile((mDir / "user/metrics.txt").c_str(), "ab"); }));
    EXPECT_EQ(direct, nullptr);
    // A plain file still opens both ways, and appending makes a missing one.
    direct = qfOpenRegularFile((mDir / "user/new.txt").c_str(), "ab");
    ASSERT_NE(direct, nullptr);
    fputs("x", direct);
    fclose(direct);
    EXPECT_EQ(ReadAll(mDir / "user/new.txt"), "x");
    direct = qfOpenRegularFile((mDir / "user/new.txt").c_str(), "rb");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(fgetc(direct), 'x');
    fclose(direct);
}

// The desktop's folders file is read at start: a pipe in its place (or under a folder named
// like it) never holds the start up, and the desktop folder is then the usual one.
TEST_F(HostileFolders, APipeInPlaceOfTheDesktopsFoldersFileNeverBlocksTheStart)
{
    // The variables as this process had them, given back at the end.
    struct Saved
    {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"ZESTKIT_DESKTOP_DIR", "", false}, {"XDG_CONFIG_HOME", "", false}, {"HOME", "", false}};
    for (Saved& v : saved)
        if (const char* value = getenv(v.name))
            v = {v.name, value, true};
    unsetenv("ZESTKIT_DESKTOP_DIR");
    mDir.MakeDir("config");
    mDir.MakeDir("home/Desktop");
    Fifo("config/user-dirs.dirs");
    setenv("XDG_CONFIG_HOME", (mDir / "config").c_str(), 1);
    setenv("HOME", (mDir / "home").c_str(), 1);
    str desktop;
    EXPECT_TRUE(FinishesWithoutBlocking([&] { desktop = TFile::DefaultDesktopDir(); }));
    EXPECT_EQ(std::string(desktop.c_str()), mDir / "home/Desktop");

    // A plain file there is still read.
    unlink((mDir / "config/user-dirs.dirs").c_str());
    mDir.MakeDir("home/Schreibtisch");
    mDir.Write("config/user-dirs.dirs", "# the desktop's folders\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(std::string(TFile::DefaultDesktopDir().c_str()), mDir / "home/Schreibtisch");
    for (const Saved& v : saved)
        v.set ? setenv(v.name, v.value.c_str(), 1) : unsetenv(v.name);
}

// Only the first 64 KiB of the desktop's folders file are read: a larger one (a file grown by
// mistake, a huge sparse one) costs the start no more than that, and what stands beyond is not
// taken; the lines within it still are.
TEST_F(HostileFolders, OnlyTheFirst64KiBOfTheDesktopsFoldersFileAreRead)
{
    struct Saved
    {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"ZESTKIT_DESKTOP_DIR", "", false}, {"XDG_CONFIG_HOME", "", false}, {"HOME", "", false}};
    for (Saved& v : saved)
        if (const char* value = getenv(v.name))
            v = {v.name, value, true};
    unsetenv("ZESTKIT_DESKTOP_DIR");
    mDir.MakeDir("config");
    mDir.MakeDir("home/Desktop");
    mDir.MakeDir("home/Schreibtisch");
    setenv("XDG_CONFIG_HOME", (mDir / "config").c_str(), 1);
    setenv("HOME", (mDir / "home").c_str(), 1);
    const std::string line = "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    // Comment lines of 64 bytes each (the last one cut short), LENGTH bytes in all.
    auto comments = [](size_t length)
    {
        std::string text;
        while (text.size() < length)
            text += "#" + std::string(62, '-') + "\n";
        return text.substr(0, length - 1) + "\n";
    };
    const struct
    {
        const char* what;
        size_t before;  // bytes of comments before the desktop's line
        bool taken;
    } cases[] = {
        {"the line ends within the first 64 KiB", 64 * 1024 - line.size(), true},
        {"the line starts right after them", 64 * 1024, false},
        {"the line lies a megabyte in", 1024 * 1024, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mDir.Write("config/user-dirs.dirs", comments(c.before) + line);
        EXPECT_EQ(std::string(TFile::DefaultDesktopDir().c_str()),
                  mDir / (c.taken ? "home/Schreibtisch" : "home/Desktop"));
    }
    for (const Saved& v : saved)
        v.set ? setenv(v.name, v.value.c_str(), 1) : unsetenv(v.name);
}
