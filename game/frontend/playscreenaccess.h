// What the front end asks of the play screen ("gamewindow") and of the level loaded on it. The
// screens reach the play screen only through this interface, handed to them by the game's start-up
// (GameShell), so the menus build, run and test without a real play screen: GamePlayAccess is the
// one the game uses, tests hand in their own.
#pragma once

#include <memory>
#include <vector>

#include "foundation/str.h"
#include "services/levelmode.h"
#include "screenlinks.h"

namespace WGUI
{
class Window;
}

namespace Game
{

class TotalEntitiesEaten;
class GameWindow;
class Level;

class PlayScreenAccess
{
public:
    virtual ~PlayScreenAccess() = default;

    // Makes the play screen ("gamewindow", owned by the caller) with createGameWindow and serves
    // it from then on: every question below is about that screen and its level.
    std::unique_ptr<WGUI::Window> makePlayScreen();
    // The play screen served; null before it is made (or when none could be).
    WGUI::Window* playScreen() const { return served; }

    // A new play screen, named "gamewindow", owned by the caller.
    virtual std::unique_ptr<WGUI::Window> createGameWindow() = 0;
    // The play screen's dialogs that are top-level screens, made after it: group 0 the pause
    // dialog ("gamepaused"), group 1 the victory and failure dialogs ("victorywindow",
    // "failurewindow").
    virtual std::vector<std::unique_ptr<WGUI::Window>> createLevelDialogs(int group) = 0;
    // The lifetime eaten totals the play screen owns; null without a play screen.
    virtual TotalEntitiesEaten* getTotalEntitiesEaten() = 0;

    // Loads the level file in the mode; false when nothing was loaded.
    virtual bool loadLevel(const str& levelFile, LevelMode mode) = 0;
    // Of the loaded level: plays only the first song; opens with a comic; its medal times.
    virtual bool levelFirstSongOnly() = 0;
    virtual bool levelHasInitialComic() = 0;
    virtual bool getLevelTimes(int& timeLimit, int& gold, int& silver, int& bronze) = 0;
    // Unpauses the play screen: play starts.
    virtual void setPaused(bool paused) = 0;

    // The opening (end false) or closing (end true) comic pages of the loaded level.
    virtual std::vector<ComicPageFiles> comicPages(bool end) = 0;

    // The cheat words that act on the level being played.
    virtual void scaleGooArea(double factor) = 0;
    virtual void scaleLevelTime(double factor) = 0;
    // The application lost the focus while the play screen shows.
    virtual void setPauseTransition() = 0;

    // The gameplay's own singletons (the unit converter), made at start-up after the game
    // services and deleted at shut-down before them.
    virtual void createSingletons() = 0;
    virtual void deleteSingletons() = 0;

private:
    WGUI::Window* served = nullptr;
};

// The real play screen of the game.
class GamePlayAccess : public PlayScreenAccess
{
public:
    std::unique_ptr<WGUI::Window> createGameWindow() override;
    std::vector<std::unique_ptr<WGUI::Window>> createLevelDialogs(int group) override;
    TotalEntitiesEaten* getTotalEntitiesEaten() override;
    bool loadLevel(const str& levelFile, LevelMode mode) override;
    bool levelFirstSongOnly() override;
    bool levelHasInitialComic() override;
    bool getLevelTimes(int& timeLimit, int& gold, int& silver, int& bronze) override;
    void setPaused(bool paused) override;
    std::vector<ComicPageFiles> comicPages(bool end) override;
    void scaleGooArea(double factor) override;
    void scaleLevelTime(double factor) override;
    void setPauseTransition() override;
    void createSingletons() override;
    void deleteSingletons() override;

private:
    // The level on the play screen made here (null before one loaded).
    Level* level() const;

    GameWindow* made = nullptr;  // owned by the caller of createGameWindow
};

}  // namespace Game
