// The endurance menu: its three level buttons, opened in turn by progress, and their level starts.
#include "endurancemenu.h"

#include "frontendutil.h"
#include "levelselect.h"
#include "services/cheats.h"
#include "services/levelprogress.h"
#include "services/navigation.h"
#include "wgui_button.h"
#include "wgui_imagemap.h"
#include "wgui_label.h"
#include "wgui_manager.h"
#include "wgui_shapes.h"
#include "wgui_transition.h"

namespace Game
{

namespace
{

// Left x of each column in pixels, shared by the button and its two labels, 148 apart. The index
// order is amoeba, fish (ocean), cluster.
const int kLevelX[3] = {20, 168, 316};
const char* const kNameKeys[3] = {"enduranceamoeba", "enduranceocean", "endurancecluster"};

}  // namespace

EnduranceMenu::EnduranceMenu() : WGUI::FancyWindow(true, Frontend::text("endurancetitle"))
{
    setName(screenName(kScreen));
    setTitle(Frontend::text("endurancetitle"));
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixWidth(464);
    setPixHeight(260);
    setAlign(kAlignCenter, kAlignCenter);
    setFillOutside(true);
    setAlwaysActive(false);
    setMouseMoveToTop(false);

    backButton = std::make_unique<WGUI::TextButton>();
    backButton->setUseVirtCoordPos(false, false);
    backButton->setUseVirtCoordDim(false, false);
    backButton->setText(Frontend::text("mainmenu"));
    backButton->setTooltip(true, Frontend::text("mainmenutip"));
    backButton->setPixAlPos(20, 20);
    backButton->setAlign(kAlignRight, kAlignBottom);
    backButton->setPixWidth(100);
    backButton->setPixHeight(30);
    backButton->setListener(this);
    addWindow(backButton.get());

    WGUI::ImageMap* map = WGUI::ImageMaps::get("endurancebuttons");
    // These point to the three member buttons so one loop can fill them. Index i is also the image
    // cell and the column.
    std::unique_ptr<WGUI::GraphicButton>* buttons[3] = {&amoebaButton, &fishButton, &clusterButton};
    // Placeholder statuses until calculateLevelButtonStates reads progress on arrival.
    const char* const statusKeys[3] = {"complete", "incomplete", "incomplete"};
    for (int i = 0; i < 3; ++i)
    {
        *buttons[i] = std::make_unique<WGUI::GraphicButton>();
        WGUI::GraphicButton* b = buttons[i]->get();
        // One picture for every state: the colours tell open from closed.
        b->setGraphic(map, i, i, i, i);
        b->setUseVirtCoordPos(false, false);
        b->setUseVirtCoordDim(false, false);
        b->setPixAlPos(kLevelX[i], 30);
        b->setAlign(kAlignLeft, kAlignTop);
        // Without the map or the cell, the button's size is left unset.
        if (map)
        {
            if (const WGUI::Cell* cell = map->getCellAt(i))
            {
                b->setPixWidth(cell->getWidth());
                b->setPixHeight(cell->getHeight());
            }
        }
        b->setShiftOnDown(1, 1);
        // Disabled buttons are drawn at half alpha, and up buttons slightly greyed.
        b->setDisabledColor(1.0, 1.0, 1.0, 0.5);
        b->setUpColor(0.8, 0.8, 0.8, 1.0);
        b->setListener(this);
        addWindow(b);

        // Name labels go at y 160 and status labels at y 180, under each button.
        nameLabels.set(i, std::make_unique<WGUI::Label>());
        nameLabels[i]->setUseVirtCoordPos(false, false);
        nameLabels[i]->setText(Frontend::text(kNameKeys[i]));
        nameLabels[i]->setPixAlPos(kLevelX[i], 160);
        nameLabels[i]->setAlign(kAlignLeft, kAlignTop);
        nameLabels[i]->setColour(labelR, labelG, labelB, 1.0);
        addWindow(nameLabels[i]);
    }
    for (int i = 0; i < 3; ++i)
    {
        statusLabels.set(i, std::make_unique<WGUI::Label>());
        statusLabels[i]->setUseVirtCoordPos(false, false);
        statusLabels[i]->setText(Frontend::text(statusKeys[i]));
        statusLabels[i]->setPixAlPos(kLevelX[i], 180);
        statusLabels[i]->setAlign(kAlignLeft, kAlignTop);
        statusLabels[i]->setColour(labelR, labelG, labelB, 1.0);
        addWindow(statusLabels[i]);
    }
}

EnduranceMenu::~EnduranceMenu() = default;

// i is a column index, 0 to 2, in the same order as the buttons. A closed level also dims both its
// labels to disabledAlpha.
void EnduranceMenu::setLevelOpen(int i, bool open)
{
    WGUI::GraphicButton* buttons[3] = {amoebaButton.get(), fishButton.get(), clusterButton.get()};
    if (open)
        buttons[i]->enable();
    else
        buttons[i]->disable();
    const double a = open ? 1.0 : disabledAlpha;
    nameLabels[i]->setColour(labelR, labelG, labelB, a);
    statusLabels[i]->setColour(labelR, labelG, labelB, a);
}

void EnduranceMenu::enableAmoeba()
{
    setLevelOpen(0, true);
}
void EnduranceMenu::enableFish()
{
    setLevelOpen(1, true);
}
void EnduranceMenu::enableCluster()
{
    setLevelOpen(2, true);
}
void EnduranceMenu::disableFish()
{
    setLevelOpen(1, false);
}
void EnduranceMenu::disableCluster()
{
    setLevelOpen(2, false);
}

void EnduranceMenu::arrive(const Arrival& arrival)
{
    // Progress is read again only on arrival from the main menu, name entry or victory. Other
    // arrivals keep the last states.
    if (arrival.from == Screen::kMainMenu || arrival.from == Screen::kEnterName ||
        arrival.from == Screen::kVictory)
        calculateLevelButtonStates();
}

void EnduranceMenu::calculateLevelButtonStates()
{
    LevelProgress* progress = LevelProgress::instance();
    int bestTime = 0;
    bool* flags[3] = {&amoebaCompleted, &fishCompleted, &clusterCompleted};
    const char* const files[3] = {kAmoebaLevel, kFishLevel, kClusterLevel};
    for (int i = 0; i < 3; ++i)
    {
        *flags[i] = false;
        if (!progress->getProgressVars(LevelMode::kEndurance, files[i], *flags[i], bestTime))
            *flags[i] = false;
    }

    const str complete = Frontend::text("complete");
    const str incomplete = Frontend::text("incomplete");
    for (int i = 0; i < 3; ++i)
        statusLabels[i]->setText(*flags[i] ? complete : incomplete);

    // The amoeba level is always open, and completing it opens fish. A completed fish or cluster
    // opens all three. For example, with amoeba done and fish not, cluster stays closed.
    if (fishCompleted || clusterCompleted)
    {
        enableAmoeba();
        enableFish();
        enableCluster();
    }
    else if (amoebaCompleted)
    {
        enableAmoeba();
        enableFish();
        disableCluster();
    }
    else
    {
        enableAmoeba();
        disableFish();
        disableCluster();
    }

    // The all-levels cheat overrides these rules and opens every level.
    if (Cheats::instance()->getAllLevels())
    {
        enableAmoeba();
        enableFish();
        enableCluster();
    }
}

void EnduranceMenu::setTransitionToLevel(const str& levelFile)
{
    // If the level select screen cannot be found, nothing happens.
    if (LevelSelect* select = screenOf<LevelSelect>())
        select->setTransitionToLevel(levelFile, LevelMode::kEndurance, this);
}

void EnduranceMenu::buttonReleased(WGUI::Button* button)
{
    // A null button is ignored. Back fades this window out and brings the main menu in on top; the
    // level buttons start their levels.
    if (!button)
        return;
    if (button == backButton.get())
    {
        leaveScreen(this, makeTransition(WGUI::Transition::kOpacityOut, WGUI::Transition::kNone, 0, 0.5));
        bringToFront(goToScreen(Screen::kMainMenu, makeTransition(WGUI::Transition::kOpacityIn,
                                                                  WGUI::Transition::kNone, 90, 0.5)));
    }
    else if (button == amoebaButton.get())
    {
        setTransitionToLevel(kAmoebaLevel);
    }
    else if (button == fishButton.get())
    {
        setTransitionToLevel(kFishLevel);
    }
    else if (button == clusterButton.get())
    {
        setTransitionToLevel(kClusterLevel);
    }
}

void EnduranceMenu::draw()
{
    // The window's own rectangle is filled with the manager's default background at the window's
    // opacity, before the frame and its children are drawn.
    WGUI::Shapes::drawFillRect(getLeft(), getTop(), getRight(), getBottom(), WGUI::Manager::getDefaultBackR(),
                               WGUI::Manager::getDefaultBackG(), WGUI::Manager::getDefaultBackB(),
                               getOpacity());
    WGUI::FancyWindow::draw();
}

}  // namespace Game
