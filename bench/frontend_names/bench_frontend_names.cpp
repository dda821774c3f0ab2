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

#include <filesystem>
#include <memory>
#include <string>

#include "app/platform.h"
#include "app/platformdata.h"
#include "fakebackend.h"
#include "glcontext.h"
#include "mainmenu.h"
#include "medalsubmit.h"
#include "playscreenaccess.h"
#include "profilewindows.h"
#include "render/gl/gldisplayhandler.h"
#include "render/renderer.h"
#include "scratchfolders.h"
#include "services/levelprogress.h"
#include "services/profiles.h"
#include "wgui_label.h"
#include "wgui_window.h"
#include "window/windowhooks.h"

using namespace Game;

namespace
{

const int kWidth = 800, kHeight = 600;

// A platform over the fake backend with the built assets as its resources (so the string
// table is the game's), the GL renderer, and a root window the screen under test is added to.
class Scene
{
public:
    bool setUp(std::string* error)
    {
        const std::string assets = std::string(QF_BINARY_DIR) + "/assets";
        if (!std::filesystem::exists(assets + "/fonts/arial.mvec"))
            return fail(error, "the assets are not built (target assets)");
        if (!folders.Create("benchnames", true))
            return fail(error, folders.error);
        std::filesystem::remove_all(folders.root + "/res/assets");
        std::filesystem::create_directory_symlink(assets, folders.root + "/res/assets");
        InstallWindowHooks();
        if (!context.Create(kWidth, kHeight))
            return fail(error, "no OpenGL context: " + context.Error());
        handler = qftest::InstallGLRenderer(kWidth, kHeight);
        TPlatform::SetConfig(TPlatform::kEncryptionKey, "B3nchN4mes00");
        auto backendOwned = folders.MakeBackend();
        FakeBackend* backend = backendOwned.get();
        data = new TPlatformData(std::move(backendOwned), 0, nullptr, false);
        platform = new TPlatform(data);
        backend->AdvanceMs(1000);
        WGUI::Window::setDefaultDisplaySize(kWidth, kHeight);
        root.setPixSize(kWidth, kHeight);
        root.setParentPixSize(kWidth, kHeight);
        return true;
    }

    // One frame of the tree, drawn and finished by the driver.
    void frame()
    {
        root.update();
        TRenderer* renderer = TRenderer::GetInstance();
        renderer->BeginDraw(false);
        if (renderer->Begin2d())
        {
            root.draw();
            renderer->End2d();
        }
        TColor32 probe;
        handler->ReadScreenPixels(0, 0, 1, 1, &probe);
        renderer->EndDraw(true);
    }

    WGUI::Window root;
    GamePlayAccess play;

private:
    static bool fail(std::string* error, const std::string& why)
    {
        *error = why;
        return false;
    }

    TScratchFolders folders;
    qftest::TTestGLContext context;
    TGLDisplayHandler* handler = nullptr;
    TPlatformData* data = nullptr;
    TPlatform* platform = nullptr;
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
        if (!scene->setUp(&error))
            scene = nullptr;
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

template <class Screen, class Prepare>
void showEachTime(benchmark::State& state, Screen* screen, Scene* scene, Prepare prepare)
{
    scene->root.addWindow(screen);
    screen->setVisible(true);
    int serial = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const str name = makeName(static_cast<size_t>(state.range(0)), ++serial);
        onlyPlayer(name);
        state.ResumeTiming();
        prepare(name);
        scene->frame();
    }
    scene->root.removeWindow(screen);
}

void BM_MainMenuWelcomesThePlayer(benchmark::State& state)
{
    Scene* scene = shared(state);
    if (!scene)
        return;
    auto menu = std::make_unique<MainMenu>(scene->play);
    showEachTime(state, menu.get(), scene, [](const str&) {});
}

void BM_ChangePlayerListsTheNames(benchmark::State& state)
{
    Scene* scene = shared(state);
    if (!scene)
        return;
    auto change = std::make_unique<ChangePlayerWindow>(scene->play);
    ChangePlayerWindow* c = change.get();
    showEachTime(state, c, scene,
                 [c](const str&)
                 {
                     c->loadPlayerButtons();
                     c->setSelectedToActive();
                 });
}

void BM_RenameOpensTheNameBox(benchmark::State& state)
{
    Scene* scene = shared(state);
    if (!scene)
        return;
    auto entry = std::make_unique<EnterNameWindow>(scene->play);
    EnterNameWindow* e = entry.get();
    showEachTime(state, e, scene,
                 [e](const str& name)
                 {
                     e->setFromButton(EnterNameWindow::kRename);
                     e->setEditingName(name);
                     e->setPlayerName(name);
                 });
}

void BM_DeleteAsksAboutTheName(benchmark::State& state)
{
    Scene* scene = shared(state);
    if (!scene)
        return;
    auto del = std::make_unique<DeletePlayerWindow>(scene->play);
    DeletePlayerWindow* d = del.get();
    showEachTime(state, d, scene, [d](const str& name) { d->setPlayerName(name); });
}

void BM_AccountNameBoxTakesTheName(benchmark::State& state)
{
    Scene* scene = shared(state);
    if (!scene)
        return;
    auto submit = std::make_unique<MedalSubmitWindow>();
    MedalSubmitWindow* m = submit.get();
    showEachTime(state, m, scene, [m](const str& name) { m->getNameInput()->setText(name); });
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
