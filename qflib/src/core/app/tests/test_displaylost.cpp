// The display going away under the game, the one quit that never comes back to the game's loop:
// what the platform writes and closes from where the backend noticed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/seams.h"
#include "platform_fixture.h"

namespace
{

RecordingHooks* gHooks = nullptr;

// The statistics' side of the shut-down, which the recording hooks leave out.
class StatisticsLog : public TGameStateHooks
{
public:
    void DestroyStore() override { gHooks->log.push_back("DestroyGameStateStore"); }
    void PostMetrics() override { gHooks->log.push_back("PostMetrics"); }
    void AbortRequests() override { gHooks->log.push_back("AbortRequests"); }
};

struct Case
{
    const char* what;
    bool saveSet;      // the game set its quit save (its loop runs)
    bool saveCleared;  // and cleared it again (its loop returned)
    const char* told;  // the line on the standard error
};

const Case* gCase = nullptr;
std::vector<std::string> gAtLoss;       // the hooks' log from the loss to the handler's return
std::vector<std::string> gCallsAtLoss;  // the backend's calls from the loss on
std::string gToldAtLoss;                // the standard error from the loss to the handler's return

void LosingMain(TPlatform* platform, const char*)
{
    platform->SetDisplay(640, 480, false);
    if (gCase->saveSet)
        TPlatform::SetDisplayLostSave([] { gHooks->log.push_back("GameSave"); });
    if (gCase->saveCleared)
        TPlatform::SetDisplayLostSave(nullptr);
    FakeBackend* backend = LastFakeBackend();
    gHooks->log.clear();
    backend->ClearCalls();
    testing::internal::CaptureStderr();
    backend->LoseDisplay();
    gToldAtLoss = testing::internal::GetCapturedStderr();
    gAtLoss = gHooks->log;
    gCallsAtLoss = backend->mCalls;
    // Noticed a second time (the fake came back where a real backend would have ended).
    TPlatform::DisplayLost();
}

class DisplayLostTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        gHooks = &hooks;
        TPlatformHooks::InstallGameState(new StatisticsLog);
        TPlatform::SetConfig(str("postmetrics"), str("1"));
    }
    void TearDown() override
    {
        TPlatform::SetDisplayLostSave(nullptr);
        gHooks = nullptr;
        gCase = nullptr;
        PlatformFixture::TearDown();
    }
};

// One line tells the loss and what is saved; then the game's quit save, when its loop runs
// (none before its state was read, none once its loop returned and its own quit path saves),
// then the sound manager (its thread, then its device) and the statistics as the tear-down
// closes them; nothing reaches the window, the display or OpenGL any more, and nothing is done
// twice, by a second loss or by the tear-down.
TEST_F(DisplayLostTest, TheGamesQuitSaveThenTheSoundAndTheStatisticsAndNothingOfTheDisplay)
{
    const Case cases[] = {
        {"while the game's loop runs", true, false,
         "The connection to the display :fake was lost: the game saves what a quit saves and ends.\n"},
        {"before the game's state was read", false, false,
         "The connection to the display :fake was lost before the game had read all its saved files: "
         "nothing is saved, the files stay as they were, and the game ends.\n"},
        {"after the game's loop returned", true, true,
         "The connection to the display :fake was lost after the game's quit had saved: the game ends.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gCase = &c;
        hooks.log.clear();
        SetNextFakeBackend(MakeBackend());
        TPlatform::SetConfig(str("postmetrics"), str("1"));
        char a0[] = "game";
        char* argv[] = {a0, nullptr};
        ASSERT_EQ(QuillfireExec(1, argv, &LosingMain, false), 0);

        std::vector<std::string> expected;
        if (c.saveSet && !c.saveCleared)
            expected.push_back("GameSave");
        for (const char* step :
             {"DeleteSoundManager", "DestroyGameStateStore", "PostMetrics", "AbortRequests"})
            expected.push_back(step);
        EXPECT_EQ(gAtLoss, expected);
        EXPECT_EQ(gToldAtLoss, c.told);
        EXPECT_EQ(gCallsAtLoss, std::vector<std::string>{"DisplayLost"});
        EXPECT_EQ(std::count(hooks.log.begin(), hooks.log.end(), "GameSave"),
                  c.saveSet && !c.saveCleared ? 1 : 0);
        EXPECT_EQ(std::count(hooks.log.begin(), hooks.log.end(), "DeleteSoundManager"), 1);
    }
}

}  // namespace
