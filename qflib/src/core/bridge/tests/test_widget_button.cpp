// Buttons, layered windows and image windows built from window tables: layers and their images,
// mouse states, toggle and radio groups, click masks, commands and the messages of a press.
#include <algorithm>

#include "foundation/debug.h"
#include "sound/sound.h"
#include "test_widget_fixture.h"

namespace wtest
{
namespace
{

using ButtonTest = WidgetTest;

// Returns the one shown image child, or null when none or more than one is shown. That way a test
// also catches two layers shown at once.
TImage* ShownImage(TButton* button)
{
    TImage* shown = nullptr;
    int count = 0;
    for (TWindow* child : button->GetChildren())
        if (child->IsKindOf(TImage::ClassId()) && (child->GetFlags() & TWindow::kShown))
        {
            shown = static_cast<TImage*>(child);
            count++;
        }
    return count == 1 ? shown : nullptr;
}

// Gives the shown image's name, or a marker that fails any name comparison when the count is not
// exactly one.
std::string ShownName(TButton* button)
{
    TImage* image = ShownImage(button);
    return image ? image->GetName().c_str() : "<none or several>";
}

// Layer -1 adds a child to every layer, so `everywhere` stays shown whichever layer is chosen.
// SelectLayer(2) shows only the child adopted while layer 2 was selected.
TEST_F(ButtonTest, LayeredWindowsShowOneLayerAndForgetOrphans)
{
    auto* layered = new TLayeredWindow(4);
    dialog->AdoptChild(layered, true);
    auto* everywhere = new TWindow();
    layered->SelectLayer(-1);
    layered->AdoptChild(everywhere, true);
    TWindow* inLayer[4];
    for (int i = 0; i < 4; i++)
    {
        layered->SelectLayer(i);
        inLayer[i] = new TWindow();
        layered->AdoptChild(inLayer[i], true);
    }
    layered->SelectLayer(2);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ((inLayer[i]->GetFlags() & TWindow::kShown) != 0, i == 2) << i;
    EXPECT_TRUE(everywhere->GetFlags() & TWindow::kShown);

    // Out-of-range layers are ignored.
    layered->SelectLayer(7);
    // The ignored SelectLayer(7) leaves the layer chosen before in place.
    EXPECT_EQ(layered->GetCurrentLayer(), 2u);

    // Orphaning must take the child out of every layer list. Otherwise the later SelectLayer(1)
    // and GetLayer would touch the deleted window.
    layered->OrphanChild(inLayer[1]);
    delete inLayer[1];
    // Layer 1 is now empty, so only the everywhere-child remains shown.
    layered->SelectLayer(1);
    for (TWindow* child : layered->GetChildren())
        EXPECT_EQ((child->GetFlags() & TWindow::kShown) != 0, child == everywhere);
    for (unsigned i = 0; i < 4; i++)
        EXPECT_EQ(std::count(layered->GetLayer(i).begin(), layered->GetLayer(i).end(), inLayer[1]), 0);
}

// The empty second entry makes layer 1 reuse layer 0's image list. So the down state shows image0,
// while rollover shows layer 2's own image2.
TEST_F(ButtonTest, AnEmptyGraphicsEntryShowsThePreviousImageInItsLayerToo)
{
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 'b', graphics = { 'a.png', '', 'c.png' } } }"));
    TButton* b = Find<TButton>("b");
    ASSERT_NE(b, nullptr);
    // No w or h is given in the table, yet the button comes out 40 x 20.
    EXPECT_EQ(b->GetWindowWidth(), 40);
    EXPECT_EQ(b->GetWindowHeight(), 20);
    EXPECT_EQ(b->GetLayer(0), b->GetLayer(1));
    ASSERT_EQ(b->GetLayer(2).size(), 1u);
    EXPECT_EQ(std::string(b->GetLayer(2)[0]->GetName().c_str()), "image2");
    EXPECT_EQ(ShownName(b), "image0");
    b->SetState(TButton::kDown);
    EXPECT_EQ(ShownName(b), "image0");
    b->SetState(TButton::kRollover);
    EXPECT_EQ(ShownName(b), "image2");
}

// With four graphics, the held toggle shows image1, the look it takes once on. The command runs
// before the state flips, and after release the on-and-rollover look is image3.
TEST_F(ButtonTest, ToggleShowsItsNextLookWhileHeldAndTheCommandSeesTheOldState)
{
    StartWaiting();
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 't', type = kToggle,"
                    " graphics = { 'a.png', 'b.png', 'c.png', 'd.png' },"
                    " command = function() gStateInCommand = GetButtonToggleState('t') end } }"));
    TButton* t = Find<TButton>("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ShownName(t), "image0");
    EXPECT_TRUE(t->OnMouseDown(TPoint(5, 5)));
    EXPECT_EQ(ShownName(t), "image1");
    EXPECT_TRUE(t->OnMouseUp(TPoint(5, 5)));
    EXPECT_EQ(G("gStateInCommand"), "false");
    EXPECT_TRUE(t->GetOn());
    EXPECT_EQ(t->GetState(), TButton::kRollover);
    EXPECT_EQ(ShownName(t), "image3");
    // Leaving an on toggle shows image1, the on-and-idle look. The button also stops listening to
    // the mouse.
    t->OnMouseLeave();
    EXPECT_EQ(ShownName(t), "image1");
    EXPECT_FALSE(manager->IsMouseListener(t));
}

// Each BeginGroup() starts a radio group. Turning one button on clears the others of its group
// only, both through SetOn and through a press.
TEST_F(ButtonTest, PressingARadioButtonClearsOnlyItsGroup)
{
    // The screen script sets "beginGroup" from BeginGroup().
    ASSERT_TRUE(Run("MakeDialog{ BeginGroup(), Button{ name = 'r1', type = kRadio, on = true },"
                    " Button{ name = 'r2', type = kRadio }, Button{ name = 'r3', type = kRadio },"
                    " BeginGroup(), Button{ name = 'r4', type = kRadio },"
                    " Button{ name = 'r5', type = kRadio, on = true } }"));
    // Index 0 is left null so that r[i] is the button named "ri".
    TButton* r[6] = {nullptr,
                     Find<TButton>("r1"),
                     Find<TButton>("r2"),
                     Find<TButton>("r3"),
                     Find<TButton>("r4"),
                     Find<TButton>("r5")};
    // r4 was never turned on and stays off; r5 stays on through the presses in the first group.
    for (int i = 1; i <= 5; i++)
        ASSERT_NE(r[i], nullptr) << i;
    EXPECT_TRUE(r[1]->GetOn());
    r[2]->SetOn(true);
    EXPECT_FALSE(r[1]->GetOn()) << "the group start is part of its group";
    r[3]->PressButton();
    EXPECT_FALSE(r[1]->GetOn());
    EXPECT_FALSE(r[2]->GetOn());
    EXPECT_TRUE(r[3]->GetOn());
    EXPECT_FALSE(r[4]->GetOn());
    EXPECT_TRUE(r[5]->GetOn()) << "the next group is left alone";
    ASSERT_TRUE(Run("s3 = GetButtonToggleState('r3') s2 = GetButtonToggleState('r2')"));
    EXPECT_EQ(G("s3"), "true");
    EXPECT_EQ(G("s2"), "false");
}

// The button is twice the mask's size in each direction. Without the fix a point is doubled into
// mask space; with "1" it is halved. ReleaseCapture answers true on a miss.
TEST_F(ButtonTest, TheClickMaskDecidesWithOrWithoutTheScalingFix)
{
    // The button is 40 x 20, its mask 20 x 10 (left half near black, right half red).
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 'm', mask = 'mask.png', graphics = { 'a.png' } } }"));
    TButton* m = Find<TButton>("m");
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->HasClickMask());
    struct Case
    {
        const char* fix;
        TPoint point;
        bool misses;
    } cases[] = {
        {"", TPoint(6, 2), false},    // times 2 -> column 12 (red)
        {"1", TPoint(6, 2), true},    // divided by 2 -> column 3 (black)
        {"", TPoint(3, 2), true},     // column 6 (black)
        {"1", TPoint(30, 2), false},  // column 15 (red)
        {"", TPoint(10, 2), true},    // column 20: beyond the mask
        {"1", TPoint(10, 2), true},   // column 5 (black)
        {"", TPoint(40, 2), true},    // outside the button
    };
    for (const Case& c : cases)
    {
        // The option is read at each call, so it can change from case to case on the same button.
        TConfig::Map()["fixbuttonmask"] = c.fix;
        EXPECT_EQ(m->ReleaseCapture(c.point), c.misses) << "fix '" << c.fix << "' at " << c.point.x;
    }
    // A miss while down resets the button; a click on the black part presses nothing.
    TConfig::Map()["fixbuttonmask"] = "";
    // A press on a black pixel does not take the down state. The release is still handled (true)
    // but queues nothing.
    m->OnMouseDown(TPoint(3, 2));
    EXPECT_EQ(m->GetState(), TButton::kIdle);
    EXPECT_TRUE(m->OnMouseUp(TPoint(3, 2)));
    EXPECT_TRUE(Queue().empty());
    // On a red pixel the button goes down, and the release queues one press message of type 3
    // named after the button.
    m->OnMouseDown(TPoint(6, 2));
    EXPECT_EQ(m->GetState(), TButton::kDown);
    m->OnMouseUp(TPoint(6, 2));
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0], "3 m");
}

// A close button queues the dialog's close message (type 1 with the dialog's id text) ahead of its
// own press. It also sets gReturnValue to its name.
TEST_F(ButtonTest, ACloseButtonPostsTheCloseBeforeThePressAndReturnsItsName)
{
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 'ok', close = true, w = 10, h = 10 } }"));
    TButton* ok = Find<TButton>("ok");
    ASSERT_NE(ok, nullptr);
    ok->PressButton();
    const std::vector<std::string> q = Queue();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0], "1 " + std::string(dialog->GetIdText().c_str()));
    EXPECT_EQ(q[1], "3 ok");
    EXPECT_EQ(G("gReturnValue"), "ok");
    // The second queued message is the press; its target is the dialog, not the button.
    EXPECT_EQ(manager->GetQueue()[1]->mTarget, dialog) << "the press goes to the button's parent";
}

// A name holding "]]" must reach GetButtonName unchanged, just as a plain name does.
TEST_F(ButtonTest, CommandsRunWithTheirButtonNameWhateverTheName)
{
    StartWaiting();
    ASSERT_TRUE(Run(
        "MakeDialog{ Button{ name = 'odd]]name', w = 10, h = 10,"
        " command = function() gName = GetButtonName() end },"
        " Button{ name = 'plain', w = 10, h = 10, command = function() gName2 = GetButtonName() end } }"));
    TButton* odd = Find<TButton>("odd]]name");
    TButton* plain = Find<TButton>("plain");
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(odd->PressButton());
    EXPECT_EQ(G("gName"), "odd]]name");
    plain->PressButton();
    EXPECT_EQ(G("gName2"), "plain");
    // The command came with a command-only message; the press message is queued.
    EXPECT_EQ(G("gLastType"), "8");
    EXPECT_EQ(G("gLastName"), "LuaAction:plain");
    EXPECT_EQ(Queue().back(), "3 plain");
}

// A command that pops its own dialog makes PressButton return false and queue no press. The button
// is left idle.
TEST_F(ButtonTest, ACommandThatTakesItsButtonOffTheScreenDropsThePressUnlessSentToParent)
{
    StartWaiting();
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 'gone', w = 10, h = 10, command = function() "
                    "DoPopModal(gDialogId) end } }"));
    TButton* gone = Find<TButton>("gone");
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(gone->PressButton());
    for (const std::string& m : Queue())
        EXPECT_NE(m, "3 gone");
    EXPECT_EQ(gone->GetState(), TButton::kIdle);

    ASSERT_TRUE(Run("gDialogId = PushModal('second')"));
    // Updated so that Find searches the newly pushed dialog.
    dialog = manager->GetTopModalWindow();
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 'kept', sendToParent = true, w = 10, h = 10,"
                    " command = function() DoPopModal(gDialogId) end } }"));
    TButton* kept = Find<TButton>("kept");
    ASSERT_NE(kept, nullptr);
    // With sendToParent the press is queued even though the command popped the dialog.
    EXPECT_FALSE(kept->PressButton());
    const std::vector<std::string> q = Queue();
    EXPECT_NE(std::find(q.begin(), q.end(), "3 kept"), q.end());
}

// Enter presses the default button and Escape the cancel button, each adding exactly one press
// message.
TEST_F(ButtonTest, EnterRunsTheDefaultButtonWithoutAnExtraDefaultAction)
{
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 'def', default = true, w = 10, h = 10 },"
                    " Button{ name = 'esc', cancel = true, w = 10, h = 10 } }"));
    EXPECT_TRUE(dialog->OnChar(char(TEvent::kEnter)));
    std::vector<std::string> q = Queue();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0], "3 def");
    EXPECT_TRUE(dialog->OnChar(char(TEvent::kEscape)));
    q = Queue();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1], "3 esc");
    // A hot key presses its button as a click does.
    dialog->PressButton(str("def"));
    EXPECT_EQ(Queue().back(), "3 def");
}

// A button's label is its Text child named "label". A button without one reads as an empty string
// from GetLabel.
TEST_F(ButtonTest, LabelsAreTheTextChildNamedLabel)
{
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 'lb', w = 60, h = 20, Text{ name = 'label', label = '#Go', w "
                    "= 60, h = 20 } },"
                    " Button{ name = 'bare', w = 10, h = 10 } }"));
    TButton* lb = Find<TButton>("lb");
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(std::string(lb->GetLabel().c_str()), "#Go");
    ASSERT_TRUE(Run("a = GetLabel('lb') SetLabel('lb', 'Stop') b = GetLabel('lb') c = GetLabel('bare')"));
    EXPECT_EQ(G("a"), "#Go");
    EXPECT_EQ(G("b"), "Stop");
    EXPECT_EQ(G("c"), "");
    // The label shows in every layer.
    TWindow* label = lb->GetChildWindow(str("label"), -1);
    // The label child is placed in all four layers, so it stays visible in every state.
    for (unsigned i = 0; i < 4; i++)
        EXPECT_EQ(std::count(lb->GetLayer(i).begin(), lb->GetLayer(i).end(), label), 1) << i;
}

// Moving onto the button sets rollover and registers it as a mouse listener. Moving off returns
// false, sets idle and unregisters.
TEST_F(ButtonTest, MouseStatesTrackThePointerAndListeners)
{
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 'p', graphics = { 'a.png', 'b.png', 'c.png' } } }"));
    TButton* p = Find<TButton>("p");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->OnMouseMove(TPoint(1, 1)));
    EXPECT_EQ(p->GetState(), TButton::kRollover);
    EXPECT_TRUE(manager->IsMouseListener(p));
    EXPECT_FALSE(p->OnMouseMove(TPoint(100, 1))) << "outside: the button lets go";
    EXPECT_EQ(p->GetState(), TButton::kIdle);
    EXPECT_FALSE(manager->IsMouseListener(p));
    // Mouse-down registers the listener again. After the release the button is in rollover and
    // shows layer 2's image2.
    p->OnMouseDown(TPoint(1, 1));
    EXPECT_TRUE(manager->IsMouseListener(p));
    p->OnMouseUp(TPoint(1, 1));
    EXPECT_EQ(p->GetState(), TButton::kRollover);
    EXPECT_EQ(ShownName(p), "image2");
    // Hidden by the script: the button goes idle.
    ASSERT_TRUE(Run("EnableWindow('p', false)"));
    EXPECT_EQ(p->GetState(), TButton::kIdle);
}

// From the checks, pic.png is 100 x 40. A scale of 1.5 gives 150 x 60, rotate swaps that to 60 x
// 150, both flips give draw flags 3, and alpha clears kOpaque.
TEST_F(ButtonTest, ImagesTakeTheirTextureSizeScaleRotationAndFlags)
{
    ASSERT_TRUE(Run("MakeDialog{ Bitmap{ name = 'i1', image = 'pic.png', scale = 1.5 },"
                    " Bitmap{ name = 'i2', image = 'pic.png', scale = 1.5, rotate = true },"
                    " Bitmap{ name = 'i3', image = 'pic.png', hflip = true, vflip = true, alpha = true },"
                    " Bitmap{ name = 'i4', image = 'missing.png', w = 30, h = 12 },"
                    " Bitmap{ name = 'i5', image = 'pic.png', w = 33, h = 11 } }"));
    TImage* i1 = Find<TImage>("i1");
    TImage* i2 = Find<TImage>("i2");
    TImage* i3 = Find<TImage>("i3");
    TImage* i4 = Find<TImage>("i4");
    TImage* i5 = Find<TImage>("i5");
    ASSERT_TRUE(i1 && i2 && i3 && i4 && i5);
    EXPECT_EQ(i1->GetWindowWidth(), 150);
    EXPECT_EQ(i1->GetWindowHeight(), 60);
    EXPECT_EQ(i2->GetWindowWidth(), 60);
    EXPECT_EQ(i2->GetWindowHeight(), 150);
    EXPECT_EQ(i3->GetDrawFlags(), 3u);
    EXPECT_FALSE(i3->GetFlags() & TWindow::kOpaque);
    EXPECT_TRUE(i1->GetFlags() & TWindow::kOpaque);
    // missing.png gives no texture, so only the explicit 30 x 12 sizes the window.
    EXPECT_FALSE(i4->HasTexture());
    EXPECT_EQ(i4->GetWindowWidth(), 30);
    EXPECT_EQ(i5->GetWindowWidth(), 33) << "an explicit size wins";
    ASSERT_TRUE(Run("a = ImageLoaded('i1') b = ImageLoaded('i4')"));
    EXPECT_EQ(G("a"), "true");
    EXPECT_EQ(G("b"), "false");

    // Re-textured at scale 1 and rotated, the image is 40 x 100. A second SetRotate(true) sets
    // rather than toggles, so the width stays 40.
    i1->SetTexture(TTexture::Get(str("pic.png"), 0), 1.0f);
    i1->SetRotate(true);
    EXPECT_EQ(i1->GetWindowWidth(), 40);
    EXPECT_EQ(i1->GetWindowHeight(), 100);
    i1->SetRotate(true);
    EXPECT_EQ(i1->GetWindowWidth(), 40);
    // SetBitmap with scale 2 sizes the window from the texture: 100 * 2 = 200.
    ASSERT_TRUE(Run("SetBitmap('i4', 'pic.png', 2)"));
    EXPECT_EQ(i4->GetWindowWidth(), 200);
}

// A picture file that is there but does not decode (emptied, cut, not a picture at all) is named
// in one line; a missing one and a whole one are not.
TEST_F(ButtonTest, DamagedPicturesAreNamedInTheLog)
{
    // The JPEG 2000 file is cut to a third of its bytes, so it exists but cannot decode.
    const std::vector<uint8_t> jp2 = qftest::MakeJp2Fixture(qftest::TJp2Options(), 64, 64).bytes;
    headless.folders.WriteFile("res/assets/emptied.png", "");
    headless.folders.WriteFile("res/assets/garbage.jpg", "this is no picture at all");
    headless.folders.WriteFile("res/assets/cut.jp2",
                               std::string(jp2.begin(), jp2.begin() + long(jp2.size() / 3)));
    // Rescanned so the files just written are found as resources.
    TFile::ScanForResources();
    dbg.lines.clear();
    ASSERT_TRUE(
        Run("MakeDialog{ Bitmap{ name = 'e', image = 'emptied.png' },"
            " Bitmap{ name = 'g', image = 'garbage.jpg' }, Bitmap{ name = 'c', image = 'cut' },"
            " Bitmap{ name = 'm', image = 'missing.png' }, Bitmap{ name = 'p', image = 'pic.png' } }"));
    // Only the three damaged files are logged. "cut" is found without its extension and logged
    // under its full file name, while the missing and whole pictures add nothing.
    EXPECT_EQ(dbg.lines, (std::vector<std::string>{"Could not read the picture emptied.png",
                                                   "Could not read the picture garbage.jpg",
                                                   "Could not read the picture cut.jp2"}));
}

TEST_F(ButtonTest, AutoscaleFitsTheDisplay)
{
    // The display is 640 x 480: a 100 x 40 picture gets 480 / 40 = 12; with a scale of 2, none.
    ASSERT_TRUE(Run("MakeDialog{ Bitmap{ name = 'auto', image = 'pic.png', autoscale = true },"
                    " Bitmap{ name = 'fixed', image = 'pic.png', autoscale = true, scale = 2 } }"));
    TImage* a = Find<TImage>("auto");
    TImage* f = Find<TImage>("fixed");
    ASSERT_TRUE(a && f);
    EXPECT_FLOAT_EQ(a->GetImageScale(), 12.0f);
    EXPECT_FLOAT_EQ(f->GetImageScale(), 2.0f);
}

// A rotated image must draw as exactly one vertex batch using its own texture.
TEST_F(ButtonTest, ImagesDrawAsPivotPlacedSprites)
{
    ASSERT_TRUE(Run("MakeDialog{ Bitmap{ name = 'r', image = 'pic.png', rotate = true, x = 5, y = 6 } }"));
    TImage* r = Find<TImage>("r");
    ASSERT_NE(r, nullptr);
    handler->calls.clear();
    TRenderer::GetInstance()->BeginDraw(false);
    r->DoDraw(TWindow::kDrawAll);
    TRenderer::GetInstance()->EndDraw(false);
    int sprites = 0;
    for (const TDrawCall& c : handler->calls)
        if (c.kind == TDrawCall::kVertices && c.texture == r->GetTexture().get())
            sprites++;
    EXPECT_EQ(sprites, 1);
}

TEST_F(ButtonTest, TheScreenFillsOnlyWhenOnTopOrAskedTo)
{
    // The fixture's screen is a TScreen named "_screen_". A fresh screen starts opaque and
    // cacheable.
    auto* s = static_cast<TScreen*>(screen);
    EXPECT_EQ(std::string(s->GetName().c_str()), "_screen_");
    {
        TScreen fresh;
        EXPECT_EQ(fresh.GetFlags() & (TWindow::kOpaque | TWindow::kCacheable),
                  TWindow::kOpaque | TWindow::kCacheable);
    }
    s->SetBackgroundColor(TColor(0.25f, 0, 0, 1));
    // Counts fills in the screen's background colour. The call list is not cleared between draws,
    // so the count is cumulative.
    auto fills = [this]
    {
        int n = 0;
        for (const TDrawCall& c : handler->calls)
            if (c.kind == TDrawCall::kFill && c.color.r == 0.25f)
                n++;
        return n;
    };
    TRenderer::GetInstance()->BeginDraw(false);
    handler->calls.clear();
    s->Draw();
    EXPECT_EQ(fills(), 0) << "a dialog is on top";
    s->SetAlwaysClear(true);
    s->Draw();
    EXPECT_EQ(fills(), 1);
    // The count stays at 1, so "never clear" wins over "always clear".
    s->SetNeverClear(true);
    s->Draw();
    EXPECT_EQ(fills(), 1);
    s->SetAlwaysClear(false);
    s->SetNeverClear(false);
    // With the dialog popped the screen is the top modal window, and then it fills without being
    // asked.
    ASSERT_TRUE(Run("DoPopModal(gDialogId)"));
    ASSERT_EQ(manager->GetTopModalWindow(), screen);
    s->Draw();
    EXPECT_EQ(fills(), 2) << "the screen on top clears";
    TRenderer::GetInstance()->EndDraw(false);

    // With the stack drawn through the layer cache, the screen hands the cache on to the
    // screen (the texture carries the copy out when no frame is being drawn).
    auto cache = TTexture::Create(64, 64, false);
    ASSERT_NE(cache, nullptr);
    // With a layer cache and no clearing, drawing the screen must make exactly one copy to the
    // screen.
    manager->SetLayerCache(cache);
    s->SetNeverClear(true);
    handler->calls.clear();
    s->Draw();
    int copies = 0;
    for (const TDrawCall& c : handler->calls)
        if (c.kind == TDrawCall::kCopyToScreen)
            copies++;
    EXPECT_EQ(copies, 1);
    manager->SetLayerCache(nullptr);
}

TEST_F(ButtonTest, SelectingTheShownLayerAgainAsksForNoRedraw)
{
    auto* layered = new TLayeredWindow(3);
    dialog->AdoptChild(layered, true);
    layered->SelectLayer(1);
    // Time is advanced and the stack drawn first, so the screen starts valid. Any invalidation
    // afterwards then comes from SelectLayer.
    backend->AdvanceMs(50);
    manager->DrawStack();
    ASSERT_FALSE(manager->IsScreenInvalid());
    layered->SelectLayer(1);
    EXPECT_FALSE(manager->IsScreenInvalid());
    layered->SelectLayer(2);
    EXPECT_TRUE(manager->IsScreenInvalid());
}

// Both images cover the whole 640 x 480 dialog, but only the one without alpha counts as an opaque
// child.
TEST_F(ButtonTest, OnlyOpaqueImagesCoverTheirDialog)
{
    ASSERT_TRUE(Run("MakeDialog{ Bitmap{ name = 'full', image = 'pic.png', w = 640, h = 480 },"
                    " Bitmap{ name = 'clear', image = 'pic.png', w = 640, h = 480, alpha = true } }"));
    TImage* full = Find<TImage>("full");
    TImage* clear = Find<TImage>("clear");
    ASSERT_TRUE(full && clear);
    EXPECT_TRUE(dialog->HasOpaqueChild(full));
    EXPECT_FALSE(dialog->HasOpaqueChild(clear));
}

std::vector<std::string> gPlayed;
void RecordPlay(const std::shared_ptr<TSound>& sound)
{
    gPlayed.push_back(sound ? sound->GetName().c_str() : "<none>");
}

// Only the down and rollover states carry a sound. The rollover sound plays on entering (and again
// on returning to rollover after the press), and the press sound plays on release.
TEST_F(ButtonTest, RolloverSoundsPlayOnEveryEntryAndPressSoundsOnlyOnPress)
{
    gPlayed.clear();
    TButton::SetSoundPlayer(&RecordPlay);
    ASSERT_TRUE(Run("MakeDialog{ Button{ name = 's', w = 20, h = 20, sound = 'press.ogg', rolloversound = "
                    "'roll.ogg' } }"));
    TButton* b = Find<TButton>("s");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->GetSound(TButton::kDown), nullptr);
    ASSERT_NE(b->GetSound(TButton::kRollover), nullptr);
    EXPECT_EQ(b->GetSound(TButton::kIdle), nullptr);
    const std::string roll(b->GetSound(TButton::kRollover)->GetName().c_str());
    const std::string press(b->GetSound(TButton::kDown)->GetName().c_str());

    b->OnMouseMove(TPoint(1, 1));  // enter: rollover sound
    b->OnMouseMove(TPoint(2, 1));  // still over: nothing
    b->OnMouseDown(TPoint(2, 1));  // down: nothing
    b->OnMouseUp(TPoint(2, 1));    // press sound, then back to rollover: rollover sound
    b->OnMouseLeave();
    const std::vector<std::string> expected = {roll, press, roll};
    EXPECT_EQ(gPlayed, expected);

    // Hidden: no rollover sound; the press sound needs the button shown within its dialog.
    gPlayed.clear();
    // kShown is cleared, so neither the rollover state change nor PressButton may play anything.
    b->SetFlags(b->GetFlags() & ~uint32_t(TWindow::kShown));
    b->SetState(TButton::kRollover);
    b->SetState(TButton::kIdle);
    b->PressButton();
    EXPECT_TRUE(gPlayed.empty());
    // The player is reset so later tests do not record into gPlayed.
    TButton::SetSoundPlayer(nullptr);
}

}  // namespace
}  // namespace wtest
