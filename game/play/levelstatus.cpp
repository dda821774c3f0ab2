// The heads-up panels: LevelStatus (size and goal) and TimerDisplay (level name and time left).
#include "levelstatus.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/color.h"
#include "foundation/rect.h"
#include "guicells.h"
#include "text/textgraphic.h"
#include "unitconverter.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_label.h"
#include "wgui_numbers.h"
#include "wgui_numbertext.h"

namespace Game
{

namespace
{

// Labels are placed in pixels, drawn in opaque black, and are not raised to the top when the mouse
// moves over them.
std::unique_ptr<WGUI::Label> makeLabel(int x, int y, int h, int v)
{
    auto l = std::make_unique<WGUI::Label>();
    l->setUseVirtCoordPos(false, false);
    l->setPixAlPos(x, y);
    l->setAlign(h, v);
    l->setColour(0, 0, 0, 1);
    l->setMouseMoveToTop(false);
    return l;
}

std::unique_ptr<WGUI::Window> makeBox(int w, int h, int x, int y, int ah, int av)
{
    auto b = std::make_unique<WGUI::Window>();
    b->setUseVirtCoordPos(false, false);
    b->setUseVirtCoordDim(false, false);
    b->setPixWidth(w);
    b->setPixHeight(h);
    b->setPixAlPos(x, y);
    b->setAlign(ah, av);
    b->setMouseMoveToTop(false);
    return b;
}

// Both panels sit 10 px from the top and 10 px in from the side given by ah, and are drawn fully
// opaque.
void setupPanel(WGUI::Graphic* g, const char* name, int cell, int ah)
{
    g->setName(name);
    g->setGraphic(WGUI::ImageMaps::get("gui"), cell);
    g->setUseVirtCoordPos(false, false);
    g->setUseVirtCoordDim(false, false);
    g->setPixAlPos(10, 10);
    g->setAlign(ah, WGUI::Window::kAlignTop);
    g->setMouseMoveToTop(false);
    g->setOpacitySelf(1.0);
}

}  // namespace

// ---- LevelStatus ----

void LevelStatus::DestroyText::operator()(TTextGraphic* text) const
{
    // The text graphic is released through its own Destroy, which the unique_ptr's deleter calls.
    TTextGraphic::Destroy(text);
}

LevelStatus::LevelStatus()
{
    // The panel starts on the size cell. Each victory setter switches the cell again, so the last
    // one called decides the graphic.
    setupPanel(this, "levelstatus", GuiCells::kSizePanel, kAlignLeft);

    gooBox = makeBox(96, 16, 0, 0, kAlignLeft, kAlignTop);
    addWindow(gooBox.get());
    gooLabel = makeLabel(0, 2, kAlignCenter, kAlignTop);
    // Centred on the box, the text keeps inside the white box the panel draws there (83 px
    // inside its rim): a longer size is drawn smaller.
    gooLabel->setFitWidth(kGooTextRoom);
    gooBox->addWindow(gooLabel.get());

    // The fill and the back each use three cells, with the middle stretched to the bar's 194 px
    // width.
    progressBar =
        std::make_unique<WGUI::GraphicProgressBar>(WGUI::ImageMaps::get("gui"), GuiCells::kProgressFillLeft,
                                                   GuiCells::kProgressFillMiddle, GuiCells::kProgressFillRight,
                                                   GuiCells::kProgressBackLeft, GuiCells::kProgressBackMiddle,
                                                   GuiCells::kProgressBackRight);
    progressBar->setUseVirtCoordPos(false, false);
    progressBar->setUseVirtCoordDim(false, false);
    progressBar->setPixWidth(194);
    progressBar->setPixHeight(30);
    progressBar->setPixAlPos(88, 28);
    progressBar->setAlign(kAlignLeft, kAlignTop);
    // The bar starts empty, and clear then hides it until a size goal is set.
    progressBar->setActualDisplayRatioFull(0);
    addWindow(progressBar.get());

    goalLabel = makeLabel(18, 2, kAlignRight, kAlignTop);
    // Its room: from 18 px in from the panel's right edge to just right of the size box
    // (which ends 98 px in from the left of the 300 px panel).
    goalLabel->setFitWidth(300 - 18 - 104);
    addWindow(goalLabel.get());

    // Tall enough for its three lines in the window font (eaten at the top, "of" across the
    // middle, the count to eat at the bottom) without one touching the next.
    specialsBox = makeBox(50, 60, 93, 11, kAlignLeft, kAlignTop);
    addWindow(specialsBox.get());
    // The eaten count hangs 5 px below the box's top and the goal count sits 3 px above its
    // bottom, leaving the middle of the 60 px box to the "of" text that draw paints.
    specialsEatenLabel = makeLabel(0, 5, kAlignCenter, kAlignTop);
    specialsBox->addWindow(specialsEatenLabel.get());
    specialsGoalLabel = makeLabel(0, 3, kAlignCenter, kAlignBottom);
    specialsBox->addWindow(specialsGoalLabel.get());

    WGUI::Font* f = getFont();
    // Without a window font, an empty font name and a height of 10 px are used. If creation fails,
    // ofText stays null, and draw tests for that.
    ofText.reset(TTextGraphic::Create(str(""), 48, 20, 5, f ? f->getFontName().c_str() : "",
                                      f ? static_cast<unsigned>(f->getHeightPix()) : 10u,
                                      TColor(0, 0, 0, 1)));
    if (ofText)
        ofText->SetText(WGUI::StringTable::instance()->getString("gameplayof"));

    clear();
}

LevelStatus::~LevelStatus() = default;

void LevelStatus::clear()
{
    // The count of specials is zeroed before setNumSpecialEaten(0) runs, so its bound is [0, 0] at
    // that point.
    victoryBySize = false;
    victoryBySpecials = false;
    victorySize = 0;
    numSpecials = 0;
    gooArea = 0;
    gooInitialArea = 0;
    specialEaten = 0;
    unitMultiplier = 0;
    gooText = str("");
    goalText = str("");
    gooLabel->setText(gooText);
    goalLabel->setText(goalText);
    progressBar->setActualDisplayRatioFull(0);
    setNumSpecialEaten(0);
    progressBar->setVisible(false);
    goalLabel->setVisible(false);
    specialsEatenLabel->setVisible(false);
}

void LevelStatus::setVictoryBySize(bool on, double size)
{
    victoryBySize = on;
    victorySize = size;
    if (!on)
    {
        progressBar->setVisible(false);
        goalLabel->setVisible(false);
        return;
    }
    setGraphic(WGUI::ImageMaps::get("gui"), GuiCells::kSizePanel);
    progressBar->setVisible(true);
    goalLabel->setVisible(true);
    // The goal is a length: the square root of the area times the metres per unit. For example,
    // area 400 with multiplier 0.5 gives 10 m, so setUnitMultiplier must come first.
    goalText = UnitConverter::instance()->metersToDisplay(std::sqrt(size) * unitMultiplier);
    goalLabel->setText(goalText);
    WGUI::Font* f = goalLabel->getFont();
    // A goal text wider than 50 px is drawn with its kerning reduced by 1. A narrower one goes
    // back to the font's own kerning.
    if (f && f->getStringWidth(goalText) > 50)
        goalLabel->setCustomKerning(true, f->getKerning() - 1.0f);
    else
        goalLabel->setCustomKerning(false, 0.0f);
}

void LevelStatus::setVictorySpecialEntities(bool on, int count)
{
    victoryBySpecials = on;
    numSpecials = count;
    if (!on)
    {
        specialsEatenLabel->setVisible(false);
        specialsGoalLabel->setVisible(false);
        specialsBox->setVisible(false);
        return;
    }
    setGraphic(WGUI::ImageMaps::get("gui"), GuiCells::kSpecialsPanel);
    specialsEatenLabel->setVisible(true);
    specialsGoalLabel->setVisible(true);
    specialsBox->setVisible(true);
    specialsGoalLabel->setText(WGUI::intToString(count));
}

void LevelStatus::setGooActualSize(double area, double initialArea)
{
    gooArea = area;
    gooInitialArea = initialArea;
    if (victoryBySize)
    {
        // The fill compares lengths, not areas. For example, area 25 against a goal of 100 gives
        // sqrt 5 over sqrt 10, which is 0.5. A negative area counts as 0, and a goal of 0 or less
        // gives a full bar.
        double ratio = victorySize > 0 ? std::sqrt(std::fmax(area, 0.0)) / std::sqrt(victorySize) : 1.0;
        WGUI::boundDouble(ratio, 0.0, 1.0);
        progressBar->setActualRatioFull(ratio);
        if (area > victorySize)
        {
            // Past the goal, the goo label copies the goal text exactly, which makes the text
            // comparison in isAreaBiggerThanNeeded succeed.
            gooText = goalText;
            gooLabel->setText(gooText);
            progressBar->setActualRatioFull(1.0);
            return;
        }
    }
    // This branch is reached with no size goal, or before the goal is passed.
    gooText = UnitConverter::instance()->metersToDisplay(std::sqrt(area) * unitMultiplier);
    gooLabel->setText(gooText);
}

void LevelStatus::setNumSpecialEaten(int n)
{
    // The count is clamped to [0, numSpecials], and it is always 0 when numSpecials is 0 or less.
    // For example, 7 eaten of 5 shows 5.
    WGUI::boundInt(n, 0, numSpecials > 0 ? numSpecials : 0);
    specialEaten = n;
    // Set only when it changes (the label holds intToString's "%d" text): a frame that eats
    // nothing special makes no text.
    char digits[16];
    // Sixteen bytes hold any int written with "%d".
    std::snprintf(digits, sizeof digits, "%d", n);
    if (std::strcmp(digits, specialsEatenLabel->getText().c_str()) != 0)
        specialsEatenLabel->setText(str(digits));
}

bool LevelStatus::isAreaBiggerThanNeeded()
{
    // Right after clear both texts are empty and both numbers are 0, so this returns true and
    // fills the bar.
    if (gooText == goalText || gooArea >= victorySize)
    {
        progressBar->setActualRatioFull(1.0);
        return true;
    }
    return false;
}

void LevelStatus::draw()
{
    // The panel is drawn first so that the "of" text lands on top of it.
    WGUI::Graphic::draw();
    if (victoryBySpecials && ofText)
    {
        // The text's alpha follows the panel's opacity, so it fades with the panel.
        ofText->SetColor(TColor(0, 0, 0, static_cast<float>(getOpacity())));
        // The rectangle starts at (94, 32) inside the panel and reaches far enough that the text
        // is never cut short.
        TRect r(getLeft() + 94, getTop() + 32, getLeft() + 10000, getTop() + 10000);
        ofText->Draw(r, 1.0f, -2, 1.0f, nullptr);
    }
}

// ---- TimerDisplay ----

TimerDisplay::TimerDisplay()
{
    setupPanel(this, "timerdisplay", GuiCells::kTimerPanel, kAlignRight);
    // The time box sits at the bottom centre and the name box at the top centre of the same panel.
    timeBox = makeBox(72, 28, 0, 0, kAlignCenter, kAlignBottom);
    addWindow(timeBox.get());
    timeLabel = makeLabel(20, 7, kAlignCenter, kAlignCenter);
    timeBox->addWindow(timeLabel.get());
    nameBox = makeBox(128, 32, 0, 0, kAlignCenter, kAlignTop);
    addWindow(nameBox.get());
    nameLabel = makeLabel(20, 7, kAlignCenter, kAlignCenter);
    // This text shows only until setLevelName is called.
    nameLabel->setText("Level 1");
    nameBox->addWindow(nameLabel.get());
    // This sets the label's text right away, so the time label never starts empty.
    setTimeLeft(0);
}

TimerDisplay::~TimerDisplay() = default;

void TimerDisplay::setTimerVisible(bool on)
{
    // The name label stays visible with either cell; only the time label is hidden along with the
    // timer.
    setGraphic(WGUI::ImageMaps::get("gui"), on ? GuiCells::kTimerPanel : GuiCells::kNameOnlyPanel);
    timeLabel->setVisible(on);
}

void TimerDisplay::setTimeLeft(double seconds)
{
    timeLeft = seconds;
    timeLabel->setText(WGUI::doubleToTime(seconds, true));
}

void TimerDisplay::setLevelName(str name)
{
    nameLabel->setText(name);
}

}  // namespace Game
