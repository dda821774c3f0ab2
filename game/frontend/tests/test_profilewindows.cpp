// The change-player screen, the name entry and the delete question, against the three stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "entitygallery.h"
#include "optionswindow.h"
#include "playernamebutton.h"
#include "profilewindows.h"
#include "screenlinks.h"
#include "services/levelprogress.h"
#include "services/profiles.h"
#include "failingsaves.h"
#include "recordingscreen.h"
#include "screenfixture.h"
#include "wgui_font.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_transition.h"

using namespace Game;

using fbtest::ScreenTest;
using WGUI::Transition;

namespace
{

class ProfileTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the screens below are added under a root that already
        // exists.
        ScreenTest::SetUp();
        makeTotals(3);
        menu = stub("mainmenu");
        // Each RecordingScreen keeps in `arrivals` every arrival it was told of. Later checks read
        // the mode, the `from` screen and the sender from it.
        levelSelect = add(new navtest::RecordingScreen(Screen::kLevelSelect));
        endurance = add(new navtest::RecordingScreen(Screen::kEndurance));
        options = add(new OptionsWindow());
        change = add(new ChangePlayerWindow(access));
        entry = add(new EnterNameWindow(access));
        del = add(new DeletePlayerWindow(access));
        // These two start hidden, so a later visible or active state can only come from navigation
        // reaching them.
        for (WGUI::Window* w : {levelSelect, endurance})
            w->setVisible(false);
    }
    // Feeds each character as a kChar event straight to the entry's message callback, with no
    // mouse or focus involved. "\b" goes through the same path, and the tests rely on it erasing
    // the character before the caret.
    void type(const std::string& s)
    {
        for (char c : s)
        {
            WGUI::WEvent e;
            e.type = WGUI::WEvent::kChar;
            e.code = c;
            entry->messageCallback(e);
        }
    }
    // Opens the name entry as its callers would. `code` picks the case and where OK or Cancel
    // lead. The name is both the one being edited and the one shown. Clearing the transition makes
    // the dialog take input without waiting for a fade.
    void openEntry(int code, const std::string& name)
    {
        entry->setFromButton(code);
        entry->setEditingName(name.c_str());
        entry->setPlayerName(name.c_str());
        entry->setTransition(nullptr);
        entry->setVisible(true);
        entry->setAlwaysActive(true);
        frames(1);  // children hear events from the frame after they became active
    }
    // What the delete question shows, laid out in its box (its lines, which break at blanks,
    // joined by one).
    std::string question() const
    {
        WGUI::TextBox* q = del->getQuestion();
        // `shownText` lays the text out at the box's pixel width, as it is drawn. The replacement
        // below makes a wrap after "delete" compare equal to one line with a blank.
        std::string shown = fbtest::shownText(q->getFont(), q->getText(), q->getPixWidth()).text;
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        return shown;
    }
    std::vector<std::string> names() const
    {
        // The names come in the store's own order, which the tests show to be the order of adding,
        // e.g. {"Ann", "Bob", "ann"}.
        std::vector<std::string> out;
        for (const str& n : Profiles::instance()->getNames())
            out.push_back(n.c_str());
        return out;
    }

    // All of these are set in SetUp and stay null until then.
    WGUI::Window* menu = nullptr;
    navtest::RecordingScreen* levelSelect = nullptr;
    navtest::RecordingScreen* endurance = nullptr;
    OptionsWindow* options = nullptr;
    ChangePlayerWindow* change = nullptr;
    EnterNameWindow* entry = nullptr;
    DeletePlayerWindow* del = nullptr;
};

TEST_F(ProfileTest, FirstRunNameEntryWritesTheStoresAndFadesInTheTarget)
{
    // `code` is the value given to setFromButton. Each case names the window OK should fade in: 0
    // and 1 lead to the level selection, 2 to the endurance menu, 4 to the options.
    struct Case
    {
        int code;
        const char* target;
    } cases[] = {{0, "levelselect"}, {1, "levelselect"}, {2, "endurancemenu"}, {4, "optionswindow"}};
    // Options start as if opened from the pause screen. The check at the end then shows that
    // reaching them from the name entry resets where they return to.
    options->setFromWindow(OptionsWindow::kFromPause);
    for (const Case& c : cases)
    {
        // The three store files are removed before each case, so each is a first run. The
        // fileExists checks then prove that OK itself wrote each file.
        std::remove((root + "/user/profiles.xml").c_str());
        std::remove((root + "/user/levelprogress.xml").c_str());
        std::remove((root + "/user/eatenentities.xml").c_str());
        // Gives each case its own name ("p0", "p1", "p2", "p4"), so the active-profile checks
        // cannot pass on a name left from the case before.
        const std::string name = "p" + std::to_string(c.code);
        openEntry(c.code, "");
        type(name);
        EXPECT_TRUE(entry->okAvailable());
        entry->okAction();
        EXPECT_EQ(Profiles::instance()->getActiveProfile(), str(name.c_str()));
        EXPECT_EQ(LevelProgress::instance()->getActiveProfile()->getName(), str(name.c_str()));
        EXPECT_EQ(totals->getActiveProfile()->getName(), str(name.c_str()));
        EXPECT_TRUE(fileExists("user/profiles.xml")) << c.code;
        EXPECT_TRUE(fileExists("user/levelprogress.xml")) << c.code;
        EXPECT_TRUE(fileExists("user/eatenentities.xml")) << c.code;
        // The target is looked up by its window name. This works for the real options window and
        // for the recording screens alike.
        WGUI::Window* target = WGUI::Manager::instance()->getChild(c.target);
        ASSERT_NE(target->getTransition(), nullptr);
        // The target fades in from a colour while the main menu and the entry fade out by opacity.
        // Only the target takes input afterwards.
        EXPECT_EQ(target->getTransition()->getType(), Transition::kFadeFromColour);
        EXPECT_TRUE(target->isAlwaysActive());
        EXPECT_FALSE(menu->isAlwaysActive());
        EXPECT_EQ(menu->getTransition()->getType(), Transition::kOpacityOut);
        EXPECT_EQ(entry->getTransition()->getType(), Transition::kOpacityOut);
        // Forty frames let the fades run out before the next case opens the entry again.
        frames(40);
        // Codes 0 and 1 both reach the level selection, so it is made inactive again. Otherwise
        // the next case's isAlwaysActive check would pass on the old state.
        target->setAlwaysActive(false);
    }
    // The level selection was told the mode of each button (timed, then casual), the endurance
    // menu the endurance mode; the options went back to the main menu when closed.
    ASSERT_EQ(levelSelect->arrivals.size(), 2u);
    // Codes 0 and 1 give two arrivals at the level selection, code 2 one at the endurance menu.
    // Code 4 goes to the options, which records nothing.
    ASSERT_EQ(endurance->arrivals.size(), 1u);
    EXPECT_TRUE(levelSelect->arrivals[0].mode == LevelMode::kTimed);
    EXPECT_TRUE(levelSelect->arrivals[1].mode == LevelMode::kCasual);
    EXPECT_TRUE(endurance->arrivals[0].mode == LevelMode::kEndurance);
    // Every arrival names the entry as both the screen left and the sender, whichever button
    // opened it.
    for (const Arrival& a : {levelSelect->arrivals[0], levelSelect->arrivals[1], endurance->arrivals[0]})
    {
        EXPECT_EQ(a.from, Screen::kEnterName);
        EXPECT_EQ(a.sender, entry);
    }
    // Closing the options after this path returns to the main menu, not the pause screen set at
    // the start.
    EXPECT_EQ(options->getFromWindow(), OptionsWindow::kFromMainMenu);
    EXPECT_TRUE(options->getCheatsButton()->isVisible());
}

// Names are compared exactly. A new name equal to an existing one, or a rename onto another
// player, is refused with the duplicate label. A rename to the same name is taken, and names
// differing only in case are distinct.
TEST_F(ProfileTest, DuplicateNamesAreRefusedExceptARenameToItself)
{
    activeProfile("Ann");
    Profiles::instance()->addProfile("Bob");
    openEntry(EnterNameWindow::kNewProfile, "Ann");
    entry->okAction();
    // When refused, the dialog keeps its input and the store is unchanged, so the player can edit
    // the name and try again.
    EXPECT_TRUE(entry->getDuplicateLabel()->isVisible());
    EXPECT_TRUE(entry->isAlwaysActive());
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Bob"}));
    // Any typed character hides the duplicate label, before OK is tried again.
    type("x");
    EXPECT_FALSE(entry->getDuplicateLabel()->isVisible());

    openEntry(EnterNameWindow::kRename, "Ann");
    entry->getNameInput()->setText("Bob");
    entry->okAction();
    EXPECT_TRUE(entry->getDuplicateLabel()->isVisible());

    openEntry(EnterNameWindow::kRename, "Ann");
    entry->okAction();  // to its own name
    EXPECT_FALSE(entry->getDuplicateLabel()->isVisible());
    // Accepting the rename closes the dialog, so it no longer takes input.
    EXPECT_FALSE(entry->isAlwaysActive());

    openEntry(EnterNameWindow::kNewProfile, "ann");  // case counts
    entry->okAction();
    EXPECT_FALSE(entry->getDuplicateLabel()->isVisible());
    // "ann" is added after "Ann" and "Bob", showing that the comparison counts case.
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Bob", "ann"}));
}

// Adding and renaming players touch the in-memory stores only. The files are written, and the
// selection made active, only when the change-player OK is pressed.
TEST_F(ProfileTest, NewAndRenameChangeMemoryOnly)
{
    activeProfile("Ann");
    // The player list must be loaded first: the new name is then selected in it.
    change->loadPlayerButtons();
    openEntry(EnterNameWindow::kNewProfile, "");
    type("Cy");
    entry->okAction();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Cy"}));
    EXPECT_EQ(Profiles::instance()->getActiveProfile(), str("Ann"));
    // The new player is selected in the list but not activated, and the list takes input again.
    EXPECT_EQ(change->getSelectedName(), str("Cy"));
    EXPECT_TRUE(change->isAlwaysActive());
    EXPECT_FALSE(fileExists("user/profiles.xml"));

    openEntry(EnterNameWindow::kRename, "Ann");
    entry->getNameInput()->setText("Anna");
    entry->okAction();
    EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Cy"}));
    // Renaming the active player keeps it active under the new name, in both Profiles and
    // LevelProgress.
    EXPECT_EQ(Profiles::instance()->getActiveProfile(), str("Anna"));  // the active name follows
    EXPECT_EQ(LevelProgress::instance()->getActiveProfile()->getName(), str("Anna"));
    // The selection is kept by index. "Cy" stays at index 1, so it is still the selected row after
    // "Ann" becomes "Anna".
    EXPECT_EQ(change->getSelectedName(), str("Cy"));  // the index stays
    EXPECT_FALSE(fileExists("user/profiles.xml"));
    EXPECT_FALSE(fileExists("user/levelprogress.xml"));

    // OK writes the three files and activates the selection.
    change->setVisible(true);
    // OK writes all three files, makes "Cy" active and returns input to the main menu.
    change->buttonReleased(change->getOkButton());
    EXPECT_EQ(Profiles::instance()->getActiveProfile(), str("Cy"));
    EXPECT_NE(readFile("user/profiles.xml").find("Cy"), std::string::npos);
    EXPECT_TRUE(fileExists("user/levelprogress.xml"));
    EXPECT_TRUE(fileExists("user/eatenentities.xml"));
    EXPECT_TRUE(menu->isAlwaysActive());
}

// Cancel stores nothing for any of these codes. Codes up to 4 hand input back to the main menu,
// and higher codes (5 and 6 here) to the change-player list.
TEST_F(ProfileTest, CancelStoresNothing)
{
    for (int code : {0, 4, 5, 6})
    {
        // Both windows that Cancel may return to are made inactive first, so only the one Cancel
        // chose can pass the check.
        menu->setAlwaysActive(false);
        change->setAlwaysActive(false);
        openEntry(code, "");
        type("Zed");
        entry->cancelAction();
        EXPECT_TRUE(names().empty());
        // Example: code 4 expects the menu active, and code 5 expects the change-player list.
        EXPECT_EQ((code <= 4 ? menu : static_cast<WGUI::Window*>(change))->isAlwaysActive(), true) << code;
        EXPECT_FALSE(entry->isAlwaysActive());
        // Lets the entry's closing fade finish before the next case reopens it.
        frames(25);
    }
}

TEST_F(ProfileTest, NameInputTakesLettersAndDigitsOnlyAndEnterNeedsText)
{
    openEntry(EnterNameWindow::kNewProfile, "");
    // Every character in this string is refused by the name box, so the text stays empty.
    type(" .\xe9-");
    EXPECT_EQ(entry->getNameInput()->getText(), str(""));
    WGUI::WEvent enter;
    enter.type = WGUI::WEvent::kKeyDown;
    enter.key = WGUI::Input::kEnter;
    // Enter with an empty box adds no profile. After a frame the OK button is hidden as well.
    entry->messageCallback(enter);
    EXPECT_TRUE(names().empty());
    frames(1);
    EXPECT_FALSE(entry->getOkButton()->isVisible());
    // Letters and digits are taken. One frame later OK shows, and Enter then adds the name.
    type("Al1");
    EXPECT_EQ(entry->getNameInput()->getText(), str("Al1"));
    frames(1);
    EXPECT_TRUE(entry->getOkButton()->isVisible());
    entry->messageCallback(enter);
    EXPECT_EQ(names(), (std::vector<std::string>{"Al1"}));
}

TEST_F(ProfileTest, DeleteKeepsTheIndexOrFallsBackToTheLast)
{
    // Each case gives the selected row, the number of players and the index expected after the
    // delete. Deleting 2 of 3 (the last) falls back to the new last row, 1. Deleting the only
    // player leaves no selection, -1.
    struct Case
    {
        int selected;
        int count;
        int expectIndex;
    } cases[] = {{0, 3, 0}, {1, 3, 1}, {2, 3, 1}, {0, 1, -1}};
    for (const Case& c : cases)
    {
        // Fresh stores for each case, so the "P" names start from P0 and no earlier case's players
        // remain.
        Profiles::deleteInstance();
        LevelProgress::deleteInstance();
        Profiles::createInstance();
        LevelProgress::createInstance();
        std::vector<std::string> all;
        for (int i = 0; i < c.count; ++i)
        {
            all.push_back("P" + std::to_string(i));
            Profiles::instance()->addProfile(all.back().c_str());
        }
        // The selection is cleared before the list is reloaded, so each case starts with nothing
        // selected.
        change->getList()->setSelectedIndex(-1);
        change->loadPlayerButtons();
        change->getList()->setSelectedIndex(c.selected);
        // The delete question is set up with the selected row's name, as the change-player screen
        // would hand it over.
        del->setPlayerName(change->getSelectedName());
        EXPECT_EQ(question(), "Are you sure you want to delete " + all[c.selected] + "?");
        EXPECT_EQ(del->getYesButton()->getTooltipText(),
                  str(("Permanently delete " + all[c.selected] + ".").c_str()));
        del->buttonReleased(del->getYesButton());
        EXPECT_EQ(change->getNumRows(), c.count - 1);
        EXPECT_EQ(change->getSelectedIndex(), c.expectIndex) << c.selected << "/" << c.count;
        // OK and Edit hide when the list is left empty, as nothing is left to choose or rename.
        // New always stays visible.
        EXPECT_EQ(change->getOkButton()->isVisible(), c.count > 1);
        EXPECT_EQ(change->getEditButton()->isVisible(), c.count > 1);
        EXPECT_TRUE(change->getNewButton()->isVisible());
        // A delete, like a new name, changes memory only: no profiles file appears.
        EXPECT_FALSE(fileExists("user/profiles.xml"));
    }
}

// A name of a megabyte, as a damaged or hand-made file can hold: the list and the delete
// question show its first characters and "...", the name entry its longest prefix that fits the
// box, and every store still holds, chooses, renames and deletes the whole name.
TEST_F(ProfileTest, AMegabyteNameIsShownCutAndKeptWhole)
{
    // Starts with "Zed", then cycles the alphabet until the name reaches 1 << 20 = 1,048,576
    // bytes.
    std::string big = "Zed";
    for (int i = 0; big.size() < (1u << 20); ++i)
        big += static_cast<char>('a' + i % 26);
    // `other` differs from `big` only in its first three characters. Each row must show its own
    // start for the two to be told apart.
    const std::string other = "Quo" + big.substr(3);
    // Both names go into all three stores, so choosing, renaming and deleting can be checked in
    // each one.
    for (const std::string& n : {big, other})
    {
        Profiles::instance()->addProfile(n.c_str());
        LevelProgress::instance()->addProfile(n.c_str());
        totals->addProfile(n.c_str());
    }
    activeProfile(big);
    change->loadPlayerButtons();
    change->setSelectedToActive();
    ASSERT_EQ(change->getNumRows(), 2);
    auto rowText = [this](int i) {
        return std::string(
            static_cast<PlayerNameButton*>(change->getList()->getButton(i))->getText().c_str());
    };
    EXPECT_TRUE(fbtest::showsName(rowText(0), big)) << rowText(0);
    EXPECT_TRUE(fbtest::showsName(rowText(1), other)) << rowText(1);
    // The row shows a short cut, under 68 bytes, although the selected name below is the whole
    // megabyte.
    EXPECT_LT(rowText(0).size(), 68u);
    EXPECT_EQ(std::string(change->getSelectedName().c_str()), big);

    // Renaming opens the box with what of the name fits it; OK on it unchanged leaves the name
    // whole, and an edit replaces the whole name with the box's text.
    openEntry(EnterNameWindow::kRename, big);
    // The rename box holds the longest start of the name that fits. The two textFitsBox checks
    // bound it from both sides: `kept` fits, and `kept` plus one more character does not.
    const std::string kept = entry->getNameInput()->getText().c_str();
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), 40u);
    EXPECT_EQ(big.compare(0, kept.size(), kept), 0);
    EXPECT_TRUE(entry->getNameInput()->textFitsBox(kept.c_str()));
    EXPECT_FALSE(entry->getNameInput()->textFitsBox(big.substr(0, kept.size() + 1).c_str()));
    // OK with the box untouched leaves the whole megabyte name in place and active.
    entry->okAction();
    EXPECT_TRUE(Profiles::instance()->profileExists(big.c_str()));
    EXPECT_EQ(std::string(Profiles::instance()->getActiveProfile().c_str()), big);
    openEntry(EnterNameWindow::kRename, big);
    // One backspace makes an edit. The name becomes the box's text less its last character, and
    // the unseen rest of the name is dropped.
    type("\b");
    entry->okAction();
    const std::string renamed = kept.substr(0, kept.size() - 1);
    EXPECT_FALSE(Profiles::instance()->profileExists(big.c_str()));
    EXPECT_EQ(std::string(Profiles::instance()->getActiveProfile().c_str()), renamed);
    EXPECT_NE(LevelProgress::instance()->getActiveProfile(), nullptr);
    EXPECT_EQ(std::string(LevelProgress::instance()->getActiveProfile()->getName().c_str()), renamed);

    // Deleting the other asks with its first characters and removes the whole name.
    change->getList()->setSelectedIndex(1);
    del->setPlayerName(change->getSelectedName());
    // The question is cut as well. Dropping its final "?" leaves a text that must show the start
    // of "Are you sure you want to delete " + other.
    const std::string asked = question();
    const std::string ask = "Are you sure you want to delete ";
    ASSERT_GT(asked.size(), ask.size() + 1);
    EXPECT_TRUE(fbtest::showsName(asked.substr(0, asked.size() - 1), ask + other)) << asked;
    const std::string tip = del->getYesButton()->getTooltipText().c_str();
    EXPECT_TRUE(fbtest::showsName(tip.substr(0, tip.size() - 1), "Permanently delete " + other)) << tip;
    del->buttonReleased(del->getYesButton());
    EXPECT_FALSE(Profiles::instance()->profileExists(other.c_str()));
    EXPECT_EQ(names(), std::vector<std::string>{renamed});
    // The delete also reaches the totals store: no entry there keeps the deleted name.
    for (int i = 0; i < totals->getNumProfiles(); ++i)
        EXPECT_NE(std::string(totals->getProfile(i)->getName().c_str()), other);
}

// The player list, the rename box, the delete question and its tooltip show a name as the
// characters it holds: one line each (two for the question, which wraps in its box), in the
// font's own size and colour, at the font's size inside the room each has (the row inside its
// frame, the question inside its box, the tooltip inside the screen), cut with "..." when the
// name is too wide for it. The rename box holds the name's longest start that fits it.
TEST_F(ProfileTest, TheProfileScreensShowANameAsItsCharacters)
{
    // Checks the list, delete question, tooltip and rename box against each hostile name. The
    // font's line height bounds how many question lines fit in its box.
    WGUI::Font* font = change->getFont();
    const int lineHeight = font->getHeightPix();
    for (const fbtest::HostileName& c : fbtest::hostileNames())
    {
        SCOPED_TRACE(c.what);
        // Removes every profile, so the hostile name is the only row, row 0.
        for (Profiles* p = Profiles::instance(); !p->getNames().empty();)
            p->removeProfile(p->getNames().front());
        // The str is built from the bytes and their count together, so it holds all of c.name. The
        // selected-name check below compares the full string.
        Profiles::instance()->addProfile(str(c.name.c_str(), static_cast<unsigned>(c.name.size())));
        change->loadPlayerButtons();
        auto* row = static_cast<PlayerNameButton*>(change->getList()->getButton(0));
        const fbtest::ShownText inRow = fbtest::shownText(font, row->getText());
        EXPECT_EQ(inRow.lines, 1);
        EXPECT_TRUE(inRow.ownStyle);
        EXPECT_TRUE(fbtest::showsName(inRow.text, c.shown)) << inRow.text;
        // The row's text, cut or not, is no wider in pixels than the room the row has.
        EXPECT_LE(font->getStringWidth(row->getText()), row->getRoom());
        EXPECT_EQ(std::string(change->getSelectedName().c_str()), c.name);

        del->setPlayerName(change->getSelectedName());
        WGUI::TextBox* q = del->getQuestion();
        const fbtest::ShownText asked = fbtest::shownText(font, q->getText(), q->getPixWidth());
        EXPECT_GE(asked.lines, 1);
        EXPECT_LE(asked.lines, 2);
        // One or two lines of the question must fit the box's height at the font's line height.
        EXPECT_LE(asked.lines * lineHeight, q->getPixHeight());
        EXPECT_TRUE(asked.ownStyle);
        std::string oneLine = asked.text;
        std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
        const std::string ask = "Are you sure you want to delete ";
        EXPECT_GT(oneLine.size(), ask.size() + 1);
        EXPECT_EQ(oneLine.back(), '?');
        EXPECT_TRUE(fbtest::showsName(oneLine.substr(0, oneLine.size() - 1), ask + c.shown)) << oneLine;
        const str tip = del->getYesButton()->getTooltipText();
        const fbtest::ShownText told = fbtest::shownText(font, tip);
        EXPECT_EQ(told.lines, 1);
        EXPECT_TRUE(told.ownStyle);
        EXPECT_EQ(told.text.back(), '.');
        EXPECT_TRUE(
            fbtest::showsName(told.text.substr(0, told.text.size() - 1), "Permanently delete " + c.shown))
            << told.text;
        // The tooltip is one line and fits the room a tooltip is given on screen.
        EXPECT_LE(font->getStringWidth(tip), WGUI::Tooltip::getRoom());

        openEntry(EnterNameWindow::kRename, c.name);
        const std::string held = entry->getNameInput()->getText().c_str();
        // The box holds a start of the name that fits it, while getEnteredName still gives the
        // whole name.
        EXPECT_EQ(c.name.compare(0, held.size(), held), 0);
        EXPECT_TRUE(entry->getNameInput()->textFitsBox(held.c_str()));
        EXPECT_EQ(std::string(entry->getEnteredName().c_str()), c.name);
        // Cancel, then 25 frames for the fade, before the next name reopens the entry.
        entry->cancelAction();
        frames(25);
    }
}

// The rename box holds what of a name fits it. A rename the player did not change, however OK
// is given (the button, Enter), leaves the name whole, where its progress and totals stay; so
// does an edit taken back, or moving the caret. Only an edit renames, keeping what the box
// cannot take (characters it refuses). The box's cut text may be another player's name: only
// an edit to it is a duplicate.
TEST_F(ProfileTest, ARenameThePlayerDidNotChangeKeepsTheWholeName)
{
    // 203 characters: "Zed" and 200 'k's, too many for the box to show whole.
    const std::string longName = "Zed" + std::string(200, 'k');
    // Holds characters the name box refuses, so an untouched rename box holds less than the name.
    const std::string refused = "Zo\xC3\xAB Li-Ma";
    WGUI::WEvent enter;
    enter.type = WGUI::WEvent::kKeyDown;
    enter.key = WGUI::Input::kEnter;
    // Left and right are copies of the Enter key-down with only the key changed.
    WGUI::WEvent left = enter;
    left.key = WGUI::Input::kLeft;
    WGUI::WEvent right = enter;
    right.key = WGUI::Input::kRight;
    struct Case
    {
        const char* what;
        std::string name;
        // Each case says how OK is given (`byEnter`), what name should follow, and whether the
        // box's cut text is first added as another player.
        std::function<void()> edit;  // what the player does in the box
        bool byEnter;
        std::string renamedTo;  // "" when the name stays; "cut" the box's text
        bool cutIsAnotherPlayer;
    } cases[] = {
        {"OK on it untouched", longName, [] {}, false, "", false},
        {"Enter on it untouched", longName, [] {}, true, "", false},
        {"an edit in the middle taken back", longName,
         [&]
         {
             // Left moves the caret one place back. The backspace then erases the 'k' before it,
             // and typing 'k' restores the same text.
             entry->messageCallback(left);
             type("\bk");
         },
         false, "", false},
        {"a character removed and typed again", longName, [this] { type("\bk"); }, false, "", false},
        {"the caret moved", longName,
         [&]
         {
             entry->messageCallback(left);
             entry->messageCallback(right);
         },
         true, "", false},
        {"the cut text another player's name", longName, [] {}, false, "", true},
        {"a character removed", longName, [this] { type("\b"); }, false, "cut-1", false},
        {"refused characters untouched", refused, [] {}, false, "", false},
        {"refused characters edited", refused, [this] { type("2"); }, true, refused + "2", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both stores are emptied so the case's name is the only profile, and the first name
        // checked below is the renamed one.
        for (Profiles* p = Profiles::instance(); !p->getNames().empty();)
            p->removeProfile(p->getNames().front());
        while (LevelProgress::instance()->getNumProfiles() > 0)
            LevelProgress::instance()->removeProfile(LevelProgress::instance()->getProfile(0)->getName());
        activeProfile(c.name);
        // A progress entry under the old name. After the OK it must still be found under the name
        // that results.
        LevelProgress::instance()->setProgressVars(LevelMode::kCasual, "lvl1.xml", true, 50);
        openEntry(EnterNameWindow::kRename, c.name);
        const std::string cut = entry->getNameInput()->getText().c_str();
        // Adds the box's cut text as a player. The untouched OK below must still not count it as a
        // duplicate.
        if (c.cutIsAnotherPlayer)
        {
            ASSERT_NE(cut, c.name);
            Profiles::instance()->addProfile(cut.c_str());
        }
        c.edit();
        if (c.byEnter)
            entry->messageCallback(enter);
        else
            entry->okAction();
        // Example for "a character removed": if the box held "Zedkk…k", the name wanted is that
        // text less its last 'k'.
        const std::string want = c.renamedTo.empty()      ? c.name
                                 : c.renamedTo == "cut-1" ? cut.substr(0, cut.size() - 1)
                                                          : c.renamedTo;
        EXPECT_FALSE(entry->getDuplicateLabel()->isVisible());
        EXPECT_FALSE(entry->isAlwaysActive()) << "the dialog stays";
        EXPECT_EQ(std::string(Profiles::instance()->getActiveProfile().c_str()), want);
        EXPECT_EQ(Profiles::instance()->getNames().front(), str(want.c_str()));
        ASSERT_NE(LevelProgress::instance()->getActiveProfile(), nullptr);
        EXPECT_EQ(std::string(LevelProgress::instance()->getActiveProfile()->getName().c_str()), want);
        bool completed = false;
        int time = 0;
        // The progress set before the rename is still found for the active profile.
        EXPECT_TRUE(
            LevelProgress::instance()->getProgressVars(LevelMode::kCasual, "lvl1.xml", completed, time))
            << "the progress stayed behind";
        frames(25);
    }

    // An edit to another player's name is a duplicate.
    Profiles::instance()->addProfile("Bob");
    openEntry(EnterNameWindow::kRename, "Bobby");
    // Two backspaces turn "Bobby" into "Bob", an existing name, so the rename is refused as a
    // duplicate.
    type("\b\b");
    entry->okAction();
    EXPECT_TRUE(entry->getDuplicateLabel()->isVisible());
}

TEST_F(ProfileTest, DeletingTheActiveProfileClearsItAndNoKeepsIt)
{
    activeProfile("Ann");
    change->loadPlayerButtons();
    del->setPlayerName("Ann");
    // No keeps the player and gives input back to the change-player list.
    del->buttonReleased(del->getNoButton());
    EXPECT_TRUE(Profiles::instance()->profileExists("Ann"));
    EXPECT_TRUE(change->isAlwaysActive());
    // Yes on the active player leaves no active profile and removes the name from the totals store
    // and Profiles.
    del->buttonReleased(del->getYesButton());
    EXPECT_FALSE(Profiles::instance()->hasActiveProfile());
    for (int i = 0; i < totals->getNumProfiles(); ++i)
        EXPECT_NE(totals->getProfile(i)->getName(), str("Ann"));
    EXPECT_FALSE(Profiles::instance()->profileExists("Ann"));
}

// Exactly one row of the list shows the selection frame, the selected one, however it was chosen:
// the list rebuilt and set to the active profile, a new player added (selected at the end), a
// rename, a click on another row.
TEST_F(ProfileTest, ExactlyTheSelectedRowShowsTheSelectionFrame)
{
    change->setVisible(true);
    change->setAlwaysActive(true);
    // The rows drawn with the selection frame, found as the buttons in the kDown state.
    auto framed = [this]
    {
        std::vector<int> rows;
        for (int i = 0; i < change->getList()->getTotalButtons(); ++i)
            if (change->getList()->getButton(i)->getState() == WGUI::Button::kDown)
                rows.push_back(i);
        return rows;
    };
    // Checks once at once and again two frames later, so a frame update that changed the drawn
    // state would be caught.
    auto expectOnlySelected = [&](const char* when)
    {
        EXPECT_EQ(framed(), std::vector<int>{change->getSelectedIndex()}) << when;
        frames(2);
        EXPECT_EQ(framed(), std::vector<int>{change->getSelectedIndex()}) << when << ", frames later";
    };
    for (const char* n : {"A", "B", "C"})
        Profiles::instance()->addProfile(n);
    Profiles::instance()->setActiveProfile("B");
    change->loadPlayerButtons();
    expectOnlySelected("list loaded");
    // Loading selects row 0; setSelectedToActive moves the frame to "B".
    change->setSelectedToActive();
    EXPECT_EQ(change->getSelectedName(), str("B"));
    expectOnlySelected("set to the active profile");

    openEntry(EnterNameWindow::kNewProfile, "");
    type("Dee");
    entry->okAction();
    EXPECT_EQ(change->getSelectedName(), str("Dee"));
    expectOnlySelected("new player");

    openEntry(EnterNameWindow::kRename, "A");
    entry->getNameInput()->setText("Al");
    entry->okAction();
    expectOnlySelected("renamed");

    // After the rename, "Al" is still row 0, so clicking row 0 selects it.
    change->getList()->buttonReleased(change->getList()->getButton(0));
    EXPECT_EQ(change->getSelectedName(), str("Al"));
    expectOnlySelected("clicked");
}

TEST_F(ProfileTest, SelectedToActiveFindsTheActiveName)
{
    for (const char* n : {"A", "B", "C"})
        Profiles::instance()->addProfile(n);
    Profiles::instance()->setActiveProfile("B");
    change->loadPlayerButtons();
    // Loading the list selects row 0, not the active profile. Only setSelectedToActive moves it.
    EXPECT_EQ(change->getSelectedIndex(), 0);
    change->setSelectedToActive();
    EXPECT_EQ(change->getSelectedName(), str("B"));
    // An active name not in the list leaves the selection where it was.
    Profiles::instance()->setActiveProfile("nobody");
    change->setSelectedToActive();
    EXPECT_EQ(change->getSelectedName(), str("B"));
}

}  // namespace

namespace
{

// Fills the change-player list past one page and drives it with mouse events through the Manager,
// checking which rows are shown and where they lie.
class ChangePlayerScrollTest : public ProfileTest
{
protected:
    // Fifteen players, shown at once without a fade, then two frames so layout and visibility
    // settle.
    void show15()
    {
        for (int i = 0; i < 15; ++i)
            Profiles::instance()->addProfile(("P" + std::to_string(i)).c_str());
        change->loadPlayerButtons();
        change->setTransition(nullptr);
        change->setVisible(true);
        change->setAlwaysActive(true);
        frames(2);
    }
    // Clicks the window's centre. The move, press and release each go through the Manager, with a
    // frame after each, as a real click would.
    void click(WGUI::Window* w)
    {
        const int x = (w->getLeft() + w->getRight()) / 2, y = (w->getTop() + w->getBottom()) / 2;
        WGUI::Manager* m = WGUI::Manager::instance();
        TEvent move(TEvent::kMouseMoved, 0, x, y, 0);
        m->handleEvent(move);
        frames(1);
        TEvent down(TEvent::kLeftDown, 0, x, y, 0);
        m->handleEvent(down);
        frames(1);
        TEvent up(TEvent::kLeftUp, 0, x, y, 0);
        m->handleEvent(up);
        frames(1);
    }
    // Strict comparisons: rectangles that only share an edge do not overlap.
    static bool overlaps(const WGUI::Window* a, const WGUI::Window* b)
    {
        return a->getLeft() < b->getRight() && b->getLeft() < a->getRight() && a->getTop() < b->getBottom() &&
               b->getTop() < a->getBottom();
    }
    // Every shown row lies inside the dialog and clear of its buttons; the shown rows.
    std::vector<int> checkShownRows()
    {
        // Hidden rows are skipped, and each shown row must lie within the dialog's top and bottom
        // and clear of all four buttons.
        std::vector<int> shown;
        for (int i = 0; i < change->getNumRows(); ++i)
        {
            WGUI::Button* row = change->getList()->getButton(i);
            if (!row->isVisible())
                continue;
            shown.push_back(i);
            EXPECT_GE(row->getTop(), change->getTop()) << i;
            EXPECT_LE(row->getBottom(), change->getBottom()) << i;
            for (WGUI::Window* b : {static_cast<WGUI::Window*>(change->getEditButton()),
                                    static_cast<WGUI::Window*>(change->getDeleteButton()),
                                    static_cast<WGUI::Window*>(change->getNewButton()),
                                    static_cast<WGUI::Window*>(change->getOkButton())})
                EXPECT_FALSE(overlaps(row, b)) << "row " << i << " lies under a button";
        }
        return shown;
    }
};

TEST_F(ChangePlayerScrollTest, FifteenProfilesScrollAndTheLastCanBeChosen)
{
    show15();
    std::vector<int> shown = checkShownRows();
    // The first page shows eight rows, 0 to 7, with both scroll arrows visible.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(change->getScrollUpButton()->isVisible());
    EXPECT_TRUE(change->getScrollDownButton()->isVisible());

    // The wheel scrolls a row a notch, no further than the last page.
    for (int i = 0; i < 20; ++i)
    {
        WGUI::WEvent wheel;
        wheel.type = WGUI::WEvent::kWheelDown;
        change->messageCallback(wheel);
    }
    frames(1);
    shown = checkShownRows();
    EXPECT_EQ(shown, (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14}));

    // The last profile is clicked, chosen and made active.
    click(change->getList()->getButton(14));
    EXPECT_EQ(change->getSelectedName(), str("P14"));
    // OK makes the clicked player active and closes the dialog, so the dialog is shown again below
    // before the arrow is tried.
    click(change->getOkButton());
    EXPECT_EQ(Profiles::instance()->getActiveProfile(), str("P14"));

    // The up arrow scrolls back.
    change->setTransition(nullptr);
    change->setVisible(true);
    change->setAlwaysActive(true);
    frames(1);
    click(change->getScrollUpButton());
    // The up arrow moves back one row, from first row 7 to 6.
    EXPECT_EQ(change->getFirstVisibleRow(), 6);
}

TEST_F(ChangePlayerScrollTest, TheSelectedProfileIsScrolledIntoView)
{
    for (int i = 0; i < 15; ++i)
        Profiles::instance()->addProfile(("P" + std::to_string(i)).c_str());
    Profiles::instance()->setActiveProfile("P12");
    change->loadPlayerButtons();
    change->setSelectedToActive();
    frames(1);
    // Choosing the active player scrolls its row 12 into view.
    EXPECT_TRUE(change->getList()->getButton(12)->isVisible());
    change->setSelectedToEnd();
    EXPECT_TRUE(change->getList()->getButton(14)->isVisible());
    change->scrollTo(0);
    EXPECT_FALSE(change->getList()->getButton(14)->isVisible());
    // Few profiles: no arrows, every row shown.
    for (int i = 14; i >= 3; --i)
        Profiles::instance()->removeProfile(("P" + std::to_string(i)).c_str());
    change->loadPlayerButtons();
    change->setTransition(nullptr);
    change->setVisible(true);
    change->setAlwaysActive(true);
    frames(2);
    EXPECT_EQ(checkShownRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(change->getScrollUpButton()->isVisible());
}

// Every save these screens make, with the disk full: the files in the order tried, and a report
// of each lost one that names the cause.
TEST_F(ProfileTest, TheScreensSaveInTheirOrderAndReportALostSave)
{
    using Names = std::vector<std::string>;
    // The three store files, in the order the screens save them.
    const Names three = {"levelprogress.xml", "eatenentities.xml", "profiles.xml"};
    // Each case is an action, the files its save tries in order, and the store names its failure
    // reports give, in the same order.
    const struct
    {
        const char* what;
        std::function<void()> act;
        Names files;
        Names lost;
    } cases[] = {
        {"change player ok",
         [this]
         {
             change->loadPlayerButtons();
             change->setSelectedToActive();
             change->setVisible(true);
             change->buttonReleased(change->getOkButton());
         },
         three,
         {"level progress", "eaten totals", "profiles"}},
        {"new name entered",
         [this]
         {
             // The kOptions entry saves the three stores on OK, like the change-player OK.
             openEntry(EnterNameWindow::kOptions, "");
             type("Zed");
             entry->okAction();
         },
         three,
         {"level progress", "eaten totals", "profiles"}},
        {"options closed", [this] { options->saveOptions(); }, {"options.xml"}, {"options"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        activeProfile("Ann");
        // While `failing` exists, saves fail with the disk full (ENOSPC, as the expected cause
        // shows) and are noted in its files and reports.
        servicestest::FailingSaves failing;
        c.act();
        EXPECT_EQ(failing.files(), c.files);
        Names lost;
        for (const std::string& line : failing.reports())
        {
            // "The <what> could not be saved: <cause> (writing <file>)"
            const std::string tail = " could not be saved: " + std::string(strerror(ENOSPC)) + " (writing ";
            const size_t at = line.find(tail);
            ASSERT_NE(at, std::string::npos) << line;
            ASSERT_EQ(line.compare(0, 4, "The "), 0) << line;
            // Takes the part between "The " and the tail, e.g. "eaten totals" from "The eaten
            // totals could not be saved: …".
            lost.push_back(line.substr(4, at - 4));
        }
        EXPECT_EQ(lost, c.lost);
        // The change-player OK hands input to the main menu, so it is reset before the next case.
        menu->setAlwaysActive(false);
    }
}

}  // namespace
