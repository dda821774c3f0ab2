// The window tree on its own: flags, adoption, spiders, hit tests, layout from a style, class
// identity and drawing into the recording display handler.
#include <climits>
#include <cstdint>
#include <functional>

#include "testcore.h"
#include "window_fixture.h"

using namespace wtest;

namespace
{

// Builds a heap window from a rectangle's corner and size, then adopts it without notification.
// Each later call puts the new child in front of its earlier siblings, as the spider test shows.
TWindow* Child(TWindow* parent, TRect r, const char* name = "")
{
    TWindow* w = new TWindow();
    w->SetName(str(name));
    w->SetWindowPos(r.left, r.top);
    w->SetWindowSize(unsigned(r.Width()), unsigned(r.Height()));
    parent->AdoptChild(w, false);
    return w;
}

// Turns down every new parent, so adoption with notification fails and nothing gets linked.
class RefusingWindow : public TWindow
{
public:
    bool OnNewParent() override { return false; }
};

// Records each child it visits. It asks the walk to stop once the count reaches stopAfter: with
// stopAfter 1, the first visit makes the size 1, and 1 < 1 is false.
struct CountingSpider : TWindowSpider
{
    std::vector<TWindow*> seen;
    // Large enough that no walk in these tests is cut short.
    size_t stopAfter = 1000;
    bool Process(TWindow* child) override
    {
        seen.push_back(child);
        return seen.size() < stopAfter;
    }
};

}  // namespace

TEST(WindowTree, NewWindowIsShownEmptyAndTakesTheNextId)
{
    // The next id is read before construction, because ids go up by one per window: a takes next
    // and b takes next + 1.
    const uint32_t next = TWindow::NextWindowId();
    TWindow a, b;
    EXPECT_EQ(a.GetId(), next);
    EXPECT_EQ(b.GetId(), next + 1);
    // 0x100 is the only flag set at construction. Later tests use it as the shown bit: SetFlags(0)
    // hides a window and SetFlags(0x100) shows it again.
    EXPECT_EQ(a.GetFlags(), 0x100u);
    EXPECT_EQ(a.GetRect(), TRect());
    EXPECT_TRUE(a.GetName().empty());
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_STREQ(a.GetTypeName(), "TWindow");
}

TEST(WindowTree, IdTextIsEightCharactersOfHexadecimal)
{
    TWindow w;
    str text = w.GetIdText();
    EXPECT_EQ(text.length(), 8u);
    // "%8x" pads with spaces, not zeros, as the next line shows with 10 giving seven spaces and
    // "a".
    EXPECT_EQ(text, str::getFormatted("%8x", w.GetId()));
    EXPECT_EQ(str::getFormatted("%8x", 10u), str("       a"));
}

TEST(WindowTree, SetFlagsKeepsTheLowByteAndTakesTheHighByte)
{
    TWindow w;
    // The first argument sets bits and the second clears them, so setting 0x3 on 0x100 gives
    // 0x103.
    w.SetInternalFlags(0x3, 0);
    ASSERT_EQ(w.GetFlags(), 0x103u);
    // SetFlags replaces bits 8–15 and keeps the low byte. 0x0800 with the kept 0x03 gives 0x803,
    // which also drops the shown bit 0x100.
    w.SetFlags(0x0800);
    EXPECT_EQ(w.GetFlags(), 0x803u);
    // Bits above 15 are dropped, so 0xFFFFFF00 yields only 0xFF in the high byte.
    w.SetFlags(0xFFFFFF00u);
    EXPECT_EQ(w.GetFlags(), 0xFF03u);
}

TEST(WindowTree, EffectiveVisibilityStopsAtTheNearestModalLayer)
{
    TWindow root;
    TModalWindow* layer = new TModalWindow();
    root.AdoptChild(layer, false);
    TWindow* inner = Child(layer, TRect(0, 0, 10, 10));
    root.SetFlags(0);  // hidden root above the layer does not matter
    EXPECT_TRUE(inner->IsEffectivelyVisible());
    // Hiding the layer that holds inner is enough to make inner invisible.
    layer->SetFlags(0);
    EXPECT_FALSE(inner->IsEffectivelyVisible());
    layer->SetFlags(0x100);
    // The layer is shown again, so now only inner's own flag hides it.
    inner->SetFlags(0);
    EXPECT_FALSE(inner->IsEffectivelyVisible());
}

TEST(WindowTree, AdoptionPutsTheChildInFrontOnceAndRefusesCycles)
{
    TWindow parent;
    TWindow* a = Child(&parent, TRect());
    TWindow* b = Child(&parent, TRect());
    // Adopting a window that is already a child succeeds but changes nothing. b, adopted later,
    // stays in front.
    EXPECT_TRUE(parent.AdoptChild(a, false));
    ASSERT_EQ(parent.GetChildren().size(), 2u);
    EXPECT_EQ(parent.GetChildren().front(), b) << "adopting again does not move or duplicate";
    EXPECT_EQ(a->GetParent(), &parent);

    // A window cannot adopt its own ancestor or itself. Either would make the tree a cycle.
    EXPECT_FALSE(a->AdoptChild(&parent, false)) << "an ancestor cannot become a child";
    EXPECT_FALSE(a->AdoptChild(a, false));
    EXPECT_EQ(parent.GetParent(), nullptr);
}

TEST(WindowTree, AdoptionMovesAWindowAwayFromItsOldParent)
{
    TWindow first, second;
    TWindow* w = Child(&first, TRect());
    // Adoption unlinks the window from its former parent first, so it is never listed twice.
    second.AdoptChild(w, false);
    EXPECT_TRUE(first.GetChildren().empty());
    EXPECT_EQ(second.GetChildren().size(), 1u);
    EXPECT_EQ(w->GetParent(), &second);
}

TEST(WindowTree, AdoptionWithNotificationFailsWhenTheChildRefuses)
{
    TWindow parent;
    auto* refusing = new RefusingWindow();
    // With notification the child's OnNewParent is asked. On refusal both sides stay unlinked, so
    // the test must delete the window itself.
    EXPECT_FALSE(parent.AdoptChild(refusing, true));
    EXPECT_TRUE(parent.GetChildren().empty());
    EXPECT_EQ(refusing->GetParent(), nullptr);
    delete refusing;
    auto* willing = new TWindow();
    EXPECT_TRUE(parent.AdoptChild(willing, true));
}

TEST(WindowTree, OrphanAndDeleteLeaveNoStaleEntries)
{
    TWindow parent;
    TWindow* a = Child(&parent, TRect());
    TWindow* b = Child(&parent, TRect());
    // Orphaning clears the child's parent and removes it from the list. The caller then owns it
    // and deletes it.
    parent.OrphanChild(a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(parent.GetChildren().size(), 1u);
    delete a;
    // Deleting a window that is still listed takes it out of its parent's list first.
    delete b;
    EXPECT_TRUE(parent.GetChildren().empty());
    TWindow stranger;
    // Orphaning a window that is not a child leaves the list as it was.
    parent.OrphanChild(&stranger);  // not a child: nothing happens
    EXPECT_TRUE(parent.GetChildren().empty());
}

TEST(WindowTree, ForEachChildWalksEitherWayAndStopsOnFalse)
{
    TWindow parent;
    TWindow* back = Child(&parent, TRect());
    TWindow* middle = Child(&parent, TRect());
    TWindow* front = Child(&parent, TRect());
    CountingSpider forward;
    // false walks front to back. Children adopted later come first: front, middle, back.
    parent.ForEachChild(&forward, false);
    EXPECT_EQ(forward.seen, (std::vector<TWindow*>{front, middle, back}));
    CountingSpider reverse;
    reverse.stopAfter = 1;
    // true walks back to front, so the first child visited is the one adopted first.
    parent.ForEachChild(&reverse, true);
    EXPECT_EQ(reverse.seen, (std::vector<TWindow*>{back})) << "stops at once after false";
}

TEST(WindowTree, ChildrenDeleteWithoutAManagerDeletesAtOnce)
{
    TWindow parent;
    Child(&parent, TRect());
    Child(&parent, TRect());
    // The list is empty straight after the call, with no delayed deletion.
    parent.DestroyAllChildren();
    EXPECT_TRUE(parent.GetChildren().empty());
}

TEST(WindowTree, GetChildWindowHonoursTheDepth)
{
    TWindow root;
    root.SetName(str("root"));
    TWindow* a = Child(&root, TRect(), "a");
    TWindow* deep = Child(a, TRect(), "deep");
    // Depth 0 checks only the window itself, depth 1 adds direct children, and -1 searches the
    // whole subtree. That is why deep, two levels down, is missed at depth 1.
    EXPECT_EQ(root.GetChildWindow(str("root"), 0), &root);
    EXPECT_EQ(root.GetChildWindow(str("a"), 0), nullptr);
    EXPECT_EQ(root.GetChildWindow(str("a"), 1), a);
    EXPECT_EQ(root.GetChildWindow(str("deep"), 1), nullptr);
    EXPECT_EQ(root.GetChildWindow(str("deep"), -1), deep);
    EXPECT_EQ(root.GetChildWindow(str("none"), -1), nullptr);
}

TEST(WindowTree, FindParentModalSkipsTheWindowItself)
{
    TModalWindow layer;
    TWindow* plain = Child(&layer, TRect());
    TWindow* inner = Child(plain, TRect());
    // The search starts at the parent, so a modal layer never finds itself. With no modal ancestor
    // it returns nullptr.
    EXPECT_EQ(inner->FindParentModal(), &layer);
    EXPECT_EQ(layer.FindParentModal(), nullptr);
    // A window with the modal bit that is not a modal layer ends the walk with nothing.
    plain->SetInternalFlags(TWindow::kModal, 0);
    EXPECT_EQ(inner->FindParentModal(), nullptr);
}

TEST(WindowTree, GeometryInScreenCoordinates)
{
    TWindow root;
    root.SetWindowPos(5, 6);
    root.SetWindowSize(300, 200);
    TWindow* a = Child(&root, TRect(10, 20, 110, 70));
    TWindow* b = Child(a, TRect(1, 2, 11, 12));
    TRect r;
    // Offsets add up along the chain: root (5,6) plus a (10,20) plus b (1,2) gives (16,28). The
    // 10×10 size then gives (16,28,26,38).
    b->GetWindowRect(&r);
    EXPECT_EQ(r, TRect(16, 28, 26, 38));
    b->GetClientRect(&r);
    EXPECT_EQ(r, TRect(0, 0, 10, 10));
    TPoint p(20, 30);
    // Screen (20,30) minus b's screen corner (16,28) gives client (4,2). Adding b's offset (1,2)
    // then gives parent coordinates (5,4).
    b->ScreenToClient(&p);
    EXPECT_EQ(p, TPoint(4, 2));
    b->ClientToParent(&p);
    EXPECT_EQ(p, TPoint(5, 4));
    EXPECT_EQ(a->GetWindowWidth(), 100);
    EXPECT_EQ(a->GetWindowHeight(), 50);
}

TEST(WindowTree, ExtremePositionsAndSizesStayInRange)
{
    // kCoordLimit bounds every stored coordinate, and each case below expects values clamped to
    // ±L.
    const int32_t L = TWindow::kCoordLimit;
    struct Case
    {
        const char* what;
        std::function<void(TWindow&)> act;
        TRect expected;
    };
    const Case cases[] = {
        {"a position past the range keeps the size where it can",
         [](TWindow& w)
         {
             w.SetWindowSize(1000, 10);
             // The left edge clamps to L. Its right edge cannot pass L, so the width of 1000
             // collapses to 0, while the top clamps to -L and the height of 10 still fits.
             w.SetWindowPos(INT32_MAX, INT32_MIN);
         },
         TRect(L, -L, L, -L + 10)},
        {"a size past the range from a negative left",
         [](TWindow& w)
         {
             w.SetWindowPos(-2000000000, 0);
             // The left edge of -2e9 clamps to -L, and a size of UINT32_MAX is cut so the right
             // edge stops at L.
             w.SetWindowSize(UINT32_MAX, 5);
         },
         TRect(-L, 0, L, 5)},
        {"a style far out without a parent",
         [](TWindow& w)
         {
             MapStyle style;
             // Style numbers are clamped the same way. x goes to L with no room left for w, and y
             // goes to -L with h reaching L.
             style.numbers = {{"x", 2e9}, {"w", 2e9}, {"y", -2e9}, {"h", 2e9}};
             w.Init(style);
         },
         TRect(L, -L, L, L)},
    };
    for (const Case& c : cases)
    {
        TWindow w;
        c.act(w);
        EXPECT_EQ(w.GetRect(), c.expected) << c.what;
        EXPECT_GE(w.GetWindowWidth(), 0) << c.what;
        EXPECT_GE(w.GetWindowHeight(), 0) << c.what;
    }

    // Screen rectangles of a deep chain of far-off windows stay in range too.
    TWindow root;
    TWindow* w = &root;
    // 200 nested offsets of L each would overflow a 32-bit sum. The screen rectangle instead
    // saturates at kScreenLimit, and ScreenToClient saturates at its negative.
    for (int i = 0; i < 200; ++i)
        w = Child(w, TRect(L, L, L, L));
    TRect screen;
    w->GetWindowRect(&screen);
    EXPECT_EQ(screen, TRect(TWindow::kScreenLimit, TWindow::kScreenLimit, TWindow::kScreenLimit,
                            TWindow::kScreenLimit));
    TPoint p(0, 0);
    w->ScreenToClient(&p);
    EXPECT_EQ(p, TPoint(-TWindow::kScreenLimit, -TWindow::kScreenLimit));
}

TEST(WindowTree, FitToChildrenOnlyGrows)
{
    TWindow w;
    w.SetWindowSize(10, 50);
    Child(&w, TRect(5, 5, 30, 20));
    Child(&w, TRect(0, 10, 8, 40));
    // Width grows to the widest child right edge of 30. Height stays 50, because the children
    // reach only 40.
    w.FitToChildren();
    EXPECT_EQ(w.GetWindowWidth(), 30);
    EXPECT_EQ(w.GetWindowHeight(), 50);
}

// ---------------------------------------------------------------------------------------------
// Hit tests

TEST(WindowHitTest, HalfOpenRectanglesFrontChildFirst)
{
    TWindow parent;
    parent.SetWindowSize(100, 100);
    // b is adopted first, so a is in front and wins where the two overlap.
    TWindow* b = Child(&parent, TRect(30, 30, 80, 80), "b");
    TWindow* a = Child(&parent, TRect(10, 10, 50, 50), "a");
    EXPECT_EQ(parent.NextChildWindowFromPoint(TPoint(10, 10)), a);
    EXPECT_EQ(parent.NextChildWindowFromPoint(TPoint(49, 49)), a);
    EXPECT_EQ(parent.NextChildWindowFromPoint(TPoint(50, 50)), b) << "right and bottom edges are outside";
    // A point inside no child returns the parent itself, not nullptr.
    EXPECT_EQ(parent.NextChildWindowFromPoint(TPoint(80, 80)), &parent);
    // Starting the search at the second child skips a, so the overlapping point (40,40) now gives
    // b.
    EXPECT_EQ(parent.NextChildWindowFromPoint(TPoint(40, 40), std::next(parent.GetChildren().begin())), b);
}

TEST(WindowHitTest, HiddenWindowsAndChildrenOfHiddenWindowsAreNotHit)
{
    TWindow parent;
    parent.SetWindowSize(100, 100);
    TWindow* hidden = Child(&parent, TRect(0, 0, 100, 100));
    TWindow* inner = Child(hidden, TRect(0, 0, 50, 50));
    // A hidden child is skipped along with its whole subtree, even though inner still has its own
    // shown bit.
    hidden->SetFlags(0);
    EXPECT_EQ(parent.NextChildWindowFromPoint(TPoint(5, 5)), &parent);
    ASSERT_TRUE(inner->GetFlags() & TWindow::kShown);
    // Hit testing from the hidden window itself still returns that window, because its own flag is
    // not checked here.
    EXPECT_EQ(hidden->NextChildWindowFromPoint(TPoint(5, 5)), hidden);
}

TEST(WindowHitTest, ChildWindowFromPointFindsTheDeepestWindowWithinTheDepth)
{
    TWindow root;
    root.SetWindowSize(200, 200);
    TWindow* a = Child(&root, TRect(10, 10, 110, 110), "a");
    TWindow* b = Child(a, TRect(5, 5, 50, 50), "b");
    TPoint local;
    // The local point is in b's client coordinates: (20,25) minus a's (10,10) minus b's (5,5)
    // gives (5,10).
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(20, 25), -1, &local), b);
    EXPECT_EQ(local, TPoint(5, 10));
    // With a limited depth, a miss on every child gives root. When a child holds the point but the
    // limit is reached, the result is nullptr. Here b is returned only from depth 3, and depths 0,
    // 1 and 2 give nullptr.
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(150, 150), 1), &root) << "no child holds the point";
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(20, 25), 1), nullptr) << "a child holds it: too deep";
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(20, 25), 2), nullptr);
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(20, 25), 3), b);
    EXPECT_EQ(root.ChildWindowFromPoint(TPoint(20, 25), 0), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Class identity

TEST(WindowClassId, FactoriesMakeWindowsAndOtherIdsMakeNothing)
{
    TWindow* plain = TWindow::CreateFromId(TWindow::ClassId());
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->GetTypeName(), "TWindow");
    delete plain;

    EXPECT_EQ(TWindow::CreateFromId(TModalWindow::ClassId()), nullptr) << "names itself";
    EXPECT_EQ(TWindow::CreateFromId(0), nullptr);
    EXPECT_EQ(TWindow::CreateFromId(TClassId(0x12345678)), nullptr) << "never called as an address";

    // The screen factory gives a window that counts as both a modal window and a plain window, and
    // it starts with kModal set.
    TWindow* screen = TWindow::CreateFromId(TScreen::ClassId());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsKindOf(TModalWindow::ClassId()));
    EXPECT_TRUE(screen->IsKindOf(TWindow::ClassId()));
    EXPECT_FALSE(screen->IsKindOf(TButtonBase::ClassId()));
    EXPECT_TRUE(screen->GetFlags() & TWindow::kModal);
    delete screen;
}

// ---------------------------------------------------------------------------------------------
// Layout from a style

namespace
{

// x and w are the style numbers for the horizontal pair, and align is the style's align value.
// parentWidth sizes the parent, and left and width are the expected results.
struct LayoutCase
{
    const char* what;
    double x, w;
    double align;
    int32_t parentWidth;
    int32_t left, width;  // expected
};

}  // namespace

class WindowLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(WindowLayout, PlacesTheHorizontalPair)
{
    const LayoutCase& c = GetParam();
    TWindow parent;
    parent.SetWindowSize(unsigned(c.parentWidth), 480);
    TWindow* w = new TWindow();
    parent.AdoptChild(w, false);
    MapStyle style;
    style.numbers = {{"x", c.x}, {"w", c.w}, {"y", 0}, {"h", 10}, {"align", c.align}};
    style.strings["name"] = "laid";
    w->Init(style);
    EXPECT_EQ(w->GetName(), str("laid"));
    EXPECT_EQ(w->GetRect().left, c.left) << c.what;
    EXPECT_EQ(w->GetWindowWidth(), c.width) << c.what;
}

// Traced cases: "centre offset" 80000 is the parent centre 320, minus half the width of 100,
// giving 270. "from the far edge" 159990 lands 10 short of 640, giving 630. With align -1, x of
// -20 counts from the right and gives 620. With align 0 the negative position is kept.
INSTANTIATE_TEST_SUITE_P(
    Steps, WindowLayout,
    ::testing::Values(LayoutCase{"centre offset", 80000, 100, -1, 640, 270, 100},
                      LayoutCase{"from the far edge", 159990, 100, -1, 640, 630, 100},
                      LayoutCase{"negative from the right", -20, 100, -1, 640, 620, 100},
                      LayoutCase{"negative kept when aligned", -20, 100, 0, 640, -20, 100},
                      LayoutCase{"centred on the point", 50, 100, 1, 640, 0, 100},
                      LayoutCase{"right-aligned at the point", 300, 100, 2, 640, 200, 100},
                      LayoutCase{"negative size extends left", 100, -30, -1, 640, 70, 30},
                      LayoutCase{"size relative to the parent", 10, 159980, -1, 640, 10, 610},
                      LayoutCase{"relative size from a centre position", 80005, 159980, -1, 640, 10, 610},
                      LayoutCase{"relative size left of the centre", 79990, 159980, -1, 640, 0, 600},
                      LayoutCase{"large negative size", 30, -90000, -1, 640, 159970, 30},
                      LayoutCase{"parent without width and relative size", 0, 90000, -1, 0, 0, 0},
                      LayoutCase{"negative position without size", -5, 0, -1, 640, 0, 0},
                      LayoutCase{"hostile numbers do not overflow", 1e300, -1e300, -1, 640,
                                 TWindow::kCoordLimit, 0}));

// Style values fill only a zero position or size. x of 7 and height 33 stay, while the zero width
// and y take 50 and 40, giving (7,40,57,73).
TEST(WindowLayoutRules, ExistingPositionAndSizeStay)
{
    TWindow parent;
    parent.SetWindowSize(640, 480);
    TWindow* w = new TWindow();
    parent.AdoptChild(w, false);
    w->SetWindowPos(7, 0);
    w->SetWindowSize(0, 33);
    MapStyle style;
    style.numbers = {{"x", 100}, {"y", 40}, {"w", 50}, {"h", 60}};
    w->Init(style);
    EXPECT_EQ(w->GetRect(), TRect(7, 40, 57, 73));
}

TEST(WindowLayoutRules, FitInPostChildrenInitGrowsToTheChildren)
{
    TWindow parent;
    parent.SetWindowSize(640, 480);
    TWindow* w = new TWindow();
    parent.AdoptChild(w, false);
    Child(w, TRect(0, 0, 120, 90));
    MapStyle style;
    style.bools["fit"] = true;
    // The "fit" bool is read after children exist, so the window grows to its child's 120×90.
    w->PostChildrenInit(style);
    EXPECT_EQ(w->GetWindowWidth(), 120);
    EXPECT_EQ(w->GetWindowHeight(), 90);
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace
{

// Logs the clip rectangle and viewport origin when drawn, and a "post" line afterwards. This lets
// tests check the order and the clipping.
struct DrawProbe : TWindow
{
    DrawProbe(Log* log, TRecordingDisplayHandler* handler, const char* name) : mLog(log), mHandler(handler)
    {
        SetName(str(name));
    }
    void Draw() override
    {
        const TURect c = mHandler->GetClipRectangle();
        int x, y, r, b;
        mHandler->GetViewport(&x, &y, &r, &b);
        mLog->push_back(std::string(GetName().c_str()) + " clip " + std::to_string(c.x1) + "," +
                        std::to_string(c.y1) + "," + std::to_string(c.x2) + "," + std::to_string(c.y2) +
                        " viewport " + std::to_string(x) + "," + std::to_string(y));
    }
    void PostDraw() override { mLog->push_back(std::string(GetName().c_str()) + " post"); }
    Log* mLog;
    TRecordingDisplayHandler* mHandler;
};

class WindowDraw : public ::testing::Test
{
protected:
    // Each test gets a fresh 640×480 recording handler. TearDown shuts the renderer down so the
    // next SetUp starts clean.
    void SetUp() override { handler = InstallRecordingRenderer(640, 480); }
    void TearDown() override { TRenderer::ShutDown(); }
    // The framework core's context, which holds the renderer.
    qftest::TTestCore core;
    DrawProbe* Probe(TWindow* parent, const char* name, TRect r)
    {
        auto* p = new DrawProbe(&log, handler, name);
        p->SetWindowPos(r.left, r.top);
        p->SetWindowSize(unsigned(r.Width()), unsigned(r.Height()));
        if (parent)
            parent->AdoptChild(p, false);
        return p;
    }
    Log log;
    TRecordingDisplayHandler* handler = nullptr;
};

}  // namespace

TEST_F(WindowDraw, ChildrenAreDrawnBackToFrontInsideTheirClippedScreenRectangles)
{
    DrawProbe root(&log, handler, "root");
    root.SetWindowSize(640, 480);
    // back is adopted first, so it is drawn first. Its clip is cut to the root's 640 edge, giving
    // 600,10,640,50, and its viewport starts at its screen corner.
    Probe(&root, "back", TRect(600, 10, 700, 50));
    Probe(&root, "front", TRect(10, 20, 30, 40));
    const size_t depth = handler->GetViewportDepth();
    EXPECT_TRUE(root.DoDraw(TWindow::kDrawAll));
    // Each window's post line follows its children, so root post comes last.
    EXPECT_EQ(log, (Log{"root clip 0,0,640,480 viewport 0,0", "back clip 600,10,640,50 viewport 600,10",
                        "back post", "front clip 10,20,30,40 viewport 10,20", "front post", "root post"}));
    // The viewport stack and the renderer's clip rectangle are both restored after the draw.
    EXPECT_EQ(handler->GetViewportDepth(), depth) << "every viewport pushed was popped";
    EXPECT_EQ(TRenderer::GetInstance()->GetClippingRectangle(), TURect(0, 0, 640, 480));
}

TEST_F(WindowDraw, HiddenOutsideAndModalWindowsAreNotDrawn)
{
    DrawProbe root(&log, handler, "root");
    root.SetWindowSize(640, 480);
    DrawProbe* hidden = Probe(&root, "hidden", TRect(0, 0, 10, 10));
    hidden->SetFlags(0);
    DrawProbe* outside = Probe(&root, "outside", TRect(700, 0, 800, 10));
    auto* layer = new TModalWindow();
    layer->SetWindowSize(640, 480);
    root.AdoptChild(layer, false);
    Probe(layer, "inlayer", TRect(0, 0, 10, 10));
    EXPECT_TRUE(root.DoDraw(TWindow::kDrawAll));
    // The hidden child, the child outside the clip and the modal layer with its child are all
    // skipped.
    EXPECT_EQ(log, (Log{"root clip 0,0,640,480 viewport 0,0", "root post"}));
    // A hidden window reports failure. A window outside the clip reports success but draws
    // nothing.
    EXPECT_FALSE(hidden->DoDraw(TWindow::kDrawAll));
    EXPECT_TRUE(outside->DoDraw(TWindow::kDrawAll)) << "outside the clip: true, nothing drawn";
}

TEST_F(WindowDraw, CacheModeDrawsOnlyCacheableWindowsUnderMarkedParentsAndLiveModeSkipsThem)
{
    DrawProbe root(&log, handler, "root");
    root.SetWindowSize(640, 480);
    DrawProbe* cached = Probe(&root, "cached", TRect(0, 0, 10, 10));
    cached->SetInternalFlags(TWindow::kCacheable, 0);
    Probe(&root, "live", TRect(0, 0, 10, 10));
    // A cacheable window is not drawn in cache mode while its parent lacks kDrawnToCache.
    EXPECT_FALSE(cached->DoDraw(TWindow::kDrawCache)) << "parent not marked";
    root.SetInternalFlags(TWindow::kDrawnToCache, 0);
    log.clear();
    // In live mode a window already marked as drawn to the cache is skipped and returns false.
    EXPECT_TRUE(root.DoDraw(TWindow::kDrawLive) == false) << "the marked root itself is skipped live";
    root.SetInternalFlags(0, TWindow::kDrawnToCache);
    // The mark is cleared and root is made cacheable. It is then placed under holder, which
    // carries the mark, so cache mode may draw it.
    root.SetInternalFlags(TWindow::kCacheable, 0);
    TWindow holder;
    holder.SetWindowSize(640, 480);
    holder.SetInternalFlags(TWindow::kDrawnToCache, 0);
    holder.AdoptChild(&root, false);
    // A cache draw marks each window it draws. The non-cacheable "live" child is left out of the
    // log.
    EXPECT_TRUE(root.DoDraw(TWindow::kDrawCache));
    EXPECT_TRUE(root.GetFlags() & TWindow::kDrawnToCache);
    EXPECT_TRUE(cached->GetFlags() & TWindow::kDrawnToCache);
    EXPECT_EQ(log, (Log{"root clip 0,0,640,480 viewport 0,0", "cached clip 0,0,10,10 viewport 0,0",
                        "cached post", "root post"}));
    log.clear();
    // Once drawn to the cache, the child is skipped in live mode.
    EXPECT_FALSE(cached->DoDraw(TWindow::kDrawLive));
    // Detaches the stack-allocated root from holder before the two go out of scope.
    holder.OrphanChild(&root);
}
