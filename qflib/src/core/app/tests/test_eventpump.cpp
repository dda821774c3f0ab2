/*
 * Tests for the platform's event pump, each driving a fresh TPlatformData over a FakeBackend: a
 * test pushes native events or queues records, calls GetEvent through Next, and checks the record
 * delivered, the calls the backend recorded and the hooks' log. Records already queued come out
 * before the pump waits again. An idle step waits on the backend, runs the platform's tasks and
 * makes the sound manager's pass. The fixture holds a raw pointer to the backend that
 * TPlatformData owns, so it is valid only while data lives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_fixture.h"

namespace
{

// Records the context of every Ready call and always answers ready, so a test sees whether, and in
// which context, the pump ran its tasks.
struct CountingTask : TTask
{
    explicit CountingTask(std::vector<int>* contexts) : contexts(contexts) {}
    bool Ready(ETaskContext context) override
    {
        contexts->push_back(int(context));
        return true;
    }
    bool DoTask() override { return true; }
    std::vector<int>* contexts;
};

// A printable key-down; the tests expect the pump to turn it into a key-down record followed by a
// character record.
TNativeEvent KeyDown(uint32_t scancode, char c, uint32_t mods = 0)
{
    TNativeEvent e;
    e.mKind = TNativeEvent::kKeyDown;
    e.mKey = TNativeEvent::kKeyPrintable;
    e.mScancode = scancode;
    e.mKeyChar = uint32_t(c);
    e.mText = std::string(1, c);
    e.mModifiers = mods;
    return e;
}

// For the native events the tests need only by their kind.
TNativeEvent Kind(TNativeEvent::EKind kind)
{
    TNativeEvent e;
    e.mKind = kind;
    return e;
}

class EventPumpTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // Ownership of the backend moves into the platform data; the raw pointer stays for pushing
        // events and reading calls.
        auto owned = MakeBackend();
        backend = owned.get();
        data = std::make_unique<TPlatformData>(std::move(owned), 0, nullptr, false);
    }
    void TearDown() override
    {
        // The platform data, and the backend it owns, go before the fixture's own tear-down.
        data.reset();
        PlatformFixture::TearDown();
    }
    TEvent Next()
    {
        // Seeded with -1 and 0xFFFF so that any field GetEvent leaves unset fails the comparison
        // with the expected record.
        TEvent e(-1, -1, -1, -1, 0xFFFF);
        data->GetEvent(&e);
        return e;
    }
    FakeBackend* backend = nullptr;
    std::unique_ptr<TPlatformData> data;
};

// With nothing pushed, one call is an idle step that carries the backend's modifiers, runs the
// task list once in context 0 and makes one sound pass.
TEST_F(EventPumpTest, IdleStepRunsPlatformTasksInContextZeroAndTheSoundPass)
{
    std::vector<int> contexts;
    data->GetTaskList().AdoptTask(new CountingTask(&contexts));
    data->SetSoundManager(FakeSoundManagerPointer());
    backend->mModifiers = TEvent::kShift;
    TEvent e = Next();
    EXPECT_EQ(e, TEvent(TEvent::kIdle, 0, 0, 0, TEvent::kShift));
    EXPECT_EQ(backend->mLastWaitTimeout, 1u) << "the pump waits 1 ms for a native event";
    EXPECT_EQ(contexts, (std::vector<int>{0}));
    EXPECT_EQ(hooks.Count("HandleNotifications"), 1u);
    data->SetSoundManager(nullptr);
}

// The native key-down yields two records: the first costs a wait and a sound pass, the second
// comes from the queue.
TEST_F(EventPumpTest, KeyDownIsDeliveredBeforeItsCharacterAndTheSecondNeedsNoWait)
{
    data->SetSoundManager(FakeSoundManagerPointer());
    backend->PushEvent(KeyDown(4, 'q'));
    EXPECT_EQ(Next().mType, TEvent::kKeyDown);
    EXPECT_EQ(hooks.Count("HandleNotifications"), 1u);
    TEvent c = Next();
    EXPECT_EQ(c.mType, TEvent::kCharacter);
    EXPECT_EQ(c.mParam, 'q');
    EXPECT_EQ(hooks.Count("HandleNotifications"), 1u) << "queued records skip the sound pass";
    data->SetSoundManager(nullptr);
}

// Each queued key-down becomes a pair of records (the key-down carrying the upper-case letter,
// then the character), and the pairs keep the order they were queued in.
TEST_F(EventPumpTest, GroupsQueuedTogetherComeOutFirstInFirstOut)
{
    data->QueueEvent(KeyDown(4, 'a'));
    data->QueueEvent(KeyDown(5, 'b'));
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < 4; ++i)
    {
        TEvent e = Next();
        got.emplace_back(e.mType, e.mParam);
    }
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{11, 'A'}, {13, 'a'}, {11, 'B'}, {13, 'b'}}));
    EXPECT_EQ(Next().mType, TEvent::kIdle);
}

// Exit raises quit only once: a second Exit before or after the delivery adds no second quit
// record.
TEST_F(EventPumpTest, QuitIsDeliveredOnceEvenWhenRequestedTwice)
{
    data->Exit(0);
    data->Exit(3);
    EXPECT_EQ(Next().mType, TEvent::kQuit);
    EXPECT_EQ(Next().mType, TEvent::kIdle);
    data->Exit(0);
    EXPECT_EQ(Next().mType, TEvent::kIdle);
}

TEST_F(EventPumpTest, CloseRequestAfterQuitIsStillDeliveredAndTellsTheWindowScript)
{
    data->Exit(0);
    data->RequestClose();
    EXPECT_EQ(Next().mType, TEvent::kQuit);
    EXPECT_EQ(Next().mType, TEvent::kCloseRequested);
    EXPECT_EQ(hooks.Count("CloseRequested"), 1u);
    EXPECT_EQ(Next().mType, TEvent::kIdle);
}

// The native event becomes a queued close request: the call that reads it gives idle, the next
// gives the request.
TEST_F(EventPumpTest, WindowCloseAndSystemQuitBecomeCloseRequests)
{
    for (TNativeEvent::EKind kind : {TNativeEvent::kWindowClose, TNativeEvent::kQuitRequested})
    {
        backend->PushEvent(Kind(kind));
        EXPECT_EQ(Next().mType, TEvent::kIdle);
        EXPECT_EQ(Next().mType, TEvent::kCloseRequested);
    }
}

// Each switch into relative mode empties the queue once; records queued while the mode stays are
// kept.
TEST_F(EventPumpTest, SwitchingToRelativeModePurgesTheQueueOncePerSwitch)
{
    data->QueueEvent(KeyDown(4, 'a'));
    data->SetCursorMode(TPlatform::kCursorRelative);
    EXPECT_TRUE(backend->mRelative);
    EXPECT_EQ(Next().mType, TEvent::kIdle);
    data->QueueEvent(KeyDown(4, 'a'));
    EXPECT_EQ(Next().mType, TEvent::kKeyDown) << "no second purge while the mode stays";
    EXPECT_EQ(Next().mType, TEvent::kCharacter);
    data->SetCursorMode(TPlatform::kCursorNormal);
    EXPECT_EQ(Next().mType, TEvent::kIdle);
    data->QueueEvent(KeyDown(4, 'a'));
    data->SetCursorMode(TPlatform::kCursorRelative);
    EXPECT_EQ(Next().mType, TEvent::kIdle);
    EXPECT_EQ(data->QueuedEventCount(), 0u);
}

// Each idle step in the background sleeps 10 ms longer than the one before, capped at 1000: step i
// sleeps min(10·(i+1), 1000), so index 98 is 990 and every step from index 99 on is 1000.
TEST_F(EventPumpTest, BackgroundIdleSleepGrowsByTenUpToOneSecondAndResetsInForeground)
{
    backend->PushEvent(Kind(TNativeEvent::kFocusLost));
    TEvent e = Next();
    EXPECT_EQ(e, TEvent(TEvent::kActivation, 0, 0, 0, 0));
    EXPECT_FALSE(data->IsForeground());
    backend->ClearCalls();
    for (int i = 0; i < 105; ++i)
        EXPECT_EQ(Next().mType, TEvent::kIdle);
    std::vector<std::string> sleeps = backend->CallsStartingWith("SleepMs");
    ASSERT_EQ(sleeps.size(), 105u);
    EXPECT_EQ(sleeps[0], "SleepMs 10");
    EXPECT_EQ(sleeps[1], "SleepMs 20");
    EXPECT_EQ(sleeps[98], "SleepMs 990");
    EXPECT_EQ(sleeps[99], "SleepMs 1000");
    EXPECT_EQ(sleeps[104], "SleepMs 1000");

    // Regaining the focus ends the sleeps and resets the background sleep to 0.
    backend->PushEvent(Kind(TNativeEvent::kFocusGained));
    EXPECT_EQ(Next(), TEvent(TEvent::kActivation, 1, 0, 0, 0));
    backend->ClearCalls();
    Next();
    EXPECT_EQ(backend->CountCalls("SleepMs"), 0u);
    EXPECT_EQ(data->GetBackgroundSleep(), 0u);
}

// A failed wait still yields an idle record, but the task list is not run.
TEST_F(EventPumpTest, FailedWaitGivesIdleWithoutRunningTasks)
{
    std::vector<int> contexts;
    data->GetTaskList().AdoptTask(new CountingTask(&contexts));
    backend->PushWaitError();
    EXPECT_EQ(Next().mType, TEvent::kIdle);
    EXPECT_TRUE(contexts.empty());
}

TEST_F(EventPumpTest, OptionEnterTogglesFullScreenAndReportsIt)
{
    data->SetDisplay(640, 480, false);
    backend->ClearCalls();
    TNativeEvent enter;
    enter.mKind = TNativeEvent::kKeyDown;
    enter.mKey = TNativeEvent::kKeyReturn;
    enter.mModifiers = TEvent::kOption;
    backend->PushEvent(enter);
    EXPECT_EQ(Next().mType, TEvent::kFullscreenToggled);
    EXPECT_TRUE(data->IsFullscreen());
    EXPECT_EQ(backend->CountCalls("SetFullscreen 1"), 1u);

    // While gbFlashPlaying is set, Option+Return toggles nothing and the step gives idle.
    gbFlashPlaying = true;
    backend->PushEvent(enter);
    EXPECT_EQ(Next().mType, TEvent::kIdle);
    gbFlashPlaying = false;
    EXPECT_TRUE(data->IsFullscreen());

    // Losing the focus in full screen minimises the window.
    backend->PushEvent(Kind(TNativeEvent::kFocusLost));
    Next();
    EXPECT_EQ(backend->CountCalls("MinimizeWindow"), 1u);
}

// In normal mode the record carries the position; in relative mode it carries the deltas, and the
// pointer is warped to the display's centre (800x600 gives 400,300).
TEST_F(EventPumpTest, MouseMovesInvalidateTheScreenAndRelativeModeRecentres)
{
    data->SetDisplay(800, 600, false);
    TNativeEvent move;
    move.mKind = TNativeEvent::kMouseMoved;
    move.mX = 10;
    move.mY = 20;
    move.mDX = 5;
    move.mDY = -6;
    backend->PushEvent(move);
    EXPECT_EQ(Next(), TEvent(TEvent::kMouseMoved, 0, 10, 20, 0));
    EXPECT_EQ(hooks.Count("InvalidateScreen"), 1u);
    data->SetCursorMode(TPlatform::kCursorRelative);
    backend->ClearCalls();
    backend->PushEvent(move);
    EXPECT_EQ(Next(), TEvent(TEvent::kMouseMoved, 0, 5, -6, 0));
    EXPECT_EQ(backend->CountCalls("WarpMouse 400,300"), 1u);
}

// Losing and regaining the focus reach the sound manager as AppActivate 0, then 1.
TEST_F(EventPumpTest, ActivationTellsTheSoundManager)
{
    data->SetSoundManager(FakeSoundManagerPointer());
    backend->PushEvent(Kind(TNativeEvent::kFocusLost));
    backend->PushEvent(Kind(TNativeEvent::kFocusGained));
    Next();
    Next();
    EXPECT_LT(hooks.IndexOf("AppActivate 0"), hooks.IndexOf("AppActivate 1"));
    EXPECT_GE(hooks.IndexOf("AppActivate 0"), 0);
    data->SetSoundManager(nullptr);
}

// Option+F1 is consumed: the HUD toggles and the step gives idle.
TEST_F(EventPumpTest, OptionF1TogglesTheHud)
{
    TNativeEvent f1;
    f1.mKind = TNativeEvent::kKeyDown;
    f1.mKey = TNativeEvent::kKeyF1;
    f1.mModifiers = TEvent::kOption;
    backend->PushEvent(f1);
    EXPECT_EQ(Next().mType, TEvent::kIdle);
    EXPECT_EQ(hooks.Count("ToggleHUD"), 1u);
}

}  // namespace

namespace
{

struct QuietTask : TTask
{
    // Reports a fixed quiet time, cut to the limit the pump asks with.
    explicit QuietTask(unsigned quiet) : quiet(quiet) {}
    bool DoTask() override { return true; }
    unsigned IdleQuietMs(unsigned limit) override { return quiet < limit ? quiet : limit; }
    unsigned quiet;
};

}  // namespace

// The sound manager's main-thread pass comes within the shortest wait of its work, as it does
// when every wait lasts that long, never a long idle wait later: work already waiting when the
// pump comes to wait shortens the wait, and work the sound thread leaves during a wait (it
// wakes the pump) ends it there. With no work the pump waits as long as nothing else is due and
// makes the pass after the wait, as after every wait.
TEST_F(EventPumpTest, TheSoundPassComesWithinTheShortestWaitOfItsWork)
{
    const unsigned shortest = TPlatformData::kShortestIdleWaitMs;
    const unsigned longest = TPlatformData::kLongestIdleWaitMs;
    data->SetSoundManager(FakeSoundManagerPointer());
    EXPECT_TRUE(hooks.soundWaker) << "the sound manager is given the pump's waker";
    hooks.windowIdleQuietMs = 5000;  // the window manager has nothing due
    struct Case
    {
        const char* what;
        bool pendingBefore;
        int leftAtMs;          // -1: the sound thread leaves nothing during the wait
        unsigned passAfterMs;  // when the pass comes, from the start of the wait
    };
    // Each row starts a fresh wait; pendingBefore is set before the wait, and During fires the
    // sound thread's work at leftAtMs on the backend's clock.
    const Case cases[] = {
        {"no work", false, -1, longest},
        {"work waiting", true, -1, shortest},
        {"work left 7 ms into the wait", false, 7, 7},
        {"work left at once", false, 0, 0},
        {"work left as the wait would end", false, int(longest), longest},
        {"no work again", false, -1, longest},
    };
    for (const Case& c : cases)
    {
        hooks.soundNotificationsPending = c.pendingBefore;
        if (c.leftAtMs >= 0)
            backend->During(uint64_t(c.leftAtMs),
                            [&]
                            {
                                hooks.soundNotificationsPending = true;
                                if (hooks.soundWaker)
                                    hooks.soundWaker();
                            });
        const size_t passes = hooks.Count("HandleNotifications");
        const uint64_t start = backend->NowMs();
        EXPECT_EQ(Next().mType, TEvent::kIdle) << c.what;
        // The backend's clock is the fake's own, so the difference is exact in milliseconds.
        EXPECT_EQ(backend->NowMs() - start, c.passAfterMs) << c.what;
        EXPECT_EQ(hooks.Count("HandleNotifications"), passes + 1) << c.what;
        EXPECT_FALSE(hooks.soundNotificationsPending) << c.what << ": the pass took the work";
    }
    data->SetSoundManager(nullptr);
}

// The pump waits for a native event until the platform's tasks or the window manager have
// work, within its shortest and longest waits.
TEST_F(EventPumpTest, IdleWaitLastsUntilATaskOrTheWindowManagerHasWork)
{
    const unsigned shortest = TPlatformData::kShortestIdleWaitMs;
    const unsigned longest = TPlatformData::kLongestIdleWaitMs;
    struct Case
    {
        int task;  // -1: no platform task
        unsigned window;
        unsigned wait;
    };
    // The wait is the nearer of the task's and the window manager's quiet times, kept within the
    // shortest and longest waits: {7, 16} waits 7, {0, 16} and window 0 rise to the shortest, 5000
    // falls to the longest.
    const Case cases[] = {
        {-1, 0, shortest}, {-1, 16, 16},      {-1, 5000, longest}, {7, 16, 7},
        {20, 16, 16},      {0, 16, shortest}, {-1, 1, 1},          {5000, 5000, longest},
    };
    for (const Case& c : cases)
    {
        // Every case starts from an empty task list, so at most its own task is asked.
        data->GetTaskList().DestroyAll();
        if (c.task >= 0)
            data->GetTaskList().AdoptTask(new QuietTask(unsigned(c.task)));
        hooks.windowIdleQuietMs = c.window;
        EXPECT_EQ(Next().mType, TEvent::kIdle);
        EXPECT_EQ(backend->mLastWaitTimeout, c.wait) << "task " << c.task << ", window " << c.window;
    }
    data->GetTaskList().DestroyAll();
}
