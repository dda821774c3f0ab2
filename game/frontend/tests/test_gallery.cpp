// The gallery of eaten kinds: pages from the totals, paging, the hover effect, the empty list,
// and each kind drawn and loaded as the kind itself says.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "entitygallery.h"

#include <cstdio>

#include "imagefixtures.h"
#include "recordinghandler.h"
#include "wgui_imagemap.h"
#include "screenlinks.h"
#include "services/eatenentities.h"
#include "screenfixture.h"
#include "wgui_manager.h"
#include "wgui_transition.h"

using namespace Game;

using fbtest::ScreenTest;
using WGUI::Transition;

namespace
{

class GalleryTest : public ScreenTest
{
protected:
    // Makes totals for the given number of fake kinds, selects the profile "ann" and builds the
    // gallery over those totals.
    EntityGallery* build(int kinds)
    {
        makeTotals(kinds);
        activeProfile("ann");
        EntityGallery* g = add(new EntityGallery(totals.get()));
        return g;
    }
    void open(EntityGallery* g)
    {
        // The gallery shows copies of the active profile's counts, so they are copied before it is
        // shown.
        totals->copyActiveToGallery();
        g->setVisible(true);
        g->setAlwaysActive(true);
    }
    int visiblePages(EntityGallery* g) const
    {
        int n = 0;
        for (int i = 0; i < g->getNumPages(); ++i)
            n += g->getPage(i)->isVisible() ? 1 : 0;
        return n;
    }
};

// A page holds 18 items: 19 kinds make 2 pages with 1 item on the last, and 37 make 3 with 1. Only
// the first page is visible after building. Item 7 sits in column 7 % 6 = 1 and row 7 / 6 = 1,
// giving 108 by 133 pixels.
TEST_F(GalleryTest, PagesHoldEighteenItemsInSixColumns)
{
    struct Case
    {
        int kinds, pages, lastPageItems;
    } cases[] = {{1, 1, 1}, {18, 1, 18}, {19, 2, 1}, {37, 3, 1}};
    for (const Case& c : cases)
    {
        // Drops the previous case's kinds before build makes this case's totals.
        kinds.kinds.clear();
        EntityGallery* g = build(c.kinds);
        EXPECT_EQ(g->getNumPages(), c.pages) << c.kinds;
        EXPECT_EQ(static_cast<int>(g->getPage(c.pages - 1)->getChildren().size()), c.lastPageItems);
        EXPECT_EQ(static_cast<int>(g->getItems().size()), c.kinds);
        EXPECT_EQ(visiblePages(g), 1);
        EXPECT_TRUE(g->getPage(0)->isVisible());
        // Item k sits at column k % 6 (108 px) and row k / 6 (133 px).
        if (c.kinds >= 8)
        {
            GalleryItem* item = g->getItems()[7].get();
            EXPECT_EQ(item->getPixWidth(), 108);
            EXPECT_EQ(item->getPixHeight(), 133);
            EXPECT_EQ(item->getAlignedPixX(), 108);
            EXPECT_EQ(item->getAlignedPixY(), 133);
        }
        open(g);
        EXPECT_STREQ(g->getPageLabel()->getText().c_str(), ("Page 1 of " + std::to_string(c.pages)).c_str());
        // Closed again so that the next case starts from a hidden gallery.
        g->setAlwaysActive(false);
        g->setVisible(false);
    }
}

// Next moves the current page at once and slides page 0 out with an opacity-out. A second click
// during the slide is ignored. Afterwards only page 1 is visible. From the last page, next wraps
// to page 0, and previous from page 0 goes to the last page, 2.
TEST_F(GalleryTest, PagingWrapsAndIgnoresClicksDuringASlide)
{
    EntityGallery* g = build(37);
    open(g);
    frames(2);
    g->buttonReleased(g->getNextButton());
    EXPECT_EQ(g->getCurrentPage(), 1);
    ASSERT_NE(g->getPage(0)->getTransition(), nullptr);
    EXPECT_EQ(g->getPage(0)->getTransition()->getType(), Transition::kSlideOut);
    EXPECT_EQ(g->getPage(0)->getTransition()->getType2(), Transition::kOpacityOut);
    g->buttonReleased(g->getNextButton());  // during the slide: ignored
    EXPECT_EQ(g->getCurrentPage(), 1);
    EXPECT_GE(framesUntil([&] { return !g->subWindowTransitioning(); }), 1);
    EXPECT_TRUE(g->getPage(1)->isVisible());
    EXPECT_EQ(visiblePages(g), 1);
    g->buttonReleased(g->getNextButton());
    framesUntil([&] { return !g->subWindowTransitioning(); });
    g->buttonReleased(g->getNextButton());  // past the last page: back to the first
    EXPECT_EQ(g->getCurrentPage(), 0);
    framesUntil([&] { return !g->subWindowTransitioning(); });
    g->buttonReleased(g->getPreviousButton());  // before the first: the last
    EXPECT_EQ(g->getCurrentPage(), 2);
    framesUntil([&] { return !g->subWindowTransitioning(); });
    EXPECT_TRUE(g->getPage(2)->isVisible());
    // The page survives closing and reopening.
    g->buttonReleased(g->getMainMenuButton());
    frames(40);
    open(g);
    EXPECT_EQ(g->getCurrentPage(), 2);
}

// With a single page, previous still slides that page out and back in, and the page stays current
// and visible.
TEST_F(GalleryTest, OnePageSlidesOutAndInAgain)
{
    EntityGallery* g = build(5);
    open(g);
    g->buttonReleased(g->getPreviousButton());
    EXPECT_EQ(g->getCurrentPage(), 0);
    EXPECT_GE(framesUntil([&] { return !g->subWindowTransitioning(); }), 1);
    EXPECT_TRUE(g->getPage(0)->isVisible());
}

// With no kinds there are no pages, paging does nothing and the label reads "No page". The way
// back still works and makes the hidden main menu active.
TEST_F(GalleryTest, EmptyListShowsOnlyTheFrameAndTheWayBack)
{
    EntityGallery* g = build(0);
    EXPECT_EQ(g->getNumPages(), 0);
    open(g);
    frames(2);
    g->buttonReleased(g->getNextButton());
    g->buttonReleased(g->getPreviousButton());
    EXPECT_EQ(g->getCurrentPage(), 0);
    EXPECT_STREQ(g->getPageLabel()->getText().c_str(), "No page");
    WGUI::Window* menu = stub("mainmenu");
    menu->setVisible(false);
    g->buttonReleased(g->getMainMenuButton());
    EXPECT_TRUE(menu->isAlwaysActive());
    EXPECT_FALSE(g->isAlwaysActive());
}

// The title is the active total with thousands separators: 1234567 gives "1,234,567". Items refer
// to the gallery's entries, so copying again changes the count shown without rebuilding the items.
TEST_F(GalleryTest, TitleCountsTheActiveTotalAndCountsShowWithoutRebuilding)
{
    EntityGallery* g = build(3);
    EntityNum* first = totals->getActiveProfile()->getEntityNums()[0];
    first->count = 1234567;
    open(g);
    EXPECT_EQ(g->getItems()[0]->getEntry()->count, 1234567);
    EXPECT_STREQ(g->getTitle().c_str(), "Eaten: 1,234,567");
    EXPECT_EQ(totals->getTotalEntitiesEaten(), 1234567);
    first->count = 2;
    totals->copyActiveToGallery();
    EXPECT_EQ(g->getItems()[0]->getEntry()->count, 2);
}

// At rest an item is 40 % of 108, which is 43.2 and shown as 43. Five hover steps of 0.02 s reach
// full highlight and 80 %, which is 86.4 and shown as 86. Turning 90 degrees a second for 0.1 s
// takes the angle from 0 to 351. On release, the highlight falls by 0.2 per step. The loop allows
// up to 100 steps for the angle to snap exactly to 0.
TEST_F(GalleryTest, HoverGrowsSpinsAndReturnsUpright)
{
    EntityGallery* g = build(1);
    GalleryItem* item = g->getItems()[0].get();
    EXPECT_EQ(item->shownSize(), 43);  // 40 % of 108
    for (int i = 0; i < 5; ++i)
        item->stepHover(0.02, true);
    EXPECT_DOUBLE_EQ(item->getHighlight(), 1.0);
    EXPECT_EQ(item->shownSize(), 86);            // 80 %
    EXPECT_NEAR(item->getAngle(), 351.0, 1e-9);  // a quarter turn a second, clockwise
    item->stepHover(0.02, false);
    EXPECT_NEAR(item->getHighlight(), 0.8, 1e-9);
    // d = 9: angle += (45 + 10) x 0.02 = 1.1, 352.1, not yet within a degree.
    EXPECT_NEAR(item->getAngle(), 352.1, 1e-9);
    for (int i = 0; i < 100 && item->getAngle() != 0; ++i)
        item->stepHover(0.02, false);
    EXPECT_EQ(item->getAngle(), 0.0);
    EXPECT_EQ(item->getHighlight(), 0.0);
}

namespace
{

// A kind that loads its own pictures (as the gameplay's definitions do: every animation of it).
class SelfLoadingKind : public fbtest::FakeKind
{
public:
    using FakeKind::FakeKind;
    // Records each width the kind's pictures are requested at.
    void needImages(int width) override { asked.push_back(width); }
    std::vector<int> asked;
};

}  // namespace

// Only the eaten kind on the shown page is asked for pictures, at width 128. The record is cleared
// after construction so that only loadCurrentSubWindowImages counts.
TEST_F(GalleryTest, AnEatenKindOnTheShownPageIsAskedForItsPictures)
{
    auto* eaten = new SelfLoadingKind("k00", true);
    auto* never = new SelfLoadingKind("k01", true);
    kinds.kinds.emplace_back(eaten);
    kinds.kinds.emplace_back(never);
    makeTotals(0);
    activeProfile("ann");
    totals->addEntities(eaten, 3);
    totals->copyActiveToGallery();
    EntityGallery* g = add(new EntityGallery(totals.get()));
    eaten->asked.clear();
    g->loadCurrentSubWindowImages();
    EXPECT_EQ(eaten->asked, std::vector<int>{128});
    EXPECT_TRUE(never->asked.empty()) << "never eaten: only the question mark is needed";
}

namespace
{

// A kind that is not the gameplay's: it says itself how it looks.
class TintedKind : public fbtest::FakeKind
{
public:
    // Returns a fixed look instead of one taken from gameplay definitions.
    TintedKind(const std::string& name, const KindLook& tint) : FakeKind(name, true), tint(tint) {}
    KindLook look() const override { return tint; }
    KindLook tint;
};

// The colours (red, green, blue bytes) of the textured draws of the map's pictures.
std::vector<std::array<int, 3>> tintsOf(const TRecordingDisplayHandler* handler, WGUI::ImageMap* map)
{
    // Keeps textured vertex draws whose texture is one of the map's levels, and returns the colour
    // bytes of each one's first vertex.
    std::vector<std::array<int, 3>> out;
    for (const TDrawCall& c : handler->calls)
    {
        if (c.kind != TDrawCall::kVertices || !c.texture || c.verts.empty())
            continue;
        bool ofMap = false;
        // The levels are walked until getTexture returns an empty texture.
        for (int level = 0; map->getTexture(level); ++level)
            ofMap = ofMap || map->getTexture(level).get() == c.texture;
        if (ofMap)
            out.push_back({c.verts[0].color.Red(), c.verts[0].color.Green(), c.verts[0].color.Blue()});
    }
    return out;
}

}  // namespace

TEST_F(GalleryTest, EachItemIsDrawnInTheTintItsKindSays)
{
    // Plain white 16 x 16 images, so each draw's vertex colour is exactly the tint applied.
    std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFFu);
    const std::vector<uint8_t> png = qftest::EncodePngRgba(16, 16, pixels);
    writeAsset("graphics/pic.png", std::string(png.begin(), png.end()));
    writeAsset("graphics/mark.png", std::string(png.begin(), png.end()));
    writeAsset("graphics/imagemaps.xml",
               "<imagemaps><imagemap name=\"pic\" filename=\"pic\" width=\"16\" height=\"16\">"
               "<fullimagecell/></imagemap><imagemap name=\"questionmark\" filename=\"mark\" "
               "width=\"16\" height=\"16\"><fullimagecell/></imagemap></imagemaps>");
    // Recreated so that the maps are read from the assets just written.
    WGUI::ImageMaps::deleteInstance();
    WGUI::ImageMaps::createInstance();

    // Eaten, its picture tinted; never eaten, its question mark in its effect colour (dark
    // enough to be kept as it is on the frame).
    KindLook eatenLook;
    eatenLook.r = 0.2f, eatenLook.g = 0.4f, eatenLook.b = 0.6f;
    KindLook neverLook;
    neverLook.effectR = 0.1f, neverLook.effectG = 0.3f, neverLook.effectB = 0.2f;
    auto* eaten = new TintedKind("k00", eatenLook);
    auto* never = new TintedKind("k01", neverLook);
    eaten->map = WGUI::ImageMaps::get("pic");
    never->map = eaten->map;
    ASSERT_NE(eaten->map, nullptr);
    kinds.kinds.emplace_back(eaten);
    kinds.kinds.emplace_back(never);
    makeTotals(0);
    activeProfile("ann");
    totals->addEntities(eaten, 3);
    EntityGallery* g = add(new EntityGallery(totals.get()));
    open(g);
    frames(2);
    handler->calls.clear();
    frames(1);

    // Compares colour bytes within 1 of the wanted fractions times 255; for example, 0.2 gives 51.
    auto near = [](const std::array<int, 3>& got, float r, float g, float b)
    {
        const float want[3] = {r * 255, g * 255, b * 255};
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[static_cast<size_t>(i)] - want[i]) > 1)
                return false;
        return true;
    };
    // The eaten kind's map is drawn twice, first as a black shadow and then tinted with its look,
    // here 51, 102 and 153. The never-eaten kind draws its question mark, and the second of those
    // draws carries its effect colour.
    const std::vector<std::array<int, 3>> pictures = tintsOf(handler, eaten->map);
    ASSERT_EQ(pictures.size(), 2u);  // the shadow, then the picture
    EXPECT_TRUE(near(pictures[0], 0, 0, 0));
    EXPECT_TRUE(near(pictures[1], 0.2f, 0.4f, 0.6f))
        << pictures[1][0] << " " << pictures[1][1] << " " << pictures[1][2];
    const std::vector<std::array<int, 3>> marks = tintsOf(handler, WGUI::ImageMaps::get("questionmark"));
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(near(marks[1], 0.1f, 0.3f, 0.2f)) << marks[1][0] << " " << marks[1][1] << " " << marks[1][2];
}

// Kind 5 gets a count of 0, so it is never eaten. While page 1 is shown, the eaten kinds' maps are
// loaded, kind 5's is not, and kind 18 on page 2 is not loaded either.
TEST_F(GalleryTest, OnlyTheShownPagesPicturesStayLoaded)
{
    // 19 kinds, each with a picture map of its own; page 1 holds 18, page 2 one.
    std::string maps = "<imagemaps>";
    std::vector<uint32_t> pixels(16 * 16, 0xFF336699u);
    const std::vector<uint8_t> png = qftest::EncodePngRgba(16, 16, pixels);
    for (int i = 0; i < 19; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "m%02d", i);
        maps += std::string("<imagemap name=\"") + name + "\" filename=\"" + name +
                "\" width=\"16\" height=\"16\"><fullimagecell/></imagemap>";
        writeAsset(std::string("graphics/") + name + ".png", std::string(png.begin(), png.end()));
    }
    maps += "<imagemap name=\"questionmark\" filename=\"m00\" width=\"16\" "
            "height=\"16\"><fullimagecell/></imagemap>";
    maps += "</imagemaps>";
    writeAsset("graphics/imagemaps.xml", maps);
    WGUI::ImageMaps::deleteInstance();
    WGUI::ImageMaps::createInstance();

    EntityGallery* g = build(19);
    for (int i = 0; i < 19; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "m%02d", i);
        kinds.kinds[static_cast<size_t>(i)]->map = WGUI::ImageMaps::get(str(name));
        ASSERT_NE(kinds.kinds[static_cast<size_t>(i)]->map, nullptr);
        totals->addEntities(kinds.kinds[static_cast<size_t>(i)].get(), i == 5 ? 0 : 1);
    }
    auto loaded = [&](int i) { return kinds.kinds[static_cast<size_t>(i)]->map->isImageLoaded(); };
    open(g);
    EXPECT_TRUE(loaded(0));
    EXPECT_TRUE(loaded(17));
    EXPECT_FALSE(loaded(5)) << "never eaten: only the question mark is needed";
    EXPECT_FALSE(loaded(18));
    // After paging, kind 18's map is loaded, and the maps of page 1, such as those of kinds 1 and
    // 17, are released.
    g->buttonReleased(g->getNextButton());
    framesUntil([&] { return !g->subWindowTransitioning(); });
    EXPECT_TRUE(loaded(18));
    EXPECT_FALSE(loaded(1));
    EXPECT_FALSE(loaded(17));
}

TEST(GalleryQuestionMarkTest, EveryTintKeepsAContrastOfThreeToOneWithTheFrame)
{
    // Places the tinted mark on the frame at its alpha and measures the contrast of the result
    // against the frame colour.
    auto shownRatio = [](float r, float g, float b, float a)
    {
        float c[3];
        GalleryItem::questionOnFrame(r, g, b, a, c);
        return GalleryItem::contrastRatio(c[0], c[1], c[2], GalleryItem::kFrameR, GalleryItem::kFrameG,
                                          GalleryItem::kFrameB);
    };
    // Any colour a kind may have, pale ones included (white, pale mint), on a grid, at full and
    // at faint opacity.
    for (float a0 : {1.0f, 0.5f, 0.2f})
        for (int ri = 0; ri <= 8; ++ri)
            for (int gi = 0; gi <= 8; ++gi)
                for (int bi = 0; bi <= 8; ++bi)
                {
                    const float r0 = ri / 8.0f, g0 = gi / 8.0f, b0 = bi / 8.0f;
                    float r = r0, g = g0, b = b0, a = a0;
                    GalleryItem::questionTint(r, g, b, a);
                    EXPECT_GE(shownRatio(r, g, b, a), 3.0) << r0 << " " << g0 << " " << b0 << " " << a0;
                    EXPECT_GE(a, a0);
                    // Darkened only, the hue kept: every channel by the same factor.
                    const float top0 = std::max({r0, g0, b0});
                    const float k = top0 > 0 ? std::max({r, g, b}) / top0 : 1;
                    EXPECT_LE(k, 1.0f);
                    EXPECT_NEAR(r, r0 * k, 1e-4);
                    EXPECT_NEAR(g, g0 * k, 1e-4);
                    EXPECT_NEAR(b, b0 * k, 1e-4);
                }
    // A tint dark enough already is left as it is.
    float r = 0.1f, g = 0.3f, b = 0.2f, a = 1.0f;
    GalleryItem::questionTint(r, g, b, a);
    EXPECT_FLOAT_EQ(r, 0.1f);
    EXPECT_FLOAT_EQ(g, 0.3f);
    EXPECT_FLOAT_EQ(b, 0.2f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    // White and pale mint, as the issue found them, were under 3:1 as they were.
    EXPECT_LT(shownRatio(1, 1, 1, 1), 3.0);
    EXPECT_LT(shownRatio(0.7f, 0.9f, 0.7f, 1), 3.0);
    // The ratio itself: black on white is 21, a colour on itself 1.
    EXPECT_NEAR(GalleryItem::contrastRatio(0, 0, 0, 1, 1, 1), 21.0, 1e-9);
    EXPECT_NEAR(GalleryItem::contrastRatio(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f), 1.0, 1e-9);
}

}  // namespace
