// The level selection: the map of 60 buttons, locks, medals, the time panel, and level starts.
#include "levelselect.h"

#include "foundation/debug.h"
#include "frontendutil.h"
#include "playscreenaccess.h"
#include "services/cheats.h"
#include "services/levelprogress.h"
#include "services/medaltimes.h"
#include "services/music.h"
#include "services/navigation.h"
#include "services/saves.h"
#include "wgui_button.h"
#include "wgui_chunkedimage.h"
#include "wgui_imagemap.h"
#include "wgui_label.h"
#include "wgui_manager.h"
#include "wgui_numbertext.h"
#include "wgui_timer.h"
#include "wgui_transition.h"

namespace Game
{

namespace
{

// One level on the map: its level file and the point its button is centred on when the button's
// cell is 26 pixels square, since addLevelButton puts the button's top-left corner 13 pixels up
// and left of this point.
struct LevelPlace
{
    const char* file;
    int x, y;  // the point on the 800 x 600 map
};

// The index into this table is the level's place in the order of play, which getLevelFile, the
// lock rules and the highlight all use, so levelButtons[i] is level i. An initialiser list longer
// than kNumLevels does not compile.
const LevelPlace kLevelPlaces[LevelSelect::kNumLevels] = {
    {"soil.xml", 73, 167},     {"bacteria.xml", 126, 167}, {"blood.xml", 126, 206},
    {"amoeba.xml", 73, 206},   {"bugs1.xml", 73, 307},     {"bugs2.xml", 120, 307},
    {"bugs3.xml", 167, 307},   {"bugs4.xml", 120, 346},    {"bugs5.xml", 73, 346},
    {"table1.xml", 73, 446},   {"table2.xml", 117, 446},   {"table3.xml", 161, 446},
    {"table4.xml", 206, 446},  {"table5.xml", 161, 486},   {"table6.xml", 117, 486},
    {"table7.xml", 73, 486},   {"fish1.xml", 293, 486},    {"fish2.xml", 340, 486},
    {"fish3.xml", 387, 486},   {"grass1.xml", 387, 387},   {"grass2.xml", 340, 387},
    {"grass3.xml", 293, 387},  {"grass4.xml", 293, 346},   {"grass5.xml", 340, 346},
    {"grass6.xml", 387, 346},  {"city1.xml", 387, 246},    {"city2.xml", 342, 246},
    {"city3.xml", 297, 246},   {"city4.xml", 252, 246},    {"city5.xml", 252, 206},
    {"city6.xml", 297, 206},   {"city7.xml", 342, 206},    {"city8.xml", 387, 206},
    {"sky1.xml", 473, 146},    {"sky2.xml", 517, 146},     {"sky3.xml", 561, 146},
    {"sky4.xml", 606, 146},    {"sky5.xml", 561, 186},     {"sky6.xml", 517, 186},
    {"sky7.xml", 473, 186},    {"space1.xml", 486, 293},   {"space2.xml", 486, 331},
    {"space3.xml", 486, 370},  {"space4.xml", 486, 408},   {"space5.xml", 486, 447},
    {"space6.xml", 532, 447},  {"space7.xml", 532, 408},   {"space8.xml", 532, 370},
    {"space9.xml", 532, 331},  {"space10.xml", 532, 293},  {"space11.xml", 667, 293},
    {"space12.xml", 713, 293}, {"space13.xml", 713, 331},  {"space14.xml", 667, 331},
    {"space15.xml", 667, 370}, {"space16.xml", 713, 370},  {"space17.xml", 713, 408},
    {"space18.xml", 667, 408}, {"space19.xml", 667, 447},  {"end.xml", 713, 447},
};

// The buttons' cells on the "gui" map.
const int kCellUp = 30, kCellOver = 31, kCellDown = 32, kCellDisabled = 33;
// Medal cells on the "medal" map: gold, silver, bronze.
const int kMedalCellFirst = 3;

// The flash runs from 0 to 1 and back in 0.5 s.
const double kFlashRate = 4.0;

// The label is positioned in pixels, not virtual coordinates, at (x, y) from the sides that alignH
// and alignV name. The returned pointer owns the label, while parent is given only its address, so
// the caller must keep the pointer for as long as the label stays a child.
std::unique_ptr<WGUI::Label> makeLabel(WGUI::Window* parent, const str& text, int x, int y, int alignH,
                                       int alignV, double r, double g, double b, double a)
{
    auto label = std::make_unique<WGUI::Label>();
    label->setUseVirtCoordPos(false, false);
    label->setText(text);
    label->setPixAlPos(x, y);
    label->setAlign(alignH, alignV);
    label->setColour(r, g, b, a);
    parent->addWindow(label.get());
    return label;
}

}  // namespace

// Out-of-range indices give an empty name. For example, 0 gives "soil.xml", and both -1 and 60
// give "".
str LevelSelect::getLevelFile(int i)
{
    return (i >= 0 && i < kNumLevels) ? str(kLevelPlaces[i].file) : str("");
}

// ---- LevelButton ------------------------------------------------------------------------------

LevelButton::LevelButton(str file, std::unique_ptr<WGUI::GraphicButton> b)
    : levelFile(file), button(std::move(b))
{
}

LevelButton::~LevelButton() = default;

// This relies on completed and bestTime being set first; calculateLevelButtonStates reads them
// from the progress before it calls here.
void LevelButton::calculateMedal()
{
    MedalTimesItem* item = MedalTimes::instance()->getMedalTimesItem(levelFile);
    // updateTimePanel reads this flag to show "-" instead of times for a level the table lacks.
    hasMedalTimes = item != nullptr;
    // A level the table does not know has no medal times and can earn no medal.
    timeLimit = item ? item->timeLimit : 0;
    goldTime = item ? item->goldTime : 0;
    silverTime = item ? item->silverTime : 0;
    bronzeTime = item ? item->bronzeTime : 0;
    // A medal is looked up only for a completed level the table knows. Every other level gets
    // kNone, which drawBetweenWindowAndTransition skips.
    if (completed && item)
        medal = MedalTimes::getMedalType(bestTime, goldTime, silverTime, bronzeTime);
    else
        medal = MedalTimes::kNone;
}

// ---- LevelSelect ------------------------------------------------------------------------------

LevelSelect::LevelSelect(PlayScreenAccess& play) : play(play)
{
    Frontend::setUpScreen(this, screenName(kScreen), 800, 600);
    setFillOutside(true);

    // Aligned right and bottom, the back button's lower edge sits 20 pixels above the screen's
    // bottom, and it spans 20 to 45 pixels from the bottom.
    backButton = std::make_unique<WGUI::TextButton>();
    backButton->setUseVirtCoordPos(false, false);
    backButton->setUseVirtCoordDim(false, false);
    backButton->setText(Frontend::text("mainmenu"));
    backButton->setTooltip(true, Frontend::text("mainmenutip"));
    backButton->setPixAlPos(40, 20);
    backButton->setPixWidth(150);
    backButton->setPixHeight(25);
    backButton->setAlign(kAlignRight, kAlignBottom);
    backButton->setAlwaysOnTop(true);
    backButton->setListener(this);
    addWindow(backButton.get());

    // This button sits above the back button: its bottom edge is at 55 pixels, so it spans 55 to
    // 105 pixels from the bottom, leaving a 10-pixel gap over the back button.
    playNextButton = std::make_unique<WGUI::TextButton>();
    playNextButton->setUseVirtCoordPos(false, false);
    playNextButton->setUseVirtCoordDim(false, false);
    playNextButton->setText(Frontend::text("levelselectplaygame"));
    playNextButton->setTooltip(true, Frontend::text("levelselectplaygametip"));
    playNextButton->setPixAlPos(40, 55);
    playNextButton->setPixWidth(150);
    playNextButton->setPixHeight(50);
    playNextButton->setAlign(kAlignRight, kAlignBottom);
    playNextButton->setAlwaysOnTop(true);
    playNextButton->setListener(this);
    addWindow(playNextButton.get());

    // The panel spans x 420 to 550. The captions inside it are right-aligned at 0, so their right
    // edges meet at x 550, and the values, placed on the screen itself at x 560, start 10 pixels
    // to the right of them.
    timePanel = std::make_unique<WGUI::Window>();
    timePanel->setUseVirtCoordPos(false, false);
    timePanel->setUseVirtCoordDim(false, false);
    timePanel->setPixAlPos(420, 500);
    timePanel->setPixWidth(130);
    timePanel->setPixHeight(200);
    timePanel->setAlign(kAlignLeft, kAlignTop);
    addWindow(timePanel.get());

    // The order of the keys is the meaning of the rows that getCaption and getValue use: 0 time
    // left, 1 gold, 2 silver, 3 bronze.
    const char* const captionKeys[4] = {"levelselecttimeleft", "levelselectgoldtime", "levelselectsilvertime",
                                        "levelselectbronzetime"};
    const double r = 0.06, g = 0.11, b = 0.36;
    // The rows are 20 pixels apart. Row 3's caption is at y 60 inside the panel and its value at y
    // 560 on the screen; both lines match because the panel's top is at 500.
    for (int row = 0; row < 4; ++row)
    {
        captions.set(row, makeLabel(timePanel.get(), Frontend::text(captionKeys[row]), 0, 20 * row,
                                    kAlignRight, kAlignTop, r, g, b, 1.0));
        values.set(row, makeLabel(this, str(""), 560, 500 + 20 * row, kAlignLeft, kAlignTop, r, g, b, 1.0));
    }
    // The title stays empty until setMode gives it the mode's text.
    title = makeLabel(this, str(""), 180, 10, kAlignCenter, kAlignTop, 0.06, 0.11, 0.365, 1.0);

    // The registry keeps these maps. The highlight is drawn from the same "gui" map as the
    // buttons, using cell highlightCell.
    buttonMap = WGUI::ImageMaps::get("gui");
    medalMap = WGUI::ImageMaps::get("medal");
    highlightMap = buttonMap;

    // The buttons are made in the table's order, which keeps levelButtons[i] in step with
    // kLevelPlaces[i].
    for (const LevelPlace& place : kLevelPlaces)
        addLevelButton(place.file, place.x, place.y);

    // The background and the overlay are not child windows: draw() blits them itself, under the
    // children.
    background = std::make_unique<WGUI::ChunkedImage>("levelselect.png.xml");
    textOverlay = std::make_unique<WGUI::TextOverlay>("levelselecttextoverlay.xml");
}

LevelSelect::~LevelSelect() = default;

void LevelSelect::addLevelButton(const str& levelFile, int x, int y)
{
    auto button = std::make_unique<WGUI::GraphicButton>();
    button->setGraphic(buttonMap, kCellUp, kCellDown, kCellOver, kCellDisabled);
    button->setUseVirtCoordPos(false, false);
    button->setUseVirtCoordDim(false, false);
    // For soil.xml at (73, 167), the button's top-left corner goes to (60, 154).
    button->setPixAlPos(x - 13, y - 13);
    button->setAlign(kAlignLeft, kAlignTop);
    // When the map or its up cell is missing, no size is set and the button keeps whatever size it
    // has by default.
    if (buttonMap)
    {
        if (const WGUI::Cell* cell = buttonMap->getCellAt(kCellUp))
        {
            button->setPixWidth(cell->getWidth());
            button->setPixHeight(cell->getHeight());
        }
    }
    button->setListener(this);
    // buttonReleased reads the level to start back from this name.
    button->setName(levelFile);
    addWindow(button.get());
    // The LevelButton takes ownership of the button; the screen keeps only its address as a child.
    levelButtons.push_back(std::make_unique<LevelButton>(levelFile, std::move(button)));
}

// The mode is stored even when the title does not exist yet. Endurance mode clears the title.
void LevelSelect::setMode(LevelMode m)
{
    mode = m;
    if (!title)
        return;
    switch (mode)
    {
    case LevelMode::kCasual: title->setText(Frontend::text("levelselectcasual")); break;
    case LevelMode::kTimed: title->setText(Frontend::text("levelselectnormal")); break;
    case LevelMode::kEndurance: title->setText(str("")); break;
    }
}

// Walks the levels in order of play. Completed levels are open, the first level not completed is
// open and recorded as firstOpenLevel, and every later uncompleted level is locked. For example,
// with levels 0–2 and 4 completed, levels 0–4 are open, firstOpenLevel is 3, and levels 5 onward
// are locked. With the all-levels cheat, every level is open and firstOpenLevel stays -1.
void LevelSelect::calculateLevelButtonStates()
{
    firstOpenLevel = -1;
    bool first = true;
    LevelProgress* progress = LevelProgress::instance();
    const bool allLevels = Cheats::instance()->getAllLevels();
    for (int i = 0; i < getNumLevelButtons(); ++i)
    {
        LevelButton* lb = levelButtons[i].get();
        lb->completed = false;
        if (mode == LevelMode::kTimed)
        {
            // A level with no saved record counts as not completed, with a best time of 0.
            if (!progress->getProgressVars(LevelMode::kTimed, lb->levelFile, lb->completed, lb->bestTime))
            {
                lb->completed = false;
                lb->bestTime = 0;
            }
            // Medals are worked out only in timed mode. In other modes the medal fields keep their
            // last values, which are harmless because medals are drawn only in timed mode.
            lb->calculateMedal();
        }
        else
        {
            // Casual and endurance modes both read the casual progress.
            if (!progress->getProgressVars(LevelMode::kCasual, lb->levelFile, lb->completed, lb->bestTime))
            {
                lb->completed = false;
                lb->bestTime = 0;
            }
        }

        if (!lb->completed && !allLevels)
        {
            if (first)
            {
                firstOpenLevel = i;
                lb->button->enable();
                first = false;
            }
            else
            {
                lb->button->disable();
            }
        }
        else
        {
            lb->button->enable();
        }
    }
}

void LevelSelect::setNextLevelToLastAvailable()
{
    // firstOpenLevel is -1 when every level is completed or the cheat opens them all; the
    // highlight then goes to level 0.
    highlightedLevel = firstOpenLevel >= 0 ? firstOpenLevel : 0;
}

// A level file that is not on the map leaves the highlight where it was.
void LevelSelect::setNextLevelAfter(const str& levelFile)
{
    for (int i = 0; i < getNumLevelButtons(); ++i)
    {
        if (levelButtons[i]->levelFile != levelFile)
            continue;
        if (Cheats::instance()->allowLevelToCount())
        {
            highlightedLevel = i + 1;
        }
        else
        {
            // The result was not saved, so the next level may still be locked: stay on this
            // one rather than highlight a level that cannot be started.
            LevelButton* next = getLevelButton(i + 1);
            if (next && next->button->isEnabled())
                highlightedLevel = i + 1;
            else if (next)
                highlightedLevel = i;
            else
                highlightedLevel = i + 1;
        }
        // Winning the last level (i = 59) gives 60, which wraps round to level 0.
        if (highlightedLevel >= kNumLevels)
            highlightedLevel = 0;
        return;
    }
}

void LevelSelect::setTransitionToLevel(const str& levelFile, LevelMode levelMode, WGUI::Window* from)
{
    // The level is loaded before anything fades or the music changes, so a level that fails to
    // load leaves the screens and the music as they were.
    if (levelFile.empty())
        return;
    WGUI::Window* gameWindow = screen(Screen::kGame);
    // Without a play screen there is nothing to start: the menus stay as they are.
    if (!gameWindow)
        return;

    // A level file that does not load would open an empty level that never ends: the player
    // stays on the screen they chose it from and is told (the play screen logged the reason).
    if (!play.loadLevel(levelFile, levelMode))
    {
        tellLevelNotLoaded(Screen::kLevelSelect, levelFile);
        return;
    }

    // With no from window, no screen is faded out and the new screen simply opens over whatever is
    // showing.
    if (from)
    {
        bringToFront(from);
        leaveScreen(from, makeTransition(WGUI::Transition::kOpacityOut, WGUI::Transition::kNone, 270, 0.5));
    }

    // Fades out the intro music over 0.3 s before the jukebox takes over.
    IntroLoop::instance()->stopFade(0.3);

    MusicSystem* music = MusicSystem::instance();
    if (play.levelFirstSongOnly())
        music->jukePlayOnly(0);
    else
        music->jukePlayAll();
    music->setJukeboxOn(true);

    // The comic shows the level's opening pages, then starts the play screen.
    Arrival opening;
    opening.from = Screen::kLevelSelect;
    opening.sender = from;
    opening.mode = levelMode;
    opening.levelFile = levelFile;
    opening.playScreen = gameWindow;
    // When the level has no opening comic, or the comic screen does not open, the play screen is
    // shown at once and unpaused. Otherwise the comic hands over to the play screen later.
    if (!play.levelHasInitialComic() || !showScreen(Screen::kComic, opening))
    {
        showScreen(gameWindow);
        play.setPaused(false);
    }
}

void LevelSelect::arrive(const Arrival& arrival)
{
    // Arrivals from any other screen leave the mode, the locks and the highlight unchanged.
    if (arrival.from == Screen::kMainMenu || arrival.from == Screen::kEnterName)
    {
        // An arrival with no mode keeps the current one.
        if (arrival.mode)
            setMode(*arrival.mode);
        calculateLevelButtonStates();
        setNextLevelToLastAvailable();
    }
    else if (arrival.from == Screen::kVictory)
    {
        calculateLevelButtonStates();
        setNextLevelAfter(arrival.levelFile);
    }
}

// Each level is loaded in timed mode on the play screen to read its times. A level that fails to
// load keeps its previous entry, and the whole table is written once at the end, with checkSave
// reporting the outcome.
void LevelSelect::writeMedalFromLevels()
{
    WGUI::Window* gameWindow = screen(Screen::kGame);
    if (!gameWindow)
    {
        WriteDbg("Medal times not rebuilt: there is no play screen\n");
        return;
    }
    MedalTimes* table = MedalTimes::instance();
    for (const std::unique_ptr<LevelButton>& lb : levelButtons)
    {
        int timeLimit = 0, gold = 0, silver = 0, bronze = 0;
        if (!play.loadLevel(lb->levelFile, LevelMode::kTimed) ||
            !play.getLevelTimes(timeLimit, gold, silver, bronze))
        {
            WriteDbg("Medal times: level %s did not load; its entry is kept\n", lb->levelFile.c_str());
            continue;
        }
        table->setLevelTimes(lb->levelFile, timeLimit, gold, silver, bronze);
    }
    services::checkSave(table->writeXML(), "medal times");
}

void LevelSelect::buttonReleased(WGUI::Button* button)
{
    if (!button)
        return;
    if (button == backButton.get())
    {
        // The level select fades to a colour while the main menu, brought to the front, fades in
        // over it.
        leaveScreen(this, makeTransition(WGUI::Transition::kFadeToColour, WGUI::Transition::kNone, 0, 0.5));
        bringToFront(goToScreen(Screen::kMainMenu, makeTransition(WGUI::Transition::kOpacityIn,
                                                                  WGUI::Transition::kNone, 90, 0.5)));
        return;
    }
    if (button == playNextButton.get())
    {
        // Before the first arrival, highlightedLevel is -1, so this button does nothing.
        if (highlightedLevel >= 0 && highlightedLevel < kNumLevels)
            if (LevelButton* lb = getLevelButton(highlightedLevel))
                setTransitionToLevel(lb->levelFile, mode, this);
        return;
    }
    for (const std::unique_ptr<LevelButton>& lb : levelButtons)
    {
        if (lb->button.get() == button)
        {
            // The button's name is its level file, set in addLevelButton.
            setTransitionToLevel(button->getName(), mode, this);
            return;
        }
    }
}

// Runs every frame. Outside timed mode no button is taken as hovered, so all eight labels are
// hidden.
void LevelSelect::updateTimePanel()
{
    LevelButton* hovered = nullptr;
    if (mode == LevelMode::kTimed)
    {
        // The last button in list order that is over or down supplies the values.
        for (const std::unique_ptr<LevelButton>& lb : levelButtons)
        {
            const int state = lb->button->getState();
            if (state == WGUI::Button::kOver || state == WGUI::Button::kDown)
                hovered = lb.get();
        }
    }
    const bool show = hovered != nullptr;
    for (int row = 0; row < 4; ++row)
    {
        captions[row]->setVisible(show);
        values[row]->setVisible(show);
    }
    if (!hovered)
        return;
    // Shown as the time left on the level's clock. A level without medal times shows "-".
    const str none("-");
    // Times are shown as the time left on the clock, timeLimit minus the time. For example, a
    // limit of 300 and a gold time of 120 show 180 seconds. The best time is shown only for a
    // completed level.
    if (hovered->completed && hovered->hasMedalTimes)
        values[0]->setText(WGUI::intToTime(hovered->timeLimit - hovered->bestTime));
    else
        values[0]->setText(none);
    if (hovered->hasMedalTimes)
    {
        values[1]->setText(WGUI::intToTime(hovered->timeLimit - hovered->goldTime));
        values[2]->setText(WGUI::intToTime(hovered->timeLimit - hovered->silverTime));
        values[3]->setText(WGUI::intToTime(hovered->timeLimit - hovered->bronzeTime));
    }
    else
    {
        values[1]->setText(none);
        values[2]->setText(none);
        values[3]->setText(none);
    }
}

// While a transition runs, an incoming one holds the flash at 0 and rising, and an outgoing one
// makes it fall. Otherwise it rises and falls between 0 and 1 at 4 units per second, so one rise
// takes 0.25 s; at a step of 1/60 s each frame adds about 0.067.
void LevelSelect::updateFlash()
{
    if (WGUI::Transition* t = getTransition())
    {
        if (t->isIn())
        {
            flashValue = 0;
            flashRising = true;
        }
        else
        {
            flashRising = false;
        }
    }
    const double step = kFlashRate * WGUI::Timer::instance()->getDeltaT();
    if (flashRising)
    {
        flashValue += step;
        if (flashValue >= 1.0)
        {
            flashValue = 1.0;
            flashRising = false;
        }
    }
    else
    {
        flashValue -= step;
        if (flashValue <= 0.0)
        {
            flashValue = 0.0;
            flashRising = true;
        }
    }
}

// The panel and the flash are updated before the base update, so this frame's draw uses the new
// values.
void LevelSelect::updateSelf()
{
    updateTimePanel();
    updateFlash();
    WGUI::Window::updateSelf();
}

void LevelSelect::draw()
{
    // Drawing order is the background, then the text overlay, then the highlight, then the
    // children (the buttons) on top.
    const int left = getLeft(), top = getTop();
    const double alpha = getOpacity();
    if (background)
        background->blitAlphaRectFx(left, top, static_cast<float>(alpha));
    if (textOverlay)
        textOverlay->draw(left, top, alpha);

    if (highlightMap && highlightedLevel >= 0)
    {
        if (LevelButton* lb = getLevelButton(highlightedLevel))
        {
            highlightMap->setCell(highlightCell);
            highlightMap->setClip(false, 0, 0, 0, 0);
            const WGUI::Window* b = lb->button.get();
            // The highlight cell is centred on the button. For a button spanning x 60 to 86 and a
            // 40-pixel-wide cell, x = 73 - 20 = 53.
            const int x = (b->getLeft() + b->getRight()) / 2 - highlightMap->getCellWidth() / 2;
            const int y = (b->getTop() + b->getBottom()) / 2 - highlightMap->getCellHeight() / 2;
            // The highlight's opacity is the screen's opacity times the flash, so it vanishes
            // whenever the flash is at 0.
            highlightMap->blitAlphaRectFx(x, y, 0.0f, 1.0f, static_cast<float>(alpha * flashValue), false,
                                          false);
        }
    }
    WGUI::Window::draw();
}

void LevelSelect::drawBetweenWindowAndTransition()
{
    // Medals are drawn only in timed mode, between the children and the transition.
    if (mode != LevelMode::kTimed || !medalMap)
        return;
    const int left = getLeft(), top = getTop();
    const float alpha = static_cast<float>(getOpacity());
    for (const std::unique_ptr<LevelButton>& lb : levelButtons)
    {
        // Skips kNone and any value outside the three medals, which keeps the cell index within 3
        // to 5.
        if (lb->medal < MedalTimes::kGold || lb->medal >= MedalTimes::kNone)
            continue;
        // Medals are offset 5 pixels from the button's corner, or 6 while the button is pressed.
        const int d = lb->button->getState() == WGUI::Button::kDown ? 6 : 5;
        // Gold uses cell 3, silver cell 4 and bronze cell 5.
        medalMap->setCell(kMedalCellFirst + lb->medal);
        medalMap->blitAlphaRectFx(left + lb->button->getPixPosX() + d, top + lb->button->getPixPosY() + d,
                                  0.0f, 1.0f, alpha, false, false);
    }
}

}  // namespace Game
