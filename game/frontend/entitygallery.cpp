// The gallery of eaten kinds: pages of 18, paging slides, hover spin and per-page picture loading.
#include "entitygallery.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "services/eatenentities.h"
#include "services/navigation.h"
#include "wgui_angles.h"
#include "wgui_font.h"
#include "wgui_groupbox.h"
#include "wgui_imagemap.h"
#include "wgui_manager.h"
#include "wgui_numbers.h"
#include "wgui_numbertext.h"
#include "wgui_timer.h"
#include "wgui_transition.h"

namespace Game
{

using WGUI::Transition;
using WGUI::Window;

namespace
{

// An entry without a kind shows no name and no tint.
KindLook lookOf(EntityKind* kind)
{
    return kind ? kind->look() : KindLook();
}

}  // namespace

// Called when a page's transition ends. When a page finishes sliding out, turnPage has already
// moved currentPage to the incoming page. The gallery therefore loads that page's pictures before
// its chained slide-in runs.
void SubWindow::transitionFinished(bool isIn)
{
    if (!isIn && gallery)
        gallery->loadCurrentSubWindowImages();
    WGUI::Window::transitionFinished(isIn);
}

// ---- GalleryItem -------------------------------------------------------------------------------

GalleryItem::GalleryItem(EntityNum* entry) : entry(entry)
{
    // Fetched once per item. drawPicture draws nothing when this map is null.
    questionMap = WGUI::ImageMaps::get(str("questionmark"));
}

// The item is 650 / 6 = 108 px wide, so at rest (highlight 0) the picture is 0.4 x 108 = 43 px and
// fully hovered (highlight 1) it is 0.8 x 108 = 86 px.
int GalleryItem::shownSize() const
{
    return static_cast<int>((highlight * 0.4 + 0.4) * getPixWidth());
}

void GalleryItem::stepHover(double dt, bool over)
{
    // Highlight moves 10 per second, so it goes from 0 to 1 in a tenth of a second, and is then
    // clamped to 0..1.
    highlight += (over ? 10.0 : -10.0) * dt;
    WGUI::boundDouble(highlight, 0.0, 1.0);
    if (over)
    {
        // While hovered, the picture turns at 90 degrees per second with the angle decreasing,
        // wrapped back into 0..360.
        angle -= 90.0 * dt;
        WGUI::set0To360(angle);
        return;
    }
    // Off the mouse, the picture turns back by the signed difference to 0. The speed is 5 times
    // that difference plus 10 degrees per second in the same direction, so the last few degrees do
    // not crawl.
    const double d = WGUI::angleDifference(0, angle);
    angle += (d > 0 ? 5.0 * d + 10.0 : 5.0 * d - 10.0) * dt;
    WGUI::set0To360(angle);
    // Upright within a degree either side of 0 (the angle lives in 0..360).
    if (angle < 1.0 || angle > 359.0)
        angle = 0;
}

// The cell is centred on the item and scaled so its larger side equals shownSize. For a 128 x 64
// cell at rest, the scale is 43 / 128, about 0.34. A shadow is drawn first, offset 5 px right and
// down, then the tinted picture on top.
void GalleryItem::drawPicture(WGUI::ImageMap* map, int cell, bool flipX, bool flipY, float r, float g,
                              float b, float a, double shadowAlpha)
{
    if (!map)
        return;
    map->setCell(cell);
    const int cw = map->getCellWidth();
    const int ch = map->getCellHeight();
    const int larger = cw > ch ? cw : ch;
    // A cell with no size would divide by zero in the scale below.
    if (larger <= 0)
        return;
    const int cx = getLeft() + getPixWidth() / 2;
    const int cy = getTop() + getPixHeight() / 2;
    const int x = cx - cw / 2;
    const int y = cy - ch / 2;
    const float scale = static_cast<float>(shownSize()) / static_cast<float>(larger);
    map->setNormalBlending();
    // The shadow is half-transparent black. Its opacity is the window's opacity times shadowAlpha.
    map->setBlitColour(0, 0, 0, 0.5f);
    map->blitAlphaRectFxMip(x + 5, y + 5, static_cast<float>(angle), scale,
                            static_cast<float>(getOpacity() * shadowAlpha), flipX, flipY);
    map->setBlitColour(r, g, b, a);
    map->blitAlphaRectFxMip(x, y, static_cast<float>(angle), scale,
                            static_cast<float>((0.25 * highlight + 0.75) * getOpacity()), flipX, flipY);
}

void GalleryItem::drawHoverText(const str& line1, const str* line2)
{
    // Text shows only while the highlight is above 0.01, and its alpha follows the highlight, so
    // it fades in and out with the hover.
    if (highlight <= 0.01)
        return;
    WGUI::Font* f = getFont();
    if (!f)
        return;
    const int cx = getLeft() + getPixWidth() / 2;
    const int cy = getTop() + getPixHeight() / 2;
    f->setColour(0, 0, 0, highlight);
    // The first line goes 45 px below the item's centre, the second 60 px below.
    f->drawStringCentered(line1, cx, cx, cy + 45);
    if (line2)
        f->drawStringCentered(*line2, cx, cx, cy + 60);
}

void GalleryItem::draw()
{
    WGUI::Window::draw();
    if (!entry)
        return;
    // Kinds with no eaten count (0 or less) are drawn as the question mark instead.
    if (entry->count < 1)
    {
        drawQuestionMark();
        return;
    }
    // The hover state advances once per draw, by the timer's frame time.
    stepHover(WGUI::Timer::instance()->getDeltaT(), isMouseOver());
    const KindLook look = lookOf(entry->entityDef);
    // Kinds whose effect alpha is 0.8 or more get a shadow only as far as they are highlighted.
    // Every other kind keeps a full shadow.
    drawPicture(entry->imageMap, entry->cell, entry->flipX, entry->flipY, look.r, look.g, look.b, look.a,
                look.effectA >= 0.8f ? highlight : 1.0);
    // The second hover line is the count as intToCommaString writes it, followed by " eaten".
    const str count = str((std::string(WGUI::intToCommaString(entry->count).c_str()) + " eaten").c_str());
    drawHoverText(look.displayName, &count);
}

// The face of the group frame the items lie on (236, 240, 246 on screen) and the mark's grey
// (0.95), as the art tools draw them.
const float GalleryItem::kFrameR = 236.0f / 255.0f;
const float GalleryItem::kFrameG = 240.0f / 255.0f;
const float GalleryItem::kFrameB = 246.0f / 255.0f;
const float GalleryItem::kQuestionGrey = 0.95f;
// drawPicture's opacity at highlight 0 (it rises to 1 under the mouse).
const float GalleryItem::kRestingAlpha = 0.75f;

namespace
{

// Clamps the channel to 0..1 and linearises it. At or below 0.03928 it divides by 12.92; above, it
// takes ((v + 0.055) / 1.055)^2.4. For example, 0.5 gives about 0.214.
double channelLuminance(float c)
{
    const double v = c < 0 ? 0.0 : (c > 1 ? 1.0 : c);
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(float r, float g, float b)
{
    // Weights the linear channels 0.2126, 0.7152 and 0.0722, so white is 1 and black is 0.
    return 0.2126 * channelLuminance(r) + 0.7152 * channelLuminance(g) + 0.0722 * channelLuminance(b);
}

// The page arrows' cells of the "gui" image map; a disabled arrow shows its up cell.
const int kPreviousUp = 24, kPreviousOver = 25, kPreviousDown = 26;
const int kNextUp = 21, kNextOver = 22, kNextDown = 23;

}  // namespace

double GalleryItem::contrastRatio(float r1, float g1, float b1, float r2, float g2, float b2)
{
    const double l1 = luminance(r1, g1, b1), l2 = luminance(r2, g2, b2);
    // The lighter luminance plus 0.05 over the darker plus 0.05, so the argument order does not
    // matter. Black on white gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

void GalleryItem::questionOnFrame(float r, float g, float b, float a, float* out)
{
    // The mark shows at 0.75 of its clamped opacity, over the frame colour. With black at a = 1,
    // each channel is 0.25 x the frame, about (0.23, 0.24, 0.24).
    const float shown = kRestingAlpha * (a < 0 ? 0 : (a > 1 ? 1 : a));
    const float c[3] = {r, g, b}, frame[3] = {kFrameR, kFrameG, kFrameB};
    for (int i = 0; i < 3; ++i)
        out[i] = shown * kQuestionGrey * c[i] + (1 - shown) * frame[i];
}

void GalleryItem::questionTint(float& r, float& g, float& b, float& a)
{
    // 3:1 with a hair to spare, so that rounding of the drawn colour cannot take it under.
    auto enough = [](float r, float g, float b, float a)
    {
        float c[3];
        questionOnFrame(r, g, b, a, c);
        return contrastRatio(c[0], c[1], c[2], kFrameR, kFrameG, kFrameB) >= 3.001;
    };
    // Darkening alone cannot help when even black falls short, so the opacity is raised first.
    if (!enough(0, 0, 0, a))
    {
        // Too faint for any colour: the least opacity at which black is enough.
        float lo = a < 0 ? 0 : a, hi = 1.0f;
        // hi starts at 1 and is kept at a value where black is enough; lo is kept at one where it
        // is not. 24 halvings leave a just above the least opacity that works.
        for (int i = 0; i < 24; ++i)
        {
            const float mid = (lo + hi) / 2;
            if (enough(0, 0, 0, mid))
                hi = mid;
            else
                lo = mid;
        }
        a = hi;
    }
    // A tint that already has enough contrast keeps the kind's colour unchanged.
    if (enough(r, g, b, a))
        return;
    // The largest darkening factor that is enough (black is), found by halving.
    float lo = 0.0f, hi = 1.0f;
    // lo = 0 (black) is enough by now, and hi = 1 (the full colour) is not. Scaling all three
    // channels by one factor keeps their ratios, so the hue stays.
    for (int i = 0; i < 24; ++i)
    {
        const float mid = (lo + hi) / 2;
        if (enough(mid * r, mid * g, mid * b, a))
            lo = mid;
        else
            hi = mid;
    }
    r *= lo;
    g *= lo;
    b *= lo;
}

void GalleryItem::drawQuestionMark()
{
    // The mark takes the kind's effect colour, not its main tint. Its shadow shows only as far as
    // it is highlighted.
    stepHover(WGUI::Timer::instance()->getDeltaT(), isMouseOver());
    const KindLook look = lookOf(entry ? entry->entityDef : nullptr);
    float r = look.effectR, g = look.effectG, b = look.effectB, a = look.effectA;
    questionTint(r, g, b, a);
    drawPicture(questionMap, questionCell, false, false, r, g, b, a, highlight);
    drawHoverText(str("Unknown"), nullptr);
}

// ---- EntityGallery -----------------------------------------------------------------------------

EntityGallery::EntityGallery(TotalEntitiesEaten* totals)
    : WGUI::FancyWindow(true, screens::text("galleryemptytitle")), totals(totals)
{
    setName(screenName(kScreen));
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixWidth(700);
    setPixHeight(500);
    setAlign(kAlignCenter, kAlignCenter);
    setAlwaysActive(false);
    setMouseMoveToTop(false);

    // The frame is 640 x 390 px, 40 px down from the top. Pages are 650 x 400 px at (25, 20), so
    // items lie over it.
    frame = std::make_unique<WGUI::GraphicGroupBox>();
    frame->setPixAlPos(0, 40);
    frame->setPixWidth(640);
    frame->setPixHeight(390);
    frame->setAlign(kAlignCenter, kAlignTop);
    addWindow(frame.get());

    mainMenu = std::make_unique<WGUI::TextButton>();
    mainMenu->setText(screens::text("mainmenu"));
    mainMenu->setTooltip(true, screens::text("mainmenutip"));
    mainMenu->setPixAlPos(20, 20);
    mainMenu->setPixWidth(100);
    mainMenu->setPixHeight(30);
    mainMenu->setAlign(kAlignRight, kAlignBottom);
    mainMenu->setListener(this);
    addWindow(mainMenu.get());

    WGUI::ImageMap* gui = WGUI::ImageMaps::get(str("gui"));
    previous = std::make_unique<WGUI::GraphicButton>();
    // The up cell is passed twice, the second time as the disabled look.
    previous->setGraphic(gui, kPreviousUp, kPreviousDown, kPreviousOver, kPreviousUp);
    previous->setPixAlPos(280, 20);
    previous->setAlign(kAlignLeft, kAlignBottom);
    previous->setListener(this);
    addWindow(previous.get());

    next = std::make_unique<WGUI::GraphicButton>();
    next->setGraphic(gui, kNextUp, kNextDown, kNextOver, kNextUp);
    next->setPixAlPos(280, 20);
    next->setAlign(kAlignRight, kAlignBottom);
    next->setListener(this);
    addWindow(next.get());

    pageLabel = std::make_unique<WGUI::Label>();
    pageLabel->setText(screens::text("none"));
    pageLabel->setPixAlPos(200, 25);
    pageLabel->setAlign(kAlignCenter, kAlignBottom);
    addWindow(pageLabel.get());

    // All pages are built here and all but the first are hidden. turnPage later shows them one at
    // a time.
    initSubWindows();
    currentPage = 0;
    for (const std::unique_ptr<SubWindow>& p : pages)
        p->setVisible(false);
    // An empty list has no pages: only the frame, the title and the way back show.
    if (!pages.empty())
        pages[0]->setVisible(true);
}

EntityGallery::~EntityGallery() = default;

SubWindow* EntityGallery::getPage(int i) const
{
    // Returns null for an index outside 0..pages - 1.
    return (i >= 0 && i < static_cast<int>(pages.size())) ? pages[static_cast<size_t>(i)].get() : nullptr;
}

std::unique_ptr<SubWindow> EntityGallery::createSubWindow()
{
    // The page keeps this gallery pointer so transitionFinished can reload images. The caller adds
    // the page as a child window and owns it.
    auto page = std::make_unique<SubWindow>(this);
    page->setUseVirtCoordPos(false, false);
    page->setUseVirtCoordDim(false, false);
    page->setPixAlPos(25, 20);
    page->setPixWidth(650);
    page->setPixHeight(400);
    page->setAlign(kAlignLeft, kAlignTop);
    page->setAlwaysActive(false);
    page->setAlwaysOnTop(true);
    return page;
}

void EntityGallery::initSubWindows()
{
    entries.clear();
    if (totals && totals->getEatenNumProfile())
        entries = totals->getEatenNumProfile()->getEntityNums();
    const int n = static_cast<int>(entries.size());
    // Pages = entries / 18 rounded up: 40 entries give 3 pages of 18, 18 and 4, and no entries
    // give no pages.
    const int numPages = WGUI::roundUpToInt(static_cast<double>(n) / kPerPage);
    size_t next = 0;
    for (int p = 0; p < numPages; ++p)
    {
        std::unique_ptr<SubWindow> owned = createSubWindow();
        SubWindow* page = owned.get();
        // Cells are 650 / 6 = 108 px wide and 400 / 3 = 133 px tall.
        const int cellW = page->getPixWidth() / kColumns;
        const int cellH = page->getPixHeight() / kRows;
        // next carries on across pages, so each entry lands on exactly one page. Item k sits at
        // column k % 6, row k / 6; k = 7 lands at (108, 133).
        for (int k = 0; k < kPerPage && next < entries.size(); ++k, ++next)
        {
            auto owned = std::make_unique<GalleryItem>(entries[next]);
            GalleryItem* item = owned.get();
            item->setUseVirtCoordPos(false, false);
            item->setUseVirtCoordDim(false, false);
            item->setPixAlPos((k % kColumns) * cellW, (k / kColumns) * cellH);
            item->setPixWidth(cellW);
            item->setPixHeight(cellH);
            item->setAlign(kAlignLeft, kAlignTop);
            page->addWindow(item);
            // The gallery keeps ownership of items and pages; the window tree only links them.
            items.push_back(std::move(owned));
        }
        pages.push_back(std::move(owned));
        page->setAlwaysOnTop(true);
        addWindow(page);
    }
}

void EntityGallery::loadCurrentSubWindowImages()
{
    if (pages.empty())
        return;
    pageLabel->setText(screens::text("gallerypagenumber", WGUI::intToString(currentPage + 1),
                                     WGUI::intToString(getNumPages())));
    const int n = static_cast<int>(entries.size());
    // The current page's range is clamped to the list. With 40 entries, the third page
    // (currentPage 2) covers 36 up to 54, cut to 40.
    int first = kPerPage * currentPage;
    int end = first + kPerPage;
    WGUI::boundInt(first, 0, n);
    WGUI::boundInt(end, 0, n);
    WGUI::ImageMaps* maps = WGUI::ImageMaps::instance();
    // Every map is first marked unneeded, then only the shown page's kinds, or the question mark
    // for unseen ones, are marked needed. loadUnloadNeeded then keeps just those loaded.
    maps->setAllNeeded(0);
    WGUI::ImageMap* question = WGUI::ImageMaps::get(str("questionmark"));
    for (int i = first; i < end; ++i)
    {
        EntityNum* e = entries[static_cast<size_t>(i)];
        if (e->count > 0)
        {
            if (e->entityDef)
                e->entityDef->needImages(128);
        }
        else if (question)
            question->setNeeded(128);
    }
    maps->loadUnloadNeeded();
}

void EntityGallery::setTotalEatenCount()
{
    // With no totals, the title shows a total of 0.
    const int total = totals ? totals->getTotalEntitiesEaten() : 0;
    setTitle(screens::text("gallerytitle", WGUI::intToCommaString(total)));
}

bool EntityGallery::subWindowTransitioning() const
{
    if (pages.empty())
        return false;
    // turnPage moves currentPage before its transition starts. So an invisible current page means
    // the old page is still sliding out.
    if (!pages[static_cast<size_t>(currentPage)]->isVisible())
        return true;
    for (const std::unique_ptr<SubWindow>& p : pages)
        if (p->getTransition())
            return true;
    return false;
}

void EntityGallery::messageActivate()
{
    // Each activation reloads the current page's pictures and retitles with the latest total.
    loadCurrentSubWindowImages();
    setTotalEatenCount();
    WGUI::FancyWindow::messageActivate();
}

void EntityGallery::updateSelf()
{
    WGUI::Manager::instance()->setFillBack();
    WGUI::FancyWindow::updateSelf();
}

void EntityGallery::turnPage(int newPage, double outAngle, double inAngle)
{
    // The old page slides and fades out for 0.35 s, then the chained transition slides and fades
    // in the new page for another 0.35 s.
    SubWindow* old = pages[static_cast<size_t>(currentPage)].get();
    std::unique_ptr<Transition> out =
        makeTransition(Transition::kSlideOut, Transition::kOpacityOut, outAngle, 0.35);
    out->setNextTransition(makeTransition(Transition::kSlideIn, Transition::kOpacityIn, inAngle, 0.35));
    out->setNextWindow(pages[static_cast<size_t>(newPage)].get());
    // currentPage changes before the slide so the old page's transitionFinished loads the new
    // page's pictures.
    currentPage = newPage;
    old->setTransition(std::move(out));
}

void EntityGallery::buttonReleased(WGUI::Button* b)
{
    // All buttons, the way back included, are ignored while a page is sliding.
    if (subWindowTransitioning())
        return;
    if (b == mainMenu.get())
    {
        // This screen fades out over 0.5 s while the main menu fades in over the same time.
        leaveScreen(this, makeTransition(Transition::kOpacityOut, 0, 0, 0.5));
        bringToFront(goToScreen(Screen::kMainMenu,
                                makeTransition(Transition::kOpacityIn, Transition::kNone, 90, 0.5)));
        return;
    }
    if (pages.empty())
        return;
    const int n = getNumPages();
    // Paging wraps: previous from the first page goes to the last, and next from the last goes to
    // the first. With one page, the page slides out and back in on itself.
    if (b == previous.get())
        turnPage(currentPage - 1 < 0 ? n - 1 : currentPage - 1, 0, 180);
    else if (b == next.get())
        turnPage(currentPage + 1 >= n ? 0 : currentPage + 1, 180, 0);
}

}  // namespace Game
