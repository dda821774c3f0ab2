// Image maps: declarations, cell grids, need counts, loading and unloading, hand-made mip
// levels, blit geometry through the recording display handler, and bad data from files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "render/texture.h"
#include "widgetfixture.h"
#include "wgui_imagemap.h"

using namespace WGUI;
using wguitest::Quad;

namespace
{

// A cell's corners copied out as plain numbers, so a map's whole cell list can be held in a vector
// and indexed.
struct CellWant
{
    int x1, y1, x2, y2;
};

// Walks indices 0 to getNumCells() - 1 with getCellAt, copying each cell in list order; no index
// past the count is asked for.
std::vector<CellWant> CellsOf(const ImageMap& m)
{
    std::vector<CellWant> out;
    for (int i = 0; i < m.getNumCells(); ++i)
    {
        const Cell* c = m.getCellAt(i);
        out.push_back({c->x1, c->y1, c->x2, c->y2});
    }
    return out;
}

// A 256 x 64 picture holds 8 cells of 32 across per row, so cells 0 to 7 run along the top at x 0,
// 32, ..., 224. Cells 8 and 9 wrap to x 0 and 32 on the row at y 32. The grid stops at the 10
// asked for, though 16 would fit.
TEST(ImageMapCells, GridsCutRowByRowFromTheDeclaredSize)
{
    ImageMap grid("g");
    grid.setDim(256, 64);
    grid.cellGrid(32, 32, 10);
    ASSERT_EQ(grid.getNumCells(), 10);
    for (int i = 0; i < 8; ++i)
    {
        const Cell* c = grid.getCellAt(i);
        EXPECT_EQ(c->x1, 32 * i);
        EXPECT_EQ(c->y1, 0);
        EXPECT_EQ(c->x2, 32 * i + 32);
        EXPECT_EQ(c->y2, 32);
    }
    EXPECT_EQ(grid.getCellAt(8)->x1, 0);
    EXPECT_EQ(grid.getCellAt(8)->y1, 32);
    EXPECT_EQ(grid.getCellAt(9)->x1, 32);

    ImageMap padded("p");
    padded.setDim(64, 32);
    // A padded cell takes one pixel on each side, so 30-wide cells step by 32. In 64 x 32 with -1
    // (as many as fit) that gives one row of two cells, 1..31 and 33..63.
    padded.cellGridPadded(30, 30, -1);
    std::vector<CellWant> cells = CellsOf(padded);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].x1, 1);
    EXPECT_EQ(cells[0].y1, 1);
    EXPECT_EQ(cells[0].x2, 31);
    EXPECT_EQ(cells[0].y2, 31);
    EXPECT_EQ(cells[1].x1, 33);
    EXPECT_EQ(cells[1].x2, 63);

    ImageMap full("f");
    full.setDim(40, 20);
    // The full-image cell spans the declared 40 x 20 from the origin; addCell appends after it, so
    // the order of these calls sets the indices.
    full.addFullImageCell();
    full.addCell(1, 2, 3, 4);
    ASSERT_EQ(full.getNumCells(), 2);
    EXPECT_EQ(full.getCellAt(0)->x2, 40);
    EXPECT_EQ(full.getCellAt(0)->y2, 20);
    EXPECT_EQ(full.getCellAt(1)->y2, 4);
}

// Worked cases: 64 x 64 cut into 32 x 32 holds 2 x 2 = 4 cells, so asking for 99 gives 4. A padded
// pitch is w + 2, so w = -2 gives pitch 0. The last case would fit 2e9 x 2e9 = 4e18 one-pixel
// cells, and the count must stop at 65536.
TEST(ImageMapCells, BadGridsAddNothingAndHugeOnesAreBounded)
{
    struct Case
    {
        int width, height, w, h, number;
        bool padded;
        int want;
    } cases[] = {
        {64, 64, 0, 32, -1, false, 0},     // zero pitch
        {64, 64, 32, -5, -1, false, 0},    // negative pitch
        {64, 64, -2, 30, -1, true, 0},     // padded pitch 0
        {-1, -1, 8, 8, -1, false, 0},      // size not declared
        {64, 64, 32, 32, 0, false, 0},     // none asked for
        {64, 64, 32, 32, 99, false, 4},    // more asked for than there are
        {64, 64, 100, 100, -1, false, 0},  // cells larger than the picture
        {2000000000, 2000000000, 1, 1, -1, false, 65536},
    };
    for (const Case& c : cases)
    {
        // A fresh map each case, so cells from one case never count toward the next.
        ImageMap m("x");
        m.setDim(c.width, c.height);
        if (c.padded)
            m.cellGridPadded(c.w, c.h, c.number);
        else
            m.cellGrid(c.w, c.h, c.number);
        EXPECT_EQ(m.getNumCells(), c.want) << c.width << " " << c.w << " " << c.number;
    }
}

TEST(ImageMapCells, ACellOutsideTheListHasNoSizeAndNoCoordinates)
{
    ImageMap m("x");
    m.addCell(0, 0, 10, 10);
    // With one cell at index 0, the indices -1, 1 and 1000 are all outside the list: the size
    // reads 0 by 0 and getCoords reports false, so a caller gets nothing to draw.
    for (int cell : {-1, 1, 1000})
    {
        m.setCell(cell);
        EXPECT_EQ(m.getCellWidth(), 0);
        EXPECT_EQ(m.getCellHeight(), 0);
        int a, b, c, d, e, f;
        EXPECT_FALSE(m.getCoords(0, 0, a, b, c, d, e, f));
    }
}

// A positive need only raises the count (5, then 3, keeps 5). Zero or a negative need is stored as
// given. The final 1 is stored because it is above -2.
TEST(ImageMapNeeds, PositiveNeedsKeepTheLargestAndOthersSet)
{
    ImageMap m("x");
    m.setNeeded(5);
    m.setNeeded(3);
    EXPECT_EQ(m.getNeeded(), 5);
    m.setNeeded(0);
    EXPECT_EQ(m.getNeeded(), 0);
    m.setNeeded(-2);
    EXPECT_EQ(m.getNeeded(), -2);
    m.setNeeded(1);
    EXPECT_EQ(m.getNeeded(), 1);
}

TEST(ImageMapBlits, ClipMovesDestinationAndSourceTogether)
{
    ImageMap m("x");
    // The cell spans source x 10..50 and y 20..40; unclipped at (100, 50) it maps source x 10 to
    // destination x 100.
    m.addCell(10, 20, 50, 40);  // 40 x 20
    m.setCell(0);
    int sx1, sy1, sx2, sy2, dx, dy;
    ASSERT_TRUE(m.getCoords(100, 50, sx1, sy1, sx2, sy2, dx, dy));
    EXPECT_EQ(sx1, 10);
    EXPECT_EQ(sx2, 50);
    EXPECT_EQ(dx, 100);
    // A clip that ends 10 pixels into the cell keeps its left 10 pixels at the same place.
    m.setClip(true, 0, 0, 110, 1000);
    ASSERT_TRUE(m.getCoords(100, 50, sx1, sy1, sx2, sy2, dx, dy));
    EXPECT_EQ(sx1, 10);
    EXPECT_EQ(sx2, 20);
    EXPECT_EQ(dx, 100);
    // From the other side, and from above.
    m.setClip(true, 130, 55, 1000, 1000);
    ASSERT_TRUE(m.getCoords(100, 50, sx1, sy1, sx2, sy2, dx, dy));
    EXPECT_EQ(sx1, 40);
    EXPECT_EQ(sy1, 25);
    EXPECT_EQ(dx, 130);
    EXPECT_EQ(dy, 55);
    // Clipped away entirely.
    m.setClip(true, 200, 0, 300, 1000);
    EXPECT_FALSE(m.getCoords(100, 50, sx1, sy1, sx2, sy2, dx, dy));
    // Extreme positions do not overflow.
    m.setClip(true, -2147483647, -2147483647, 2147483647, 2147483647);
    EXPECT_TRUE(m.getCoords(2147483600, 0, sx1, sy1, sx2, sy2, dx, dy));
}

// Each test writes its declarations and pictures, then starts the GUI on them.
class ImageMaps_ : public wguitest::ImageFixture
{
protected:
    // Writes the declarations to graphics/imagemaps.xml, the file StartGui reads them from, so it
    // must come before StartGui.
    void Declare(const std::string& xml) { WriteAsset("graphics/imagemaps.xml", xml); }
};

TEST_F(ImageMaps_, DeclarationsNeedANameAndAFileAndLaterOnesReplaceEarlierOnes)
{
    // Map "a" is 64 x 32, cut into 32 x 32 cells. The nameless and fileless maps are not entered.
    // The second "b" takes the place of the first. Its negative automipmaplevels reads back as 0.
    // That leaves a and b as the two maps.
    Declare("<imagemaps>"
            "<imagemap name=\"a\" filename=\"pa\" width=\"64\" height=\"32\">"
            "<cellgrid width=\"32\" height=\"32\"/><cell x1=\"1\" y1=\"2\" x2=\"3\"/>"
            "<cell x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/><fullimagecell/></imagemap>"
            "<imagemap filename=\"nameless\"/>"
            "<imagemap name=\"nofile\"/>"
            "<imagemap name=\"b\" filename=\"first\"/>"
            "<imagemap name=\"b\" filename=\"second\" automipmaplevels=\"-3\"/>"
            "</imagemaps>");
    StartGui();
    ImageMap* a = ImageMaps::get("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getNumCells(), 4);  // two grid cells, one cell (the incomplete one adds none), full
    EXPECT_EQ(a->getCellAt(3)->x2, 64);
    EXPECT_EQ(ImageMaps::get("nofile"), nullptr);
    ASSERT_NE(ImageMaps::get("b"), nullptr);
    EXPECT_EQ(std::string(ImageMaps::get("b")->getFileName().c_str()), "second");
    EXPECT_EQ(ImageMaps::get("b")->getAutoMipMapLevels(), 0);
    EXPECT_EQ(ImageMaps::instance()->getNumMaps(), 2);
}

TEST_F(ImageMaps_, UnknownNamesGiveNullAndAreNotEntered)
{
    // Asking twice for an unknown name leaves the count at 1, so get never enters a map for it.
    // The registry-wide walks then run over the one real entry.
    Declare("<imagemaps><imagemap name=\"a\" filename=\"pa\"/></imagemaps>");
    StartGui();
    EXPECT_EQ(ImageMaps::get("nosuchmap"), nullptr);
    EXPECT_EQ(ImageMaps::get("nosuchmap"), nullptr);
    EXPECT_EQ(ImageMaps::instance()->getNumMaps(), 1);
    // Walks over the registry are safe after unknown look-ups.
    ImageMaps::instance()->setAllNeeded(1);
    ImageMaps::instance()->loadUnloadNeeded();
    ImageMaps::instance()->refreshMipMaps();
    EXPECT_TRUE(ImageMaps::instance()->DoTask());
}

TEST_F(ImageMaps_, AMissingFileLeavesTheRegistryEmpty)
{
    // Nothing is declared in this test, so start-up finds no declarations file: even the library's
    // own "button" map is absent.
    StartGui();
    EXPECT_EQ(ImageMaps::get("button"), nullptr);
    EXPECT_EQ(ImageMaps::instance()->getNumMaps(), 0);
}

TEST_F(ImageMaps_, AlwaysNeededMapsLoadAtOnceAndOthersFollowTheirNeeds)
{
    // Maps marked alwaysneeded load during StartGui and report need 10000. Others stay unloaded
    // until a positive need is followed by loadUnloadNeeded. "missing" is registered but has no
    // picture file, so it never loads.
    WritePicture("always", 32, 32);
    WritePicture("sometimes", 16, 16);
    Declare("<imagemaps>"
            "<imagemap name=\"always\" filename=\"always\" alwaysneeded=\"true\"/>"
            "<imagemap name=\"sometimes\" filename=\"sometimes\"/>"
            "<imagemap name=\"missing\" filename=\"nopicture\"/>"
            "</imagemaps>");
    StartGui();
    ImageMap* always = ImageMaps::get("always");
    ImageMap* sometimes = ImageMaps::get("sometimes");
    ImageMap* missing = ImageMaps::get("missing");
    ASSERT_TRUE(always && sometimes && missing);
    EXPECT_TRUE(always->isImageLoaded());
    EXPECT_EQ(always->getNeeded(), 10000);
    EXPECT_FALSE(sometimes->isImageLoaded());

    sometimes->setNeeded(1);
    missing->setNeeded(1);
    ImageMaps::instance()->loadUnloadNeeded();
    EXPECT_TRUE(sometimes->isImageLoaded());
    EXPECT_FALSE(missing->isImageLoaded());
    // A freshly loaded map starts on cell -1 with no clip; callers must setCell before a blit
    // draws anything.
    EXPECT_EQ(sometimes->getCell(), -1);
    EXPECT_FALSE(sometimes->isClipOn());

    // A need of 0 unloads "sometimes", while the always-needed map stays loaded through the same
    // call.
    ImageMaps::instance()->setAllNeeded(0);
    ImageMaps::instance()->loadUnloadNeeded();
    EXPECT_FALSE(sometimes->isImageLoaded());
    EXPECT_TRUE(always->isImageLoaded());
}

TEST_F(ImageMaps_, AJpegTakesItsMaskFromTheFirstMaskFileFound)
{
    qftest::TImageFixture jpg = qftest::MakeJpegFixture(qftest::kJpegBaseline, 16, 16);
    // pic.jpg gets picmask.png beside it. The mask's red 0 must become alpha 0 in the loaded
    // texture. Pixels are indexed as 5 * pitch + 5, so pitch counts TColor32 elements, not bytes.
    WriteAsset("graphics/pic.jpg", jpg.bytes);
    std::vector<uint32_t> maskWords(256, 0xFF000000u);  // red 0: fully transparent
    WriteAsset("graphics/picmask.png", qftest::EncodePngRgba(16, 16, maskWords));
    Declare("<imagemaps><imagemap name=\"p\" filename=\"pic\" alwaysneeded=\"true\"/></imagemaps>");
    StartGui();
    ImageMap* p = ImageMaps::get("p");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->isImageLoaded());
    std::shared_ptr<TTexture> t = p->getTexture(0);
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(t->Lock(&pixels, &pitch));
    EXPECT_EQ(pixels[5 * pitch + 5].Alpha(), 0);
    t->Unlock();
}

// A picture file that is there but does not load (emptied, cut, or not a picture at all) is
// named in one line a run; so is a JPEG decoded only in part. A missing picture stays silent.
TEST_F(ImageMaps_, DamagedPicturesAreNamedInTheLog)
{
    // A valid 64 x 64 PNG and a 256 x 256 JPEG, each halved below to make a cut file. Only the cut
    // JPEG gets the "damaged" line, because it decodes in part.
    const std::vector<uint8_t> png =
        qftest::EncodePngRgba(64, 64, std::vector<uint32_t>(64 * 64, 0xFF336699u));
    const std::vector<uint8_t> jpg = qftest::MakeJpegFixture(qftest::kJpegBaseline, 256, 256).bytes;
    struct Case
    {
        const char* file;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"emptiedp.png", "", "Could not read the picture graphics/emptiedp.png"},
        {"cutp.png", std::string(png.begin(), png.begin() + long(png.size() / 2)),
         "Could not read the picture graphics/cutp.png"},
        {"garbagep.png", "this is no picture at all", "Could not read the picture graphics/garbagep.png"},
        {"emptied.jpg", "", "Could not read the picture graphics/emptied.jpg"},
        {"cut.jpg", std::string(jpg.begin(), jpg.begin() + long(jpg.size() / 2)),
         "The picture graphics/cut.jpg is damaged: only part of it could be decoded"},
        {"garbage.jpg", "this is no picture at all", "Could not read the picture graphics/garbage.jpg"},
    };
    std::string declared = "<imagemaps>";
    for (const Case& c : cases)
    {
        WriteAsset(std::string("graphics/") + c.file, c.bytes);
        // Drops the four-character extension, so "cutp.png" is declared as "cutp". The trailing p
        // keeps each PNG's name apart from its JPEG twin ("emptiedp" and "emptied").
        const std::string name = std::string(c.file).substr(0, std::strlen(c.file) - 4);
        declared += "<imagemap name=\"" + name + "\" filename=\"" + name + "\"/>";
    }
    Declare(declared + "<imagemap name=\"missing\" filename=\"nopicture\"/></imagemaps>");
    StartGui();
    std::vector<std::string> lines;
    // The sink goes in after StartGui, so only lines from the need-driven loads below are caught.
    qfSetDbgSink([&](const char* line) { lines.push_back(line); });
    ImageMaps::instance()->setAllNeeded(1);
    ImageMaps::instance()->loadUnloadNeeded();
    // Needed again later: the same pictures are tried again, and not named again.
    ImageMaps::instance()->setAllNeeded(0);
    ImageMaps::instance()->loadUnloadNeeded();
    ImageMaps::instance()->setAllNeeded(1);
    ImageMaps::instance()->loadUnloadNeeded();
    // Replaces the sink, whose lambda holds lines by reference, before lines goes out of scope.
    qfSetDbgSink(TDbgSink());
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.line);
    // Both lists are sorted because the order of the registry walk is not part of the rule.
    // Equality means each damaged file is named exactly once over the three passes, and the
    // missing one never.
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

// automipmaplevels asks for 10, but halving 4 x 4 gives only 2 x 2 and 1 x 1 before a level would
// be empty.
TEST_F(ImageMaps_, MipLevelsAreRoundedMeansAndStopWhereThePictureEnds)
{
    // 4 x 4; the top-left 2 x 2 block has red 1, 2, 2, 2.
    std::vector<uint32_t> words(16, 0xFF000000u);
    words[0] = 0xFF010000u;
    words[1] = 0xFF020000u;
    words[4] = 0xFF020000u;
    words[5] = 0xFF020000u;
    words[2] = 0xFF00FF00u;  // green 255, 0, 0, 0 -> 64 (257 / 4 rounded down is 64)
    WriteAsset("graphics/mip.png", qftest::EncodePngRgba(4, 4, words));
    Declare("<imagemaps><imagemap name=\"m\" filename=\"mip\" width=\"4\" height=\"4\" "
            "automipmaplevels=\"10\" alwaysneeded=\"true\"><fullimagecell/></imagemap></imagemaps>");
    StartGui();
    ImageMap* m = ImageMaps::get("m");
    ASSERT_NE(m, nullptr);
    // 4 x 4, 2 x 2, 1 x 1: a fourth level would have no pixels.
    ASSERT_EQ(m->getNumLevels(), 3);
    std::shared_ptr<TTexture> l1 = m->getTexture(1);
    ASSERT_TRUE(l1);
    EXPECT_EQ(l1->GetWidth(), 2u);
    TColor32* px = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(l1->Lock(&px, &pitch));
    // The mean of red 1, 2, 2, 2 is 7 / 4 = 1.75, which rounds to 2 where a truncated mean would
    // give 1. Alpha 255 in all four source pixels keeps 255.
    EXPECT_EQ(px[0].Red(), 2);
    EXPECT_EQ(px[1].Green(), 64);
    EXPECT_EQ(px[1].Alpha(), 255);
    l1->Unlock();
    EXPECT_EQ(m->getTexture(2)->GetWidth(), 1u);

    // Rebuilt in place.
    const TTexture* before = m->getTexture(1).get();
    m->refreshMipMaps();
    EXPECT_EQ(m->getTexture(1).get(), before);
}

// Each level halves the size and doubles the factor. Scales 1 and 0.5 stay on level 0, 0.3 and
// 0.25 pick level 1, and 0.2 picks level 2. 0.01 also stops at level 2, since only two extra
// levels were declared.
TEST_F(ImageMaps_, MipChoiceFollowsTheScale)
{
    WritePicture("mip", 64, 64);
    Declare("<imagemaps><imagemap name=\"m\" filename=\"mip\" width=\"64\" height=\"64\" "
            "automipmaplevels=\"2\" alwaysneeded=\"true\"><cellgrid width=\"32\" height=\"32\"/>"
            "</imagemap></imagemaps>");
    StartGui();
    ImageMap* m = ImageMaps::get("m");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->getNumLevels(), 3);
    struct Case
    {
        float scale;
        int level, factor;
    } cases[] = {{1.0f, 0, 1}, {0.5f, 0, 1}, {0.3f, 1, 2}, {0.25f, 1, 2}, {0.2f, 2, 4}, {0.01f, 2, 4}};
    for (const Case& c : cases)
    {
        int f = 0;
        EXPECT_EQ(m->chooseMipLevel(c.scale, f), c.level) << c.scale;
        EXPECT_EQ(f, c.factor) << c.scale;
    }

    // A blit at 0.3 draws level 1: the source halved, the scale doubled, centred on the cell.
    m->setCell(0);
    BeginFrame();
    m->blitAlphaRectFxMip(100, 100, 0.0f, 0.3f, 1.0f, false, false);
    EndFrame();
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].texture, m->getTexture(1).get());
    EXPECT_NEAR(q[0].maxX() - q[0].minX(), 32 * 0.3f, 0.01f);
    EXPECT_NEAR((q[0].maxX() + q[0].minX()) / 2, 116.0f, 0.01f);
    EXPECT_NEAR((q[0].maxY() + q[0].minY()) / 2, 116.0f, 0.01f);
}

TEST_F(ImageMaps_, BlitsDrawTheCellWithTheBlitStateAndNothingWithoutAPicture)
{
    WritePicture("pic", 64, 64);
    Declare("<imagemaps><imagemap name=\"p\" filename=\"pic\" width=\"64\" height=\"64\" "
            "alwaysneeded=\"true\"><cell x1=\"0\" y1=\"0\" x2=\"40\" y2=\"20\"/></imagemap>"
            "<imagemap name=\"gone\" filename=\"nothing\" alwaysneeded=\"true\">"
            "<cell x1=\"0\" y1=\"0\" x2=\"40\" y2=\"20\"/></imagemap></imagemaps>");
    StartGui();
    ImageMap* p = ImageMaps::get("p");
    ASSERT_TRUE(p && p->isImageLoaded());

    BeginFrame();
    // The colour is 1, 0.5, 0, 0.5 with opacity 0.5. Red is 255, green is 0.5 * 255 = 127.5
    // truncated to 127, and alpha is 0.5 * 0.5 * 255 = 63.75 truncated to 63.
    p->blitAlphaRect(10, 10, false, false);  // cell -1 after loading: nothing
    EndFrame();
    EXPECT_TRUE(Quads().empty());

    p->setCell(0);
    p->setBlitColour(1.0f, 0.5f, 0.0f, 0.5f);
    BeginFrame();
    p->blitAlphaRectFx(100, 50, 0.0f, 1.0f, 0.5f, false, false);
    EndFrame();
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].minX(), 100);
    EXPECT_FLOAT_EQ(q[0].maxX(), 140);
    EXPECT_FLOAT_EQ(q[0].minY(), 50);
    EXPECT_FLOAT_EQ(q[0].maxY(), 70);
    EXPECT_EQ(q[0].color.Red(), 255);
    EXPECT_EQ(q[0].color.Green(), 127);
    EXPECT_EQ(q[0].color.Alpha(), 63);  // 0.5 x 0.5 of 255, truncated

    // A quarter turn stays centred on the cell: 20 wide, 40 high about (120, 60).
    BeginFrame();
    p->blitAlphaRectFx(100, 50, 90.0f, 1.0f, 1.0f, false, false);
    EndFrame();
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].minX(), 110, 0.01);
    EXPECT_NEAR(q[0].maxX(), 130, 0.01);
    EXPECT_NEAR(q[0].minY(), 40, 0.01);
    EXPECT_NEAR(q[0].maxY(), 80, 0.01);

    // Scale about the centre.
    BeginFrame();
    // Half of the 40-wide cell about its centre at x 120 spans 120 - 10 to 120 + 10.
    p->blitAlphaRectFx(100, 50, 0.0f, 0.5f, 1.0f, false, false);
    EndFrame();
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].minX(), 110, 0.01);
    EXPECT_NEAR(q[0].maxX(), 130, 0.01);

    // Flipped horizontally: the first corner (the cell's top-left) lands on the right.
    BeginFrame();
    p->blitAlphaRect(0, 0, true, false);
    EndFrame();
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_GT(q[0].x[0], q[0].x[1]);

    // Additive blending reaches the renderer.
    p->setAdditiveBlending();
    BeginFrame();
    p->blitAlphaRect(0, 0, false, false);
    EndFrame();
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].blendMode, TRenderer::kBlendAdditive);
    p->setNormalBlending();

    // "gone" is always needed and has a cell but no picture file. None of the four blit kinds may
    // emit a quad for it.
    ImageMap* gone = ImageMaps::get("gone");
    ASSERT_NE(gone, nullptr);
    gone->setCell(0);
    BeginFrame();
    gone->blitAlphaRect(0, 0, false, false);
    gone->blitAlphaRectFxMip(0, 0, 0, 0.5f, 1, false, false);
    gone->blitAlphaRectFxFMip(0, 0, 0, 0.5f, 1, false, false);
    gone->stretchBlit(0, 0, 10, 10, 1);
    EndFrame();
    EXPECT_TRUE(Quads().empty());
}

// A blit turned and scaled as the one before it reuses that one's turned corner; the quad is the
// same, bit for bit, as when it is worked out afresh after a different blit.
TEST_F(ImageMaps_, ABlitRepeatingTheLastOnesTurnDrawsTheSameQuadAsWorkedOutAfresh)
{
    WritePicture("pic", 64, 64);
    Declare("<imagemaps><imagemap name=\"p\" filename=\"pic\" width=\"64\" height=\"64\" "
            "alwaysneeded=\"true\"><cell x1=\"0\" y1=\"0\" x2=\"40\" y2=\"20\"/>"
            "<cell x1=\"40\" y1=\"0\" x2=\"63\" y2=\"17\"/></imagemap></imagemaps>");
    StartGui();
    ImageMap* p = ImageMaps::get("p");
    ASSERT_TRUE(p && p->isImageLoaded());
    struct Blit
    {
        int cell;
        float angle, scale;
    };
    // Kinds 3 and 4 differ only in the sign of a zero angle. 0.0f and -0.0f compare equal, so the
    // final pair check expects nothing of that pair either way.
    const Blit kinds[] = {{0, 0.0f, 1.0f}, {0, 33.0f, 1.0f}, {0, 0.0f, 0.7f},
                          {1, 0.0f, 1.0f}, {1, -0.0f, 1.0f}, {1, 250.5f, 1.3f}};
    // Each kind after other kinds (worked out afresh, after a blit that differs from it in one
    // of cell, angle or scale, or in all) and right after itself (reused).
    const int order[] = {0, 0, 1, 1, 0, 2, 2, 3, 2, 3, 3, 4, 4, 3, 5, 5, 0, 5, 2, 1, 3, 1, 0, 1, 4, 0};
    std::vector<Quad> drawn;
    for (int k : order)
    {
        p->setCell(kinds[k].cell);
        BeginFrame();
        p->blitAlphaRectFx(100, 50, kinds[k].angle, kinds[k].scale, 1.0f, false, false);
        EndFrame();
        std::vector<Quad> q = Quads();
        ASSERT_EQ(q.size(), 1u);
        drawn.push_back(q[0]);
    }
    // memcmp compares bits, so a quad off by a single rounding step in any corner or texture
    // coordinate counts as different. Colour is not compared.
    auto same = [](const Quad& a, const Quad& b)
    {
        return std::memcmp(a.x, b.x, sizeof a.x) == 0 && std::memcmp(a.y, b.y, sizeof a.y) == 0 &&
               std::memcmp(a.u, b.u, sizeof a.u) == 0 && std::memcmp(a.v, b.v, sizeof a.v) == 0;
    };
    // Each blit is checked against every earlier one. Equal kinds must match bit for bit, and
    // kinds differing in cell, angle or scale must not.
    for (size_t i = 0; i < std::size(order); ++i)
        for (size_t j = 0; j < i; ++j)
        {
            SCOPED_TRACE(std::to_string(j) + " and " + std::to_string(i));
            const Blit& a = kinds[order[i]];
            const Blit& b = kinds[order[j]];
            if (order[i] == order[j])
            {
                EXPECT_TRUE(same(drawn[i], drawn[j]));
            }
            else if (a.cell != b.cell || a.angle != b.angle || a.scale != b.scale)
            {
                EXPECT_FALSE(same(drawn[i], drawn[j]));
            }
        }
}

TEST_F(ImageMaps_, StretchedBlitsCoverTheirRectangle)
{
    WritePicture("pic", 64, 64);
    Declare("<imagemaps><imagemap name=\"p\" filename=\"pic\" alwaysneeded=\"true\">"
            "<cell x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\"/></imagemap></imagemaps>");
    StartGui();
    ImageMap* p = ImageMaps::get("p");
    ASSERT_NE(p, nullptr);
    p->setCell(0);
    BeginFrame();
    // The 10 x 10 cell is stretched to fill the rectangle from (20, 30) to (70, 40), 50 x 10,
    // whatever the cell's own size.
    p->stretchBlit(20, 30, 70, 40, 1.0f);
    EndFrame();
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].minX(), 20, 0.01);
    EXPECT_NEAR(q[0].maxX(), 70, 0.01);
    EXPECT_NEAR(q[0].minY(), 30, 0.01);
    EXPECT_NEAR(q[0].maxY(), 40, 0.01);
}

}  // namespace
