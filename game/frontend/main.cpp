// Program entry: the three configuration values the framework needs before it starts, then the
// framework's entry, which calls back Main once its event loop runs.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "heaptrim.h"
#include "app/platform.h"
#include "app/seams.h"
#include "bridge/luawindowscript.h"
#include "bridge/scriptwidgets.h"
#include "commandline.h"
#include "foundation/filesafety.h"
#include "online/onlinehooks.h"
#include "render/renderhooks.h"
#include "requireddata.h"
#include "savefolderlock.h"
#include "sdlbackend.h"
#include "standarddescriptors.h"
#include "sound/soundhooks.h"
#include "text/texthooks.h"
#include "window/windowhooks.h"
#include "wguimain.h"

// The data-encryption key of the hiscore file.
static const char* const kDataKey = "W0mb1xOmn1v0";

void ZestkitInit()
{
    TPlatform::SetConfig("mac_fix_common_and_user_dirs", "1");
    TPlatform::SetConfig(TPlatform::kGameName, "wombixomnivora");
    TPlatform::SetConfig(TPlatform::kPublisherName, "wombixgames");
}

static void Main(TPlatform* platform, const char*)
{
    if (platform)
    {
        // Freed pictures and levels go back to the system instead of staying in the heap.
        platform->AdoptTask(new THeapTrimTask());
        // The desktop shows the goo for the game's window (title bar, task switcher).
        platform->SetWindowIcon("graphics/windowicon.png");
    }
    TPlatform::SetConfig(TPlatform::kEncryptionKey, kDataKey);
    // Seeded from the clock; WOMBIX_RANDOM_SEED fixes the sequence for repeatable test runs.
    const char* seed = getenv("WOMBIX_RANDOM_SEED");
    if (seed && *seed)
        srand((unsigned int)strtoul(seed, nullptr, 10));
    else
        srand((unsigned int)time(nullptr));
    Game::WGUImain();
}

int main(int argc, char** argv)
{
    // SIGINT, SIGTERM and SIGHUP (the terminal closed) ask for the orderly quit from here on:
    // before the game's loop runs it they are kept until it does. One its starter set to be
    // ignored (nohup) stays ignored.
    InstallTerminationSignals();
    // Before anything is opened: a standard descriptor its starter closed would otherwise be the
    // number of the next file opened (the save folder's lock, a save's temporary file), and the
    // lines meant for the standard error would go into it. Where none can be had, nothing is
    // opened at all.
    if (!OpenStandardDescriptors())
        return 1;
    // --help, -h and --version answer before anything starts: no window, no sound, no data and
    // no save folder. Every other argument goes on to the platform's command-line reading.
    const Game::Frontend::InfoRequest info = Game::Frontend::FindInfoRequest(argc, argv);
    if (info != Game::Frontend::InfoRequest::kNone)
        return Game::Frontend::AnswerInfoRequest(info, argc > 0 ? argv[0] : nullptr, stdout);
    ZestkitInit();
    SetPlatformBackendFactory(CreateSdlBackend);
    InstallRenderHooks();
    InstallSoundHooks();
    InstallTextHooks();
    InstallWindowHooks();
    InstallWindowScriptFactory();
    InstallScriptedWidgets();
    InstallOnlineHooks();
    // Every subsystem the framework drives through a hook must have installed it: a missing one
    // would leave its part of the program silently doing nothing.
    const std::string missing = TPlatformHooks::Missing();
    if (!missing.empty())
    {
        std::fprintf(stderr, "Start-up failed: no hooks installed for %s\n", missing.c_str());
        return 1;
    }
    // Nothing starts without the game's data: one line says where it was looked for.
    const std::string noData = Game::Frontend::CheckGameData();
    if (!noData.empty())
    {
        std::fprintf(stderr, "%s\n", noData.c_str());
        return 1;
    }
    // One copy at a time on a save folder, taken before any saved file is read: a second copy
    // says so and stops, having written nothing.
    std::string onScreen;
    const std::string otherCopy = Game::Frontend::LockTheSaveFolder(&onScreen);
    if (!otherCopy.empty())
    {
        std::fprintf(stderr, "%s\n", otherCopy.c_str());
        // The box waits for the player and pumps nothing of ours: a quit request ends this copy
        // at once, as closing the box would; one that came already shows no box.
        EndOnTerminationSignal(1);
        if (!qfStopRequested())
            ShowMessageWithoutWindow("Wombix Omnivora", onScreen.c_str());
        return 1;
    }
    // A quit asked for before the game started ends it here: nothing was read, nothing is due.
    if (qfStopRequested())
        return 0;
    QuillfireExec(argc, argv, Main, false);
    return 0;
}
