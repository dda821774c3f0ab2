// The host the library's windows ask: a test's plain host until a manager takes its place and
// again once the manager has gone; the layout, the chained transitions, the pointer and the host
// layer's frame follow whichever it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/singletons.h"
#include "platformfixture.h"
#include "wgui_context.h"
#include "wgui_cursor.h"
#include "wgui_host.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_transition.h"
#include "wgui_window.h"

using namespace WGUI;
using wguitest::PlatformFixture;

namespace
{

// A transition that says when it goes.
class Counted : public Transition
{
public:
    explicit Counted(int* gone) : gone(gone) {}
    ~Counted() override { ++*gone; }
    int* gone;
};

class HostTest : public PlatformFixture
{
protected:
    void TearDown() override
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            delete *it;
        PlatformFixture::TearDown();
    }
    Window* Make()
    {
        owned.push_back(new Window());
        return owned.back();
    }
    std::vector<Window*> owned;
    // Counted transitions gone (some go with the windows the fixture deletes).
    int gone = 0;
};

}  // namespace

// Who lays the tree out and runs a chain handed on: the plain host before any manager, the manager
// while it lives, the plain host again once it went. A window is centred on the host's screen (the
// default display size with no manager, the manager's size with one even after the default moved);
// a finished transition hands its chain on only where a frame runs it, and a transition going with
// its chain drops it there.
TEST_F(HostTest, TheTreeLaysOutOnItsHostAndOnlyAManagerRunsAChainHandedOn)
{
    enum Stage
    {
        kBefore,
        kManager,
        kAfter
    };
    struct Case
    {
        Stage stage;
        int centreX, centreY;  // a 100 x 50 window centred on the screen
        bool handedOn;
    } cases[] = {
        {kBefore, 200, 125, false},
        {kManager, 270, 215, true},
        {kAfter, 200, 125, false},
    };
    Manager* manager = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stage);
        if (c.stage == kManager)
        {
            manager = new Manager(640, 480, -1, true, "Host");
            ASSERT_EQ(&host(), manager);
        }
        if (c.stage == kAfter)
        {
            // The GUI without a manager, as before it.
            RestartGui();
            manager = nullptr;
        }
        // The manager set the default to its own size; the layout must still ask the host.
        Window::setDefaultDisplaySize(500, 300);
        EXPECT_EQ(host().getWidth(), c.stage == kManager ? 640 : 500);

        Window* w = Make();
        w->setPixSize(100, 50);
        w->setCenterX();
        w->setCenterY();
        EXPECT_EQ(w->getAlignedPixX(), c.centreX);
        EXPECT_EQ(w->getAlignedPixY(), c.centreY);

        // A finished transition's chain.
        Window* next = Make();
        gone = 0;
        Transition* done = new Transition();
        Counted* chained = new Counted(&gone);
        done->setNextTransition(chained);
        done->setNextWindow(next);
        done->setDone(true);
        EXPECT_EQ(done->getNextTransition() == nullptr, c.handedOn);
        if (manager)
        {
            EXPECT_EQ(manager->queuedTransitions(), 1u);
            backend->AdvanceMs(16);
            manager->update();
            EXPECT_EQ(next->getTransition(), chained);  // attached in the next frame
        }
        delete done;
        EXPECT_EQ(gone, c.handedOn ? 0 : 1);

        // A transition going with its chain: queued where a frame runs it, else dropped with it.
        gone = 0;
        Transition* going = new Transition();
        going->setNextTransition(new Counted(&gone));
        going->setNextWindow(next);
        delete going;
        EXPECT_EQ(gone, c.handedOn ? 0 : 1);
        if (manager)
            EXPECT_EQ(manager->queuedTransitions(), 1u);
    }
}

// The drawn pointer is hidden while the mouse moves relatively, shown again after, through the
// host: the manager's cursor when there is a manager; and the pointer comes back at the centre of
// the host's screen.
TEST_F(HostTest, InputHidesAndShowsThePointerThroughItsHost)
{
    class RecordingHost : public wguitest::PlainHost
    {
    public:
        int getWidth() const override { return 300; }
        int getHeight() const override { return 200; }
        void showPointer(bool shown) override { calls.push_back(shown ? "show" : "hide"); }
        std::vector<std::string> calls;
    } recorder;
    Host* plain = guiContext.host;
    guiContext.host = &recorder;
    Input* input = Input::instance();
    input->setUseRelativeMouse(true);
    input->setUseRelativeMouse(true);  // no change, no call
    input->setUseRelativeMouse(false);
    guiContext.host = plain;
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"hide", "show"}));
    EXPECT_EQ(input->getMouseX(), 150);
    EXPECT_EQ(input->getMouseY(), 100);

    // On the manager: its drawn pointer.
    Manager* manager = new Manager(640, 480, -1, true, "Pointer");
    input->setUseRelativeMouse(true);
    EXPECT_FALSE(manager->getMouseCursor()->isShown());
    input->setUseRelativeMouse(false);
    EXPECT_TRUE(manager->getMouseCursor()->isShown());
    EXPECT_EQ(input->getMouseX(), 320);
    EXPECT_EQ(input->getMouseY(), 240);
}

// The host layer runs the frame of the manager that pushed it. Once that manager has gone the
// layer waits for the window manager to delete it; a later manager's frame is not its to draw or
// to update.
TEST_F(HostTest, AHostLayerWhoseManagerWentDrawsAndUpdatesNothing)
{
    new Manager(640, 480, -1, true, "First");
    TModalWindow* first = Manager::instance()->getGameHost();
    ASSERT_NE(first, nullptr);
    Manager::deleteInstance();
    // Popped, not yet deleted: the window manager deletes it at its next event.
    ASSERT_TRUE(windows->IsPendingDestruction(first));
    StartGui();  // the GUI's own, which went with the first manager

    Manager* second = new Manager(640, 480, -1, true, "Second");
    second->setFillBack(0, 0, 1);  // a frame of the second manager draws a fill
    Window* probe = Make();
    probe->setPixSize(10, 10);
    second->addWindow(probe);
    Transition* t = new Transition();
    t->setType(Transition::kWaitShow);
    t->setTotalTime(10);
    second->addTransition(t, probe);

    struct Case
    {
        const char* layer;
        TModalWindow* host;
        bool runs;
    } cases[] = {{"the first manager's", first, false},
                 {"the second manager's", second->getGameHost(), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        ASSERT_TRUE(c.host == first ? windows->IsPendingDestruction(first)
                                    : !windows->IsPendingDestruction(c.host));
        TRenderer* r = TRenderer::GetInstance();
        handler->calls.clear();
        ASSERT_TRUE(r->BeginDraw(false));
        c.host->Draw();
        r->EndDraw(false);
        EXPECT_EQ(VertexCalls().empty(), !c.runs);
        // An update attaches the transition queued on the second manager.
        static_cast<WGame*>(c.host)->UpdateGame();
        EXPECT_EQ(probe->getTransition() != nullptr, c.runs);
    }
}

// The program has no host before its manager: a look-up then stops, naming it, as a look-up with
// no GUI context at all does.
TEST(HostLookUp, ALookUpOfTheHostWithNoneNamesIt)
{
    EXPECT_DEATH(host(), "WGUI::Host was looked up with no context holding it");
    WGUI::Context program;
    EXPECT_DEATH(host(), "WGUI::Host was looked up before the start-up made it");
}
