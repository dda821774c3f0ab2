// Tile layers: the definitions file, filling the grid row by row, empty and unknown cells,
// refused sizes, the visible range, animated flips, and the draw order of the layers.
#include <gtest/gtest.h>

#include <memory>

#include "levelfixture.h"
#include "tiles.h"
#include "wgui_animation.h"
#include "wgui_imagemap.h"
#include "wgui_window.h"
#include "wgui_xmldocument.h"

using namespace Game;

using leveltest::LevelFixture;

namespace
{

class TilesTest : public LevelFixture
{
protected:
    void AddAssets(std::map<std::string, std::string>& files) override
    {
        // Two tiledef elements share the name rock, so the later one (cell 2) must replace the
        // first, leaving two kinds; the other element is not a tiledef and is never read.
        files["graphics/tiledefs.xml"] =
            "<tiledefs><tiledef name=\"dirt\" cell=\"3\"/><tiledef name=\"rock\" cell=\"1\"/>"
            "<tiledef name=\"rock\" cell=\"2\"/><other name=\"x\"/></tiledefs>";
    }
    // The engine reads the <tilelayers> element of the text.
    void Read(TileEngine& engine, const std::string& text)
    {
        // The document is kept in the fixture rather than in a local, so it outlives Read; each
        // call replaces the one before.
        doc = std::make_unique<WGUI::XmlDocument>(false);
        // A failed parse stops only this helper, since a fatal gtest assertion returns from the
        // function it is in; the test then goes on with the engine unread.
        ASSERT_TRUE(doc->parseText(text.c_str(), text.size()));
        WGUI::XmlElement root = doc->getRoot();
        // The root is the tilelayers element; TileEngine::readXML takes only its tilelayer
        // children, so a stray element such as junk is skipped.
        engine.readXML(root);
    }
    // The window the tiles lie in, made after the start-up as the game's screens are.
    void SetUp() override
    {
        LevelFixture::SetUp();
        windowMade = std::make_unique<WGUI::Window>();
        window = windowMade.get();
    }
    void TearDown() override
    {
        // The window is destroyed before the base TearDown, the reverse of the order SetUp made
        // them in.
        windowMade.reset();
        LevelFixture::TearDown();
    }
    std::unique_ptr<WGUI::Window> windowMade;
    WGUI::Window* window = nullptr;
    std::unique_ptr<WGUI::XmlDocument> doc;
};

}  // namespace

TEST_F(TilesTest, DefinitionsFile)
{
    TileEngine engine(window);
    TileDefs* defs = engine.getTileDefs();
    // Two kinds: the repeated rock counts once.
    EXPECT_EQ(defs->getSize(), 2);
    ASSERT_NE(defs->getTileDef("dirt"), nullptr);
    EXPECT_EQ(defs->getTileDef("dirt")->cell, 3);
    EXPECT_EQ(defs->getTileDef("rock")->cell, 2);  // the later one replaces
    EXPECT_EQ(defs->getTileDef("x"), nullptr);
}

TEST_F(TilesTest, GridFillsRowByRowWithEmptyCells)
{
    TileEngine engine(window);
    // Tiles fill the 4-wide grid row by row: the first four make row 0 and the next four make row
    // 1. Cells stay empty for the name null (2,0), a tile with no name (1,1) and an unknown name
    // (2,1), yet each of these still uses up its slot.
    Read(engine, "<tilelayers><tilelayer tileswide=\"4\" tileshigh=\"2\" tilewidth=\"32\" tileheight=\"16\">"
                 "<tile name=\"dirt\"/><tile name=\"rock\" flipx=\"true\" angle=\"90\"/><tile name=\"null\"/>"
                 "<tile name=\"dirt\"/><tile name=\"dirt\"/><tile/><tile name=\"unknown\"/>"
                 "<tile name=\"dirt\" r=\"0.5\"/></tilelayer><junk/></tilelayers>");
    ASSERT_EQ(engine.getNumLayers(), 1);
    TileLayer* layer = engine.getLayer(0);
    EXPECT_EQ(layer->getTilesWide(), 4);
    EXPECT_EQ(layer->getTileHeight(), 16);
    // No ontop attribute is given, so the layer is left to drawBottom.
    EXPECT_FALSE(layer->isOnTop());
    const bool filled[2][4] = {{true, true, false, true}, {true, false, false, true}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(layer->getTile(x, y) != nullptr, filled[y][x]) << x << "," << y;
    EXPECT_TRUE(layer->getTile(1, 0)->getFlipX());
    EXPECT_FLOAT_EQ(layer->getTile(1, 0)->getAngle(), 90);
    EXPECT_EQ(layer->getTile(1, 0)->getTileDef()->cell, 2);
    // Outside the 4 x 2 grid, getTile returns null without reading the array.
    EXPECT_EQ(layer->getTile(9, 9), nullptr);
}

TEST_F(TilesTest, FewerTilesThanCellsAndRefusedSizes)
{
    TileEngine engine(window);
    // Three layers: a 3 x 3 grid with only two tiles, a negative width, and 100000 x 100000 =
    // 10^10 cells, which is past kMaxCells and past int, hence the long long product in
    // TileLayer::readXML.
    Read(engine, "<tilelayers><tilelayer tileswide=\"3\" tileshigh=\"3\" tilewidth=\"8\" tileheight=\"8\">"
                 "<tile name=\"dirt\"/><tile name=\"dirt\"/></tilelayer>"
                 "<tilelayer tileswide=\"-3\" tileshigh=\"3\" tilewidth=\"8\" tileheight=\"8\"><tile "
                 "name=\"dirt\"/></tilelayer>"
                 "<tilelayer tileswide=\"100000\" tileshigh=\"100000\" tilewidth=\"8\" tileheight=\"8\"/>"
                 "</tilelayers>");
    // Refused layers are still added, as empty grids, so the count stays at three.
    ASSERT_EQ(engine.getNumLayers(), 3);
    EXPECT_NE(engine.getLayer(0)->getTile(1, 0), nullptr);
    // No tile element is left for the third cell of row 0, so it and every later cell stay empty.
    EXPECT_EQ(engine.getLayer(0)->getTile(2, 0), nullptr);
    EXPECT_EQ(engine.getLayer(1)->getTilesWide(), 0);
    // A refused layer keeps its tile size of 8 but has tilesWide 0, so visibleRange clamps every
    // range to 0 and the draw loops below never run.
    EXPECT_EQ(engine.getLayer(2)->getTilesWide(), 0);
    engine.drawBottom();  // nothing to draw, nothing read out of the grid
    engine.update();
}

TEST_F(TilesTest, VisibleRangeFollowsTheView)
{
    TileEngine engine(window);
    // The level's left and top (-400, -300) are the origin of column 0 and row 0; visibleRange
    // does not use the right and bottom.
    engine.setLevelDim(-400, -300, 400, 300);
    Read(engine,
         "<tilelayers><tilelayer tileswide=\"20\" tileshigh=\"20\" tilewidth=\"64\" tileheight=\"64\"/>"
         "</tilelayers>");
    struct Case
    {
        double l, t, r, b;
        int c0, c1, r0, r1;
    };
    // Third case traced: columns run from (0 + 400) / 64 = 6 to (100 + 400) / 64 + 1 = 8, and rows
    // from (0 + 300) / 64 = 4 to (100 + 300) / 64 + 1 = 7; the last values are exclusive.
    const Case cases[] = {
        {-400, -300, 400, 300, 0, 13, 0, 10},
        {-1000, -1000, -500, -500, 0, 0, 0, 0},  // left of the field: offsets truncate to 0
        {0, 0, 100, 100, 6, 8, 4, 7},
        {-400, -300, 5000, 5000, 0, 20, 0, 20},  // clamped to the grid
    };
    // In the second case the offsets are negative: -600 / 64 truncates to -9 and -100 / 64 + 1
    // gives 0, and clamping lifts both to 0.
    for (const Case& c : cases)
    {
        // visibleRange reads the view from the window's sprite edges on every call, so setting
        // them is enough to move it.
        window->setSpriteLeft(c.l);
        window->setSpriteTop(c.t);
        window->setSpriteRight(c.r);
        window->setSpriteBottom(c.b);
        int c0, c1, r0, r1;
        engine.getLayer(0)->visibleRange(c0, c1, r0, r1);
        EXPECT_EQ(c0, c.c0) << c.l;
        EXPECT_EQ(c1, c.c1) << c.l;
        EXPECT_EQ(r0, c.r0) << c.l;
        EXPECT_EQ(r1, c.r1) << c.l;
    }
}

TEST_F(TilesTest, AnimatedTileFlipsAgainstTheFrame)
{
    WGUI::ImageMap map("nothing");
    WGUI::AnimationDef anim;
    // One frame showing cell 4, mirrored in x only, as the expected flips below bear out.
    anim.addFrame(&map, 4, 1.0, true, false);
    anim.normalizeTimes();
    TileDef def;
    def.animationDef = &anim;
    // With no static image map, the picture can only come from the animation.
    def.imageMap = nullptr;
    // Flipped in both x and y; because the def has an animation, the tile gets an Animation of its
    // own.
    Tile flipped(window, &def, true, true, 0, 1, 1, 1, 1);
    WGUI::ImageMap* m = nullptr;
    int cell = -1;
    bool fx = true, fy = false;
    flipped.getPicture(m, cell, fx, fy);
    EXPECT_EQ(m, &map);
    EXPECT_EQ(cell, 4);
    EXPECT_FALSE(fx);  // both flipped in x: drawn unflipped
    EXPECT_TRUE(fy);
    TileDef still;
    still.cell = 7;
    // The still def has no animation, so getPicture reports its static cell and map unchanged.
    Tile plain(window, &still, false, true, 0, 1, 1, 1, 1);
    plain.getPicture(m, cell, fx, fy);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(cell, 7);
    plain.draw(0, 0);  // no image map: nothing drawn, no failure
}

TEST_F(TilesTest, EachEngineReadsTheDefinitionsAfresh)
{
    TileEngine first(window);
    // The first engine reads the fixture's tiledefs, which have no sand.
    EXPECT_EQ(first.getTileDefs()->getTileDef("sand"), nullptr);
    WriteAsset("graphics/tiledefs.xml", "<tiledefs><tiledef name=\"sand\"/></tiledefs>");
    // Resources are rescanned after the file is rewritten and before the second engine is made.
    TFile::ScanForResources();
    TileEngine second(window);
    EXPECT_NE(second.getTileDefs()->getTileDef("sand"), nullptr);
    // Each engine builds its own TileDefs from the current file, so dirt from the earlier file is
    // gone.
    EXPECT_EQ(second.getTileDefs()->getTileDef("dirt"), nullptr);
}
