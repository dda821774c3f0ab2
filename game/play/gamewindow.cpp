// The play screen: level loading, the frame's order, victory and failure, pause and drawing.
#include "gamewindow.h"

#include <cmath>

#include "eatendisplay.h"
#include "emitter.h"
#include "entitydef.h"
#include "entityengine.h"
#include "failurewindow.h"
#include "foundation/file.h"
#include "foundation/debug.h"
#include "gamepaused.h"
#include "greygoo.h"
#include "level.h"
#include "levelstatus.h"
#include "services/cheats.h"
#include "services/eatenentities.h"
#include "services/levelprogress.h"
#include "services/managerservices.h"
#include "services/music.h"
#include "services/navigation.h"
#include "services/particles.h"
#include "services/saves.h"
#include "services/soundeffects.h"
#include "tiles.h"
#include "tipwindow.h"
#include "victorywindow.h"
#include "wgui_animation.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_input.h"
#include "wgui_label.h"
#include "wgui_manager.h"
#include "wgui_numbers.h"
#include "wgui_random.h"
#include "wgui_shapes.h"
#include "wgui_timer.h"
#include "wgui_transition.h"

namespace Game
{

namespace
{

// An unknown effect name plays nothing. Effects play at full volume with 0 as the second argument.
void playEffect(const char* name)
{
    if (SoundEffect* s = SoundEffectSystem::instance()->getSoundEffect(name))
        s->play(1.0f, 0.0f);
}

// Two copies of the notice are used. The black one sits one pixel nearer the bottom-right corner
// than the white one, so together they read as white text with a dark offset.
std::unique_ptr<WGUI::Label> makeCheatLabel(int offset, double c)
{
    auto l = std::make_unique<WGUI::Label>();
    l->setUseVirtCoordPos(false, false);
    l->setAlign(WGUI::Window::kAlignRight, WGUI::Window::kAlignBottom);
    l->setPixAlPos(offset, offset);
    l->setColour(c, c, c, 1);
    l->setText(WGUI::StringTable::instance()->getString("cheatsonmessage"));
    l->setMouseMoveToTop(false);
    return l;
}

}  // namespace

// The view covers the whole manager area in virtual units. The entity definitions, controller
// types, particle engine and totals live as long as the screen; the level's engines, emitters and
// level are rebuilt by each loadLevel.
GameWindow::GameWindow()
{
    setName(screenName(kScreen));
    setAlwaysActive(false);
    setMouseMoveToTop(false);
    setUseVirtCoordPos(true, true);
    setUseVirtCoordDim(true, true);
    setVirtSize(1.0, 1.0);

    eatenDisplay = std::make_unique<EatenDisplay>(this);
    addWindow(eatenDisplay.get());
    levelStatus = std::make_unique<LevelStatus>();
    addWindow(levelStatus.get());
    timerDisplay = std::make_unique<TimerDisplay>();
    addWindow(timerDisplay.get());
    tipWindow = std::make_unique<TipWindow>(this);
    tipWindow->setVisible(false);
    tipWindow->setAlwaysOnTop(true);
    addWindow(tipWindow.get());
    cheatLabelBlack = makeCheatLabel(19, 0.0);
    addWindow(cheatLabelBlack.get());
    cheatLabelWhite = makeCheatLabel(20, 1.0);
    addWindow(cheatLabelWhite.get());

    // The running totals read the entity definitions, so those definitions must outlive the
    // totals.
    entityDefs = std::make_unique<EntityDefs>();
    controllerTypes = std::make_unique<ControllerTypes>();
    particles = std::make_unique<ParticleEngine>(this, int(kParticles));
    totalEaten = std::make_unique<TotalEntitiesEaten>(entityDefs.get());
    eaten = std::make_unique<EatenEntities>();
}

GameWindow::~GameWindow()
{
    // Entities first: path followers borrow their emitters' paths. The members go after.
    deleteLevelObjects();
}

// Follows the order the destructor needs: entities, then tiles, then emitters, then the level that
// filled the emitter list. greyGoo is only a raw pointer to an entity handed to the entity engine,
// so it is cleared along with that engine.
void GameWindow::deleteLevelObjects()
{
    entityEngine.reset();
    greyGoo = nullptr;
    tileEngine.reset();
    deleteEmitters();
    level.reset();
}

void GameWindow::deleteEmitters()
{
    // The last made goes first.
    while (!emitters.empty())
    {
        emitters.back().reset();
        emitters.pop_back();
    }
}

str GameWindow::getLevelFilename() const
{
    // Empty when no level has been loaded.
    return level ? level->fileName : str("");
}

Entity* GameWindow::getGreyGooEntity()
{
    return greyGoo;
}

double GameWindow::getViewWidth()
{
    return WGUI::Manager::instance()->getWidth();
}

double GameWindow::getViewHeight()
{
    return WGUI::Manager::instance()->getHeight();
}

double GameWindow::getGrowthRate()
{
    // 0.1 is returned before any level exists.
    return level ? level->growthRate : 0.1;
}

LevelLoad GameWindow::loadLevel(str fileName, LevelMode newMode)
{
    // The old entities go before the emitters they may borrow paths from, the same order
    // deleteLevelObjects keeps.
    entityEngine.reset();
    greyGoo = nullptr;
    tileEngine.reset();

    mode = newMode;
    askedFile = fileName;
    // Resetting run clears won, failed, the timers and the special count, so nothing from the last
    // attempt leaks into a retry.
    run = LevelRun();

    eaten->clear();
    particles->clearActive();
    levelStatus->clear();
    // A slide still running from the last level would bring the old meal back.
    eatenDisplay->setTransition(nullptr);
    eatenDisplay->setVisible(false);

    // The new engines must exist before the Level is built, because the Level fills them and the
    // emitter list while it reads the file.
    entityEngine = std::make_unique<EntityEngine>(this, this, this);
    tileEngine = std::make_unique<TileEngine>(this);

    deleteEmitters();
    level.reset();
    level = std::make_unique<Level>(tileEngine.get(), entityEngine.get(), entityDefs.get(),
                                    controllerTypes.get(), mode, &emitters);
    // The load result is returned after the rest of the setup runs either way; the caller decides
    // what a failed load means.
    const LevelLoad load = level->readXML(fileName);

    levelWidth = level->width;
    levelHeight = level->height;
    // The tile bounds are centred on the origin. For example, an 800 by 600 level gives -400,-300
    // to 400,300.
    tileEngine->setLevelDim(WGUI::roundToInt(-levelWidth / 2), WGUI::roundToInt(-levelHeight / 2),
                            WGUI::roundToInt(levelWidth / 2), WGUI::roundToInt(levelHeight / 2));

    timerDisplay->setTimerVisible(level->hasTimeLimit);
    if (level->hasTimeLimit)
        timerDisplay->setTimeLeft(level->timeLimit);
    timerDisplay->setLevelName(level->name);

    levelStatus->setUnitMultiplier(level->unitMultiplier);
    levelStatus->setVictoryBySize(level->victoryBySize, level->victorySize);
    levelStatus->setVictorySpecialEntities(level->victoryBySpecialEntities, level->numSpecialEntities);
    // Initial and current goo areas start equal, so the status shows no growth.
    levelStatus->setGooActualSize(level->gooArea, level->gooArea);

    if (EntityDef* gooDef = entityDefs->getEntityDef("greygoo"))
    {
        GreyGoo* goo = new GreyGoo(gooDef, this);
        greyGoo = goo;
        goo->setPos(WGUI::Vector2d(level->gooX, level->gooY));
        goo->setDisplayArea(level->gooArea);
        goo->setActualArea(level->gooArea);
        // Zero offsets in both directions mean no shadow.
        if (level->shadowX == 0 && level->shadowY == 0)
            goo->setShadow(false, 0, 0);
        else
            goo->setShadow(true, level->shadowX, level->shadowY);
        entityEngine->addEntity(goo);
    }
    else
    {
        WriteDbg("No \"greygoo\" entity definition: the level has no goo\n");
    }

    if (level->hasTip)
    {
        tipWindow->setTipTitle(level->tipTitle);
        tipWindow->setTipText(level->tipText);
        tipWindow->setTipImage(level->tipImage);
        tipWindow->setVisible(true);
        // While tipVisible is set, updateSelf runs only its one-time tip pass and leaves the level
        // frozen behind the tip.
        tipWindow->setAlwaysActive(true);
        tipVisible = true;
    }

    const bool cheating = !Cheats::instance()->allowLevelToCount();
    cheatLabelBlack->setVisible(cheating);
    cheatLabelWhite->setVisible(cheating);

    // Cleared so the next update runs the tip pass once for this level.
    tipPassDone = false;
    loadLevelImages();
    return load;
}

// Clears every image map's needed mark, lets the emitters, the tiles and the tip image mark what
// this level uses, then has the maps act on the marks in a single pass.
void GameWindow::loadLevelImages()
{
    WGUI::ImageMaps* maps = WGUI::ImageMaps::instance();
    maps->setAllNeeded(0);
    for (const std::unique_ptr<EntityEmitter>& e : emitters)
        e->setNeededImages();
    if (tileEngine)
        tileEngine->setNeededImages();
    if (level && !level->tipImage.empty())
    {
        if (WGUI::ImageMap* m = WGUI::ImageMaps::get(level->tipImage))
            m->hold();
    }
    maps->loadUnloadNeeded();
}

void GameWindow::setPaused(bool p)
{
    paused = p;
    if (p)
    {
        setAlwaysActive(false);
        SoundEffectSystem::instance()->stopLoopSounds();
        // A paused game gives the mouse back as a normal pointer and silences looping sounds.
        WGUI::Input::instance()->setUseRelativeMouse(false);
    }
    else
    {
        setAlwaysActive(true);
        // Relative mouse stays off while the tip is still up, so the pointer can reach the tip.
        WGUI::Input::instance()->setUseRelativeMouse(!tipVisible);
    }
}

void GameWindow::updateSelf()
{
    WGUI::Window::updateSelf();
    if (!isVisible())
        return;

    // Behind a tip, the emitters run once and the camera is centred, so the scene shown under the
    // tip is populated. Entities and time stay still.
    if (tipVisible && !tipPassDone)
    {
        for (const std::unique_ptr<EntityEmitter>& e : emitters)
            e->update();
        if (greyGoo && !greyGoo->getBeingEaten())
            greyGoo->centerCameraOnMe();
        tipPassDone = true;
    }
    if (paused || tipVisible || !level)
        return;

    const double dt = WGUI::Timer::instance()->getDeltaT();
    // The clock stops at a win, so the recorded time is the time to win.
    if (!run.won)
        run.levelTime += dt;
    tileEngine->update();
    for (const std::unique_ptr<EntityEmitter>& e : emitters)
        e->update();
    entityEngine->update();

    if (greyGoo)
    {
        if (!greyGoo->getBeingEaten())
            greyGoo->centerCameraOnMe();
    }
    else
    {
        // Counts how long the level has run with no goo, for the eaten failure.
        run.gooGoneTimer += dt;
    }

    if (greyGoo)
        levelStatus->setGooActualSize(greyGoo->getActualArea(), greyGoo->getInitialArea());
    else
        levelStatus->setGooActualSize(0, 10);
    levelStatus->setNumSpecialEaten(run.specialEaten);

    if (level->hasTimeLimit)
    {
        const double old = run.timeLeft;
        run.timeLeft = level->timeLimit - run.levelTime;
        if (run.timeLeft < 0)
            run.timeLeft = 0;
        // The previous value is passed so the tick sound can tell which whole seconds were crossed
        // this frame.
        timeLeftTickSound(run.timeLeft, old);
        timerDisplay->setTimeLeft(run.timeLeft);
    }

    particles->update();

    if (!run.won)
    {
        // A win is tested only until it happens. On a win, a pending failure is cancelled and the
        // goo's eating and damage sounds are cut off before the fanfare.
        run.won = checkVictoryAchieved();
        if (run.won)
        {
            run.failed = false;
            run.failedTimer = 0;
            if (greyGoo)
            {
                if (SoundEffect* y = greyGoo->getYumYumSound())
                    y->stopAllSamples();
                if (EntityDef* d = greyGoo->getEntityDef())
                    if (d->damageSound)
                        d->damageSound->stopAllSamples();
            }
            emitVictoryBurst();
            playEffect("levelcomplete");
        }
    }
    else
    {
        run.wonTimer += dt;
    }

    // Failure is latched: once set it stays set, and its timer grows each frame. After a win it is
    // no longer tested.
    if (!run.won)
    {
        if (!run.failed)
            run.failed = checkFailedLevel();
        if (run.failed)
            run.failedTimer += dt;
    }

    // Results wait kResultDelay seconds and start only while this screen has no transition, which
    // stops them from restarting every frame. A win takes precedence; the failure dialog opens
    // only if the win did not start a transition.
    if (!getTransition())
    {
        if (run.wonTimer > kResultDelay)
        {
            if (level->hasEnd)
                setEndOfGameTransition();
            else
                setVictoryWindowTransition();
        }
        if (!getTransition() && run.failedTimer > kResultDelay)
            setFailureWindowTransition();
    }
}

void GameWindow::emitVictoryBurst()
{
    WGUI::Manager* m = WGUI::Manager::instance();
    ParticleEngine* pool = guiParticles();
    if (!pool)
        return;
    // Stops early when the pool runs out of free particles.
    for (int i = 0; i < kBurstParticles; ++i)
    {
        Particle* p = pool->popInactive();
        if (!p)
            break;
        p->cell = 2;
        const double theta = WGUI::randomDouble(0, 360);
        // Starts at a random point within half the goo's width of gooPos and flies outward along
        // the same angle, so the burst spreads radially. Positions are turned from level space to
        // screen space, then into the GUI pool's sprite space.
        WGUI::Vector2d pos = gooPos;
        if (greyGoo)
        {
            WGUI::Vector2d off;
            off.setPolar(WGUI::randomDouble(0, greyGoo->getWidth() / 2), theta);
            pos += off;
        }
        p->position = WGUI::Vector2d(m->screenToSpriteX(spriteToScreenX(pos.getX())),
                                     m->screenToSpriteY(spriteToScreenY(pos.getY())));
        p->velocity.setPolar(WGUI::randomDouble(400, 800), theta);
        p->angle = static_cast<float>(WGUI::randomDouble(0, 360));
        p->red = static_cast<float>(WGUI::randomDouble(0.3, 1.0));
        p->green = static_cast<float>(WGUI::randomDouble(0.3, 1.0));
        p->blue = static_cast<float>(WGUI::randomDouble(0.3, 1.0));
        p->alpha = 1.0f;
        p->size = static_cast<float>(WGUI::randomDouble(40, 50));
        p->lifetime = static_cast<float>(WGUI::randomDouble(0.5, 2.0));
        p->additive = true;
        pool->pushActive(p);
    }
}

bool GameWindow::checkVictoryAchieved()
{
    // No level can be won before kMinLevelTime.
    if (!greyGoo || !level || run.levelTime < kMinLevelTime)
        return false;
    if (level->victoryBySize && levelStatus->isAreaBiggerThanNeeded())
        return true;
    if (level->victoryBySpecialEntities && run.specialEaten >= level->numSpecialEntities)
        return true;
    // With the goo present, a count of one means the goo is the only entity left.
    if (level->victoryEatEverything && entityEngine && entityEngine->getNumEntities() == 1)
        return true;
    return false;
}

bool GameWindow::checkFailedLevel()
{
    // Tests run in priority order: time out, then goo gone, then nothing smaller. For example, a
    // run past its time limit is a timeout even if the goo was also eaten. The dialog's text is
    // set here, before the dialog is shown.
    int type = -1;
    if (level && level->hasTimeLimit && run.levelTime > level->timeLimit)
        type = FailureWindow::kTimeout;
    else if (run.gooGoneTimer > kGooGoneTime)
        type = FailureWindow::kEaten;
    else if (checkSmallerEntityFailed())
        type = FailureWindow::kNothingSmaller;
    if (type < 0)
        return false;
    run.failureType = type;
    if (FailureWindow* f = screenOf<FailureWindow>())
        f->setMessageType(type);
    return true;
}

bool GameWindow::checkSmallerEntityFailed()
{
    if (!level || !level->smallerEntityCheck)
        return false;
    // This timer advances only when this test is reached, and checks run once every
    // smallerCheckInterval seconds.
    run.smallerCheckTimer += WGUI::Timer::instance()->getDeltaT();
    if (run.smallerCheckTimer < smallerCheckInterval)
        return false;
    run.smallerCheckTimer = 0;
    if (!greyGoo)
        return false;
    const double gooArea = greyGoo->getActualArea();
    // The level stays alive while the goo is at least as big as the smallest random spawn, or
    // while some entity no bigger than the goo exists. A level with no emitters never fails this
    // way.
    if (gooArea >= level->smallestRandomArea)
        return false;
    if (entityEngine && entityEngine->smallerEqualEntityExists(greyGoo))
        return false;
    // Random emitters cannot help here (their smallest area is above the goo's); only an
    // emitter with scheduled entities small enough still to come keeps the level alive.
    if (emitters.empty())
        return false;
    for (const std::unique_ptr<EntityEmitter>& e : emitters)
        if (e->getScheduledEmitsLeft() > 0 && e->getMinArea() <= gooArea)
            return false;
    return true;
}

void GameWindow::recordResult(bool progress)
{
    // The victory dialog gets the eaten list and time only for a win. A loss still adds its meal
    // to the running totals.
    if (VictoryWindow* v = screenOf<VictoryWindow>())
    {
        if (progress)
        {
            v->setEatenEntities(eaten.get());
            v->setLevelTime(static_cast<int>(run.levelTime), getLevelFilename(), mode);
            // It comes in by the transition chained to this screen's fade.
            goToScreen(v, nullptr);
        }
    }
    totalEaten->addEatenEntities(eaten.get());
    if (!progress)
        return;
    LevelProgress::instance()->setProgressVars(mode, getLevelFilename(), true,
                                               static_cast<int>(run.levelTime));
    // A win is saved here, once, rather than when the victory dialog is left: a game killed or
    // crashing during the dialog's count keeps the level won. A loss saves nothing; its eaten
    // kinds are saved with the next win or at the exit.
    services::checkSave(totalEaten->writeXML(), "eaten totals");
    services::checkSave(LevelProgress::instance()->writeXML(), "level progress");
}

void GameWindow::setVictoryWindowTransition()
{
    // The fade pointer is kept before leaveScreen takes ownership, so the victory dialog's entry
    // can be chained to it.
    std::unique_ptr<WGUI::Transition> out = makeTransition(WGUI::Transition::kFadeToColour, 0, 0, 0.5);
    std::unique_ptr<WGUI::Transition> in =
        makeTransition(WGUI::Transition::kOpacityIn, WGUI::Transition::kSlideIn, 90, 0.5);
    WGUI::Transition* fade = out.get();  // this screen's from here on
    leaveScreen(this, std::move(out));
    setPaused(true);
    recordResult(true);
    chainToScreen(fade, Screen::kVictory, std::move(in));
    IntroLoop::instance()->playFade(0.5);
    MusicSystem::instance()->stop(0.3);
    MusicSystem::instance()->setJukeboxOn(false);
}

void GameWindow::setEndOfGameTransition()
{
    std::unique_ptr<WGUI::Transition> out = makeTransition(WGUI::Transition::kFadeToColour, 0, 0, 1.0);
    // A comic ending fades to white; a credits-only ending fades to the default background colour.
    // The flag set here is acted on when the fade-out ends.
    if (!level->creditsOnly)
    {
        out->setColour(1, 1, 1);
        run.goToComic = true;
    }
    else
    {
        out->setColour(WGUI::Manager::getDefaultBackR(), WGUI::Manager::getDefaultBackG(),
                       WGUI::Manager::getDefaultBackB());
        run.goToCredits = true;
    }
    leaveScreen(this, std::move(out));
    setPaused(true);
    recordResult(true);
}

void GameWindow::setFailureWindowTransition()
{
    std::unique_ptr<WGUI::Transition> out = makeTransition(WGUI::Transition::kFadeToColour, 0, 0, 0.5);
    std::unique_ptr<WGUI::Transition> in =
        makeTransition(WGUI::Transition::kOpacityIn, WGUI::Transition::kSlideIn, 90, 0.5);
    WGUI::Transition* fade = out.get();  // this screen's from here on
    leaveScreen(this, std::move(out));
    setPaused(true);
    // The failure dialog comes in by the transition chained to this screen's fade.
    goToScreen(Screen::kFailure, nullptr);
    chainToScreen(fade, Screen::kFailure, std::move(in));
    recordResult(false);
    IntroLoop::instance()->playFade(0.5);
    MusicSystem::instance()->stop(0.3);
    MusicSystem::instance()->setJukeboxOn(false);
}

void GameWindow::transitionFinished(bool isIn)
{
    // Only the end of a fade-out matters. Each flag is cleared before its screen is entered, so
    // each fires once.
    if (isIn)
        return;
    if (run.goToComic)
    {
        run.goToComic = false;
        // The comic shows this level's closing pages.
        Arrival arrival;
        arrival.from = Screen::kGame;
        arrival.sender = this;
        arrival.mode = mode;
        arrival.levelFile = getLevelFilename();
        std::unique_ptr<WGUI::Transition> t = makeTransition(WGUI::Transition::kFadeFromColour, 0, 0, 1.0);
        t->setColour(1, 1, 1);
        goToScreen(Screen::kComic, std::move(t), arrival);
    }
    else if (run.goToCredits)
    {
        run.goToCredits = false;
        std::unique_ptr<WGUI::Transition> t = makeTransition(WGUI::Transition::kFadeFromColour, 0, 0, 1.0);
        t->setColour(WGUI::Manager::getDefaultBackR(), WGUI::Manager::getDefaultBackG(),
                     WGUI::Manager::getDefaultBackB());
        goToScreen(Screen::kCredits, std::move(t));
    }
}

void GameWindow::messageCallback(WGUI::WEvent& e)
{
    // The same keys close the pause dialog again.
    if (e.type == WGUI::WEvent::kKeyDown &&
        (e.key == WGUI::Input::kEscape || e.key == WGUI::Input::kA + 15 || e.key == WGUI::Input::kSpace))
        setPauseTransition();
    WGUI::Window::messageCallback(e);
}

void GameWindow::setPauseTransition()
{
    // Ignored while paused, while a tip is up, or while the pause dialog is still mid-transition,
    // so a repeated key cannot open it twice.
    if (paused || tipVisible || screenInTransition(Screen::kGamePaused))
        return;
    if (GamePaused* p = openDialog<GamePaused>(
            makeTransition(WGUI::Transition::kOpacityIn, WGUI::Transition::kSlideIn, 90, 0.3), nullptr))
        p->setLevelMode(mode);
    leaveScreen(this, nullptr);
    setPaused(true);
}

void GameWindow::timeLeftTickSound(double newLeft, double oldLeft)
{
    if (run.won || run.failed)
        return;
    // Ticks once for each whole second from 10 down to 1 crossed this frame. For example, 10.02 to
    // 9.98 ticks once, at 10, and 5.5 to 3.2 ticks twice, at 5 and 4. The buzzer sounds once on
    // reaching zero. A won or failed run stays silent.
    for (int k = 10; k >= 1; --k)
        if (newLeft <= k && k < oldLeft)
            playTickSound();
    if (newLeft <= 0 && 0 < oldLeft)
        playBuzzerSound();
}

void GameWindow::playTickSound()
{
    ++ticksPlayed;
    playEffect("clock");
}

void GameWindow::playBuzzerSound()
{
    ++buzzersPlayed;
    playEffect("buzz");
}

void GameWindow::gooAteEntity(Entity* e)
{
    if (!e)
        return;
    eatenDisplay->setEatenEntity(e);
    eaten->addEntity(e);
    if (e->isSpecial())
        ++run.specialEaten;
    // A meal restarts the nothing-smaller interval, postponing that test.
    run.smallerCheckTimer = 0;
}

void GameWindow::shoot(int shotEmitNum, WGUI::Vector2d pos, double angle)
{
    // Every shot emitter whose number matches fires; emitters of other kinds are skipped.
    for (const std::unique_ptr<EntityEmitter>& e : emitters)
        if (e->getShotEmitNum() == shotEmitNum)
            if (auto* s = dynamic_cast<EmitterShot*>(e.get()))
                s->emit(pos, angle);
}

void GameWindow::draw()
{
    // Drawing order is floor tiles, entities, particles, then top tiles, which cover the ones
    // beneath.
    if (tileEngine)
        tileEngine->drawBottom();
    if (entityEngine)
        entityEngine->draw();
    particles->draw();
    if (tileEngine)
        tileEngine->drawTop();

    const int W = WGUI::Manager::instance()->getWidth();
    const int H = WGUI::Manager::instance()->getHeight();
    // A level narrower than the screen gets black bars of equal width on both sides. For example,
    // W 1024 and level width 800 give bars 112 pixels wide at 0 and 912. The same applies top and
    // bottom for height. Child windows, such as the status and the tip, are drawn last, above
    // everything.
    if (levelWidth < W)
    {
        const double m = (W - levelWidth) / 2;
        WGUI::Shapes::drawFillRect(0, 0, m, H, 0, 0, 0, 1);
        WGUI::Shapes::drawFillRect(W - m, 0, W, H, 0, 0, 0, 1);
    }
    if (levelHeight < H)
    {
        const double n = (H - levelHeight) / 2;
        WGUI::Shapes::drawFillRect(0, 0, W, n, 0, 0, 0, 1);
        WGUI::Shapes::drawFillRect(0, H - n, W, H, 0, 0, 0, 1);
    }
    WGUI::Window::draw();
}

}  // namespace Game
