// GamePlayAccess: the front end's questions answered by the real play screen and its level.
#include "playscreenaccess.h"

#include "wgui_window.h"

#include "entity.h"
#include "failurewindow.h"
#include "gamepaused.h"
#include "gamewindow.h"
#include "level.h"
#include "specialentities.h"
#include "unitconverter.h"
#include "victorywindow.h"

namespace Game
{

namespace
{

// Keeps each frame's two file names in order and skips null frames, so three frames with one null
// give two pages.
std::vector<ComicPageFiles> pagesOf(const std::vector<std::unique_ptr<ComicFrame>>& frames)
{
    std::vector<ComicPageFiles> pages;
    for (const std::unique_ptr<ComicFrame>& f : frames)
        if (f)
            pages.push_back(ComicPageFiles{f->chunkedFileName, f->textOverlayFileName});
    return pages;
}

}  // namespace

// Only a plain pointer is kept; the caller owns the screen. Because createGameWindow is virtual,
// an override decides what is served here.
std::unique_ptr<WGUI::Window> PlayScreenAccess::makePlayScreen()
{
    std::unique_ptr<WGUI::Window> screen = createGameWindow();
    served = screen.get();
    return screen;
}

// Null until createGameWindow has made a GameWindow. Every level question below goes through here
// and answers false, nothing or an empty list while it is null.
Level* GamePlayAccess::level() const
{
    return made ? made->getLevel() : nullptr;
}

std::unique_ptr<WGUI::Window> GamePlayAccess::createGameWindow()
{
    auto game = std::make_unique<GameWindow>();
    // The pointer is taken before ownership moves to the caller. Every later call reaches the play
    // screen through it.
    made = game.get();
    return game;
}

std::vector<std::unique_ptr<WGUI::Window>> GamePlayAccess::createLevelDialogs(int group)
{
    std::vector<std::unique_ptr<WGUI::Window>> dialogs;
    // Any group other than 0 gets the victory and failure pair, not just group 1.
    if (group == 0)
    {
        dialogs.push_back(std::make_unique<GamePaused>());
        return dialogs;
    }
    dialogs.push_back(std::make_unique<VictoryWindow>());
    dialogs.push_back(std::make_unique<FailureWindow>());
    return dialogs;
}

TotalEntitiesEaten* GamePlayAccess::getTotalEntitiesEaten()
{
    GameWindow* game = made;
    return game ? game->getTotalEntitiesEaten() : nullptr;
}

bool GamePlayAccess::loadLevel(const str& levelFile, LevelMode mode)
{
    GameWindow* game = made;
    // Without a play screen nothing is loaded and the answer is false.
    if (!game)
        return false;
    return static_cast<bool>(game->loadLevel(levelFile, mode));
}

bool GamePlayAccess::levelFirstSongOnly()
{
    Level* level = this->level();
    return level && level->firstSongOnly;
}

bool GamePlayAccess::levelHasInitialComic()
{
    Level* level = this->level();
    return level && level->hasInitialComic();
}

bool GamePlayAccess::getLevelTimes(int& timeLimit, int& gold, int& silver, int& bronze)
{
    // With no level the four outputs are left as the caller passed them, so the return value must
    // be checked before they are read.
    Level* level = this->level();
    if (!level)
        return false;
    timeLimit = level->timeLimit;
    gold = level->goldTime;
    silver = level->silverTime;
    bronze = level->bronzeTime;
    return true;
}

void GamePlayAccess::setPaused(bool paused)
{
    if (GameWindow* game = made)
        game->setPaused(paused);
}

std::vector<ComicPageFiles> GamePlayAccess::comicPages(bool end)
{
    Level* level = this->level();
    if (!level)
        return {};
    return pagesOf(end ? level->endFrames : level->comicFrames);
}

// The goo's current area is multiplied, so 2.0 doubles it and 0.5 halves it. Nothing happens
// without a play screen or a goo entity.
void GamePlayAccess::scaleGooArea(double factor)
{
    GameWindow* game = made;
    if (!game)
        return;
    if (Entity* goo = game->getGreyGooEntity())
        goo->setActualArea(goo->getActualArea() * factor);
}

// The time already on the clock is scaled, so a factor of 0.5 on 120 gives 60.
void GamePlayAccess::scaleLevelTime(double factor)
{
    if (GameWindow* game = made)
        game->setLevelTime(game->getLevelTime() * factor);
}

void GamePlayAccess::setPauseTransition()
{
    if (GameWindow* game = made)
        game->setPauseTransition();
}

void GamePlayAccess::createSingletons()
{
    // Definitions of the special kinds make their own classes from here on.
    installSpecialEntityKinds();
    UnitConverter::createInstance();
}

void GamePlayAccess::deleteSingletons()
{
    UnitConverter::deleteInstance();
}

}  // namespace Game
