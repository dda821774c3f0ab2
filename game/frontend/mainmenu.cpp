// The main menu: its panels, buttons and sparkles, and the routes its buttons take.
#include "mainmenu.h"

#include <string>

#include "frontendutil.h"
#include "playscreenaccess.h"
#include "profilewindows.h"
#include "screenlinks.h"
#include "services/eatenentities.h"
#include "services/navigation.h"
#include "services/particles.h"
#include "services/profiles.h"
#include "wgui_button.h"
#include "wgui_chunkedimage.h"
#include "wgui_fancywindow.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_label.h"
#include "wgui_manager.h"
#include "wgui_transition.h"

namespace Game
{

namespace
{

// One row per menu-panel button, in the same order as the kPlay to kExit indices. The keys are
// looked up through Frontend::text. Position and size are fractions of the panel (virtual
// coordinates), measured from the edges that alignH and alignV name.
struct MenuButtonSpec
{
    const char* textKey;
    const char* tipKey;
    const char* icon;  // null: no icon
    double x, y, w, h;
    int alignH, alignV;
};

// Gallery and options share a row 0.23 up from the bottom and are each 0.395 of the panel wide.
// One is measured from the left edge and one from the right, so the left covers 0.1 to 0.495 and
// the right 0.505 to 0.9, with a gap of 0.01 between them.
const MenuButtonSpec kMenuButtons[MainMenu::kNumMenuButtons] = {
    {"playgame", "playgametip", "playbuttongraphic", 0.1, 0.1, 0.8, 0.24, WGUI::Window::kAlignCenter,
     WGUI::Window::kAlignTop},
    {"casualmode", "casualmodetip", "chairicon", 0.1, 0.35, 0.8, 0.12, WGUI::Window::kAlignCenter,
     WGUI::Window::kAlignTop},
    {"endurance", "endurancetip", "enduranceicon", 0.1, 0.48, 0.8, 0.12, WGUI::Window::kAlignCenter,
     WGUI::Window::kAlignTop},
    {"gallery", "gallerytip", nullptr, 0.1, 0.23, 0.395, 0.12, WGUI::Window::kAlignLeft,
     WGUI::Window::kAlignBottom},
    {"options", "optionstip", nullptr, 0.1, 0.23, 0.395, 0.12, WGUI::Window::kAlignRight,
     WGUI::Window::kAlignBottom},
    {"exit", "exittip", nullptr, 0.1, 0.1, 0.8, 0.12, WGUI::Window::kAlignRight, WGUI::Window::kAlignBottom},
};

// Each entry is passed in order to one Sparkle's constructor. x and y lie within the screen's
// sprite bounds of -400..400 and -300..300, which put the origin at the screen's centre.
struct SparkleSpec
{
    double x, y, rate, size, speed;
};

const SparkleSpec kSparkles[MainMenu::kNumSparkles] = {
    {157, -94, 2.5, 100, 1.5},
    {173, 176, 5, 50, 1.5},
    {-261, -237, 3, 100, 1.5},
    {-360, 60, 4, 100, 1.5},
};

// Virtual coordinates are turned off on both axes for position and size, so the pixel offsets and
// size take effect from the edges the alignment names.
void placePixels(WGUI::Window* w, int x, int y, int width, int height, int alignH, int alignV)
{
    w->setUseVirtCoordPos(false, false);
    w->setUseVirtCoordDim(false, false);
    w->setPixAlPos(x, y);
    w->setPixWidth(width);
    w->setPixHeight(height);
    w->setAlign(alignH, alignV);
}

}  // namespace

str MainMenu::versionText(const str& version)
{
    // The dotted version with a comma and a blank between its numbers.
    std::string numbers;
    for (const char* c = version.c_str(); *c; ++c)
    {
        if (*c == '.')
            numbers += ", ";
        else
            numbers += *c;
    }
    return str(("Version: " + numbers + " Zestkit ").c_str());
}

MainMenu::MainMenu(PlayScreenAccess& play) : play(play)
{
    // The 800 by 600 layout goes to the shared screen setup, and the sprite bounds below centre
    // that area on the origin.
    Frontend::setUpScreen(this, screenName(kScreen), 800, 600);
    setFillOutside(true);
    setSpriteLeft(-400);
    setSpriteRight(400);
    setSpriteTop(-300);
    setSpriteBottom(300);

    // The menu panel and its translucent backdrop share one 250 by 270 rectangle, 10 pixels in
    // from the bottom left. The panel is kept on top so the buttons it holds draw over the
    // backdrop.
    menuPanel = std::make_unique<WGUI::Window>();
    placePixels(menuPanel.get(), 10, 10, 250, 270, kAlignLeft, kAlignBottom);
    menuPanel->setAlwaysOnTop(true);
    addWindow(menuPanel.get());

    menuBackdrop = std::make_unique<WGUI::FancyWindow>(false, str(""));
    placePixels(menuBackdrop.get(), 10, 10, 250, 270, kAlignLeft, kAlignBottom);
    menuBackdrop->setOpacitySelf(0.85);
    menuBackdrop->setMouseMoveToTop(false);
    addWindow(menuBackdrop.get());

    // The profile panel and its backdrop start hidden; updateSelf shows them only while a profile
    // is active.
    profilePanel = std::make_unique<WGUI::Window>();
    placePixels(profilePanel.get(), 10, 10, 360, 55, kAlignRight, kAlignBottom);
    profilePanel->setAlwaysOnTop(true);
    profilePanel->setVisible(false);
    addWindow(profilePanel.get());

    profileBackdrop = std::make_unique<WGUI::FancyWindow>(false, str(""));
    placePixels(profileBackdrop.get(), 10, 10, 360, 55, kAlignRight, kAlignBottom);
    profileBackdrop->setOpacitySelf(0.85);
    profileBackdrop->setMouseMoveToTop(false);
    profileBackdrop->setVisible(false);
    addWindow(profileBackdrop.get());

    // A child of the profile panel, so it shows and hides along with it.
    welcomeBox = std::make_unique<WGUI::Window>();
    placePixels(welcomeBox.get(), 10, 10, 205, 40, kAlignLeft, kAlignCenter);
    welcomeBox->setAlwaysOnTop(true);
    profilePanel->addWindow(welcomeBox.get());

    // Only the six menu-panel buttons come from the table. The change-player button in slot
    // kChangePlayer is made separately below for the profile panel.
    for (int i = 0; i < kNumMenuButtons; ++i)
    {
        const MenuButtonSpec& spec = kMenuButtons[i];
        WGUI::TextButton* b = buttons.set(i, std::make_unique<WGUI::TextButton>());
        b->setText(Frontend::text(spec.textKey));
        b->setTooltip(true, Frontend::text(spec.tipKey));
        // Gallery, options and exit have a null icon and get no image map.
        if (spec.icon)
        {
            b->setIconImageMap(WGUI::ImageMaps::get(spec.icon));
            b->setIconImageMapCell(0);
        }
        b->setUseVirtCoordPos(true, true);
        b->setUseVirtCoordDim(true, true);
        b->setVirtAlPos(spec.x, spec.y);
        b->setVirtSize(spec.w, spec.h);
        b->setAlign(spec.alignH, spec.alignV);
        // Every button reports to buttonReleased, which tells them apart by their slot in buttons.
        b->setListener(this);
        menuPanel->addWindow(b);
    }

    // Pixel-placed on the right of the profile panel, beside the welcome box on its left, and
    // given no tooltip.
    WGUI::TextButton* change = buttons.set(kChangePlayer, std::make_unique<WGUI::TextButton>());
    change->setText(Frontend::text("changeplayer"));
    change->setTooltip(false, str(""));
    placePixels(change, 10, 30, 125, 30, kAlignRight, kAlignCenter);
    change->setListener(this);
    profilePanel->addWindow(change);

    welcomeLabel = std::make_unique<WGUI::Label>();
    welcomeLabel->setUseVirtCoordPos(false, false);
    welcomeLabel->setPixAlPos(10, 30);
    welcomeLabel->setAlign(kAlignCenter, kAlignCenter);
    welcomeLabel->setColour(0, 0, 0, 1);
    welcomeBox->addWindow(welcomeLabel.get());

    // Stays hidden until setVersionVisible(true).
    versionLabel = std::make_unique<WGUI::Label>();
    versionLabel->setUseVirtCoordPos(false, false);
    versionLabel->setText(versionText(Frontend::gameVersion()));
    versionLabel->setPixAlPos(70, 300);
    versionLabel->setAlign(kAlignLeft, kAlignTop);
    // No colour of its own: the labels' black, on the pale plaque the title picture has there.
    versionLabel->setAlwaysOnTop(true);
    versionLabel->setVisible(false);
    addWindow(versionLabel.get());

    // Not added as a child window. draw blits it itself before the children, so it lies beneath
    // all of them.
    titlePicture = std::make_unique<WGUI::ChunkedImage>("titlescreen.png.xml");

    // The sparkles are owned here and are not added as windows. updateSelf advances them and
    // drawBetweenWindowAndTransition draws them.
    for (int i = 0; i < kNumSparkles; ++i)
        sparkles.set(i, std::make_unique<Sparkle>(this, kSparkles[i].x, kSparkles[i].y, kSparkles[i].rate,
                                                  kSparkles[i].size, kSparkles[i].speed));
}

MainMenu::~MainMenu() = default;

void MainMenu::setVersionVisible(bool visible)
{
    versionLabel->setVisible(visible);
}

bool MainMenu::changeTo(Screen target, Arrival arrival)
{
    // Overwrites whatever from and sender the caller set.
    arrival.from = Screen::kMainMenu;
    arrival.sender = this;
    // The menu leaves only when goToScreen succeeds; on failure this screen is left untouched.
    if (!goToScreen(target,
                    makeTransition(WGUI::Transition::kFadeFromColour, WGUI::Transition::kNone, 0, 0.5),
                    arrival))
        return false;
    leaveScreen(this, makeTransition(WGUI::Transition::kOpacityOut, WGUI::Transition::kNone, 0, 0.5));
    // Raising this screen keeps its fading-out copy drawn over the target as the target fades in.
    bringToFront(this);
    return true;
}

WGUI::Window* MainMenu::openOver(Screen dialog)
{
    return openDialog(
        dialog, makeTransition(WGUI::Transition::kSlideIn, WGUI::Transition::kOpacityIn, 90, 0.3), this);
}

void MainMenu::openNameEntry(int code)
{
    if (!openOver(Screen::kEnterName))
        return;
    // The button index is passed as the code, so the name entry can take that button's route once
    // a name is given.
    if (EnterNameWindow* names = screenOf<EnterNameWindow>())
    {
        names->setFromButton(code);
        names->setPlayerName("");
    }
}

void MainMenu::buttonReleased(WGUI::Button* button)
{
    if (!button)
        return;
    // Nothing is taken while the name entry is still sliding in or out.
    if (screenInTransition(Screen::kEnterName))
        return;
    const bool hasProfile = Profiles::instance()->hasActiveProfile();

    int index = -1;
    // Compares the pointer with every slot. A pointer that belongs to none of them is ignored
    // below.
    for (int i = 0; i < kNumButtons; ++i)
        if (buttons[i] == button)
            index = i;
    if (index < 0)
        return;

    // Indices 0 to 4 (play to options) need an active profile; without one, the name entry opens
    // instead, with the index as its code. Exit (5) and change player (6) never ask for a name.
    if (index <= kOptions && !hasProfile)
    {
        openNameEntry(index);
        return;
    }

    switch (index)
    {
    case kPlay:
    case kCasual:
    {
        // The level selection takes the mode and recomputes its buttons as it is gone to.
        Arrival arrival;
        arrival.mode = index == kPlay ? LevelMode::kTimed : LevelMode::kCasual;
        changeTo(Screen::kLevelSelect, arrival);
        break;
    }
    case kEndurance: changeTo(Screen::kEndurance); break;
    case kGallery:
    {
        // The gallery shows the active profile's totals as they are now.
        if (TotalEntitiesEaten* totals = screens::totals(play))
            totals->copyActiveToGallery();
        changeTo(Screen::kGallery);
        break;
    }
    case kOptions: changeTo(Screen::kOptions); break;
    case kExit: openOver(Screen::kConfirmExit); break;
    case kChangePlayer:
    {
        // The player buttons are loaded and the active player selected only when the change-player
        // screen was actually reached.
        if (!changeTo(Screen::kChangePlayer))
            return;
        if (ChangePlayerWindow* c = screenOf<ChangePlayerWindow>())
        {
            c->loadPlayerButtons();
            c->setSelectedToActive();
        }
        break;
    }
    default: break;
    }
}

void MainMenu::updateSelf()
{
    WGUI::Window::updateSelf();
    Profiles* profiles = Profiles::instance();
    const bool hasProfile = profiles->hasActiveProfile();
    // Checked every frame, so the panel appears as soon as a profile becomes active and goes away
    // when none is.
    profilePanel->setVisible(hasProfile);
    profileBackdrop->setVisible(hasProfile);
    // The welcome is made again only for another player (or when the menu shows again), not
    // at every frame.
    if (hasProfile && (!welcomeMade || welcomeFor != profiles->getActiveProfile()))
    {
        welcomeFor = profiles->getActiveProfile();
        welcomeMade = true;
        // At the label's full size inside its box: a name too wide for it is cut.
        WGUI::Font* font = welcomeLabel->getFont();
        const int room = welcomeLabel->getRoom();
        auto welcome = [](const str& shown) { return Frontend::text("profilewelcome", shown); };
        const str shown =
            Frontend::fittedName(welcomeFor, [&](const str& s)
                                 { return !font || room <= 0 || font->getStringWidth(welcome(s)) <= room; });
        welcomeLabel->setText(welcome(shown));
    }
    for (Sparkle* s : sparkles)
        s->update();
}

void MainMenu::draw()
{
    // Drawn at the screen's top left with the screen's opacity, so it fades with the screen's
    // transitions.
    if (titlePicture)
        titlePicture->blitAlphaRectFx(getLeft(), getTop(), static_cast<float>(getOpacity()));
    WGUI::Window::draw();
}

void MainMenu::messageBecomeVisible()
{
    // Makes updateSelf build the welcome again on the next frame that has an active profile, even
    // for the same player.
    welcomeMade = false;
}

void MainMenu::drawBetweenWindowAndTransition()
{
    // Each sparkle gets the screen's current opacity, so the sparkles fade in and out with the
    // menu.
    for (Sparkle* s : sparkles)
        s->draw(getOpacity());
}

}  // namespace Game
