// The fixture of the saved-state tests: the file layer on a scratch tree of the test's own, a run
// of its own that the reads and saves belong to, and the lines they write.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/foundationcontext.h"
#include "foundation/savedstate.h"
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
        qfSetDbgSink([this](const char* line) { mLines.push_back(line); });
    }
    void TearDown() override
    {
        qfSetDbgSink(TDbgSink());
        TakeSavedStateReports();
        TFile::ShutDownFileSystem();
        TFile::InternalAddFileMask("-*", true);
    }
    // The host path of a name in the save folder.
    std::string User(const std::string& rel) const { return mDir / ("user/" + rel); }

    // The run the test's reads and saves belong to, as the program's platform holds it.
    TFoundationContext mRun;
    // Some cases hand the folder to another user: one that user can reach.
    TScratchDir mDir{"qftest", TScratchName::kAnyCase, PlayerScratchBase()};
    std::vector<std::string> mLines;
};
}  // namespace qftest
