// Tile layers: the tile kinds of "tiledefs.xml", a level's grids and their drawing.
#include "tiles.h"

#include "foundation/debug.h"
#include "wgui_animation.h"
#include "wgui_grid.h"
#include "wgui_imagemap.h"
#include "wgui_numbers.h"
#include "wgui_paths.h"
#include "wgui_window.h"
#include "wgui_xmldocument.h"

namespace Game
{

// ---- TileDefs ----

TileDefs::TileDefs()
{
    // Reads the kinds from tiledefs.xml in the graphics folder; a file that fails to load or has
    // no valid root leaves the set empty.
    readXML(WGUI::Pathnames::instance()->getGraphics() + "tiledefs.xml");
}

TileDefs::~TileDefs()
{
    // The map owns each TileDef, so each one is freed here.
    clear();
}

void TileDefs::clear()
{
    for (auto& kv : defs)
        delete kv.second;
    defs.clear();
}

// Adds to the kinds already held rather than starting over; only tiledef children are read, in
// document order, and an absent attribute leaves that field of the new TileDef as it was made.
void TileDefs::readXML(str path)
{
    WGUI::XmlDocument doc(path, false);
    if (!doc.isLoadOkay())
        return;
    WGUI::XmlElement root = doc.getRoot();
    if (!root.isValid())
        return;
    // iterateChildren keeps its place in the element, so it is reset first to start again from the
    // first child.
    root.resetIterateChildren();
    for (WGUI::XmlElement el = root.iterateChildren("tiledef"); el.isValid();
         el = root.iterateChildren("tiledef"))
    {
        TileDef* def = new TileDef();
        el.queryStringAttribute("name", def->name);
        str mapName;
        // queryStringAttribute returns 0 when the attribute is found, and only then is the map or
        // the animation looked up.
        if (el.queryStringAttribute("imagemap", mapName) == 0)
            def->imageMap = WGUI::ImageMaps::get(mapName);
        str animName;
        if (el.queryStringAttribute("animationdef", animName) == 0)
            def->animationDef = WGUI::AnimationDefs::get(animName);
        el.queryIntAttribute("cell", def->cell);
        // A repeated name frees the earlier def and puts the new one in its place, so the last one
        // wins: rock with cell 1 and then rock with cell 2 ends as cell 2.
        auto it = defs.find(def->name);
        if (it != defs.end())
        {
            delete it->second;
            it->second = def;
        }
        else
        {
            defs[def->name] = def;
        }
    }
}

// An unknown name gives null; TileLayer::readXML logs it and leaves that cell empty.
TileDef* TileDefs::getTileDef(const str& name) const
{
    auto it = defs.find(name);
    return it == defs.end() ? nullptr : it->second;
}

// ---- Tile ----

Tile::Tile(WGUI::Window* /*window*/, TileDef* def, bool flipX, bool flipY, float angle, float r, float g,
           float b, float a)
    : imageMap(def ? def->imageMap : nullptr), def(def), flipX(flipX), flipY(flipY), angle(angle), red(r),
      green(g), blue(b), alpha(a), cell(def ? def->cell : 0)
{
    // A null def gives no map and cell 0. An animated def gets its own Animation for each tile, so
    // each tile keeps its own frame, and the destructor frees it.
    if (def && def->animationDef)
        animation = new WGUI::Animation(nullptr, def->animationDef);
}

Tile::~Tile()
{
    delete animation;
}

void Tile::update()
{
    // Only animated tiles change over time.
    if (animation)
        animation->update();
}

// Starts from the static map, cell and flips, then takes the animation's current frame instead
// when there is one.
void Tile::getPicture(WGUI::ImageMap*& map, int& c, bool& fx, bool& fy) const
{
    map = imageMap;
    c = cell;
    fx = flipX;
    fy = flipY;
    if (animation)
    {
        map = animation->getImageMap();
        c = animation->getCellNum();
        // A frame drawn mirrored mirrors the tile's own flip back.
        fx = flipX != animation->getFlipX();
        // The same rule holds for y: a tile flipped in y over an unmirrored frame stays flipped,
        // since true != false.
        fy = flipY != animation->getFlipY();
    }
}

void Tile::draw(int x, int y)
{
    WGUI::ImageMap* map;
    int c;
    bool fx, fy;
    getPicture(map, c, fx, fy);
    // A tile with no image map, static or from its frame, draws nothing.
    if (!map)
        return;
    // Colour and cell are set on the map just before the blit, so each tile's own values apply to
    // its own draw.
    map->setBlitColour(red, green, blue, alpha);
    map->setCell(c);
    // Drawn at the screen position given, turned by the tile's angle, at scale 1 on both axes,
    // with the combined flips.
    map->blitAlphaRectFx(x, y, angle, 1.0f, 1.0f, fx, fy);
}

void Tile::setNeededImages()
{
    // The static map and the animation's images are both marked needed with the same value.
    if (imageMap)
        imageMap->setNeeded(10000);
    if (animation)
        animation->setNeededImages(10000);
}

// ---- TileLayer ----

TileLayer::TileLayer(WGUI::Window* window, TileEngine* engine) : window(window), engine(engine)
{
}

TileLayer::~TileLayer()
{
    clearTiles();
}

void TileLayer::clearTiles()
{
    // Every cell is deleted, empty ones being null, and then the grid; the sizes go back to 0 so
    // that a refused or absent read leaves an empty layer.
    if (grid)
    {
        for (int y = 0; y < grid->getHeight(); ++y)
            for (int x = 0; x < grid->getWidth(); ++x)
                delete grid->at(x, y);
        delete grid;
        grid = nullptr;
    }
    tilesWide = tilesHigh = tileWidth = tileHeight = 0;
}

Tile* TileLayer::getTile(int x, int y) const
{
    // An index out of range, or a layer with no grid yet, gives null.
    if (!grid || !grid->inside(x, y))
        return nullptr;
    return grid->at(x, y);
}

void TileLayer::readXML(WGUI::XmlElement& element)
{
    // Re-reading a layer first frees its old grid and zeroes its sizes, so an absent size
    // attribute reads as 0; clearTiles does not reset onTop.
    clearTiles();
    element.queryIntAttribute("tileswide", tilesWide);
    element.queryIntAttribute("tileshigh", tilesHigh);
    element.queryIntAttribute("tilewidth", tileWidth);
    element.queryIntAttribute("tileheight", tileHeight);
    element.queryBoolAttribute("ontop", onTop);

    // The cell count is multiplied in long long, because 100000 x 100000 = 10^10 would overflow
    // int before the check against kMaxCells.
    if (tilesWide <= 0 || tilesHigh <= 0 || static_cast<long long>(tilesWide) * tilesHigh > kMaxCells)
    {
        // A layer with neither size set is dropped quietly; any other refused size is logged.
        if (tilesWide != 0 || tilesHigh != 0)
            WriteDbg("Tile layer of %d x %d tiles refused\n", tilesWide, tilesHigh);
        tilesWide = tilesHigh = 0;
        // Even a refused layer gets a 0 x 0 grid and keeps its tile width and height, so draw and
        // update run with nothing to visit.
        grid = new WGUI::Array2d<Tile*>(0, 0, nullptr);
        return;
    }
    grid = new WGUI::Array2d<Tile*>(tilesWide, tilesHigh, nullptr);

    // Without an engine there are no definitions, and each named tile is logged as not found.
    TileDefs* defs = engine ? engine->getTileDefs() : nullptr;
    element.resetIterateChildren();
    // Cells fill row by row: the k-th tile element goes to column k % tilesWide and row k /
    // tilesWide, so the fifth tile of a 4-wide grid goes to (0, 1). Tile elements past the last
    // cell are never read.
    for (int y = 0; y < tilesHigh; ++y)
    {
        for (int x = 0; x < tilesWide; ++x)
        {
            WGUI::XmlElement t = element.iterateChildren("tile");
            if (!t.isValid())
                return;  // fewer tiles than cells: the rest stay empty
            str name;
            // A tile with no name, or with the name null, leaves its cell empty but still uses it
            // up.
            if (t.queryStringAttribute("name", name) != 0 || name == str("null"))
                continue;
            TileDef* def = defs ? defs->getTileDef(name) : nullptr;
            if (!def)
            {
                WriteDbg("Tile definition %s not found\n", name.c_str());
                continue;
            }
            bool fx = false, fy = false;
            // Defaults: unflipped, unrotated, white and opaque.
            float angle = 0, r = 1, g = 1, b = 1, a = 1;
            t.queryBoolAttribute("flipx", fx);
            t.queryBoolAttribute("flipy", fy);
            t.queryFloatAttribute("angle", angle);
            t.queryFloatAttribute("r", r);
            t.queryFloatAttribute("g", g);
            t.queryFloatAttribute("b", b);
            t.queryFloatAttribute("a", a);
            grid->at(x, y) = new Tile(window, def, fx, fy, angle, r, g, b, a);
        }
    }
}

void TileLayer::update()
{
    // Every tile is updated, seen or not, so animations keep time off screen.
    if (!grid)
        return;
    for (int y = 0; y < grid->getHeight(); ++y)
        for (int x = 0; x < grid->getWidth(); ++x)
            if (Tile* t = grid->at(x, y))
                t->update();
}

void TileLayer::setNeededImages()
{
    if (!grid)
        return;
    for (int y = 0; y < grid->getHeight(); ++y)
        for (int x = 0; x < grid->getWidth(); ++x)
            if (Tile* t = grid->at(x, y))
                t->setNeededImages();
}

// Gives the half-open ranges [firstCol, lastCol) and [firstRow, lastRow) of the tiles under the
// window's sprite-space view. The view's offsets from the level's left and top are divided by the
// tile size, truncating toward zero, and the far edge gets + 1 to take in a partly seen tile. For
// 64-pixel tiles, level left -400 and a view from 0 to 100, the columns are 6 to 8.
void TileLayer::visibleRange(int& firstCol, int& lastCol, int& firstRow, int& lastRow) const
{
    firstCol = lastCol = firstRow = lastRow = 0;
    // A zero tile size would divide by zero, so the range is left empty.
    if (tileWidth == 0 || tileHeight == 0 || !window)
        return;
    const int left = WGUI::roundToInt(window->getSpriteLeft());
    const int top = WGUI::roundToInt(window->getSpriteTop());
    const int right = WGUI::roundToInt(window->getSpriteRight());
    const int bottom = WGUI::roundToInt(window->getSpriteBottom());
    // The level offsets are long long so the subtractions below are done in long long.
    const long long L = engine ? engine->getLevelLeft() : 0;
    const long long T = engine ? engine->getLevelTop() : 0;
    // Clamping to tilesWide rather than tilesWide - 1 keeps the exclusive end in range; negatives
    // become 0, so -600 / 64 = -9 gives column 0.
    auto clampTo = [](long long v, int hi) { return static_cast<int>(v < 0 ? 0 : (v > hi ? hi : v)); };
    firstCol = clampTo((left - L) / tileWidth, tilesWide);
    lastCol = clampTo((right - L) / tileWidth + 1, tilesWide);
    firstRow = clampTo((top - T) / tileHeight, tilesHigh);
    lastRow = clampTo((bottom - T) / tileHeight + 1, tilesHigh);
}

void TileLayer::draw()
{
    if (tileWidth == 0 || tileHeight == 0 || !grid || !window)
        return;
    int firstCol, lastCol, firstRow, lastRow;
    visibleRange(firstCol, lastCol, firstRow, lastRow);
    const int L = engine ? engine->getLevelLeft() : 0;
    const int T = engine ? engine->getLevelTop() : 0;
    // Only the first visible tile's corner is turned from sprite space into screen space; later
    // tiles are placed by adding tileWidth and tileHeight to it.
    int y = WGUI::roundToInt(window->spriteToScreenY(static_cast<double>(tileHeight) * firstRow + T));
    const int x0 = WGUI::roundToInt(window->spriteToScreenX(static_cast<double>(tileWidth) * firstCol + L));
    for (int row = firstRow; row < lastRow; ++row)
    {
        int x = x0;
        for (int col = firstCol; col < lastCol; ++col)
        {
            // Empty cells are skipped, but x still moves on so later tiles keep their columns.
            if (Tile* t = grid->at(col, row))
                t->draw(x, y);
            x += tileWidth;
        }
        y += tileHeight;
    }
}

// ---- TileEngine ----

TileEngine::TileEngine(WGUI::Window* window) : window(window), tileDefs(new TileDefs())
{
}

TileEngine::~TileEngine()
{
    // The layers, which hold Tiles made from these defs, are freed before the defs.
    clearLayers();
    delete tileDefs;
}

void TileEngine::clearLayers()
{
    for (TileLayer* l : layers)
        delete l;
    layers.clear();
}

void TileEngine::setLevelDim(int left, int top, int right, int bottom)
{
    // Of these four, the layers here read only left and top, as the origin of column 0 and row 0.
    levelLeft = left;
    levelTop = top;
    levelRight = right;
    levelBottom = bottom;
}

TileLayer* TileEngine::getLayer(int i) const
{
    // An index out of range gives null.
    return (i >= 0 && i < getNumLayers()) ? layers[static_cast<size_t>(i)] : nullptr;
}

void TileEngine::readXML(WGUI::XmlElement& tileLayers)
{
    // Old layers are freed first. Each tilelayer child becomes a layer in document order, refused
    // ones included, and other elements are skipped.
    clearLayers();
    tileLayers.resetIterateChildren();
    for (WGUI::XmlElement el = tileLayers.iterateChildren("tilelayer"); el.isValid();
         el = tileLayers.iterateChildren("tilelayer"))
    {
        TileLayer* layer = new TileLayer(window, this);
        layer->readXML(el);
        layers.push_back(layer);
    }
}

void TileEngine::update()
{
    for (TileLayer* l : layers)
        l->update();
}

void TileEngine::drawBottom()
{
    // Each layer is drawn by exactly one of drawBottom and drawTop, chosen by its ontop flag, in
    // the order the layers were read.
    for (TileLayer* l : layers)
        if (!l->isOnTop())
            l->draw();
}

void TileEngine::drawTop()
{
    for (TileLayer* l : layers)
        if (l->isOnTop())
            l->draw();
}

void TileEngine::setNeededImages()
{
    for (TileLayer* l : layers)
        l->setNeededImages();
}

}  // namespace Game
