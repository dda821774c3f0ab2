// The fixture of the saved-state tests: the file layer on a scratch tree of the test's own, a run
// of its own that the reads and saves belong to, the lines they write, and the words the game
// ships for them.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/foundationcontext.h"
#include "foundation/savedstate.h"
#include "foundation/stringtable.h"
#include "otheruser.h"
#include "scratchdir.h"
#include "test_file_support.h"

namespace qftest
{
// The names in a folder, in order.
inline std::vector<std::string> ListDir(const std::string& path)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry of a folder with what identifies it: kind, permissions, owner, size, time and
// inode (and for a link, where it leads), so that a test sees whether anything changed there.
inline std::vector<std::string> FolderState(const std::string& folder)
{
    std::vector<std::string> state;
    for (const std::string& name : ListDir(folder))
    {
        struct stat st;
        const std::string path = folder + "/" + name;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        std::string entry = name + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                            std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                            std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino);
        if (S_ISLNK(st.st_mode))
            entry += " -> " + std::filesystem::read_symlink(path).string();
        state.push_back(entry);
    }
    return state;
}

class SavedStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetFileLayer(mDir);
        TFile::ScanForResources();
        TakeSavedStateReports();
        // The lines take their words from the string table the game ships, as the game's do.
        const char* source = std::getenv("QF_SOURCE_DIR");
        std::ifstream in(std::string(source ? source : ".") + "/assets/strings.xml", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(mWords.MergeStringTableText(text.data(), text.size()));
        SetSavedStateWords(&mWords);
        qfSetDbgSink([this](const char* line) { mLines.push_back(line); });
    }
    void TearDown() override
    {
        SetSavedStateWords(nullptr);
        qfSetDbgSink(TDbgSink());
        TakeSavedStateReports();
        TFile::ShutDownFileSystem();
        TFile::InternalAddFileMask("-*", true);
    }
    // The host path of a name in the save folder.
    std::string User(const std::string& rel) const { return mDir / ("user/" + rel); }

    // The run the test's reads and saves belong to, as the program's platform holds it, and the
    // words of its lines.
    TFoundationContext mRun;
    TStringTable mWords;
    // Some cases hand the folder to another user: one that user can reach.
    TScratchDir mDir{"qftest", TScratchName::kAnyCase, PlayerScratchBase()};
    std::vector<std::string> mLines;
};
}  // namespace qftest
