// Every singleton of the GUI, the game services and the gameplay forwards to a slot of its own
// layer's context, under the name the lifetime record and the look-up reports use: a deletion is
// noted under that name, and a look-up with every context but its own stops naming it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/singletons.h"
#include "playcontext.h"
#include "services/cheats.h"
#include "services/gamecontext.h"
#include "services/levelprogress.h"
#include "services/medaltimes.h"
#include "services/music.h"
#include "services/options.h"
#include "services/profiles.h"
#include "services/soundeffects.h"
#include "services/soundhelper.h"
#include "testgui.h"
#include "unitconverter.h"
#include "wgui_animation.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_paths.h"
#include "wgui_shapes.h"
#include "wgui_timer.h"

using namespace Game;

namespace
{

enum class Layer
{
    kGui,
    kGame,
    kPlay
};

// The contexts of every layer, or of every layer but one.
struct Contexts
{
    explicit Contexts(std::optional<Layer> missing = std::nullopt)
    {
        if (missing != Layer::kGui)
            gui = std::make_unique<wguitest::TestGui>();
        if (missing != Layer::kGame)
            game = std::make_unique<GameContext>();
        if (missing != Layer::kPlay)
            play = std::make_unique<PlayContext>();
    }
    std::unique_ptr<wguitest::TestGui> gui;
    std::unique_ptr<GameContext> game;
    std::unique_ptr<PlayContext> play;
};

struct Held
{
    const char* name;
    Layer layer;
    void (*lookUp)();
    void (*deleteIt)();
    bool (*has)();
};

template <class T>
Held held(const char* name, Layer layer)
{
    return {name, layer, [] { T::instance(); }, [] { T::deleteInstance(); }, [] { return T::hasInstance(); }};
}

const std::vector<Held>& allHeld()
{
    static const std::vector<Held> all = {
        held<WGUI::Pathnames>("Pathnames", Layer::kGui),
        held<WGUI::StringTable>("StringTable", Layer::kGui),
        held<WGUI::Fonts>("Fonts", Layer::kGui),
        held<WGUI::Shapes>("Shapes", Layer::kGui),
        held<WGUI::Timer>("Timer", Layer::kGui),
        held<WGUI::EggTimers>("EggTimers", Layer::kGui),
        held<WGUI::Input>("Input", Layer::kGui),
        held<WGUI::ImageMaps>("ImageMaps", Layer::kGui),
        held<WGUI::AnimationDefs>("AnimationDefs", Layer::kGui),
        held<Options>("Options", Layer::kGame),
        held<Profiles>("Profiles", Layer::kGame),
        held<MedalTimes>("MedalTimes", Layer::kGame),
        held<LevelProgress>("LevelProgress", Layer::kGame),
        held<TSoundHelper>("TSoundHelper", Layer::kGame),
        held<SoundEffectSystem>("SoundEffectSystem", Layer::kGame),
        held<Cheats>("Cheats", Layer::kGame),
        held<IntroLoop>("IntroLoop", Layer::kGame),
        held<MusicSystem>("MusicSystem", Layer::kGame),
        held<UnitConverter>("UnitConverter", Layer::kPlay),
    };
    return all;
}

// With every context there and none of them made, each deletion is noted under the singleton's
// own name and nothing lives.
TEST(LayerContexts, EachDeletionIsNotedUnderTheSingletonsName)
{
    Contexts every;
    for (const Held& h : allHeld())
    {
        qfTakeLifetimeRecord();
        qfRecordLifetime(true);
        h.deleteIt();
        qfRecordLifetime(false);
        EXPECT_EQ(qfTakeLifetimeRecord(), std::vector<std::string>{std::string("delete ") + h.name});
        EXPECT_FALSE(h.has()) << h.name;
    }
    // The manager notes its own deletion: with none made, nothing.
    qfRecordLifetime(true);
    WGUI::Manager::deleteInstance();
    qfRecordLifetime(false);
    EXPECT_EQ(qfTakeLifetimeRecord(), std::vector<std::string>{});
    EXPECT_FALSE(WGUI::Manager::hasInstance());
}

// A look-up with the contexts of the other layers only stops naming the singleton: each looks in
// its own layer's context and nowhere else.
TEST(LayerContexts, ALookUpWithoutItsOwnLayersContextNamesIt)
{
    for (const Held& h : allHeld())
        EXPECT_DEATH(
            {
                Contexts others(h.layer);
                h.lookUp();
            },
            std::string(h.name) + " was looked up with no context holding it")
            << h.name;
    EXPECT_DEATH(
        {
            Contexts others(Layer::kGui);
            WGUI::Manager::instance();
        },
        "WGUI::Manager was looked up with no context holding it");
}

}  // namespace
