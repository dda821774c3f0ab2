// The credits screen: the text rising over the sketch, then the hand-over to the victory dialog.
#include "creditswindow.h"

#include <string>

#include "foundation/file.h"
#include "foundation/rect.h"
#include "frontendutil.h"
#include "services/music.h"
#include "services/navigation.h"
#include "text/textgraphic.h"
#include "wgui_font.h"
#include "wgui_graphic.h"
#include "wgui_imagemap.h"
#include "wgui_manager.h"
#include "wgui_numbers.h"
#include "wgui_paths.h"
#include "wgui_timer.h"
#include "wgui_transition.h"

namespace Game
{

using WGUI::Transition;

// An unopenable file gives an empty string. Otherwise 512-byte blocks are read until a read
// returns nothing, a block comes back short, or kMaxCreditsBytes bytes are kept. NUL bytes and
// bytes above 127 are dropped. For example, a 1300-byte file is read as 512, 512 and 276, and the
// short last block ends the loop.
str CreditsWindow::readCreditsText(const str& fileName)
{
    TFile* file = qf_open(fileName.c_str(), kFileRead);
    if (!file)
        return str("");
    std::string kept;
    // Read in blocks into a bounded buffer; only 7-bit bytes are kept.
    char block[512];
    while (static_cast<int>(kept.size()) < kMaxCreditsBytes)
    {
        const unsigned long n = qf_read(file, block, sizeof block);
        if (n == 0)
            break;
        for (unsigned long i = 0; i < n && static_cast<int>(kept.size()) < kMaxCreditsBytes; ++i)
            if (static_cast<unsigned char>(block[i]) <= 127 && block[i] != 0)
                kept += block[i];
        if (n < sizeof block)
            break;
    }
    // Reached on every path after a successful open, so the file is always closed.
    qf_close(file);
    return str(kept.c_str());
}

CreditsWindow::CreditsWindow()
{
    Frontend::setUpScreen(this, screenName(kScreen), 800, 600);

    sketchMap = WGUI::ImageMaps::get(str("goosketch"));
    sketch = std::make_unique<WGUI::Graphic>();
    sketch->setGraphic(sketchMap, 0);
    sketch->setPixAlPos(144, 44);
    sketch->setAlign(kAlignCenter, kAlignCenter);
    // The sketch is drawn at 0.1 opacity behind the scrolling text.
    sketch->setOpacitySelf(0.1);
    addWindow(sketch.get());

    // emptyText is recorded so updateSelf can hand over at once. The text is laid out 800 pixels
    // wide and 10000 tall, centred and white, in the window's font, or at 17 pixels when there is
    // no font or it reports no height.
    const str text = readCreditsText(WGUI::Pathnames::instance()->getGraphics() + str("credits.txt"));
    emptyText = text.empty();
    WGUI::Font* f = getFont();
    const str fontName = f ? f->getFontName() : str("");
    const unsigned height = f && f->getHeightPix() > 0 ? static_cast<unsigned>(f->getHeightPix()) : 17u;
    creditsText = TTextGraphic::Create(text, 800, 10000, TTextGraphic::kCenter, fontName.c_str(), height,
                                       TColor(1, 1, 1, 1));
}

CreditsWindow::~CreditsWindow()
{
    TTextGraphic::Destroy(creditsText);
}

void CreditsWindow::messageActivate()
{
    // The sketch image is held while the screen is active and released in messageBecomeInvisible.
    if (sketchMap)
        sketchMap->hold();
    leaving = false;
    // Each activation starts the text one full manager height down, that is, just below the
    // screen.
    scrollOffset = WGUI::Manager::instance()->getHeight();
}

void CreditsWindow::messageBecomeInvisible()
{
    if (sketchMap)
        sketchMap->release();
}

void CreditsWindow::updateSelf()
{
    WGUI::Manager::instance()->setFillBack();
    WGUI::Window::updateSelf();
    // The offset keeps falling by delta time times kScrollSpeed even after leaving, so the text
    // still moves during the fade.
    scrollOffset -= WGUI::Timer::instance()->getDeltaT() * kScrollSpeed;
    // leaving stops a second hand-over from starting on later updates.
    if (leaving)
        return;
    // Nothing to show: hand over at once rather than scroll an empty screen.
    if (emptyText || !creditsText)
    {
        setTransitionOut();
        return;
    }
    TRect bounds;
    creditsText->GetTextBounds(&bounds, 1.0f);
    // The hand-over happens once the text's bottom edge has passed above the window's top. For
    // example, with bounds.bottom at 2000, it triggers when scrollOffset drops below -2000.
    if (-static_cast<double>(bounds.bottom) > scrollOffset)
        setTransitionOut();
}

void CreditsWindow::draw()
{
    WGUI::Window::draw();
    if (!creditsText)
        return;
    const int left = getLeft();
    // The text sits scrollOffset pixels below the window's top, rounded to whole pixels. The
    // 10000-pixel box matches the layout size.
    const int y = WGUI::roundToInt(getTop() + scrollOffset);
    creditsText->Draw(TRect(left, y, left + 10000, y + 10000), 1.0f, 0, 1.0f, nullptr);
}

void CreditsWindow::setTransitionOut()
{
    // The fade is created first, so its raw pointer can be chained before leaveScreen takes
    // ownership of it.
    std::unique_ptr<Transition> fade = makeTransition(Transition::kFadeToColour, 0, 0, 1.0);
    // The last level's victory dialog comes in by the transition chained to this fade.
    goToScreen(Screen::kVictory, nullptr);
    chainToScreen(fade.get(), Screen::kVictory,
                  makeTransition(Transition::kOpacityIn, Transition::kSlideIn, 90, 0.5));
    leaveScreen(this, std::move(fade));
    // The intro fades over 1.5 s, the music stops over 0.6 s, and the jukebox is switched off.
    IntroLoop::instance()->playFade(1.5);
    MusicSystem::instance()->stop(0.6);
    MusicSystem::instance()->setJukeboxOn(false);
    leaving = true;
}

}  // namespace Game
