// The tip dialog over a level before play: title, text, picture and continue.
#include "tipwindow.h"

#include <algorithm>

#include "gamewindow.h"
#include "services/navigation.h"
#include "wgui_button.h"
#include "wgui_font.h"
#include "wgui_graphic.h"
#include "wgui_imagemap.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_scroll.h"
#include "wgui_shapes.h"
#include "wgui_transition.h"

namespace Game
{

namespace
{

// Returns the string-table entry for key, so every caption and tooltip of the dialog follows the
// current language.
str text(const char* key)
{
    return WGUI::StringTable::instance()->getString(key);
}

}  // namespace

// Lays out a fixed 300 x 300 pixel dialog centred on screen; messageActivate() later resizes it to
// fit the tip. The children are owned by the unique_ptr members and only registered with
// addWindow.
TipWindow::TipWindow(GameWindow* game) : WGUI::FancyWindow(true, text("tip")), game(game)
{
    setName("tipwindow");
    setAlwaysActive(false);
    setMouseMoveToTop(false);
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixWidth(300);
    setPixHeight(300);
    setAlign(kAlignCenter, kAlignCenter);

    continueButton = std::make_unique<WGUI::TextButton>();
    continueButton->setText(text("continue"));
    continueButton->setTooltip(true, text("tipcontinuetip"));
    continueButton->setUseVirtCoordPos(false, false);
    continueButton->setUseVirtCoordDim(false, false);
    // Anchored 20 pixels in from the bottom-right corner; kept always on top so the text box or
    // picture never covers it.
    continueButton->setPixAlPos(20, 20);
    continueButton->setPixWidth(100);
    continueButton->setPixHeight(30);
    continueButton->setAlign(kAlignRight, kAlignBottom);
    continueButton->setAlwaysOnTop(true);
    continueButton->setListener(this);
    addWindow(continueButton.get());

    textBox = std::make_unique<WGUI::TextBox>();
    textBox->setUseVirtCoordPos(false, false);
    textBox->setUseVirtCoordDim(false, false);
    textBox->setPixWidth(200);
    textBox->setPixHeight(200);
    textBox->setPixAlPos(20, 30);
    textBox->setAlign(kAlignRight, kAlignTop);
    // Zero alpha makes the text box background fully transparent, so the dialog's own background
    // shows through.
    textBox->setBackColour(1, 1, 1, 0);
    addWindow(textBox.get());

    picture = std::make_unique<WGUI::Graphic>();
    picture->setUseVirtCoordPos(false, false);
    picture->setPixAlPos(20, 30);
    picture->setAlign(kAlignLeft, kAlignTop);
    picture->setMouseMoveToTop(false);
    addWindow(picture.get());
}

TipWindow::~TipWindow() = default;

void TipWindow::loadTipImage()
{
    // An empty name skips the lookup altogether; a non-empty name that ImageMaps::get cannot find
    // also yields null.
    WGUI::ImageMap* map = tipImage.empty() ? nullptr : WGUI::ImageMaps::get(tipImage);
    if (map)
    {
        picture->setGraphic(map, 0);
        picture->setVisible(true);
    }
    else
    {
        // An unknown picture name is sized and shown as no picture.
        picture->setGraphic(nullptr, 0);
        picture->setVisible(false);
    }
}

// Fills the dialog from tipTitle, tipText and tipImage, which must be set before activation. The
// text box is updated before its content height is read, so the height reflects the new text. With
// a 100 x 80 picture and 150 pixels of text the size is 100 + 200 + 60 = 360 wide by max(240, 130)
// = 240 high; with no picture it is 240 wide by 240 high.
void TipWindow::messageActivate()
{
    setTitle(tipTitle);
    textBox->setText(tipText);
    loadTipImage();
    textBox->update();
    const int content = textBox->getContentHeight();
    if (picture->getImageMap())
    {
        setPixWidth(picture->getPixWidth() + textBox->getPixWidth() + 60);
        setPixHeight(std::max(content + 90, picture->getPixHeight() + 50));
    }
    else
    {
        setPixWidth(textBox->getPixWidth() + 40);
        setPixHeight(content + 90);
    }
}

void TipWindow::buttonReleased(WGUI::Button* b)
{
    if (b == continueButton.get())
        resumeGame();
}

void TipWindow::resumeGame()
{
    // Slides and fades this dialog out first. When a game screen is set it comes back and loses
    // its tip flag; without one only the exit and the mouse mode take place.
    leaveScreen(this, makeTransition(WGUI::Transition::kSlideOut, WGUI::Transition::kOpacityOut, 90, 0.3));
    if (game)
    {
        returnToScreen(game);
        game->setTipVisible(false);
    }
    WGUI::Input::instance()->setUseRelativeMouse(true);
}

void TipWindow::draw()
{
    const int w = WGUI::Manager::instance()->getWidth();
    const int h = WGUI::Manager::instance()->getHeight();
    // Covers the whole screen with black at half the dialog's opacity before drawing the dialog,
    // so the dimming fades together with the window; at opacity 0.6 the black has alpha 0.3.
    WGUI::Shapes::drawFillRect(0, 0, w, h, 0, 0, 0, 0.5 * getOpacity());
    WGUI::FancyWindow::draw();
}

}  // namespace Game
