// The comic screen: pages cross-faded between two frames, then play or the credits.
#include "comicwindow.h"

#include "frontendutil.h"
#include "playscreenaccess.h"
#include "services/navigation.h"
#include "wgui_chunkedimage.h"
#include "wgui_manager.h"
#include "wgui_transition.h"

namespace Game
{

using WGUI::Transition;

// Each frame is an 800x600 pixel window at its parent's top-left corner. It starts hidden, and
// only messageActivate or a page turn brings it in.
ComicFrameWindow::ComicFrameWindow()
{
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixAlPos(0, 0);
    setPixWidth(800);
    setPixHeight(600);
    setVisible(false);
}

ComicFrameWindow::~ComicFrameWindow()
{
    freePage();
}

// With both parts reset, draw skips the image and the text, so an empty frame draws only its
// children.
void ComicFrameWindow::freePage()
{
    image.reset();
    text.reset();
}

// The previous page is released before the new one is taken. Either argument may be null, and draw
// then skips that part.
void ComicFrameWindow::setPage(std::unique_ptr<WGUI::ChunkedImage> i, std::unique_ptr<WGUI::TextOverlay> t)
{
    freePage();
    image = std::move(i);
    text = std::move(t);
}

// The image is drawn before the text overlay so the text lies on top. Both use the frame's current
// opacity, which a running transition changes, and child windows are drawn last.
void ComicFrameWindow::draw()
{
    if (image)
        image->blitAlphaRectFx(getLeft(), getTop(), static_cast<float>(getOpacity()));
    if (text)
        text->draw(getLeft(), getTop(), getOpacity());
    WGUI::Window::draw();
}

// When this frame's out transition ends it drops its page, so a hidden frame keeps no images
// loaded.
void ComicFrameWindow::transitionFinished(bool isIn)
{
    if (!isIn)
        freePage();
}

// ---- ComicWindow -------------------------------------------------------------------------------

ComicWindow::ComicWindow(PlayScreenAccess& play) : play(play)
{
    Frontend::setUpScreen(this, screenName(kScreen), 800, 600);
    setFillOutside(true);

    // There are two frames so a page can fade in over the previous one. Each page turn alternates
    // which frame is raised and shown.
    frameA = std::make_unique<ComicFrameWindow>();
    frameB = std::make_unique<ComicFrameWindow>();
    addWindow(frameA.get());
    addWindow(frameB.get());

    continueButton = std::make_unique<WGUI::TextButton>();
    continueButton->setText(screens::text("continue"));
    continueButton->setPixAlPos(12, 15);
    continueButton->setAlign(kAlignRight, kAlignBottom);
    continueButton->setPixWidth(100);
    continueButton->setPixHeight(30);
    // Kept on top so that a frame raised by moveChildToTop during a page turn never covers the
    // button.
    continueButton->setAlwaysOnTop(true);
    continueButton->setListener(this);
    addWindow(continueButton.get());
}

ComicWindow::~ComicWindow() = default;

// The list is fetched afresh on every call and depends on end, which arrive sets from the screen
// the comic was entered from.
std::vector<ComicPageFiles> ComicWindow::pages() const
{
    return play.comicPages(end);
}

// True only when one frame is shown and neither frame has a transition running. For example,
// during a page turn the old frame carries kWaitHide and the new one kOpacityIn, so this is false
// until both finish.
bool ComicWindow::exactlyOneFrameVisible() const
{
    return frameA->isVisible() != frameB->isVisible() && !frameA->getTransition() && !frameB->getTransition();
}

// While frames are changing, the window reports no hit at any point.
bool ComicWindow::contains(double x, double y)
{
    return exactlyOneFrameVisible() && WGUI::Window::contains(x, y);
}

bool ComicWindow::contains(int x, int y)
{
    return exactlyOneFrameVisible() && WGUI::Window::contains(x, y);
}

void ComicWindow::updateSelf()
{
    // While a page turn is under way, or no frame is shown, the manager is told to fill the
    // background on every update.
    if (!exactlyOneFrameVisible())
        WGUI::Manager::instance()->setFillBack();
    WGUI::Window::updateSelf();
}

// Each activation starts again at the first page in frameA, with frameB hidden.
void ComicWindow::messageActivate()
{
    frameA->setVisible(true);
    frameB->setVisible(false);
    pageIndex = 0;
    loadComicFrame(frameA.get());
}

void ComicWindow::loadComicFrame(ComicFrameWindow* frame)
{
    // The old page is freed first, so an index outside the list leaves this frame empty.
    frame->freePage();
    const std::vector<ComicPageFiles> list = pages();
    // A missing page leaves the frame empty; continue then leaves as on the last page.
    if (pageIndex < 0 || pageIndex >= static_cast<int>(list.size()))
        return;
    const ComicPageFiles& page = list[static_cast<size_t>(pageIndex)];
    frame->setPage(std::make_unique<WGUI::ChunkedImage>(page.chunkedFileName),
                   std::make_unique<WGUI::TextOverlay>(page.textOverlayFileName));
}

void ComicWindow::transitionFinished(bool isIn)
{
    if (!isIn)
    {
        // Once the whole screen has left, both frames let go of their pages.
        frameA->freePage();
        frameB->freePage();
    }
}

void ComicWindow::arrive(const Arrival& arrival)
{
    // From the game, the sender is the window to return to and end is set, so the last page leads
    // to the credits. From level select, the play screen is used and the last page leads to play.
    // Arrivals from other screens leave both values unchanged.
    if (arrival.from == Screen::kGame)
    {
        setGameWindow(arrival.sender);
        setEnd(true);
    }
    else if (arrival.from == Screen::kLevelSelect)
    {
        setGameWindow(arrival.playScreen);
        setEnd(false);
    }
}

void ComicWindow::buttonReleased(WGUI::Button* b)
{
    // Presses during any transition are ignored, so a quick second click cannot turn two pages
    // within one fade.
    if (b != continueButton.get() || !exactlyOneFrameVisible())
        return;
    const int n = static_cast<int>(pages().size());
    // On the last page, or when there are no pages, the comic is left instead. For example, with 3
    // pages and pageIndex 2, 3 <= 3 leaves; with pageIndex 1 it moves on to page 2.
    if (n <= pageIndex + 1)
    {
        if (end)
            setCreditsTransition();
        else
            setGameTransition();
        return;
    }
    ++pageIndex;
    // The visible frame becomes the old one and the other becomes the new one.
    ComicFrameWindow* oldFrame = frameA->isVisible() ? frameA.get() : frameB.get();
    ComicFrameWindow* newFrame = oldFrame == frameA.get() ? frameB.get() : frameA.get();
    oldFrame->setTransition(makeTransition(Transition::kWaitHide, 0, 0, 0.5));
    // The new frame is raised above the old one before it fades in over 0.5 s, while the old one
    // runs kWaitHide over the same time.
    moveChildToTop(newFrame);
    newFrame->setTransition(makeTransition(Transition::kOpacityIn, 0, 0, 0.5));
    loadComicFrame(newFrame);
}

void ComicWindow::setGameTransition()
{
    leaveScreen(this, makeTransition(Transition::kOpacityOut, 0, 0, 0.5));
    // The play screen is unpaused only when showScreen reports success.
    if (showScreen(gameWindow))
        play.setPaused(false);
}

void ComicWindow::setCreditsTransition()
{
    leaveScreen(this, makeTransition(Transition::kOpacityOut, 0, 0, 0.5));
    goToScreen(Screen::kCredits, makeTransition(Transition::kOpacityIn, 0, 0, 0.5));
}

}  // namespace Game
