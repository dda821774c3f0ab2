// The start-up's check of the game's data: every file every start reads must be readable, or the
// player is told in one line which folder was looked at and how to point the game elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/pack.h"
#include "pipewatch.h"
#include "requireddata.h"
#include "scratchdir.h"

using namespace Game;

namespace
{

std::vector<std::string> Strings(const std::vector<str>& list)
{
    std::vector<std::string> out;
    for (const str& s : list)
        out.emplace_back(s.c_str(), s.length());
    return out;
}

struct DataCase
{
    const char* what;
    const char* damage;   // the file to damage, relative to the assets folder ("" for none)
    const char* how;      // "remove", "empty", "dangling link", "folder" or "pipe"
    const char* culprit;  // the file the line must name ("" when the data is whole)
    bool notBuilt;        // only the built data is missing: the line says the folder is not built
};

const std::string kHowToPoint =
    "set ZESTKIT_RESOURCES_DIR to the folder that holds the game's built assets folder (the build folder, "
    "such as build/release, or an install's share/wombixomnivora)";

class GameDataCheck : public ::testing::TestWithParam<DataCase>
{
protected:
    void SetUp() override { setenv("ZESTKIT_RESOURCES_DIR", mDir.Path().c_str(), 1); }
    void TearDown() override { unsetenv("ZESTKIT_RESOURCES_DIR"); }

    void WriteWholeData()
    {
        for (const Frontend::TRequiredFile& file : Frontend::kRequiredGameData)
            mDir.Write(std::string("assets/") + file.name, "<data/>");
    }

    TScratchDir mDir{"qfgamedata"};
};

TEST_P(GameDataCheck, NamesTheFolderAndTheVariableOrSaysNothing)
{
    const DataCase& c = GetParam();
    WriteWholeData();
    const std::string damaged = mDir / (std::string("assets/") + c.damage);
    const std::string how = c.how;
    if (*c.damage)
    {
        if (how != "pipe" || mDir.Exists(std::string("assets/") + c.damage))
            ASSERT_EQ(unlink(damaged.c_str()), 0);
        if (how == "empty")
            mDir.Write(std::string("assets/") + c.damage, "");
        else if (how == "dangling link")
            ASSERT_EQ(symlink((mDir / "nowhere").c_str(), damaged.c_str()), 0);
        else if (how == "folder")
            mDir.MakeDir(std::string("assets/") + c.damage);
        else if (how == "pipe")
            ASSERT_EQ(mkfifo(damaged.c_str(), 0600), 0);
    }

    std::string line;
    ASSERT_TRUE(FinishesWithoutBlocking([&] { line = Frontend::CheckGameData(); },
                                        how == "pipe" ? std::vector<std::string>{damaged}
                                                      : std::vector<std::string>{}));
    if (!*c.culprit)
    {
        EXPECT_EQ(line, "");
    }
    else if (c.notBuilt)
    {
        EXPECT_EQ(line,
                  "wombixomnivora: the game's data in " + mDir.Path() + "/assets is not built (" + c.culprit +
                      " is missing or unreadable; only the written data is there, as in the source tree); " +
                      kHowToPoint);
    }
    else
    {
        EXPECT_EQ(line, "wombixomnivora: cannot read the game's data in " + mDir.Path() + "/assets (" +
                            c.culprit + " is missing or unreadable); " + kHowToPoint);
    }
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    // The platform's own start-up finds the file layer as the check found it.
    EXPECT_TRUE(TFile::mResourceMap.empty());
    EXPECT_EQ(std::string(TFile::GetResourcesDir().c_str()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Data, GameDataCheck,
    ::testing::Values(
        DataCase{"whole", "", "", "", false},
        DataCase{"strings missing", "strings.xml", "remove", "strings.xml", false},
        DataCase{"strings a dangling link", "strings.xml", "dangling link", "strings.xml", false},
        DataCase{"strings a folder", "strings.xml", "folder", "strings.xml", false},
        DataCase{"strings a pipe", "strings.xml", "pipe", "strings.xml", false},
        DataCase{"mask file a pipe", "../final.txt", "pipe", "", false},
        DataCase{"image maps empty", "graphics/imagemaps.xml", "empty", "graphics/imagemaps.xml", false},
        DataCase{"font missing", "fonts/default.mvec", "remove", "fonts/default.mvec", true},
        DataCase{"font unreadable", "fonts/default.mvec", "folder", "fonts/default.mvec", true}),
    [](const ::testing::TestParamInfo<DataCase>& info)
    {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The check scans the data folder, mask file and packs and all, but leaves the file layer as it
// found it: the resource map, the mask file's ignored names, the list of packs and the resources
// folder. The platform's scan after it then applies one mask file, the one it reads itself, and
// lists each pack once.
TEST(GameDataCheckState, TheCheckLeavesNothingBehind)
{
    TScratchDir dir("qfgamedata");
    for (const Frontend::TRequiredFile& file : Frontend::kRequiredGameData)
        dir.Write(std::string("assets/") + file.name, "<data/>");
    dir.Write("assets/graphics/old.png", "png");
    dir.Write("assets/graphics/new.png", "png");
    dir.Write("final.txt", "graphics/old.png\n");
    dir.Write("assets/data.qfp", std::string("QFPK\0\0\0\0", 8));  // a pack without entries
    setenv("ZESTKIT_RESOURCES_DIR", dir.Path().c_str(), 1);

    struct Start
    {
        const char* what;
        std::set<str> ignored;
        std::map<str, str> map;
        std::vector<str> packs;
    };
    const Start starts[] = {
        {"an empty file layer", {}, {}, {}},
        {"a file layer holding names",
         {str("keep.png")},
         {{str("kept.txt"), str("/somewhere/kept.txt")}, {str("packed.txt"), str("@0:8,1")}},
         {str("::/somewhere/assets/old.qfp")}},
    };
    for (const Start& start : starts)
    {
        SCOPED_TRACE(start.what);
        TFile::mIgnoredFiles = start.ignored;
        TFile::mResourceMap = start.map;
        TFlatFile::mFlatFiles = start.packs;
        TFile::SetResourcesDir(str());
        EXPECT_EQ(Frontend::CheckGameData(), "");
        EXPECT_EQ(TFile::mIgnoredFiles, start.ignored);
        EXPECT_EQ(TFile::mResourceMap, start.map);
        EXPECT_EQ(Strings(TFlatFile::mFlatFiles), Strings(start.packs));
        EXPECT_EQ(std::string(TFile::GetResourcesDir().c_str()), "");
    }

    // The mask file changes before the platform's scan: only the new one applies.
    TFile::mIgnoredFiles.clear();
    TFile::mResourceMap.clear();
    TFlatFile::mFlatFiles.clear();
    EXPECT_EQ(Frontend::CheckGameData(), "");
    dir.Write("final.txt", "graphics/new.png\n");
    TFile::SetResourcesDir(str(dir.Path().c_str()));
    TFile::ScanForResources();
    EXPECT_EQ(TFile::mIgnoredFiles, std::set<str>({str("graphics/new.png")}));
    EXPECT_TRUE(TFile::Exists("graphics/old.png"));
    EXPECT_FALSE(TFile::Exists("graphics/new.png"));
    EXPECT_EQ(Strings(TFlatFile::mFlatFiles), std::vector<std::string>({"::" + dir / "assets/data.qfp"}));

    TFile::mIgnoredFiles.clear();
    TFlatFile::mFlatFiles.clear();
    TFile::ShutDownFileSystem();
    TFile::SetResourcesDir(str());
    unsetenv("ZESTKIT_RESOURCES_DIR");
}

TEST(GameDataCheckFolder, AFolderWithoutAssetsIsNamed)
{
    TScratchDir dir("qfgamedata");
    setenv("ZESTKIT_RESOURCES_DIR", (dir / "moved").c_str(), 1);
    const std::string line = Frontend::CheckGameData();
    unsetenv("ZESTKIT_RESOURCES_DIR");
    EXPECT_NE(line.find("in " + dir / "moved/assets (strings.xml"), std::string::npos) << line;
    EXPECT_NE(line.find(kHowToPoint), std::string::npos) << line;
}

// The source tree holds an assets folder too, with the written data only: pointed at it, the
// game says that its data there is not built and which folder holds the built data. A folder
// that lacks written data as well is told as any other unreadable one.
TEST(GameDataCheckFolder, TheSourceTreesAssetsAreToldAsNotBuilt)
{
    const char* source = std::getenv("QF_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    TScratchDir dir("qfgamedata");
    dir.Write("assets/strings.xml", "<data/>");
    const struct
    {
        std::string folder;
        std::string line;
    } cases[] = {
        {source,
         std::string("wombixomnivora: the game's data in ") + source +
             "/assets is not built (fonts/default.mvec is missing or unreadable; only the written data is "
             "there, as in the source tree); " +
             kHowToPoint},
        {dir.Path(), "wombixomnivora: cannot read the game's data in " + dir.Path() +
                         "/assets (graphics/imagemaps.xml is missing or unreadable); " + kHowToPoint},
    };
    for (const auto& c : cases)
    {
        setenv("ZESTKIT_RESOURCES_DIR", c.folder.c_str(), 1);
        EXPECT_EQ(Frontend::CheckGameData(), c.line);
        unsetenv("ZESTKIT_RESOURCES_DIR");
    }
}

}  // namespace
