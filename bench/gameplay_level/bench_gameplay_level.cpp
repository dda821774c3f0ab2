// Level reading and the tile layers' per-frame work, headless: a level with a 128 x 128 tile
// layer and 40 emitters is read, and a view is moved over the layer. The tiles are empty cells, since
// no tile definitions are loaded here. And the tile definitions the game ships, read as every level
// start reads them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <string>

#include "controller.h"
#include "foundation/file.h"
#include "emitter.h"
#include "entitydef.h"
#include "entityengine.h"
#include "level.h"
#include "playstart.h"
#include "tiles.h"
#include "wgui_imagemap.h"
#include "wgui_window.h"

// The singletons of the whole run: the framework core (a recording renderer, then the text
// layer), made with it, then the GUI's, the services' and the gameplay's, started by the first
// benchmark as the game's start-up starts them.
namespace
{
Game::playtest::PlayRun gBenchRun;
}  // namespace

using namespace Game;

namespace
{

std::string bigLevel()
{
    std::string s = "<level width=\"8192\" height=\"8192\" goldtimeta=\"60\" victorysize=\"90000\">"
                    "<goo area=\"400\"/><tilelayers><tilelayer tileswide=\"128\" tileshigh=\"128\" "
                    "tilewidth=\"64\" tileheight=\"64\">";
    for (int i = 0; i < 128 * 128; ++i)
        s += "<tile name=\"null\" flipx=\"true\"/>";
    s += "</tilelayer></tilelayers>";
    for (int i = 0; i < 40; ++i)
        s += "<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"90\" maxareata=\"120\">"
             "<randomemit rate=\"2\"/><scheduledemit><emit time=\"1\"/><emit time=\"2\"/></scheduledemit>"
             "<controller type=\"movedirection\" speed=\"40\" accel=\"100\"/></emitter>";
    return s + "</level>";
}

void BM_LevelRead(benchmark::State& state)
{
    gBenchRun.start();
    const std::string text = bigLevel();
    EntityDefs defs(false);
    ControllerTypes types;
    WGUI::Window window;
    for (auto _ : state)
    {
        std::list<std::unique_ptr<EntityEmitter>> emitters;
        EntityEngine engine(&window);
        TileEngine tiles(&window);
        Level level(&tiles, &engine, &defs, &types, LevelMode::kTimed, &emitters);
        level.readText("bench.xml", text.data(), text.size());
        benchmark::DoNotOptimize(level.timeLimit);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LevelRead)->Unit(benchmark::kMillisecond);

void BM_TileVisibleRange(benchmark::State& state)
{
    gBenchRun.start();
    const std::string text = bigLevel();
    EntityDefs defs(false);
    ControllerTypes types;
    WGUI::Window window;
    std::list<std::unique_ptr<EntityEmitter>> emitters;
    EntityEngine entities(&window);
    TileEngine engine(&window);
    Level level(&engine, &entities, &defs, &types, LevelMode::kCasual, &emitters);
    level.readText("bench.xml", text.data(), text.size());
    engine.setLevelDim(-4096, -4096, 4096, 4096);
    TileLayer& layer = *engine.getLayer(0);
    double x = -4096;
    for (auto _ : state)
    {
        window.setSpriteLeft(x);
        window.setSpriteRight(x + 640);
        window.setSpriteTop(x / 2);
        window.setSpriteBottom(x / 2 + 480);
        int c0, c1, r0, r1;
        layer.visibleRange(c0, c1, r0, r1);
        benchmark::DoNotOptimize(c1 + r1);
        x = x > 4096 ? -4096 : x + 3.5;
    }
}
BENCHMARK(BM_TileVisibleRange);

// The built game data's file (the build tree's assets/, or the folder QF_BENCH_ASSETS names, to
// measure another build's), empty when it cannot be read.
std::string builtAsset(const std::string& file)
{
    const char* dir = std::getenv("QF_BENCH_ASSETS");
    std::ifstream in(std::string(dir ? dir : QF_BUILT_ASSETS) + "/" + file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tile definitions as a level start reads them (each level load makes a new TileEngine, which
// reads "graphics/tiledefs.xml" afresh): the shipped file, with the image maps the game declares
// at its start-up, so that each definition finds its map as it does in the game. Counted: the
// definitions read and the file's bytes.
void BM_TileDefsAsShipped(benchmark::State& state)
{
    gBenchRun.start();
    static const std::string maps = builtAsset("graphics/imagemaps.xml");
    static std::string defs = builtAsset("graphics/tiledefs.xml");
    if (maps.empty() || defs.empty())
    {
        state.SkipWithError("no built graphics/imagemaps.xml and graphics/tiledefs.xml (build the assets)");
        return;
    }
    static const bool declared = []
    {
        WGUI::ImageMaps::instance()->readText(maps.data(), maps.size());
        TFile::AddMemoryFile("graphics/tiledefs.xml", &defs[0], static_cast<unsigned>(defs.size()));
        return true;
    }();
    benchmark::DoNotOptimize(declared);
    int read = 0;
    for (auto _ : state)
    {
        TileDefs tiles;
        read = tiles.getSize();
        benchmark::DoNotOptimize(read);
    }
    state.counters["definitions"] = read;
    state.counters["file_bytes"] = static_cast<double>(defs.size());
}
BENCHMARK(BM_TileDefsAsShipped)->Unit(benchmark::kMillisecond);

}  // namespace
