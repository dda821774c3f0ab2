// Scenarios of the window manager: the modal stack by name and id, message delivery, deferred
// deletion (also from inside handlers), mouse capture, overlays, the redraw throttle, skipping
// of covered layers, the script binding and window types, and the platform hooks.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>

#include "render/texture.h"
#include "window_fixture.h"

using namespace wtest;

namespace
{

// Each test starts with the screen made by the first display set-up as the only layer. The screen
// is named "screen" so that it can be popped by name and shows by that name in script lines. The
// log starts empty, so expectations see only the test's own lines.
class WindowManagerTest : public PlatformWindowFixture
{
protected:
    void SetUp() override
    {
        PlatformWindowFixture::SetUp();
        // MakeScreen needs the platform and manager that the base SetUp builds, so it must come
        // after that call.
        screen = MakeScreen();
        ASSERT_NE(screen, nullptr);
        screen->SetName(str("screen"));
        // Drops the lines that set-up and the display change logged, so each test's first Take
        // holds only its own steps.
        Take();
    }
    // Counts the passes that called begin on the recording handler, so a pass that draws no window
    // still counts.
    int Frames() const { return handler->beginDrawCount; }
    TScreen* screen = nullptr;
};

// A minimal window type with its own class id. AddWindowType accepts it, and CreateWindowOfType
// can be checked through the type name and IsKindOf.
class PanelWindow : public TWindow
{
public:
    static TClassId ClassId() { return WindowClassId<PanelWindow>(); }
    const char* GetTypeName() const override { return "PanelWindow"; }
    // Chains to TWindow::IsKindOf, so a PanelWindow also answers as a plain window.
    bool IsKindOf(TClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
};

// Logs every Ready call with its context as a number, so a test can see which idle step asked
// which task and in what order.
struct RecordingTask : TTask
{
    RecordingTask(Log* log, const char* name) : mLog(log), mName(name) {}
    bool Ready(ETaskContext context) override
    {
        mLog->push_back(mName + " ready " + std::to_string(int(context)));
        // Always ready. DoTask returns true, so the task stays in its list for the rest of the
        // test.
        return true;
    }
    bool DoTask() override { return true; }
    Log* mLog;
    std::string mName;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The stack

TEST_F(WindowManagerTest, ScreenIsTheBottomLayerAtTheDisplaySize)
{
    // Only the screen is on the stack at the start.
    EXPECT_EQ(manager->GetModalCount(), 1u);
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
    EXPECT_EQ(screen->GetWindowWidth(), 640);
    EXPECT_EQ(screen->GetWindowHeight(), 480);
    // The hooks installed by the fixture make this manager the process-wide instance.
    EXPECT_EQ(TWindowManager::GetInstance(), manager);
    // As the top layer, the screen's clock runs; lower layers are paused, as the later clock
    // checks show.
    EXPECT_FALSE(screen->GetClock().IsPaused());
}

TEST_F(WindowManagerTest, PopByNameWalksTheParentChainAndPopsDownToTheMatch)
{
    PushLayer("A");
    PushLayer("B");
    PushLayer("C");
    PushLayer("D");
    Take();
    // The stack is screen, A, B, C, D (five layers); a name that matches nothing leaves it as it
    // is.
    manager->PopModal(str("nobody"));
    EXPECT_EQ(manager->GetModalCount(), 5u) << "no match pops nothing";
    // Pops D, then C, then B: everything down to and including the match, which leaves screen and
    // A.
    manager->PopModal(str("B"));
    EXPECT_EQ(manager->GetModalCount(), 2u) << "the third layer from the top pops three";
    EXPECT_EQ(Name(manager->GetTopModalWindow()), "A");
    // Each single pop first tells the script of the new top, then gives that top focus from the
    // layer just popped, top-down.
    EXPECT_EQ(Take(), (Log{"script:top C", "C:focus from D", "script:top B", "B:focus from C", "script:top A",
                           "A:focus from B"}));
    // Popped layers are only queued for deletion here, not deleted.
    EXPECT_EQ(manager->GetPendingDestructionCount(), 3u);
    // The manager empties its pending list before it handles the event, deleting in the order the
    // layers were popped.
    Send(TEvent::kKeyUp, 'x');  // any event deletes the popped layers first
    Log lines = Take();
    ASSERT_GE(lines.size(), 3u);
    // Only the first three lines are compared, because handling the key-up may log more after
    // them.
    EXPECT_EQ(Log(lines.begin(), lines.begin() + 3), (Log{"D:deleted", "C:deleted", "B:deleted"}));
}

namespace
{

// Pops a layer by name when its own layer is popped.
class PopsOnPop : public LogWindow
{
public:
    // A child that pops another layer by name from inside the pop of its own layer, so PopModal is
    // entered again.
    PopsOnPop(Log* log, const char* name, const char* pops) : LogWindow(log, name), mPops(pops) {}
    void OnParentModalPopped() override
    {
        LogWindow::OnParentModalPopped();
        // This nested pop runs while the outer PopModal(str("B")) is still under way.
        TWindowManager::GetInstance()->PopModal(str(mPops));
    }
    const char* mPops;
};

}  // namespace

// Checks that a pop by name ends at its match even when a handler pops layers during it.
TEST_F(WindowManagerTest, PopByNameStopsWhenAHandlerAlreadyPoppedTheLayer)
{
    // Case "B": the nested pop already removed the layer looked for. Case "C": the nested pop
    // removed only part of the way.
    const char* const cases[][2] = {
        // {layer popped by the handler, expected top}
        {"B", "A"},  // the layer looked for: nothing more is popped
        {"C", "A"},  // one between: the pop by name still ends at the layer looked for
    };
    // Each case builds its own four layers over the screen and clears them again at the end.
    for (const auto& c : cases)
    {
        LogModal* a = PushLayer("A");
        PushLayer("B");
        PushLayer("C");
        LogModal* d = PushLayer("D");
        // The popper sits in D, so it hears of D's pop first, before the outer pop reaches B.
        d->AdoptChild(new PopsOnPop(&log, "popper", c[0]), false);
        manager->PopModal(str("B"));
        // In both cases A ends on top: the outer pop neither goes past A nor stops above it.
        EXPECT_EQ(Name(manager->GetTopModalWindow()), c[1]) << "handler pops " << c[0];
        // A, now the top layer again, has its clock running.
        EXPECT_FALSE(a->GetClock().IsPaused());
        manager->PopModal(str("A"));
        Send(TEvent::kKeyUp, 'x');
        // ASSERT rather than EXPECT, so that a leftover layer does not corrupt the next case.
        ASSERT_EQ(manager->GetTopModalWindow(), screen);
    }
}

TEST_F(WindowManagerTest, PopByIdTextFindsTheLayer)
{
    LogModal* a = PushLayer("A");
    PushLayer("B");
    // With the name cleared, only the id text can find the layer; Name() would now print "#" and
    // the id, and the destructor logs an empty name.
    a->SetName(str());
    const str id = a->GetIdText();
    // The id text is eight characters long.
    ASSERT_EQ(id.length(), 8u);
    // Popping A also pops B, which lies above it.
    manager->PopModal(id);
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
    // Popping the screen empties the stack and leaves no window with the focus.
    manager->PopModal(str("screen"));
    EXPECT_EQ(manager->GetModalCount(), 0u);
    EXPECT_EQ(manager->GetFocus(), nullptr);
    Take();
    // B was popped first, so it is deleted first; A's line reads ":deleted" because its name is
    // empty.
    Send(TEvent::kLeftDown, 0, 5, 5);  // empty stack: pending windows go, the event is dropped
    EXPECT_EQ(Take(), (Log{"B:deleted", ":deleted"}));
    EXPECT_EQ(manager->GetPendingDestructionCount(), 0u);
    // Once the popped screen has been deleted, the manager no longer returns it.
    EXPECT_EQ(manager->GetScreen(), nullptr);
}

// PushModal returns false for a layer already on the stack, for the screen beneath it, and for
// null, and then leaves the count unchanged.
TEST_F(WindowManagerTest, PushingALayerTwiceOrBelowItselfIsRefused)
{
    LogModal* a = PushLayer("A");
    EXPECT_FALSE(manager->PushModal(a));
    EXPECT_FALSE(manager->PushModal(screen));
    EXPECT_FALSE(manager->PushModal(nullptr));
    EXPECT_EQ(manager->GetModalCount(), 2u);
}

// Popping notifies the popped layer's children, deepest first; the layer itself gets no "popped"
// line, and the screen, not being a logging window, logs no focus.
TEST_F(WindowManagerTest, PoppedLayersChildrenHearOfItBottomUp)
{
    LogModal* a = PushLayer("A");
    LogWindow* outer = AddChild(a, "outer", TRect());
    AddChild(outer, "inner", TRect());
    Take();
    manager->PopModal(str("A"));
    EXPECT_EQ(Take(), (Log{"script:top screen", "inner:popped", "outer:popped"}));
}

TEST_F(WindowManagerTest, DeletingALayerDirectlyTakesItOffTheStack)
{
    LogModal* a = PushLayer("A");
    PushLayer("B");
    Take();
    // Layers are children of the layer beneath, so A leaves the screen before it is deleted;
    // deleting A then takes B, its child, along with it.
    screen->OrphanChild(a);
    delete a;  // B, its child, goes with it
    // Both A and B left the stack without any PopModal call.
    EXPECT_EQ(manager->GetModalCount(), 1u);
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
    // An event afterwards makes the manager walk a stack that now holds only the screen.
    Send(TEvent::kIdle);
}

TEST_F(WindowManagerTest, TheLayerBeneathRunsOnWhenTheTopGoesWithoutAPop)
{
    // Each way a top layer can leave the stack other than PopModal.
    const std::pair<const char*, std::function<void(TWindowManager*, TModalWindow*)>> ways[] = {
        {"deferred", [](TWindowManager* m, TModalWindow* top) { m->SafeDestroyWindow(top); }},
        {"direct", [](TWindowManager*, TModalWindow* top) { delete top; }},
    };
    // Both ways: a deferred destruction handled at the next event, and an immediate delete.
    for (const auto& way : ways)
    {
        LogModal* a = PushLayer("A");
        LogModal* b = PushLayer("B");
        // Pushing B paused A's clock.
        ASSERT_TRUE(a->GetClock().IsPaused()) << way.first;
        way.second(manager, b);
        // The key-up makes the manager carry out the deferred destruction in the "deferred" way.
        Send(TEvent::kKeyUp, 'x');
        EXPECT_EQ(manager->GetTopModalWindow(), a) << way.first;
        EXPECT_FALSE(a->GetClock().IsPaused()) << way.first << ": the new top's animations go on";
        // Clears A, and the event deletes it, so the next way starts from the screen.
        manager->PopModal(str("A"));
        Send(TEvent::kKeyUp, 'x');
    }
}

// ---------------------------------------------------------------------------------------------
// Messages

TEST_F(WindowManagerTest, QuitNowEndsTheProgramWhenDeliveredNotWhenPosted)
{
    PushLayer("A");
    manager->PostWindowMessage(new TMessage(TMessage::kQuitNow));
    // Posting only queues the message; quitting waits for its delivery.
    EXPECT_FALSE(data->IsQuitRequested());
    // Any event first delivers the queued messages, and delivering kQuitNow requests the quit.
    Send(TEvent::kIdle);
    EXPECT_TRUE(data->IsQuitRequested());
}

TEST_F(WindowManagerTest, MessagesPostedWhileDeliveringAreDeliveredInTheSameCall)
{
    LogModal* a = PushLayer("A");
    bool posted = false;
    // Every delivery to A runs this action, so the flag stops it from posting again after the
    // first time.
    a->mBehave.action["msg"] = [this, &posted]()
    {
        if (!posted)
            manager->PostWindowMessage(new TMessage(1001, str("second")));
        posted = true;
    };
    // A accepts both messages, so neither reaches the script and the log holds only A's lines.
    a->mBehave.result["msg"] = true;
    Take();
    manager->PostWindowMessage(new TMessage(1000, str("first")));
    // One call drains the queue, including the message posted while the first one was being
    // delivered.
    manager->DispatchMessages();
    EXPECT_EQ(Take(), (Log{"A:msg 1000 first", "A:msg 1001 second"}));
}

TEST_F(WindowManagerTest, TargetedMessagesAreReroutedWhenTheTargetIsDeletedFirst)
{
    // Four targeted messages lose their targets in different ways before delivery; each one is
    // delivered to layer A instead, in posting order.
    LogModal* a = PushLayer("A");
    LogWindow* t1 = AddChild(a, "T1", TRect());
    LogWindow* t2 = AddChild(a, "T2", TRect());
    LogWindow* t3 = AddChild(a, "T3", TRect());
    LogWindow* inner = AddChild(t3, "inner", TRect());
    manager->PostWindowMessage(new TMessage(1000, str("direct"), t1));
    manager->PostWindowMessage(new TMessage(1000, str("safe"), t2));
    manager->PostWindowMessage(new TMessage(1000, str("nested"), inner));
    delete t1;                                                        // deleted directly
    manager->SafeDestroyWindow(t2);                                   // deferred
    manager->PostWindowMessage(new TMessage(1000, str("late"), t2));  // aimed after the request
    // inner goes with its parent t3, so the "nested" target also disappears.
    manager->SafeDestroyWindow(t3);  // the target lies inside the destroyed window
    Take();
    // A forced redraw is enough of an event to deliver the queue.
    Send(TEvent::kForceRedraw);
    Log lines = Take();
    Log msgs;
    // Only A's message lines are kept, because drawing and focus lines are mixed in with them.
    for (const auto& l : lines)
        if (l.rfind("A:msg", 0) == 0)
            msgs.push_back(l);
    EXPECT_EQ(msgs, (Log{"A:msg 1000 direct", "A:msg 1000 safe", "A:msg 1000 nested", "A:msg 1000 late"}));
}

TEST_F(WindowManagerTest, ScriptMessagesWithoutAScriptAreDeleted)
{
    PushLayer("A");
    Take();
    // Attaching null deletes the current script, and the manager is left without one.
    manager->AttachWindowScript(nullptr);  // the old script goes
    EXPECT_EQ(Take(), (Log{"script:deleted"}));
    // With no script to hand the message to, the manager must free it itself.
    manager->OnScriptMessage(new TMessage(1000), nullptr);  // LeakSanitizer checks
    // An unclaimed posted message is likewise freed at delivery on the idle step.
    manager->PostWindowMessage(new TMessage(1001));
    Send(TEvent::kIdle);
}

TEST_F(WindowManagerTest, EveryRoadOfAPostedMessageDeletesItOnceAtDelivery)
{
    // Counts its own destructor calls, so each road can check that the message is deleted exactly
    // once.
    struct CountedMessage : TMessage
    {
        CountedMessage(int* deleted, TWindow* target)
            : TMessage(1000, str("counted"), target), deleted(deleted)
        {
        }
        ~CountedMessage() override { ++*deleted; }
        int* deleted;
    };
    // A message observer whose answer each road sets.
    struct Taker : TMessageObserver
    {
        bool accept = false;
        bool OnMessage(TMessage*) override { return accept; }
    };
    // One delivery road: who is asked, who accepts, and what the script should log.
    struct Road
    {
        const char* name;
        bool targeted;           // aimed at the child, else at nobody
        bool childAccepts;       // the child's OnMessage answer
        bool layerAccepts;       // the layer's
        bool observerTakes;      // a message observer's
        bool focusOnChild;       // the focus is the child, else nothing has it
        const char* scriptSees;  // what the script is told, "" when nothing reaches it
    };
    // Each row sets the answers of the child, the layer and the observer and places the focus;
    // only the deletion count and the script line are checked.
    const Road roads[] = {
        {"taken by its target", true, true, false, false, false, ""},
        {"taken by the target's layer", true, false, true, false, false, ""},
        {"declined all the way to the script", true, false, false, false, false, "script:msg 1000 counted"},
        {"taken by an observer", false, false, false, true, true, ""},
        {"taken by the focus window", false, true, false, false, true, ""},
        {"without focus, taken by the top layer", false, false, true, false, false, ""},
        {"without focus, declined to the script", false, false, false, false, false,
         "script:msg 1000 counted"},
    };
    for (const Road& road : roads)
    {
        // Names the failing road in any expectation output.
        SCOPED_TRACE(road.name);
        LogModal* layer = PushLayer("L");
        LogWindow* child = AddChild(layer, "C", TRect());
        child->mBehave.result["msg"] = road.childAccepts;
        layer->mBehave.result["msg"] = road.layerAccepts;
        Taker taker;
        taker.accept = road.observerTakes;
        manager->AddMessageObserver(&taker);
        manager->SetFocus(road.focusOnChild ? child : nullptr);
        int deleted = 0;
        // The unique_ptr overload hands ownership to the queue.
        manager->PostWindowMessage(
            std::make_unique<CountedMessage>(&deleted, road.targeted ? child : nullptr));
        Take();
        EXPECT_EQ(deleted, 0) << "the queue keeps it until delivery";
        manager->DispatchMessages();
        // Exactly one deletion, whether the manager, a window or FakeScript::OnMessage (which
        // deletes what it gets) frees the message.
        EXPECT_EQ(deleted, 1);
        Log lines = Take();
        const bool scriptTold = std::find(lines.begin(), lines.end(), road.scriptSees) != lines.end();
        // The script must have been told just when the row names a script line, and only then.
        EXPECT_EQ(scriptTold, *road.scriptSees != 0);
        manager->RemoveMessageObserver(&taker);
        manager->SetFocus(nullptr);
        // Pops L and deletes the pending windows at once without an event, so the next road starts
        // from the screen.
        manager->PopModal(str("L"));
        manager->ClearDestroyedWindows();
        Take();
    }
}

// ---------------------------------------------------------------------------------------------
// Deferred deletion

TEST_F(WindowManagerTest, SafeDestroyTwiceOrOfAStillAdoptedWindowDeletesOnce)
{
    LogModal* a = PushLayer("A");
    LogWindow* p = AddChild(a, "P", TRect());
    LogWindow* w = AddChild(p, "W", TRect());
    manager->SafeDestroyWindow(w);
    // A second request for the same window adds nothing to the pending list.
    manager->SafeDestroyWindow(w);
    EXPECT_EQ(manager->GetPendingDestructionCount(), 1u);
    // The request takes the window out of its parent at once, not at deletion time.
    EXPECT_TRUE(p->GetChildren().empty()) << "orphaned at once";
    // Re-adopted by a window that is itself pending: deleting the parent takes the child along
    // and it leaves the pending list.
    manager->SafeDestroyWindow(p);
    // W is re-adopted by P, which is itself pending: P's deletion takes W along, and W must leave
    // the pending list so that it is not deleted twice.
    p->AdoptChild(w, false);
    Take();
    Send(TEvent::kIdle);
    Log lines = Take();
    // Each window is deleted once, though both were requested separately.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "W:deleted"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "P:deleted"), 1);
    EXPECT_EQ(manager->GetPendingDestructionCount(), 0u);
}

TEST_F(WindowManagerTest, DestroyAllChildrenDefersEveryChild)
{
    LogModal* a = PushLayer("A");
    AddChild(a, "c1", TRect());
    AddChild(a, "c2", TRect());
    // Every child is orphaned at once and queued; none is deleted yet.
    a->DestroyAllChildren();
    EXPECT_TRUE(a->GetChildren().empty());
    EXPECT_EQ(manager->GetPendingDestructionCount(), 2u);
    Take();
    Send(TEvent::kKeyUp, 'x');
    Log lines = Take();
    // c2, adopted last, is deleted before c1.
    EXPECT_EQ(Log(lines.begin(), lines.begin() + 2), (Log{"c2:deleted", "c1:deleted"}));
}

TEST_F(WindowManagerTest, AWindowDeletingItselfFromItsHandlerLivesUntilTheNextEvent)
{
    LogModal* a = PushLayer("A");
    LogWindow* button = AddChild(a, "X", TRect(0, 0, 50, 50));
    button->mBehave.result["down"] = true;
    // The handler queues its own window's destruction and reports the press as handled.
    button->mBehave.action["down"] = [this, button]() { manager->SafeDestroyWindow(button); };
    Take();
    Send(TEvent::kLeftDown, 0, 10, 10);
    // Orphaned at once, the window has no ancestor left to take the focus.
    EXPECT_EQ(Take(), (Log{"X:down 10,10"}));
    // The queued window no longer counts as the hover window.
    EXPECT_EQ(manager->GetHoverWindow(), nullptr);
    Send(TEvent::kLeftUp, 0, 10, 10);
    // The next event deletes X before it is handled. The up then lands on A, which declines it,
    // and the mouse message that follows goes from A on to the script.
    EXPECT_EQ(Take(), (Log{"X:deleted", "A:up 10,10", "A:msg 4 mouse:up", "script:msg 4 mouse:up"}));
}

TEST_F(WindowManagerTest, AHandlerThatPopsItsOwnLayerFinishesSafely)
{
    LogModal* a = PushLayer("A");
    LogWindow* close = AddChild(a, "close", TRect(0, 0, 50, 50));
    close->mBehave.result["up"] = true;
    close->mBehave.action["up"] = [this]()
    { manager->PostWindowMessage(new TMessage(TMessage::kCloseWindow, str("A"))); };
    Take();
    Send(TEvent::kLeftUp, 5, 5, 5);
    EXPECT_EQ(manager->GetTopModalWindow(), screen);
    // The pop lines come before A's message line because Logging logs only after Base::OnMessage
    // returns true, and that base call is what popped A.
    EXPECT_EQ(Take(), (Log{"close:up 5,5", "script:top screen", "close:popped", "A:msg 1 A base"}));
    Send(TEvent::kIdle);
    Log lines = Take();
    ASSERT_GE(lines.size(), 2u);
    // A logs before its child because the Logging destructor body runs before the base destructor
    // takes the children down.
    EXPECT_EQ(lines[0], "A:deleted");
    EXPECT_EQ(lines[1], "close:deleted");
}

// ---------------------------------------------------------------------------------------------
// Mouse capture

TEST_F(WindowManagerTest, ListenersCaptureTheMouseAndAClickOutsideLeavesFirst)
{
    LogModal* a = PushLayer("A");
    LogWindow* other = AddChild(a, "other", TRect(0, 0, 640, 480));
    LogWindow* lst = AddChild(other, "lst", TRect(100, 100, 200, 200));
    // Adding the same listener twice keeps a single entry.
    manager->AddMouseListener(lst);
    manager->AddMouseListener(lst);
    EXPECT_EQ(manager->GetMouseListeners().size(), 1u);
    lst->mBehave.result["down"] = true;
    Take();
    Send(TEvent::kLeftDown, 0, 150, 160);
    // lst gets the click in its own coordinates: (150, 160) minus its origin (100, 100) gives
    // 50,60.
    EXPECT_EQ(Take(), (Log{"lst:down 50,60", "A:focus from A"}));
    Send(TEvent::kLeftDown, 0, 10, 10);
    // A click outside lst first makes it leave, then still goes to lst alone: (10, 10) minus (100,
    // 100) gives -90,-90.
    EXPECT_EQ(Take(), (Log{"lst:leave", "lst:down -90,-90", "A:focus from A"})) << "no other window sees it";

    // If the listener removes itself in its leave handler, the click stops there; no window gets a
    // down this time.
    lst->mBehave.action["leave"] = [this, lst]() { manager->RemoveMouseListener(lst); };
    Send(TEvent::kLeftDown, 0, 10, 10);
    EXPECT_EQ(Take(), (Log{"lst:leave"}));
    EXPECT_TRUE(manager->GetMouseListeners().empty());
}

TEST_F(WindowManagerTest, ListenerWalkResumesWhenTheListChanges)
{
    LogModal* a = PushLayer("A");
    LogWindow* first = AddChild(a, "first", TRect(0, 0, 10, 10));
    LogWindow* second = AddChild(a, "second", TRect(0, 0, 10, 10));
    LogWindow* third = AddChild(a, "third", TRect(0, 0, 10, 10));
    for (TWindow* w :
         {static_cast<TWindow*>(first), static_cast<TWindow*>(second), static_cast<TWindow*>(third)})
        manager->AddMouseListener(w);
    // first drops out of the list while the walk is at it; second handles the move and queues
    // third.
    first->mBehave.action["leave"] = [this, first]() { manager->RemoveMouseListener(first); };
    second->mBehave.result["move"] = true;
    second->mBehave.action["move"] = [this, third]() { manager->SafeDestroyWindow(third); };
    Take();
    Send(TEvent::kMouseMoved, 0, 5, 50);
    // After first removes itself the walk goes on with second, and no line of third follows
    // second's handled move.
    EXPECT_EQ(Take(), (Log{"first:leave", "second:leave", "second:move 5,50"}));
    Send(TEvent::kMouseExited);
    // Handling the exit event deletes third first, so only second is left to leave.
    EXPECT_EQ(Take(), (Log{"third:deleted", "second:leave"}));
}

TEST_F(WindowManagerTest, RelativeCursorMovesKeepTheirDeltasAndPlainMovesAreDropped)
{
    LogModal* a = PushLayer("A");
    LogWindow* lst = AddChild(a, "lst", TRect(100, 100, 200, 200));
    platform->SetCursorMode(TPlatform::kCursorRelative);
    manager->AddMouseListener(lst);
    Take();
    // The delta 3,-4 reaches the listener as it is; unhandled, it reaches A offset by lst's
    // origin: 100 + 3, 100 - 4 gives 103,96.
    Send(TEvent::kMouseMoved, 0, 3, -4);
    EXPECT_EQ(Take(), (Log{"lst:move 3,-4", "A:move 103,96"})) << "unhandled, it bubbles up";
    manager->RemoveMouseListener(lst);
    Send(TEvent::kMouseMoved, 0, 150, 150);
    EXPECT_TRUE(Take().empty()) << "without listeners a relative move is dropped";
    // Puts the cursor mode back for the tests that follow.
    platform->SetCursorMode(TPlatform::kCursorNormal);
}

TEST_F(WindowManagerTest, PushingALayerReleasesTheMouseListeners)
{
    LogModal* a = PushLayer("A");
    LogWindow* lst = AddChild(a, "lst", TRect(0, 0, 10, 10));
    manager->AddMouseListener(lst);
    Take();
    PushLayer("B");
    EXPECT_TRUE(manager->GetMouseListeners().empty());
    // On a push, B takes focus before the script is told of the new top; on a pop the order is the
    // other way round.
    EXPECT_EQ(Take(), (Log{"lst:leave", "B:focus from A", "script:top B"}));
}

// ---------------------------------------------------------------------------------------------
// Overlays

TEST_F(WindowManagerTest, OverlaysAreAskedFirstWhenOverlayMouseIsSet)
{
    LogModal* a = PushLayer("A");
    LogWindow* under = AddChild(a, "under", TRect(0, 0, 640, 480));
    // The overlay lives on the test's stack, so it must be removed from the manager before the
    // test ends.
    LogWindow overlay(&log, "O");
    overlay.SetWindowPos(0, 0);
    overlay.SetWindowSize(100, 100);
    LogWindow* oc = AddChild(&overlay, "OC", TRect(10, 10, 50, 50));
    manager->AddOverlayWindow(&overlay);
    Take();

    // Without the overlaymouse setting, the point inside OC's rectangle still goes only to the
    // layer's windows.
    Send(TEvent::kLeftUp, 0, 20, 20);
    EXPECT_EQ(Take(), (Log{"under:up 20,20", "A:up 20,20", "A:msg 4 mouse:up", "script:msg 4 mouse:up"}))
        << "overlaymouse unset: overlays are not asked";

    TPlatform::SetConfig(str("overlaymouse"), str("1"));
    Send(TEvent::kLeftUp, 0, 20, 20);
    // With the setting, OC is asked first at 20 - 10 = 10,10, then O, then the layer's windows,
    // since each one declines.
    EXPECT_EQ(Take(), (Log{"OC:up 10,10", "O:up 20,20", "under:up 20,20", "A:up 20,20", "A:msg 4 mouse:up",
                           "script:msg 4 mouse:up"}));
    oc->mBehave.result["up"] = true;
    Send(TEvent::kLeftUp, 0, 20, 20);
    // Once OC accepts, nobody after it hears of the click.
    EXPECT_EQ(Take(), (Log{"OC:up 10,10"}));
    EXPECT_EQ(manager->GetHoverWindow(), oc);
    Send(TEvent::kMouseMoved, 0, 300, 300);
    // (300, 300) lies outside O's 100 x 100 but O is still asked, and the move then goes on to the
    // layer.
    EXPECT_EQ(Take(), (Log{"O:move 300,300", "under:move 300,300", "A:move 300,300"}))
        << "the overlay itself is asked wherever the point lies";
    EXPECT_EQ(manager->GetHoverWindow(), under);

    // Overlays are drawn above all layers.
    Take();
    manager->InvalidateScreen();
    // 20 ms is past the 12 ms throttle, so the idle step draws.
    backend->AdvanceMs(20);
    Send(TEvent::kIdle);
    Log lines = Take();
    ASSERT_FALSE(lines.empty());
    // The overlay's child is drawn last, above every layer.
    EXPECT_EQ(lines.back(), "OC:draw");
    manager->RemoveOverlayWindow(&overlay);
    // Turns the setting off again so later tests see overlays left out.
    TPlatform::SetConfig(str("overlaymouse"), str("0"));
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(WindowManagerTest, RedrawIsThrottledTo12MillisecondsInTheForeground)
{
    PushLayer("A");
    // Lets enough time pass that the first pass is not held back by the throttle.
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    EXPECT_EQ(Frames(), 1);
    EXPECT_FALSE(manager->IsScreenInvalid());
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    // Time alone draws nothing; only an invalid screen brings a pass.
    EXPECT_EQ(Frames(), 1) << "nothing invalidated the screen";

    manager->InvalidateScreen();
    Send(TEvent::kIdle);
    // 50 ms have passed since pass 1, so the invalidation draws at once.
    EXPECT_EQ(Frames(), 2);
    backend->AdvanceMs(5);
    manager->InvalidateScreen();
    Send(TEvent::kIdle);
    EXPECT_EQ(Frames(), 2) << "5 ms after the last pass";
    backend->AdvanceMs(6);
    Send(TEvent::kIdle);
    // 5 + 6 = 11 ms since pass 2, still under 12.
    EXPECT_EQ(Frames(), 2) << "11 ms";
    backend->AdvanceMs(1);
    Send(TEvent::kIdle);
    EXPECT_EQ(Frames(), 3) << "12 ms: the waiting invalidation draws";
    // Every pass that began here also ended.
    EXPECT_EQ(handler->endDrawCount, 3);
}

TEST_F(WindowManagerTest, RedrawIsThrottledTo200MillisecondsInTheBackground)
{
    PushLayer("A");
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    ASSERT_EQ(Frames(), 1);
    TNativeEvent lost;
    lost.mKind = TNativeEvent::kFocusLost;
    // Queuing focus-lost puts the platform in the background, which raises the throttle to 200 ms.
    data->QueueEvent(lost);
    ASSERT_FALSE(platform->IsForeground());
    manager->InvalidateScreen();
    backend->AdvanceMs(199);
    Send(TEvent::kIdle);
    EXPECT_EQ(Frames(), 1);
    backend->AdvanceMs(1);
    Send(TEvent::kIdle);
    EXPECT_EQ(Frames(), 2);
}

TEST_F(WindowManagerTest, ThrottleSurvivesTheTimerWrap)
{
    PushLayer("A");
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    ASSERT_EQ(Frames(), 1);
    manager->InvalidateScreen();
    const uint32_t now = TPlatform::Timer();
    // Advancing by UINT32_MAX - now - 4 puts the timer at now + that = UINT32_MAX - 4.
    backend->AdvanceMs(uint64_t(UINT32_MAX) - now - 4);  // 5 ms before the wrap
    ASSERT_EQ(TPlatform::Timer(), UINT32_MAX - 4);
    Send(TEvent::kIdle);
    // Measured in unsigned arithmetic, the time since pass 1 is close to 2^32 ms, which is at
    // least 12, so the pass runs.
    ASSERT_EQ(Frames(), 2) << "a quiet spell of more than 2^31 ms does not hold drawing back";
    manager->InvalidateScreen();
    backend->AdvanceMs(10);
    // UINT32_MAX - 4 + 10 wraps to 5; the unsigned difference from the last pass is 10 ms, under
    // 12, so no pass.
    ASSERT_LT(TPlatform::Timer(), 100u);
    Send(TEvent::kIdle);
    EXPECT_EQ(Frames(), 2);
    backend->AdvanceMs(2);
    Send(TEvent::kIdle);
    // Two more ms make the difference 12, and the pass runs across the wrap.
    EXPECT_EQ(Frames(), 3);
}

TEST_F(WindowManagerTest, IdleRunsTheTopLayerTasksThenDrawingTasks)
{
    LogModal* a = PushLayer("A");
    a->AdoptTask(new RecordingTask(&log, "layer"));
    platform->AdoptTask(new RecordingTask(&log, "platform"));
    backend->AdvanceMs(50);
    Take();
    Send(TEvent::kIdle);
    Log lines = Take();
    Log tasks;
    for (const auto& l : lines)
        if (l.find("ready") != std::string::npos)
            tasks.push_back(l);
    // The layer task is asked before drawing; then the platform task and the layer task are asked
    // again in a second context. The numbers are the context values RecordingTask logs.
    EXPECT_EQ(tasks, (Log{"layer ready 0", "platform ready 1", "layer ready 1"}));
}

TEST_F(WindowManagerTest, CoveredLayersAreNotDrawn)
{
    // A full-size child of the screen, which stops drawing once a layer above covers it.
    AddChild(screen, "screenchild", TRect(0, 0, 640, 480));
    LogModal* a = PushLayer("A");
    LogWindow* cover = AddChild(a, "cover", TRect(0, 0, 640, 480));
    LogModal* b = PushLayer("B", 200, 100);
    AddChild(b, "bchild", TRect(0, 0, 10, 10));
    backend->AdvanceMs(50);
    Take();
    Send(TEvent::kIdle);
    // Nothing is opaque yet, so every layer is drawn; the screen itself is not a logging window
    // and writes no line.
    EXPECT_EQ(Take(), (Log{"screenchild:draw", "A:draw", "cover:draw", "B:draw", "bchild:draw"}));

    cover->SetFlags(0x900);
    // The flags on the full-size child make its layer A count as opaque, as this assertion checks.
    ASSERT_TRUE(a->GetFlags() & TWindow::kOpaque);
    manager->InvalidateScreen();
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    // A now hides the screen, so screenchild is skipped.
    EXPECT_EQ(Take(), (Log{"A:draw", "cover:draw", "B:draw", "bchild:draw"}));

    // A small opaque layer does not hide what lies beneath it.
    b->SetFlags(0x900);
    // B is only 200 x 100, so even opaque it does not hide A.
    manager->InvalidateScreen();
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    EXPECT_EQ(Take(), (Log{"A:draw", "cover:draw", "B:draw", "bchild:draw"}));

    manager->SetTopModalOnly(true);
    backend->AdvanceMs(50);
    // In top-modal-only mode a forced redraw draws B and its child alone.
    Send(TEvent::kForceRedraw);
    EXPECT_EQ(Take(), (Log{"B:draw", "bchild:draw"}));
}

namespace
{

// A drawing task that pops a layer by name the first time it runs.
struct PoppingDrawTask : TTask
{
    // Ready only in the drawing context and only once, so it pops in the first pass and never
    // again.
    explicit PoppingDrawTask(const char* name) : mName(name) {}
    bool Ready(ETaskContext context) override { return context == kContextDraw && !mDone; }
    bool DoTask() override
    {
        mDone = true;
        // Popping in the middle of a pass changes the stack that the pass is walking.
        TWindowManager::GetInstance()->PopModal(str(mName));
        return true;
    }
    const char* mName;
    bool mDone = false;
};

}  // namespace

TEST_F(WindowManagerTest, APassInterruptedByAPopLeavesTheNewStackToBeDrawn)
{
    // Keeps only the draw lines of the log.
    auto draws = [this]()
    {
        Log out;
        for (const auto& line : Take())
            if (line.find(":draw") != std::string::npos)
                out.push_back(line);
        return out;
    };
    LogModal* a = PushLayer("A");
    AddChild(a, "a1", TRect(0, 0, 10, 10));
    PushLayer("B");
    platform->AdoptTask(new PoppingDrawTask("B"));
    backend->AdvanceMs(50);
    Take();
    Send(TEvent::kIdle);
    // The pass began (one frame) but drew no window, because the pop stopped it.
    EXPECT_EQ(Frames(), 1);
    EXPECT_EQ(draws(), Log{}) << "the pass stopped at the pop";
    EXPECT_TRUE(manager->IsScreenInvalid()) << "the remaining stack still has to be drawn";
    backend->AdvanceMs(5);
    Send(TEvent::kIdle);
    // 5 ms since the interrupted pass is under 12, so the throttle counts it like any pass.
    EXPECT_EQ(Frames(), 1) << "the throttle still holds";
    backend->AdvanceMs(7);
    Send(TEvent::kIdle);
    EXPECT_EQ(Frames(), 2);
    // At 12 ms the new stack, A and its child, is drawn; B is gone.
    EXPECT_EQ(draws(), (Log{"A:draw", "a1:draw"}));
    EXPECT_FALSE(manager->IsScreenInvalid());
}

TEST_F(WindowManagerTest, HoverOutlineDrawsFourYellowBars)
{
    LogModal* a = PushLayer("A");
    AddChild(a, "target", TRect(100, 50, 200, 150));
    manager->SetOutlineHoverWindow(true);
    // (110, 60) lies inside target's (100, 50)-(200, 150), so target becomes the hover window.
    Send(TEvent::kMouseMoved, 0, 110, 60);
    // Clears the recorded calls, so only the idle pass's fills are counted.
    handler->calls.clear();
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    std::vector<TRect> bars;
    // Keeps the fills in opaque yellow, red 1, green 1, blue 0, alpha 1.
    for (const TDrawCall& c : handler->calls)
        if (c.kind == TDrawCall::kFill && c.color.r == 1 && c.color.g == 1 && c.color.b == 0 &&
            c.color.a == 1)
            bars.push_back(c.rect);
    // Four bars, each 2 px thick, along target's edges: top rows 50..52, right columns 198..200,
    // bottom rows 148..150, left columns 100..102.
    EXPECT_EQ(bars, (std::vector<TRect>{TRect(100, 50, 200, 52), TRect(198, 50, 200, 150),
                                        TRect(100, 148, 200, 150), TRect(100, 50, 102, 150)}));
}

TEST_F(WindowManagerTest, SuspendedDrawingAndTheLayerCache)
{
    PushLayer("A");
    manager->SetDrawingSuspended(true);
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    // While drawing is suspended, an idle step begins no pass.
    EXPECT_EQ(Frames(), 0);
    manager->SetDrawingSuspended(false);

    std::shared_ptr<TTexture> cache = TTexture::Create(640, 480, false);
    ASSERT_TRUE(cache);
    manager->SetLayerCache(cache);
    // The screen is still invalid after the suspended step, so this idle step draws.
    Send(TEvent::kIdle);
    EXPECT_EQ(Frames(), 1);
    EXPECT_EQ(handler->lastTargetMode, 0) << "the lower layers went into the cache";
    // The drop-shared event makes the manager release its layer cache.
    Send(TEvent::kDropShared);
    EXPECT_EQ(manager->GetLayerCache(), nullptr);
}

TEST_F(WindowManagerTest, TheLayerCacheIsDrawnOntoTheScreenInsideTheFrame)
{
    PushLayer("A");
    std::shared_ptr<TTexture> cache = TTexture::Create(640, 480, false);
    ASSERT_TRUE(cache);
    manager->SetLayerCache(cache);
    handler->calls.clear();
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    ASSERT_EQ(Frames(), 1);

    int quads = 0;
    for (const TDrawCall& c : handler->calls)
    {
        // The cache reaches the screen as drawn geometry, not as a pixel copy.
        EXPECT_NE(c.kind, TDrawCall::kCopyToScreen) << "no pixel copy inside the frame";
        if (c.kind != TDrawCall::kVertices || c.texture != cache.get())
            continue;
        quads++;
        EXPECT_FALSE(c.inRenderTarget) << "the cache goes to the screen, not into itself";
        EXPECT_EQ(c.blendMode, TRenderer::kBlendOpaque);
        ASSERT_EQ(c.verts.size(), 4u);
        // Vertices 0 and 2 are opposite corners, so the quad spans the whole 640 x 480 screen.
        EXPECT_FLOAT_EQ(c.verts[0].pos.x, 0.0f);
        EXPECT_FLOAT_EQ(c.verts[0].pos.y, 0.0f);
        EXPECT_FLOAT_EQ(c.verts[2].pos.x, 640.0f);
        EXPECT_FLOAT_EQ(c.verts[2].pos.y, 480.0f);
    }
    EXPECT_EQ(quads, 1);

    // Drawn while the cache itself is the render target, the screen leaves the cache alone.
    handler->calls.clear();
    // Drawing the screen while the cache is the render target must neither sample nor draw the
    // cache into itself.
    TRenderer* renderer = TRenderer::GetInstance();
    ASSERT_TRUE(renderer->BeginRenderTarget(cache, TRenderer::kTargetOpaque));
    screen->Draw();
    renderer->EndRenderTarget();
    for (const TDrawCall& c : handler->calls)
        EXPECT_NE(c.texture, cache.get());
    // Releases the cache so that later tests draw without it.
    manager->SetLayerCache(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Script binding, window types, platform hooks

TEST_F(WindowManagerTest, SetTopModalOnlyIsBoundWithTheWholeMemberCallRecord)
{
    ASSERT_EQ(script->bound.count("SetTopModalOnly"), 1u);
    // The script keeps a byte copy of the whole call record, not just a pointer.
    EXPECT_EQ(script->bound["SetTopModalOnly"].bytes.size(), sizeof(TWindowManagerBoolCall));
    EXPECT_GT(sizeof(TWindowManagerBoolCall), sizeof(void*)) << "an object and a member function pointer";
    // FakeScript::Call runs the thunk on its stored copy, as the script would, and the change
    // shows on the manager.
    EXPECT_TRUE(script->Call("SetTopModalOnly", true));
    EXPECT_TRUE(manager->GetTopModalOnly());
    EXPECT_TRUE(script->Call("SetTopModalOnly", false));
    EXPECT_FALSE(manager->GetTopModalOnly());
}

TEST_F(WindowManagerTest, WindowTypesAreRegisteredByNameWithTheScript)
{
    // Registering a type sends the script one chunk that defines a constructor function of that
    // name.
    EXPECT_TRUE(manager->AddWindowType(str("Panel"), PanelWindow::ClassId()));
    ASSERT_EQ(script->chunks.size(), 1u);
    EXPECT_EQ(script->chunks[0],
              "AddWindowType|function Panel( table )\tCreating( 'Panel', table );\ttable.typename='Panel';\n"
              "\treturn function() DoWindow( table ) end end;");
    TWindow* made = manager->CreateWindowOfType(str("Panel"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeName(), "PanelWindow");
    EXPECT_TRUE(made->IsKindOf(PanelWindow::ClassId()));
    // The caller owns the window it asked for.
    delete made;
    EXPECT_EQ(manager->CreateWindowOfType(str("Unknown")), nullptr);
    // Refused: a modal class, an unregistered id and an empty name; none of these sends a chunk.
    EXPECT_FALSE(manager->AddWindowType(str("Modal"), TModalWindow::ClassId()));
    EXPECT_FALSE(manager->AddWindowType(str("Bad"), TClassId(0x1234)));
    EXPECT_FALSE(manager->AddWindowType(str(), PanelWindow::ClassId()));
    EXPECT_EQ(script->chunks.size(), 1u);

    // A script attached later learns the types already registered.
    auto* second = new FakeScript(&log);
    // A newly attached script is sent the registered types again and is told of the screen layer.
    manager->AttachWindowScript(second);
    // Keeps the fixture's pointer on the script now attached.
    script = second;
    ASSERT_EQ(second->chunks.size(), 1u);
    EXPECT_EQ(second->chunks[0].substr(0, 30), "AddWindowType|function Panel( ");
    EXPECT_EQ(Take().back(), "script:push screen");
}

TEST_F(WindowManagerTest, CloseRequestsReachTheScript)
{
    PushLayer("A");
    Take();
    Send(TEvent::kCloseRequested);
    // A close-request event makes the manager resume the script with no arguments.
    EXPECT_EQ(Take(), (Log{"script:resume 0"}));
    TNativeEvent close;
    close.mKind = TNativeEvent::kWindowClose;
    backend->PushEvent(close);
    // A native close passes through the platform's pump; over these steps the script hears both
    // the close and a resume.
    for (int i = 0; i < 3; ++i)
        Pump();
    Log lines = Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "script:close"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "script:resume 0"), lines.end());
}

TEST_F(WindowManagerTest, AScriptWhoseTaskEndsIsLetGoOf)
{
    // The script runs as a platform task.
    ASSERT_TRUE(platform->GetTaskList()->Contains(script));
    PushLayer("A");
    script->mKeepRunning = false;
    Take();
    // DoTask returning false lets its task list delete the script, and the manager lets go of it.
    EXPECT_EQ(Pump().mType, TEvent::kIdle);  // the platform's tasks run and the ended script goes
    EXPECT_EQ(manager->GetScript(), nullptr);
    Log lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "script:deleted"), 1);

    // Nothing is handed to the deleted script any more: unclaimed messages are deleted, and a
    // close request, a layer change or the string-table switch reach no one.
    manager->PostWindowMessage(new TMessage(1000, str("unclaimed")));
    // Together with the next steps, this tries every road that would reach the script, and the
    // check below requires that none logs a script line.
    Send(TEvent::kCloseRequested);
    PushLayer("B");
    manager->PopModal(str("B"));
    manager->EnableStringTable(true);
    Send(TEvent::kIdle);
    for (const auto& line : Take())
        EXPECT_EQ(line.rfind("script:", 0), std::string::npos) << line;
}

TEST_F(WindowManagerTest, StringTableSwitchReachesTheScript)
{
    manager->EnableStringTable(false);
    EXPECT_EQ(Take(), (Log{"script:strings off"}));
}

TEST_F(WindowManagerTest, ShutDownPopsEveryLayerAndFreesEverything)
{
    LogModal* a = PushLayer("A");
    AddChild(a, "child", TRect());
    manager->PostWindowMessage(new TMessage(1000));
    manager->SafeDestroyWindow(AddChild(a, "pending", TRect()));
    Take();
    // Deleting the platform takes the manager along with its layers, their children, the pending
    // windows, the queued message and the script.
    delete platform;  // the manager goes first; LeakSanitizer checks the rest
    // The fixture no longer points at the deleted platform.
    platform = nullptr;
    Log lines = Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "A:deleted"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "child:deleted"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "pending:deleted"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "script:deleted"), lines.end());
    EXPECT_EQ(TWindowManager::GetInstance(), nullptr);
}

namespace
{

struct HoverAnswer : TMouseHoverHandler
{
    std::vector<std::string> asked;
    // Records the window and the point in that window's coordinates, and answers every hover.
    bool OnMouseHover(TWindow* window, const TPoint& p) override
    {
        asked.push_back(Name(window) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
};

}  // namespace

TEST_F(WindowManagerTest, RoutedHoverEventsAreAnsweredByTheHoverHandler)
{
    LogModal* a = PushLayer("A");
    AddChild(a, "spot", TRect(10, 10, 20, 20));
    Take();
    Send(TEvent::kMouseRouted, 0, 12, 13);
    // Without a hover handler, a routed hover event does nothing.
    EXPECT_TRUE(Take().empty()) << "no handler: nobody answers and nothing is posted";
    HoverAnswer answer;
    manager->SetHoverHandler(&answer);
    Send(TEvent::kMouseRouted, 0, 12, 13);
    // spot starts at (10, 10), so the point (12, 13) reaches the handler as 2,3.
    EXPECT_EQ(answer.asked, (std::vector<std::string>{"spot 2,3"}));
    manager->SetHoverHandler(nullptr);
}

TEST_F(WindowManagerTest, EventsWithoutAScreenOrLayersAreDroppedAfterPendingDeletions)
{
    manager->PopModal(str("screen"));
    LogWindow* loose = new LogWindow(&log, "loose");
    manager->SafeDestroyWindow(loose);
    Take();
    Send(TEvent::kKeyDown, 'A');
    // With no screen, the event is dropped, but the pending window is still deleted first.
    EXPECT_EQ(Take(), (Log{"loose:deleted"}));
}

TEST_F(WindowManagerTest, AFailedFrameKeepsTheScreenInvalidButStillCountsForTheThrottle)
{
    PushLayer("A");
    // The renderer refuses to begin a frame, so no pass finishes.
    handler->beginDrawResult = false;
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    EXPECT_TRUE(manager->IsScreenInvalid());
    EXPECT_EQ(handler->endDrawCount, 0);
    const uint32_t last = manager->GetLastDrawTime();
    // The failed pass still sets the last draw time to now, so the throttle counts it.
    EXPECT_EQ(last, TPlatform::Timer());
    handler->beginDrawResult = true;
    backend->AdvanceMs(5);
    Send(TEvent::kIdle);
    // 5 ms after the failed pass is under 12.
    EXPECT_EQ(handler->endDrawCount, 0) << "12 ms have not passed since the failed pass";
    backend->AdvanceMs(7);
    Send(TEvent::kIdle);
    // At 12 ms a pass succeeds and the screen is valid again.
    EXPECT_EQ(handler->endDrawCount, 1);
    EXPECT_FALSE(manager->IsScreenInvalid());
}

TEST_F(WindowManagerTest, SetScreenSizesTheScreenFromTheRendererViewport)
{
    manager->PopModal(str("screen"));
    // The idle step deletes the popped screen.
    Send(TEvent::kIdle);
    handler->SetViewport(0, 0, 800, 600);
    auto* second = new TScreen();
    // A new screen takes its size from the renderer's 800 x 600 viewport and becomes the only
    // layer.
    manager->SetScreen(second);
    EXPECT_EQ(manager->GetScreen(), second);
    EXPECT_EQ(second->GetWindowWidth(), 800);
    EXPECT_EQ(second->GetWindowHeight(), 600);
    EXPECT_EQ(manager->GetTopModalWindow(), second);
}

namespace
{

// Hands a partner window over for deletion while it is itself being deleted.
class PartnerWindow : public LogWindow
{
public:
    PartnerWindow(Log* log, const char* name, TWindow* partner) : LogWindow(log, name), mPartner(partner) {}
    ~PartnerWindow() override
    {
        // The liveness check skips a partner that is already gone.
        if (mPartner && TWindow::IsLive(mPartner))
            TWindowManager::GetInstance()->SafeDestroyWindow(mPartner);
    }
    TWindow* mPartner;
};

}  // namespace

TEST_F(WindowManagerTest, WindowsMadePendingWhileDeletingAreDeletedInTheSamePass)
{
    LogModal* a = PushLayer("A");
    LogWindow* partner = AddChild(a, "partner", TRect());
    auto* first = new PartnerWindow(&log, "first", partner);
    a->AdoptChild(first, false);
    // Deleting first makes partner pending from within the deletion pass.
    manager->SafeDestroyWindow(first);
    Take();
    Send(TEvent::kKeyUp, 'x');
    Log lines = Take();
    ASSERT_GE(lines.size(), 2u);
    // The same pass deletes partner right after first, without waiting for another event.
    EXPECT_EQ(Log(lines.begin(), lines.begin() + 2), (Log{"first:deleted", "partner:deleted"}));
    EXPECT_EQ(manager->GetPendingDestructionCount(), 0u);
    EXPECT_TRUE(a->GetChildren().empty());
}

// ---------------------------------------------------------------------------------------------
// How long the event pump waits for a native event: until the next drawing pass or layer task
// is due, within the pump's shortest and longest waits.

namespace
{

struct PeriodicTask : TAnimTask
{
    // A task that comes due every period ms; the tests only read its due time from the pump's
    // wait.
    explicit PeriodicTask(unsigned period) { SetDelay(period, true, true, false); }
    bool Animate() override { return true; }
};

}  // namespace

TEST_F(WindowManagerTest, PumpWaitsUntilTheNextDrawOrTaskIsDue)
{
    const unsigned longest = TPlatformData::kLongestIdleWaitMs;
    // With UINT_MAX quiet time, IdleQuietMs returns the limit, so the script never shortens the
    // wait.
    script->mQuietMs = UINT_MAX;
    LogModal* layer = PushLayer("A");
    backend->AdvanceMs(50);
    Send(TEvent::kIdle);
    ASSERT_FALSE(manager->IsScreenInvalid());
    EXPECT_EQ(data->IdleWaitMs(), longest) << "nothing to draw, no task";

    manager->InvalidateScreen();
    // A pass just ran, so the next is due in the full 12 ms.
    EXPECT_EQ(data->IdleWaitMs(), 12u) << "just drawn: the throttle";
    backend->AdvanceMs(5);
    // 12 - 5 = 7 ms left.
    EXPECT_EQ(data->IdleWaitMs(), 7u);
    manager->SetDrawingSuspended(true);
    // Suspended drawing is not waited for.
    EXPECT_EQ(data->IdleWaitMs(), longest);
    manager->SetDrawingSuspended(false);
    backend->AdvanceMs(7);
    // 12 ms have passed, so a pass is due now.
    EXPECT_EQ(data->IdleWaitMs(), TPlatformData::kShortestIdleWaitMs) << "a pass is due";
    Send(TEvent::kIdle);
    EXPECT_EQ(data->IdleWaitMs(), longest);

    // The game's frame task: its next frame decides.
    auto* frame = new PeriodicTask(16);
    // The frame task comes due in 16 ms, and the screen is valid.
    layer->AdoptTask(frame);
    EXPECT_EQ(data->IdleWaitMs(), 16u);
    backend->AdvanceMs(10);
    // 16 - 10 = 6 ms to the next frame.
    EXPECT_EQ(data->IdleWaitMs(), 6u);
    // The pump hands that wait to the backend.
    Pump();
    // The backend is given exactly that wait.
    EXPECT_EQ(backend->mLastWaitTimeout, 6u);
    frame->Pause();
    // A paused task is not waited for.
    EXPECT_EQ(data->IdleWaitMs(), longest);

    // A posted message, or a platform task that may be ready at any time: the shortest wait.
    manager->PostWindowMessage(new TMessage(TMessage::kPressAnyKey, str("x")));
    // A queued message needs delivery at once.
    EXPECT_EQ(data->IdleWaitMs(), TPlatformData::kShortestIdleWaitMs);
    manager->DispatchMessages();
    script->mQuietMs = 0;
    // A script whose IdleQuietMs is 0 also asks for the shortest wait.
    EXPECT_EQ(data->IdleWaitMs(), TPlatformData::kShortestIdleWaitMs);
}

namespace
{

// Marks the screen for redraw whenever it is drawn, as every text drawn does when its run stops.
class MarkingWindow : public LogWindow
{
public:
    using LogWindow::LogWindow;
    // Marks the screen invalid from inside the pass, whenever mMark is set.
    void Draw() override
    {
        LogWindow::Draw();
        if (mMark)
            TWindowManager::GetInstance()->InvalidateScreen();
    }
    bool mMark = true;
};

}  // namespace

// A mark is a mark wherever it is made: one made while a pass draws brings the next pass as soon
// as the throttle allows, 12 ms after the last one (200 ms in the background), by an idle step the
// pump wakes for then, with no event or task to wait for. Each line: the platform time after the
// pump step (from the test's start), the wait the pump gave the backend, and the passes drawn so
// far.
TEST_F(WindowManagerTest, AMarkMadeWhileDrawingBringsTheNextPassWhenTheThrottleAllows)
{
    script->mQuietMs = UINT_MAX;
    LogModal* layer = PushLayer("A");
    auto* marking = new MarkingWindow(&log, "text");
    marking->SetWindowSize(10, 10);
    layer->AdoptChild(marking, false);
    // Times below are given from this start.
    const unsigned start = data->Timer();
    backend->AdvanceMs(50);
    std::vector<std::string> steps;
    // Each pump step records the time, the wait given to the backend and the pass count.
    auto pump = [&](int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Pump();
            steps.push_back(std::to_string(data->Timer() - start) + " waited " +
                            std::to_string(backend->mLastWaitTimeout) + " passes " +
                            std::to_string(Frames()));
        }
    };

    // Every pass marks the screen again: a pass each 12 ms, each drawing the window.
    pump(4);
    // At 50 a pass is due: wait 1, pass at 51. Each pass marks again, so waits of 12 bring passes
    // at 63, 75 and 87.
    EXPECT_EQ(steps, (std::vector<std::string>{"51 waited 1 passes 1", "63 waited 12 passes 2",
                                               "75 waited 12 passes 3", "87 waited 12 passes 4"}));
    EXPECT_TRUE(manager->IsScreenInvalid());
    EXPECT_EQ(std::count(log.begin(), log.end(), "text:draw"), 4);

    // The last pass that marks nothing leaves the screen valid: the pump waits its longest.
    steps.clear();
    marking->mMark = false;
    pump(3);
    // The pass at 99 marks nothing, so the next two steps wait the longest wait (50 ms here)
    // without drawing.
    EXPECT_EQ(steps, (std::vector<std::string>{"99 waited 12 passes 5", "149 waited 50 passes 5",
                                               "199 waited 50 passes 5"}));
    EXPECT_FALSE(manager->IsScreenInvalid());

    // A mark made between passes, then one made while drawing: the throttle alone times both.
    steps.clear();
    // Time is 204 after the advance; 105 ms since the pass at 99, so the mark is due at once: wait
    // 1, pass at 205, then 217 and 229.
    marking->mMark = true;
    backend->AdvanceMs(5);
    manager->InvalidateScreen();
    pump(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"205 waited 1 passes 6", "217 waited 12 passes 7",
                                               "229 waited 12 passes 8"}));

    // With the game's frame task (every 16 ms) the passes still come by the throttle: the task's
    // steps and the passes' steps interleave.
    steps.clear();
    // Adopted at 229, the task is due at 245 and then 261, while the throttle brings passes at 241
    // and 253.
    auto* frame = new PeriodicTask(16);
    layer->AdoptTask(frame);
    pump(4);
    // At 245 only the task runs, since 4 ms after 241 is under 12. At 261 likewise, 8 ms after
    // 253.
    EXPECT_EQ(steps, (std::vector<std::string>{"241 waited 12 passes 9", "245 waited 4 passes 9",
                                               "253 waited 8 passes 10", "261 waited 8 passes 10"}));
    // Pauses the frame task.
    frame->Pause();
}
