// The profile screens: change player, the name entry with its codes, and the delete confirmation.
#include "profilewindows.h"

#include <memory>

#include "frontendutil.h"
#include "playernamebutton.h"
#include "playscreenaccess.h"
#include "services/eatenentities.h"
#include "services/levelprogress.h"
#include "services/navigation.h"
#include "services/profiles.h"
#include "services/saves.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_transition.h"

namespace Game
{

using Frontend::place;
using WGUI::Transition;
using WGUI::Window;

namespace
{

// Each profile dialog is sized in pixels rather than virtual coordinates and centred on both axes.
// It is kept from staying active and from rising to the top when the mouse moves.
void setUpDialog(WGUI::FancyWindow* w, const char* name, int width, int height)
{
    w->setName(name);
    w->setUseVirtCoordPos(false, false);
    w->setUseVirtCoordDim(false, false);
    w->setPixWidth(width);
    w->setPixHeight(height);
    w->setAlign(Window::kAlignCenter, Window::kAlignCenter);
    w->setAlwaysActive(false);
    w->setMouseMoveToTop(false);
}

// Builds a button 30 pixels high. Its caption, and its tooltip when tip is given, come from the
// text table by key. It is offset by x and y from the h and v alignments and reports to l. The
// caller still adds it with addWindow.
std::unique_ptr<WGUI::TextButton> button(WGUI::Listener* l, const char* key, const char* tip, int x, int y,
                                         int h, int v, int width)
{
    auto b = std::make_unique<WGUI::TextButton>();
    b->setText(screens::text(key));
    if (tip)
        b->setTooltip(true, screens::text(tip));
    place(b.get(), x, y, h, v, width, 30);
    b->setListener(l);
    return b;
}

// The change-player rows: the first row's top and a row's height.
const int kRowTop = 30;
// For example, the row shown third sits 30 + 2 * 30 = 90 pixels below the window's top.
const int kRowHeight = 30;

// The delete question: the dialog's size, the buttons' height and distance from its bottom,
// and the question's top and distance from the sides.
const int kDeleteWidth = 400;
const int kDeleteHeight = 150;
const int kButtonHeight = 30;
const int kButtonBottom = 30;
const int kQuestionTop = 40;
const int kQuestionMargin = 30;

// Markup whose lines are centred.
str centred(const str& markup)
{
    return str("<center>") + markup;
}

// The change-player screen, which the name entry and delete dialogs refresh and return to.
ChangePlayerWindow* changePlayer()
{
    return screenOf<ChangePlayerWindow>();
}

}  // namespace

// ---- ChangePlayerWindow ------------------------------------------------------------------------

ChangePlayerWindow::ChangePlayerWindow(PlayScreenAccess& play)
    : WGUI::FancyWindow(true, screens::text("changeplayertitle")), play(play)
{
    setUpDialog(this, screenName(kScreen), 300, 400);

    list = std::make_unique<WGUI::ToggleButtonGroup>();
    // The list is as large as the 300 by 400 dialog, so the rows it places are positioned relative
    // to the dialog.
    place(list.get(), 0, 0, kAlignLeft, kAlignTop, 300, 400);
    addWindow(list.get());

    // The buttons form two rows: edit and delete sit 80 pixels above the bottom, new player and ok
    // sit 30 above it, each 110 wide at the left and right edges.
    editName = button(this, "editname", "editnametip", 30, 80, kAlignLeft, kAlignBottom, 110);
    deletePlayer = button(this, "deleteplayer", "deleteplayertip", 30, 80, kAlignRight, kAlignBottom, 110);
    newPlayer = button(this, "newplayer", "newplayertip", 30, 30, kAlignLeft, kAlignBottom, 110);
    ok = button(this, "ok", "mainmenutip", 30, 30, kAlignRight, kAlignBottom, 110);
    // In front of the list, which covers the whole window.
    for (WGUI::TextButton* b : {editName.get(), deletePlayer.get(), newPlayer.get(), ok.get()})
    {
        b->setAlwaysOnTop(true);
        addWindow(b);
    }

    // Arrows beside the rows, shown when there are more rows than room.
    WGUI::ImageMap* arrows = WGUI::ImageMaps::get("arrows");
    scrollUp = std::make_unique<WGUI::GraphicButton>();
    scrollUp->setGraphic(arrows, 0, 1, 0, 0);
    scrollDown = std::make_unique<WGUI::GraphicButton>();
    scrollDown->setGraphic(arrows, 2, 3, 2, 2);
    for (WGUI::GraphicButton* b : {scrollUp.get(), scrollDown.get()})
    {
        b->setUseVirtCoordPos(false, false);
        b->setUseVirtCoordDim(false, false);
        // This 16 by 16 size is used only when the "arrows" image map is missing. Otherwise the
        // cell is chosen first, so the width and height read belong to that arrow.
        int w = 16, h = 16;
        if (arrows)
        {
            arrows->setCell(b == scrollUp.get() ? 0 : 2);
            w = arrows->getCellWidth();
            h = arrows->getCellHeight();
        }
        b->setPixWidth(w);
        b->setPixHeight(h);
        b->setAlwaysOnTop(true);
        b->setListener(this);
        // The arrows start hidden; layoutRows shows them once there are more rows than
        // kVisibleRows.
        b->setVisible(false);
        addWindow(b);
    }
    // The rows are 200 wide and centred in 300, so they span 50 to 250, and the arrows sit just
    // right of them at 262. The down arrow's bottom lines up with the bottom of the last row in
    // view.
    place(scrollUp.get(), 262, kRowTop, kAlignLeft, kAlignTop);
    place(scrollDown.get(), 262, kRowTop + kVisibleRows * kRowHeight - scrollDown->getPixHeight(), kAlignLeft,
          kAlignTop);
}

ChangePlayerWindow::~ChangePlayerWindow()
{
    // The arrows leave the window before anything is deleted; the members then go last declared first.
    removeWindow(scrollUp.get());
    removeWindow(scrollDown.get());
}

str ChangePlayerWindow::getSelectedName() const
{
    // An index outside names, such as -1 with nothing selected, gives an empty name. The ok button
    // treats an empty name as "do nothing".
    const int i = list->getSelectedIndex();
    if (i < 0 || i >= static_cast<int>(names.size()))
        return str("");
    return names[static_cast<size_t>(i)];
}

void ChangePlayerWindow::addButton(str name)
{
    auto b = std::make_unique<PlayerNameButton>();
    // The new row is first placed below all existing rows. layoutRows then moves every row to its
    // scrolled place.
    place(b.get(), 0, kRowTop + kRowHeight * list->getTotalButtons(), kAlignCenter, kAlignTop, 200,
          kRowHeight);
    // At the row's full size: a name too wide for it is cut.
    WGUI::Font* font = b->getFont();
    // Row width 200 minus the 3-pixel inset on each side leaves 194 pixels. Without a font every
    // name counts as fitting and is kept whole.
    const int room = b->getRoom();
    b->setText(
        Frontend::fittedName(name, [&](const str& s) { return !font || font->getStringWidth(s) <= room; }));
    // names keeps the full name at the same index as its button, while the button shows only the
    // fitted text. Selection and every profile action therefore use the full name.
    names.push_back(name);
    list->addButton(std::move(b));
    layoutRows();
}

void ChangePlayerWindow::layoutRows()
{
    const int n = list->getTotalButtons();
    for (int i = 0; i < n; ++i)
    {
        WGUI::Button* b = list->getButton(i);
        // With firstRow 2, button 2 is shown at row 0 (top 30). Button 1 gets row -1 and is
        // hidden.
        const int row = i - firstRow;
        // Rows scrolled out of the room are hidden, so they can neither be seen nor clicked.
        b->setVisible(row >= 0 && row < kVisibleRows);
        b->setPixAlPos(0, kRowTop + kRowHeight * row);
    }
    const bool scrolls = n > kVisibleRows;
    scrollUp->setVisible(scrolls);
    scrollDown->setVisible(scrolls);
}

void ChangePlayerWindow::scrollTo(int first)
{
    // last is negative when there are fewer rows than room. For 3 rows and a room of 5, last is
    // -2, and the next check lifts first to 0.
    const int last = list->getTotalButtons() - kVisibleRows;
    if (first > last)
        first = last;
    if (first < 0)
        first = 0;
    firstRow = first;
    layoutRows();
}

void ChangePlayerWindow::makeRowVisible(int i)
{
    if (i < 0 || i >= list->getTotalButtons())
        return;
    // Scrolls as little as possible. A row above the view becomes the first row; a row below
    // becomes the last, at first = i - kVisibleRows + 1. A row already in view only re-clamps
    // firstRow, which matters after rows were removed.
    if (i < firstRow)
        scrollTo(i);
    else if (i >= firstRow + kVisibleRows)
        scrollTo(i - kVisibleRows + 1);
    else
        scrollTo(firstRow);
}

void ChangePlayerWindow::buttonRepeat(WGUI::Button* b)
{
    // Each repeat moves one row; scrollTo stops it at either end.
    if (b == scrollUp.get())
        scrollTo(firstRow - 1);
    else if (b == scrollDown.get())
        scrollTo(firstRow + 1);
}

void ChangePlayerWindow::messageCallback(WGUI::WEvent& e)
{
    // The wheel scrolls one row, and the event still goes on to the base window.
    if (e.type == WGUI::WEvent::kWheelUp)
        scrollTo(firstRow - 1);
    else if (e.type == WGUI::WEvent::kWheelDown)
        scrollTo(firstRow + 1);
    WGUI::FancyWindow::messageCallback(e);
}

void ChangePlayerWindow::select(int i)
{
    list->setSelectedIndex(i);
    // The group only ever presses the selected row down, so the one selected before would
    // keep its frame: every other row comes up here.
    for (int row = 0; row < list->getTotalButtons(); ++row)
        list->getButton(row)->setState(row == i ? WGUI::Button::kDown : WGUI::Button::kUp);
}

void ChangePlayerWindow::setSelectedToEnd()
{
    // An empty list keeps its selection. makeRowVisible then ignores the out-of-range index.
    if (list->getTotalButtons() > 0)
        select(list->getTotalButtons() - 1);
    makeRowVisible(list->getSelectedIndex());
}

void ChangePlayerWindow::setSelectedToActive()
{
    // Names are compared in full. If none matches the active profile, the selection and scroll
    // stay as they were.
    const str& active = Profiles::instance()->getActiveProfile();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == active)
        {
            select(static_cast<int>(i));
            makeRowVisible(static_cast<int>(i));
            return;
        }
    }
}

void ChangePlayerWindow::checkEmptyPlayerList()
{
    // With no profiles only new player stays, since editing, deleting and confirming all need a
    // selected name.
    const bool any = list->getTotalButtons() > 0;
    editName->setVisible(any);
    deletePlayer->setVisible(any);
    ok->setVisible(any);
    newPlayer->setVisible(true);
}

void ChangePlayerWindow::loadPlayerButtons()
{
    // The index is read before clear. If it is still in range (after a rename) the same row is
    // selected. If it is past the end (after deleting the last row) the new last row is selected.
    // If nothing was selected, select resets every row's frame to match the group.
    const int remembered = list->getSelectedIndex();
    list->clear();
    names.clear();
    for (const str& name : Profiles::instance()->getNames())
        addButton(name);
    if (remembered >= 0 && remembered < list->getTotalButtons())
        select(remembered);
    else if (remembered >= 0)
        setSelectedToEnd();
    else
        select(list->getSelectedIndex());
    // The same rows stay in view where they can; the selection always is.
    scrollTo(firstRow);
    makeRowVisible(list->getSelectedIndex());
    checkEmptyPlayerList();
}

void ChangePlayerWindow::updateSelf()
{
    WGUI::Manager::instance()->setFillBack();
    WGUI::FancyWindow::updateSelf();
}

void ChangePlayerWindow::buttonReleased(WGUI::Button* b)
{
    // Releasing an arrow also moves one row, like a repeat.
    if (b == scrollUp.get() || b == scrollDown.get())
    {
        buttonRepeat(b);
        return;
    }
    // The name is read once, before any dialog opens, so the dialog gets the full name of the row
    // selected at the click.
    const str name = getSelectedName();
    if (b == editName.get() || b == newPlayer.get())
    {
        // If the dialog cannot be opened, the button does nothing.
        EnterNameWindow* entry = Game::openDialog<EnterNameWindow>(
            makeTransition(Transition::kSlideIn, Transition::kOpacityIn, 90, 0.3), this);
        if (!entry)
            return;
        if (b == editName.get())
        {
            entry->setFromButton(EnterNameWindow::kRename);
            // The original name is stored before the text is set, so okAction can let an unchanged
            // rename pass its duplicate check.
            entry->setEditingName(name);
            entry->setPlayerName(name);
        }
        else
        {
            entry->setFromButton(EnterNameWindow::kNewProfile);
            entry->setPlayerName(str(""));
        }
    }
    else if (b == deletePlayer.get())
    {
        DeletePlayerWindow* del = Game::openDialog<DeletePlayerWindow>(
            makeTransition(Transition::kSlideIn, Transition::kOpacityIn, 90, 0.3), this);
        if (!del)
            return;
        del->setPlayerName(name);
    }
    else if (b == ok.get())
    {
        // With nothing selected, ok does nothing.
        if (name.empty())
            return;
        // The chosen profile is activated and saved before this screen fades out and the main menu
        // fades in.
        services::activateAndSaveProfile(name, screens::totals(play));
        leaveScreen(this, makeTransition(Transition::kOpacityOut, 0, 0, 0.5));
        bringToFront(goToScreen(Screen::kMainMenu, makeTransition(Transition::kOpacityIn, 0, 90, 0.5)));
    }
}

// ---- EnterNameWindow ---------------------------------------------------------------------------

EnterNameWindow::EnterNameWindow(PlayScreenAccess& play) : WGUI::FancyWindow(false), play(play)
{
    setUpDialog(this, screenName(kScreen), 280, 160);

    ok = button(this, "ok", nullptr, 30, 30, kAlignLeft, kAlignBottom, 100);
    // ok stays hidden until updateSelf finds text in the input.
    ok->setVisible(false);
    addWindow(ok.get());
    cancel = button(this, "cancel", nullptr, 30, 30, kAlignRight, kAlignBottom, 100);
    addWindow(cancel.get());

    nameInput = std::make_unique<WGUI::TextInput>();
    place(nameInput.get(), 0, 50, kAlignCenter, kAlignTop, 150, 30);
    nameInput->setAlwaysActive(true);
    nameInput->setLettersOrNumbersOnly(true);
    nameInput->setListener(this);
    addWindow(nameInput.get());

    prompt = std::make_unique<WGUI::Label>();
    prompt->setText(screens::text("enternamelabel"));
    place(prompt.get(), 0, 30, kAlignCenter, kAlignTop, 200, 30);
    addWindow(prompt.get());

    duplicate = std::make_unique<WGUI::Label>();
    duplicate->setText(screens::text("namealreadyexists"));
    place(duplicate.get(), 0, 80, kAlignCenter, kAlignTop, 200, 30);
    duplicate->setVisible(false);
    addWindow(duplicate.get());
}

EnterNameWindow::~EnterNameWindow() = default;

void EnterNameWindow::setPlayerName(str name)
{
    nameInput->setText(name);
    nameInput->moveCursorToEnd();
    // Both the name as given and the text the input made of it are kept. An entry left unchanged
    // then yields the name exactly as given, even if the input shows it differently.
    givenName = name;
    givenText = nameInput->getText();
    duplicate->setVisible(false);
}

str EnterNameWindow::getEnteredName() const
{
    const str text = nameInput->getText();
    return text == givenText ? givenName : text;
}

bool EnterNameWindow::okAvailable() const
{
    // Empty text disables both the ok button and Enter.
    return !nameInput->getText().empty();
}

void EnterNameWindow::textChanged(WGUI::TextInput* input)
{
    // Any edit hides the duplicate-name notice until the next try.
    if (input == nameInput.get())
        duplicate->setVisible(false);
}

void EnterNameWindow::messageCallback(WGUI::WEvent& e)
{
    // A name is ASCII letters and digits only; backspace still edits.
    if (e.type == WGUI::WEvent::kChar)
    {
        // Backspace (code 8) passes. A space or '-' returns before the base window sees it, so the
        // input never receives it.
        const unsigned char c = static_cast<unsigned char>(e.code);
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum && c != 8)
            return;
    }
    // Enter confirms before the key reaches the base window.
    if (e.type == WGUI::WEvent::kKeyDown && e.key == WGUI::Input::kEnter && okAvailable())
        okAction();
    WGUI::FancyWindow::messageCallback(e);
}

void EnterNameWindow::buttonReleased(WGUI::Button* b)
{
    if (b == ok.get())
        okAction();
    else if (b == cancel.get())
        cancelAction();
}

void EnterNameWindow::updateSelf()
{
    ok->setVisible(okAvailable());
    WGUI::FancyWindow::updateSelf();
}

void EnterNameWindow::draw()
{
    screens::drawOverlay(getOpacity());
    WGUI::FancyWindow::draw();
}

void EnterNameWindow::addProfile(str name)
{
    Profiles::instance()->addProfile(name);
    LevelProgress::instance()->addProfile(name);
    // Profiles and level progress are always updated. The eaten totals are updated only when a
    // play screen provides them.
    if (TotalEntitiesEaten* totals = screens::totals(play))
        totals->addProfile(name);
}

void EnterNameWindow::setActiveProfile(str name)
{
    services::activateAndSaveProfile(name, screens::totals(play));
}

void EnterNameWindow::changePlayerName(str oldName, str newName)
{
    Profiles::instance()->changePlayerName(oldName, newName);
    LevelProgress::instance()->changePlayerName(oldName, newName);
    if (TotalEntitiesEaten* totals = screens::totals(play))
        totals->changePlayerName(oldName, newName);
}

void EnterNameWindow::closeDialog()
{
    leaveScreen(this, makeTransition(Transition::kOpacityOut, Transition::kSlideOut, 90, 0.3));
}

void EnterNameWindow::okAction()
{
    if (!okAvailable())
        return;
    const str name = getEnteredName();
    // Keeping the same name in a rename is not a duplicate. Any other existing name shows the
    // notice and leaves the dialog open for another try.
    if (Profiles::instance()->profileExists(name) && !(fromButton == kRename && name == editingName))
    {
        duplicate->setVisible(true);
        return;
    }
    // The menu routes: the new profile is added and made active, and for the gallery the active
    // totals are copied to the gallery before moving on.
    if (fromButton >= kPlay && fromButton <= kOptions)
    {
        addProfile(name);
        setActiveProfile(name);
        if (fromButton == kGallery)
            if (TotalEntitiesEaten* totals = screens::totals(play))
                totals->copyActiveToGallery();
        closeDialog();
        // The main menu fades out, and this dialog is put back in front of it.
        bringToFront(leaveScreen(Screen::kMainMenu, makeTransition(Transition::kOpacityOut, 0, 0, 0.5)));
        bringToFront(this);
        // The screen the menu button leads to, in the level mode it stands for.
        struct Route
        {
            Screen target;
            std::optional<LevelMode> mode;
        };
        // The rows run from kPlay to kOptions in that order and are looked up by fromButton. Each
        // gives the target screen and the level mode passed along in the Arrival.
        static const Route kRoutes[] = {{Screen::kLevelSelect, LevelMode::kTimed},
                                        {Screen::kLevelSelect, LevelMode::kCasual},
                                        {Screen::kEndurance, LevelMode::kEndurance},
                                        {Screen::kGallery, std::nullopt},
                                        {Screen::kOptions, std::nullopt}};
        Arrival arrival;
        arrival.from = Screen::kEnterName;
        arrival.sender = this;
        // The gallery and the options get no mode.
        arrival.mode = kRoutes[fromButton].mode;
        goToScreen(kRoutes[fromButton].target,
                   makeTransition(Transition::kFadeFromColour, Transition::kNone, 0, 0.5), arrival);
    }
    else if (fromButton == kNewProfile)
    {
        // The new profile is added, the rows are rebuilt, and the last row is selected and
        // scrolled into view.
        closeDialog();
        addProfile(name);
        if (ChangePlayerWindow* change = changePlayer())
        {
            change->loadPlayerButtons();
            change->setSelectedToEnd();
            returnToScreen(change);
        }
    }
    else if (fromButton == kRename)
    {
        closeDialog();
        // The rename runs in all three stores under the old name. Rebuilding the rows keeps the
        // selected index on the renamed row's position.
        changePlayerName(editingName, name);
        if (ChangePlayerWindow* change = changePlayer())
        {
            change->loadPlayerButtons();
            returnToScreen(change);
        }
    }
}

void EnterNameWindow::cancelAction()
{
    closeDialog();
    // From a menu route, cancel goes back to the main menu; from new player or rename, it goes
    // back to change player.
    returnToScreen(fromButton <= kOptions ? Screen::kMainMenu : Screen::kChangePlayer);
}

// ---- DeletePlayerWindow ------------------------------------------------------------------------

DeletePlayerWindow::DeletePlayerWindow(PlayScreenAccess& play)
    : WGUI::FancyWindow(true, screens::text("deleteplayer")), play(play)
{
    setUpDialog(this, screenName(kScreen), kDeleteWidth, kDeleteHeight);
    // no covers 30 to 130 pixels from the right edge and yes covers 140 to 240, leaving a 10-pixel
    // gap.
    yes = button(this, "yes", "deleteplayeryestip", 140, kButtonBottom, kAlignRight, kAlignBottom, 100);
    addWindow(yes.get());
    no = button(this, "no", "deleteplayernotip", 30, kButtonBottom, kAlignRight, kAlignBottom, 100);
    addWindow(no.get());
    // Lines centred in the room between the title and the buttons, as wide as the buttons'
    // margins leave it: a question about a long name wraps there at its full size.
    question = std::make_unique<WGUI::TextBox>();
    question->setBackColour(1, 1, 1, 0);
    question->setText(centred(screens::text("deleteplayerlabel")));
    // The box is 400 - 2 * 30 = 340 wide and 150 - 30 - 30 - 40 - 2 = 48 high. It runs from 40 to
    // 88, ending 2 pixels above the buttons' top at 90.
    place(question.get(), 0, kQuestionTop, kAlignCenter, kAlignTop, kDeleteWidth - 2 * kQuestionMargin,
          kDeleteHeight - kButtonBottom - kButtonHeight - kQuestionTop - 2);
    addWindow(question.get());
}

DeletePlayerWindow::~DeletePlayerWindow() = default;

void DeletePlayerWindow::setPlayerName(str name)
{
    // The full name is kept for the removal; only the shown text is cut.
    playerName = name;
    // The name is cut to what leaves the question inside its room and the tooltip inside the
    // screen, each at its full size.
    WGUI::Font* font = question->getFont();
    const int width = question->getPixWidth(), height = question->getPixHeight();
    auto ask = [](const str& shown)
    { return centred(str("Are you sure you want to delete ") + shown + "?"); };
    question->setText(ask(Frontend::fittedName(
        name, [&](const str& s) { return !font || font->getWrappedHeight(ask(s), width) <= height; })));
    // The tooltip is measured as one line against the room Tooltip reports.
    const int room = WGUI::Tooltip::getRoom();
    auto tell = [](const str& shown) { return str("Permanently delete ") + shown + "."; };
    yes->setTooltip(true,
                    tell(Frontend::fittedName(name, [&](const str& s)
                                              { return !font || font->getStringWidth(tell(s)) <= room; })));
}

void DeletePlayerWindow::removeProfile(str name)
{
    // The same three stores as when a profile is added, with the totals again touched only when a
    // play screen provides them.
    Profiles::instance()->removeProfile(name);
    LevelProgress::instance()->removeProfile(name);
    if (TotalEntitiesEaten* totals = screens::totals(play))
        totals->removeProfile(name);
}

void DeletePlayerWindow::draw()
{
    screens::drawOverlay(getOpacity());
    WGUI::FancyWindow::draw();
}

void DeletePlayerWindow::closeDialog()
{
    leaveScreen(this, makeTransition(Transition::kOpacityOut, Transition::kSlideOut, 90, 0.3));
}

void DeletePlayerWindow::buttonReleased(WGUI::Button* b)
{
    if (b == yes.get())
    {
        // After removal the rows are rebuilt. If the deleted row was the last, the new last row
        // becomes selected.
        closeDialog();
        removeProfile(playerName);
        if (ChangePlayerWindow* change = changePlayer())
        {
            change->loadPlayerButtons();
            returnToScreen(change);
        }
    }
    else if (b == no.get())
    {
        closeDialog();
        // no returns to change player with nothing removed.
        returnToScreen(changePlayer());
    }
}

}  // namespace Game
