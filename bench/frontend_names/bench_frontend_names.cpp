// The screens that show or edit a player's name, with names of 1 KB, 16 KB and 1 MB (letters
// and digits, a new name each time so that no text is measured or drawn from a cache): the
// time from preparing the screen as the game does to its first frame drawn through the OpenGL
// display handler at 800 x 600 (the driver waited for), with the built pictures and font.
//
//   BM_MainMenuWelcomesThePlayer   the main menu's welcome line ("profilewelcome" with the name)
//   BM_ChangePlayerListsTheNames   the change-player list (the name and one other)
//   BM_RenameOpensTheNameBox       the name entry opened to rename the player (the name cut to
//                                  the box)
//   BM_DeleteAsksAboutTheName      the delete dialog's question naming the player
//   BM_AccountNameBoxTakesTheName  the medal submission's account box (26 characters at most)
//                                  given the remembered name
//
// Run it under SDL's offscreen driver with software OpenGL; it needs the built assets:
//
//   SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 build/release/bin/bench_frontend_names
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/platform.h"
#include "mainmenu.h"
#include "playscene_gl.h"
#include "medalsubmit.h"
#include "playscreenaccess.h"
#include "profilewindows.h"
#include "services/levelprogress.h"
#include "services/profiles.h"
#include "wgui_label.h"

using namespace Game;

namespace
{

// The play scene of the frame benchmark (a platform over the fake backend with the built assets
// as its resources, so the string table is the game's, drawing through OpenGL), its play screen
// hidden: the screen under test is added to its GUI manager.
struct Scene
{
    playscene::PlayScene play;
    GamePlayAccess access;

    void frame()
    {
        play.update();
        play.draw();
    }
};

Scene* shared(benchmark::State& state)
{
    static Scene* scene = nullptr;
    static std::string error;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        scene = new Scene();
        if (scene->play.setUp(std::string(QF_BINARY_DIR) + "/assets", &error))
            scene->play.getGame()->setVisible(false);
        else
            scene = nullptr;
        // The hiscore client reads its file with a data key, as the game sets one.
        TPlatform::SetConfig(TPlatform::kEncryptionKey, "B3nchN4mes00");
    }
    if (!scene)
        state.SkipWithError(error.c_str());
    return scene;
}

// A name of `bytes` letters and digits, different for every `serial`.
str makeName(size_t bytes, int serial)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string s = "N" + std::to_string(serial);
    unsigned x = 2463534242u + static_cast<unsigned>(serial);
    while (s.size() < bytes)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s += kChars[x % 62];
    }
    return str(s.c_str(), s.size());
}

// The player of that name, alone or with one other, made active.
void onlyPlayer(const str& name)
{
    Profiles* profiles = Profiles::instance();
    for (const str& old : std::vector<str>(profiles->getNames()))
    {
        profiles->removeProfile(old);
        LevelProgress::instance()->removeProfile(old);
    }
    profiles->addProfile(name);
    profiles->addProfile(str("Bo"));
    profiles->setActiveProfile(name);
    LevelProgress::instance()->addProfile(name);
    LevelProgress::instance()->setActiveProfile();
}

// The screen made once (make), then at each iteration prepared for a new name as the game does
// (prepare) and drawn once.
template <class Make, class Prepare>
void showEachTime(benchmark::State& state, Make make, Prepare prepare)
{
    Scene* scene = shared(state);
    if (!scene)
        return;
    auto screen = make(scene->access);
    WGUI::Manager* manager = scene->play.getManager();
    manager->addWindow(screen.get());
    screen->setVisible(true);
    int serial = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const str name = makeName(static_cast<size_t>(state.range(0)), ++serial);
        onlyPlayer(name);
        state.ResumeTiming();
        prepare(screen.get(), name);
        scene->frame();
    }
    manager->getRoot()->removeWindow(screen.get());
    manager->forgetWindow(screen.get());
}

void BM_MainMenuWelcomesThePlayer(benchmark::State& state)
{
    showEachTime(
        state, [](GamePlayAccess& play) { return std::make_unique<MainMenu>(play); },
        [](MainMenu*, const str&) {});
}

void BM_ChangePlayerListsTheNames(benchmark::State& state)
{
    showEachTime(
        state, [](GamePlayAccess& play) { return std::make_unique<ChangePlayerWindow>(play); },
        [](ChangePlayerWindow* c, const str&)
        {
            c->loadPlayerButtons();
            c->setSelectedToActive();
        });
}

void BM_RenameOpensTheNameBox(benchmark::State& state)
{
    showEachTime(
        state, [](GamePlayAccess& play) { return std::make_unique<EnterNameWindow>(play); },
        [](EnterNameWindow* e, const str& name)
        {
            e->setFromButton(EnterNameWindow::kRename);
            e->setEditingName(name);
            e->setPlayerName(name);
        });
}

void BM_DeleteAsksAboutTheName(benchmark::State& state)
{
    showEachTime(
        state, [](GamePlayAccess& play) { return std::make_unique<DeletePlayerWindow>(play); },
        [](DeletePlayerWindow* d, const str& name) { d->setPlayerName(name); });
}

void BM_AccountNameBoxTakesTheName(benchmark::State& state)
{
    showEachTime(
        state, [](GamePlayAccess&) { return std::make_unique<MedalSubmitWindow>(); },
        [](MedalSubmitWindow* m, const str& name) { m->getNameInput()->setText(name); });
}

void Lengths(benchmark::internal::Benchmark* b)
{
    b->Arg(1 << 10)->Arg(16 << 10)->Arg(1 << 20)->Iterations(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_MainMenuWelcomesThePlayer)->Apply(Lengths);
BENCHMARK(BM_ChangePlayerListsTheNames)->Apply(Lengths);
BENCHMARK(BM_RenameOpensTheNameBox)->Apply(Lengths);
BENCHMARK(BM_DeleteAsksAboutTheName)->Apply(Lengths);
BENCHMARK(BM_AccountNameBoxTakesTheName)->Apply(Lengths);

}  // namespace
