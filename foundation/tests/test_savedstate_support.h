// The fixture of the saved-state tests: the file layer on a scratch tree of the test's own, a run
// of its own that the reads and saves belong to, the lines they write, and the words the game
// ships for them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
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
