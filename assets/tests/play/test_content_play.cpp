// Every shipped level played on the real play screen with the shipped data, in each of its modes,
// by an autopilot that plays as a player does: it sees only what is on the screen (the visible
// part of the level around the camera) and steers only by moving the mouse, through the goo's
// own controller. Each level must load, keep food in sight and be won.
//
// The autopilot is deterministic: a run is fixed by its profile and its number i and played in
// the timed mode with the clock switched off, so that its time shows how long the level takes,
// not the limit. Three profiles play: the skilled one (seed 1000 + 7919 i, hand i mod 4), the
// newcomer and the practised player (a person's eye on the skilled hands). With QF_MEDAL_RUNS=n
// set, the timed cases play the skilled runs 0 to n - 1 of each level and print "medals <file>
// best <s> median <s> worst <s> lost <k> limit <s>", "runs <file>" with each run's time ("-" for
// a lost run), "food <file> min <k>" and "lean <file>" with each run's fewest edible things on
// screen in its first 30 s; the runs and lean lines are what assets/tests/autopilot_runs.txt
// records. QF_NEWCOMER_RUNS=n and QF_PRACTISED_RUNS=n print the people's runs ("newcomer <file>",
// "practised <file>"), which assets/tests/newcomer_runs.txt and practised_runs.txt record;
// tools/levelgen sets the medal times and limits from all three. Unset, as in CI, a timed case
// replays the recorded runs the medal times rest on: the skilled median run, the practised
// player's first-quartile run and the newcomer's median run. Each must take its recorded time
// (else the records are stale and the levels must be measured again); the first two earn gold,
// the newcomer's earns bronze and not gold. QF_AUTOPILOT_TRACE=1 prints where the goo is every
// 5 s of each run and, after a run that was not won, every entity left in the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "entity.h"
#include "entitydef.h"
#include "entityengine.h"
#include "failurewindow.h"
#include "gamepaused.h"
#include "gamewindow.h"
#include "greygoo.h"
#include "heaptrim.h"
#include "imagefixtures.h"
#include "level.h"
#include "levelstatus.h"
#include "playscene_gl.h"
#include "services/eatenentities.h"
#include "services/levelprogress.h"
#include "services/options.h"
#include "services/profiles.h"
#include "contentfiles.h"
#include "levelfixture.h"
#include "tipwindow.h"
#include "unitconverter.h"
#include "victorywindow.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_input.h"
#include "wgui_label.h"

using namespace Game;

namespace
{

using contenttest::MedianRun;
using contenttest::PlanRow;
using contenttest::ReadPlan;
using contenttest::ReadRecordedRuns;
using contenttest::ReadText;
using contenttest::SourceAssets;

// A fast clock: 40 ms frames (the longest step the timer allows is 50 ms).
const unsigned kStepMs = 40;

struct PlayCase
{
    const char* file;
    int mode;  // 0 casual, 1 timed, 2 endurance
};

// How the autopilot plays: its cruising speed (units per second), how wide a berth it gives
// things bigger than the goo, and how quickly it corrects its course.
struct Skill
{
    double speed;
    double margin;
    double reaction;  // seconds to reach the wanted velocity
    // A person's delays (all zero for the skilled profile): a choice made from what is on screen
    // takes effect `delay` seconds later, is made again every `decideEvery` seconds, and its aim
    // is off by up to `aimError` degrees either way.
    double delay = 0;
    double decideEvery = 0;
    double aimError = 0;
};

// The skilled profile, four hands: run i plays with hand i mod 4 (cruising speed, berth, time to
// reach the wanted velocity); it sees at once, chooses afresh every frame and aims true.
const Skill kSkilled[4] = {{420, 110, 0.12}, {360, 140, 0.2}, {480, 90, 0.1}, {390, 125, 0.16}};

// The newcomer: slower, warier, three tenths of a second behind what it sees, re-thinking five
// times a second and aiming up to 15 degrees off (tools/levelgen/DESIGN.md gives the figures).
const Skill kNewcomer = {330, 160, 0.25, 0.3, 0.2, 15};

// The practised player: the skilled profile's speed, margin and hand (run i takes skill i mod 4
// of them), with a person's eye: a fifth of a second behind what it sees, re-thinking ten times
// a second and aiming up to 5 degrees off. Gold is a time its better runs reach.
Skill Practised(const Skill& skilled)
{
    Skill s = skilled;
    s.delay = 0.2;
    s.decideEvery = 0.1;
    s.aimError = 5;
    return s;
}

// The profiles that play as people: the tag their runs are printed and recorded under
// (assets/tests/<tag>_runs.txt), the variable that asks for n runs of each timed level, and
// run i's seed (seed + 7919 i) and skill.
struct Person
{
    const char* tag;
    const char* variable;
    unsigned seed;
    Skill (*skill)(int run);
};
const Person kNewcomerRuns = {"newcomer", "QF_NEWCOMER_RUNS", 5000, [](int) { return kNewcomer; }};
const Person kPractisedRuns = {"practised", "QF_PRACTISED_RUNS", 9000,
                               [](int i) { return Practised(kSkilled[i % 4]); }};

struct RunResult
{
    bool won = false;
    double time = 0;
    int failure = -1;
    int firstSecondFood = 0;  // edible things on screen one second in
    // The fewest edible things on screen in the first 30 s, on average over a second: the last
    // crumb of a heap swallowed as the goo turns away is no lean screen to a player; a second of
    // it is.
    double leanestFood = 1000;
    // What the player is offered: the edible things on screen, counted by kind (a family of
    // looks as one kind) on every frame of the first 20 s: the share of the most common kind over
    // the whole 20 s, the largest such share in any of its four 5 s quarters, and the share on
    // the frame at 20 s.
    std::string topKind;
    double topShare = 0;
    double peakShare = 0;
    double topShareAt20 = 0;
    bool ideaShown = false;  // every kind that carries the level's idea was on screen by 10 s
    int tallyKinds = 0;      // the kinds (families) in the victory screen's tally
};

// The most common kind of a count by kind, and its share of the whole (0 for an empty count).
std::pair<std::string, double> TopShare(const std::map<std::string, long>& byKind)
{
    long all = 0, most = 0;
    std::string top = "-";
    for (const auto& k : byKind)
    {
        all += k.second;
        if (k.second > most)
        {
            most = k.second;
            top = k.first;
        }
    }
    return {top, all ? static_cast<double>(most) / all : 0.0};
}

// The long-play memory test's driver (it places the goo itself, no mouse): moves the goo at
// most kChaseSpeed towards the nearest thing smaller than it, skipping food that lies close to
// something at least as big as the goo.
static constexpr double kChaseSpeed = 300.0;  // pixels per second, half the goo's top speed
void SteerGoo(GameWindow* game, unsigned kFrameMs)
{
    GreyGoo* goo = game->getGreyGoo();
    if (!goo || goo->getBeingEaten())
        return;
    Entity* gooEntity = game->getGreyGooEntity();
    const WGUI::Vector2d at = gooEntity->getPos();
    const double area = gooEntity->getActualArea();
    const auto& all = game->getEntityEngine()->getEntities();
    auto radius = [](Entity* e) { return std::sqrt(e->getActualArea() / M_PI); };
    // First get away from anything at least as big that comes near.
    double fleeX = 0, fleeY = 0;
    for (Entity* big : all)
    {
        if (big == gooEntity || big->getDeleteMe() || big->getActualArea() < area)
            continue;
        const double dx = at.getX() - big->getPos().getX(), dy = at.getY() - big->getPos().getY();
        const double d = std::hypot(dx, dy);
        if (d > 0 && d < radius(big) + radius(gooEntity) + 90)
        {
            fleeX += dx / d;
            fleeY += dy / d;
        }
    }
    if (fleeX != 0 || fleeY != 0)
    {
        const double n = std::hypot(fleeX, fleeY), step = 1.5 * kChaseSpeed * kFrameMs / 1000.0;
        double x = at.getX() + fleeX / n * step, y = at.getY() + fleeY / n * step;
        x = std::max(-game->getLevelWidth() / 2, std::min(game->getLevelWidth() / 2, x));
        y = std::max(-game->getLevelHeight() / 2, std::min(game->getLevelHeight() / 2, y));
        gooEntity->setPos(WGUI::Vector2d(x, y));
        return;
    }
    Entity* best = nullptr;
    double bestDistance = 1e300;
    for (Entity* e : all)
    {
        if (e == gooEntity || e->getBeingEaten() || e->getDeleteMe() || e->getActualArea() >= area)
            continue;
        const WGUI::Vector2d p = e->getPos();
        if (std::fabs(p.getX()) > game->getLevelWidth() / 2 ||
            std::fabs(p.getY()) > game->getLevelHeight() / 2)
            continue;
        bool risky = false;
        for (Entity* big : all)
            if (big != gooEntity && !big->getDeleteMe() && big->getActualArea() >= area &&
                std::hypot(big->getPos().getX() - p.getX(), big->getPos().getY() - p.getY()) <
                    radius(big) + 2 * radius(gooEntity) + 40)
                risky = true;
        if (risky)
            continue;
        // Special entities count three times nearer: they win their levels.
        const double d =
            std::hypot(p.getX() - at.getX(), p.getY() - at.getY()) / (e->isSpecial() ? 3.0 : 1.0);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = e;
        }
    }
    if (!best)
        return;
    const double step = kChaseSpeed * kFrameMs / 1000.0;
    const WGUI::Vector2d p = best->getPos();
    bestDistance = std::hypot(p.getX() - at.getX(), p.getY() - at.getY());
    if (bestDistance <= step)
        gooEntity->setPos(p);
    else
    {
        const double k = step / bestDistance;
        gooEntity->setPos(
            WGUI::Vector2d(at.getX() + (p.getX() - at.getX()) * k, at.getY() + (p.getY() - at.getY()) * k));
    }
}

class ContentPlay : public leveltest::LevelFixture,
                    protected playtest::PlayScreens,
                    public ::testing::WithParamInterface<PlayCase>
{
protected:
    void AddAssets(std::map<std::string, std::string>& files) override
    {
        for (const char* f :
             {"strings.xml", "graphics/entitydefs.xml", "graphics/tiledefs.xml", "graphics/animationdefs.xml",
              "graphics/imagemaps.xml", "sounds/soundeffects.xml"})
            files[f] = ReadText(SourceAssets() + f);
        for (const auto& entry : std::filesystem::directory_iterator(SourceAssets() + "levels"))
            files["levels/" + entry.path().filename().string()] = ReadText(entry.path());
    }

    void MakeManager(Options&) override { makeManager(800, 600, "test"); }
    void SetUp() override
    {
        LevelFixture::SetUp();
        makeScreens("player");
        Options::instance()->setMouseSensitivity(0.5);
    }
    void TearDown() override
    {
        destroy();
        LevelFixture::TearDown();
    }

    // What the player sees: the entities inside the camera's view.
    bool OnScreen(Entity* e) const
    {
        const WGUI::Vector2d p = e->getPos();
        const double r = e->getRadius();
        return p.getX() + r >= game->getSpriteLeft() && p.getX() - r <= game->getSpriteRight() &&
               p.getY() + r >= game->getSpriteTop() && p.getY() - r <= game->getSpriteBottom();
    }

    static bool Edible(Entity* e, double gooArea)
    {
        return e->getActualArea() < gooArea && e->getEntityDef() && e->getEntityDef()->isEdibleByGoo();
    }

    // Adds the edible things on screen to a count by kind (by family).
    void CountFoodOnScreen(std::map<std::string, long>& byKind)
    {
        Entity* goo = game->getGreyGooEntity();
        for (Entity* e : game->getEntityEngine()->getEntities())
            if (e != goo && !e->getDeleteMe() && OnScreen(e) && Edible(e, goo->getActualArea()))
                ++byKind[contenttest::FamilyOf(families, e->getEntityDef()->getKindName().c_str())];
    }

    // The kinds (families) in the level's victory tally.
    int TallyFamilies()
    {
        EatenEntities* eaten = game->getEatenEntities();
        std::set<std::string> kinds;
        for (int i = 0; eaten && i < eaten->getSize(); ++i)
            if (EntityNum* n = eaten->getEntityNumByIndex(i); n && n->entityDef)
                kinds.insert(contenttest::FamilyOf(families, n->entityDef->getKindName().c_str()));
        return static_cast<int>(kinds.size());
    }

    // Where the autopilot has looked: the field in cells of kCellSize, each with the last time
    // (seconds into the run) it was on screen; never seen cells hold -1. A player remembers where
    // they have looked, not what is there now. Before the level's first frame the camera still
    // shows where the last level ended: nothing is seen then (look = false).
    static constexpr double kCellSize = 200.0;
    // The centre of a cell of the field laid out in cols x rows cells.
    std::pair<double, double> CellCentre(int col, int row, int cols, int rows) const
    {
        const double w = game->getLevelWidth(), h = game->getLevelHeight();
        return {-w / 2 + (col + 0.5) * w / cols, -h / 2 + (row + 0.5) * h / rows};
    }
    void SeeField(double now, bool look)
    {
        const double w = game->getLevelWidth(), h = game->getLevelHeight();
        const int cols = std::max(1, static_cast<int>(std::ceil(w / kCellSize)));
        const int rows = std::max(1, static_cast<int>(std::ceil(h / kCellSize)));
        if (seenAt.size() != static_cast<size_t>(cols * rows))
            seenAt.assign(static_cast<size_t>(cols * rows), -1.0);
        fieldCols = cols;
        for (int row = 0; row < rows && look; ++row)
            for (int col = 0; col < cols; ++col)
            {
                const auto [x, y] = CellCentre(col, row, cols, rows);
                if (x >= game->getSpriteLeft() && x <= game->getSpriteRight() && y >= game->getSpriteTop() &&
                    y <= game->getSpriteBottom())
                    seenAt[static_cast<size_t>(row * cols + col)] = now;
            }
    }

    // The centre of the part of the field looked at longest ago (never seen first), the nearer
    // one of equals: where a player goes to look for food when none is in sight.
    WGUI::Vector2d LeastRecentlySeen(const WGUI::Vector2d& at) const
    {
        const int cols = std::max(1, fieldCols), rows = static_cast<int>(seenAt.size()) / cols;
        double bestSeen = 1e300, bestDistance = 1e300, bx = 0, by = 0;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col)
            {
                const auto [x, y] = CellCentre(col, row, cols, rows);
                const double seen = seenAt[static_cast<size_t>(row * cols + col)];
                const double d = std::hypot(x - at.getX(), y - at.getY());
                if (seen < bestSeen - 1e-9 || (seen < bestSeen + 1e-9 && d < bestDistance))
                {
                    bestSeen = seen;
                    bestDistance = d;
                    bx = x;
                    by = y;
                }
            }
        return WGUI::Vector2d(bx, by);
    }

    // Takes off the idea's kinds that are on screen now (eaten or not, friend or foe).
    void SeeIdea(std::set<std::string>& unseen)
    {
        for (Entity* e : game->getEntityEngine()->getEntities())
            if (!e->getDeleteMe() && e->getEntityDef() && OnScreen(e))
                unseen.erase(e->getEntityDef()->getKindName().c_str());
    }

    int FoodOnScreen()
    {
        Entity* goo = game->getGreyGooEntity();
        int n = 0;
        for (Entity* e : game->getEntityEngine()->getEntities())
            if (e != goo && !e->getDeleteMe() && OnScreen(e) && Edible(e, goo->getActualArea()))
                ++n;
        return n;
    }

    // One frame of the autopilot: choose a velocity from what is on screen and move the mouse
    // so that the goo's controller turns the goo's velocity towards it.
    void Steer(const Skill& skill)
    {
        GreyGoo* goo = game->getGreyGoo();
        if (!goo || goo->getBeingEaten())
            return;
        Entity* me = game->getGreyGooEntity();
        const WGUI::Vector2d at = me->getPos();
        const double area = me->getActualArea(), myR = me->getRadius();
        double wantX = 0, wantY = 0, approach = 1.0;

        // Keep away from whatever is at least as big as the goo and near.
        double fleeX = 0, fleeY = 0;
        std::vector<Entity*> visible;
        for (Entity* e : game->getEntityEngine()->getEntities())
            if (e != me && !e->getDeleteMe() && !e->getBeingEaten() && OnScreen(e))
                visible.push_back(e);
        for (Entity* big : visible)
        {
            if (big->getActualArea() < area)
                continue;
            const double dx = at.getX() - big->getPos().getX(), dy = at.getY() - big->getPos().getY();
            const double d = std::hypot(dx, dy), reach = big->getRadius() + myR + skill.margin;
            if (d > 0 && d < reach)
            {
                const double push = (reach - d) / skill.margin + 0.3;
                fleeX += dx / d * push;
                fleeY += dy / d * push;
            }
        }
        // The nearest food worth taking: bigger bites count nearer, special things much nearer,
        // food close to something big is left alone.
        Entity* best = nullptr;
        double bestScore = 1e300;
        for (Entity* e : visible)
        {
            if (!Edible(e, area))
                continue;
            bool risky = false;
            for (Entity* big : visible)
                if (big->getActualArea() >= area && std::hypot(big->getPos().getX() - e->getPos().getX(),
                                                               big->getPos().getY() - e->getPos().getY()) <
                                                        big->getRadius() + 2 * myR + skill.margin * 0.5)
                    risky = true;
            if (risky)
                continue;
            double score = std::hypot(e->getPos().getX() - at.getX(), e->getPos().getY() - at.getY());
            score /= 1.0 + 1.5 * std::sqrt(e->getActualArea() / area);
            if (e->isSpecial())
                score /= 3.0;
            if (score < bestScore)
            {
                bestScore = score;
                best = e;
            }
        }
        if (best)
        {
            // Lead the target a little along its motion.
            const double px = best->getPos().getX() + best->getVel().getX() * 0.15;
            const double py = best->getPos().getY() + best->getVel().getY() * 0.15;
            const double d = std::hypot(px - at.getX(), py - at.getY());
            if (d > 0)
            {
                wantX = (px - at.getX()) / d;
                wantY = (py - at.getY()) / d;
            }
            // A person slows down close to the food, so as not to sail past it again and again
            // while their hand catches up with their eye.
            if (skill.delay > 0)
                approach = std::max(0.4, std::min(1.0, d / (skill.speed * skill.delay)));
        }
        else
        {
            // Nothing to eat in sight: go and look where it looked longest ago.
            const WGUI::Vector2d there = LeastRecentlySeen(at);
            const double d = std::hypot(there.getX() - at.getX(), there.getY() - at.getY());
            if (d > 0)
            {
                wantX = (there.getX() - at.getX()) / d;
                wantY = (there.getY() - at.getY()) / d;
            }
        }
        wantX += fleeX * 2.0;
        wantY += fleeY * 2.0;
        const double n = std::hypot(wantX, wantY);
        if (n > 0)
        {
            const double speed = (fleeX != 0 || fleeY != 0) ? skill.speed : skill.speed * approach;
            wantX = wantX / n * speed;
            wantY = wantY / n * speed;
        }
        // The mouse motion that gives the acceleration (the controller multiplies the motion
        // by 250 at the default sensitivity and brakes with a drag of 2 per second).
        if (skill.delay > 0)
        {
            // A person acts on what was on screen a moment ago, and aims roughly.
            clock += kStepMs / 1000.0;
            if (clock >= nextDecision)
            {
                std::uniform_real_distribution<double> off(-skill.aimError, skill.aimError);
                const double a = off(aim) * M_PI / 180.0;
                pending.push_back({clock + skill.delay, wantX * std::cos(a) - wantY * std::sin(a),
                                   wantX * std::sin(a) + wantY * std::cos(a)});
                nextDecision += skill.decideEvery;
            }
            while (!pending.empty() && pending.front().at <= clock)
            {
                driveX = pending.front().x;
                driveY = pending.front().y;
                pending.pop_front();
            }
            wantX = driveX;
            wantY = driveY;
        }
        const WGUI::Vector2d v = me->getVel();
        const double ax = (wantX - v.getX()) / skill.reaction + 2.0 * wantX;
        const double ay = (wantY - v.getY()) / skill.reaction + 2.0 * wantY;
        const int mx = static_cast<int>(std::lround(std::max(-60.0, std::min(60.0, ax / 250.0))));
        const int my = static_cast<int>(std::lround(std::max(-60.0, std::min(60.0, ay / 250.0))));
        if (mx || my)
            WGUI::Input::instance()->messageMouseMove(mx, my);
    }

    // Plays one run. clockOff: the level is loaded as c.mode says and its time limit switched
    // off, so that the run shows how long the level takes.
    RunResult Play(const PlayCase& c, unsigned seed, const Skill& skill, double cap, bool clockOff = false)
    {
        RunResult r;
        srand(seed);
        game->loadLevel(c.file, static_cast<LevelMode>(c.mode));
        EXPECT_NE(game->getLevel(), nullptr) << c.file;
        if (!game->getLevel() || !game->getGreyGoo())
            return r;
        if (clockOff)
            game->getLevel()->hasTimeLimit = false;
        EXPECT_FALSE(game->getEmitters().empty());
        game->setTipVisible(false);
        game->setPaused(false);
        EXPECT_TRUE(WGUI::Input::instance()->getUseRelativeMouse());
        seenAt.clear();
        fieldCols = 0;
        pending.clear();
        clock = nextDecision = driveX = driveY = 0;
        aim.seed(seed);
        const int frames = static_cast<int>(cap * 1000 / kStepMs) + 25;
        const int leanFrames = static_cast<int>(30000 / kStepMs);
        const bool trace = std::getenv("QF_AUTOPILOT_TRACE") != nullptr;
        lastSecond.clear();
        lastSecondSum = 0;
        const int mixFrames = static_cast<int>(20000 / kStepMs),
                  ideaFrames = static_cast<int>(10000 / kStepMs);
        std::map<std::string, long> offered, offeredAt20;
        std::map<std::string, long> quarters[4];  // the first 20 s in four 5 s quarters
        int quarterFrames[4] = {0, 0, 0, 0};
        bool reached20 = false;
        std::set<std::string> unseen(ideaKinds.begin(), ideaKinds.end());
        for (int frame = 0; frame < frames && !game->isWon() && !game->isFailed(); ++frame)
        {
            const bool alive = game->getGreyGoo() && !game->getGreyGoo()->getBeingEaten();
            if (frame > 0 && frame <= mixFrames && alive)
            {
                CountFoodOnScreen(frame == mixFrames ? offeredAt20 : offered);
                const int q = std::min(3, (frame - 1) * 4 / mixFrames);
                CountFoodOnScreen(quarters[q]);
                ++quarterFrames[q];
                reached20 = reached20 || frame == mixFrames;
            }
            if (frame <= ideaFrames)
                SeeIdea(unseen);
            // (a goo being eaten has nothing left to eat: those frames are the loss, not the level)
            if (frame > 0 && frame < leanFrames && game->getGreyGoo() && !game->getGreyGoo()->getBeingEaten())
            {
                lastSecond.push_back(FoodOnScreen());
                lastSecondSum += lastSecond.back();
                if (lastSecond.size() > kSecondFrames)
                {
                    lastSecondSum -= lastSecond.front();
                    lastSecond.pop_front();
                }
                if (lastSecond.size() == kSecondFrames)
                {
                    const double food = static_cast<double>(lastSecondSum) / kSecondFrames;
                    if (trace && food < 6)
                        std::printf(
                            "lean %.2f s: %.1f edible on screen over the last second, goo at %.0f,%.0f\n",
                            frame * kStepMs / 1000.0, food, game->getGreyGooEntity()->getPos().getX(),
                            game->getGreyGooEntity()->getPos().getY());
                    r.leanestFood = std::min(r.leanestFood, food);
                }
            }
            SeeField(frame * kStepMs / 1000.0, frame > 0);
            Steer(skill);
            if (trace && frame % 125 == 0 && game->getGreyGooEntity())
                std::printf(
                    "t %.0f goo %.0f,%.0f vel %.0f,%.0f drive %.0f,%.0f food %d area %.0f specials %d\n",
                    frame * 0.04, game->getGreyGooEntity()->getPos().getX(),
                    game->getGreyGooEntity()->getPos().getY(), game->getGreyGooEntity()->getVel().getX(),
                    game->getGreyGooEntity()->getVel().getY(), driveX, driveY, FoodOnScreen(),
                    game->getGreyGooEntity()->getActualArea(), game->getSpecialEntitiesEaten());
            backend->AdvanceMs(kStepMs);
            manager->update();
            if (frame == static_cast<int>(1000 / kStepMs) && game->getGreyGoo())
                r.firstSecondFood = FoodOnScreen();
        }
        for (const auto& k : offeredAt20)
            offered[k.first] += k.second;
        const auto top = TopShare(offered);
        r.topKind = top.first;
        r.topShare = top.second;
        // (a run over before 20 s has no share at 20 s)
        r.topShareAt20 = reached20 ? TopShare(offeredAt20).second : -1.0;
        // A quarter with fewer than four edible things on screen on average offers no mix to
        // speak of (the last crumbs of a cleared table): it is left out.
        for (int q = 0; q < 4; ++q)
        {
            long things = 0;
            for (const auto& k : quarters[q])
                things += k.second;
            if (quarterFrames[q] > 0 && things >= 4L * quarterFrames[q])
                r.peakShare = std::max(r.peakShare, TopShare(quarters[q]).second);
        }
        r.ideaShown = unseen.empty();
        if (trace && !game->isWon())
        {
            // (a goo that was eaten is gone: then only what is left is printed)
            Entity* goo = game->getGreyGooEntity();
            for (Entity* e : game->getEntityEngine()->getEntities())
                std::printf("left %s at %.0f,%.0f area %.0f (goo %.0f at %.0f,%.0f) level %.0fx%.0f\n",
                            e->getEntityDef() ? e->getEntityDef()->getKindName().c_str() : "?",
                            e->getPos().getX(), e->getPos().getY(), e->getActualArea(),
                            goo ? goo->getActualArea() : 0.0, goo ? goo->getPos().getX() : 0.0,
                            goo ? goo->getPos().getY() : 0.0, game->getLevelWidth(), game->getLevelHeight());
        }
        r.won = game->isWon();
        r.time = game->getLevelTime();
        r.failure = game->getFailureType();
        r.tallyKinds = TallyFamilies();
        return r;
    }

    // Run i of the recorded series: its seed and skill follow from i alone.
    RunResult RecordedRun(const char* file, int i)
    {
        return Play({file, 1}, 1000u + 7919u * static_cast<unsigned>(i), kSkilled[i % 4], 400.0, true);
    }

    // Run i of a person's series.
    RunResult PersonRun(const char* file, const Person& who, int i)
    {
        return Play({file, 1}, who.seed + 7919u * static_cast<unsigned>(i), who.skill(i), 400.0, true);
    }

    // The newcomer's state: its clock, the choices on their way to its hand, what it does now.
    struct Decision
    {
        double at, x, y;
    };
    std::deque<Decision> pending;
    double clock = 0, nextDecision = 0, driveX = 0, driveY = 0;
    std::mt19937 aim;
    // The kinds that carry the level's idea (the campaign plan's), watched for in each run.
    std::vector<std::string> ideaKinds;
    // The plan's families of looks (a wood pigeon counts as a pigeon).
    const std::map<std::string, std::string> families = contenttest::ReadFamilies();
    // The edible things on screen in each frame of the last second (the lean measure).
    static constexpr size_t kSecondFrames = 1000 / kStepMs;
    std::deque<int> lastSecond;
    long lastSecondSum = 0;
    // Where the autopilot has looked (SeeField): the last time each cell was on screen.
    std::vector<double> seenAt;
    int fieldCols = 0;
};

// The timed mode's times of a level as the game reads them.
struct TimedTimes
{
    int limit = 0, gold = 0, silver = 0, bronze = 0;
};

// Each timed level n times: the figures its medal times are set from. The runs must keep to the
// rule the medal times follow: the median run inside bronze, at most a tenth of the runs over
// the limit, and none at all in the first world, where a new player starts.
void MeasureMedals(const char* file, int n, const std::function<RunResult(int)>& run, const TimedTimes& t,
                   const PlanRow& plan)
{
    std::vector<double> times;
    std::vector<RunResult> results;
    std::string runs;   // each run's time in order, "-" for a lost run
    std::string lean;   // each run's fewest edible things on screen in the first 30 s (over a second)
    std::string tally;  // each run's kinds in the victory tally
    std::string mix;    // each run's share of the most common edible kind through the first 20 s
    std::string peak;   // ... and its largest share in one 5 s quarter of them
    std::string at20;   // ... and its share on the frame at 20 s
    std::string first;  // each run's edible things on screen one second in
    std::string idea;   // each run: 1 when the idea's kinds were all on screen by 10 s
    int lost = 0, overLimit = 0, shown = 0;
    double leanest = 1000;
    for (int i = 0; i < n; ++i)
    {
        const RunResult r = run(i);
        results.push_back(r);
        char text[32];
        std::snprintf(text, sizeof text, r.won ? " %.1f" : " -", r.time);
        runs += text;
        std::snprintf(text, sizeof text, " %.2f", r.topShare);
        mix += text;
        std::snprintf(text, sizeof text, " %.2f", r.peakShare);
        peak += text;
        std::snprintf(text, sizeof text, r.topShareAt20 < 0 ? " -" : " %.2f", r.topShareAt20);
        at20 += text;
        first += " " + std::to_string(r.firstSecondFood);
        tally += " " + std::to_string(r.tallyKinds);
        idea += r.ideaShown ? " 1" : " 0";
        shown += r.ideaShown ? 1 : 0;
        leanest = std::min(leanest, r.leanestFood);
        std::snprintf(text, sizeof text, " %.1f", r.leanestFood);
        lean += text;
        if (r.won)
            times.push_back(r.time);
        else
        {
            ++lost;
            std::printf("lost %s run %d: failure %d after %.1f s\n", file, i, r.failure, r.time);
        }
        if (!r.won || r.time > t.limit)
            ++overLimit;
    }
    // the median run as the record will show it: times to a tenth of a second, as printed
    std::vector<double> recorded;
    for (const RunResult& r : results)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", r.time);
        recorded.push_back(r.won ? std::strtod(text, nullptr) : -1.0);
    }
    const int medianRun = contenttest::MedianRun(recorded);
    std::sort(times.begin(), times.end());
    if (times.empty())
        times.push_back(-1);
    const double median = times[times.size() / 2];
    // The median of a figure over the runs that have it (-1 when none has).
    auto medianOf = [&](double RunResult::*figure)
    {
        std::vector<double> v;
        for (const RunResult& r : results)
            if (r.*figure >= 0)
                v.push_back(r.*figure);
        std::sort(v.begin(), v.end());
        return v.empty() ? -1.0 : v[v.size() / 2];
    };
    std::vector<double> firstScreens;
    for (const RunResult& r : results)
        firstScreens.push_back(r.firstSecondFood);
    std::sort(firstScreens.begin(), firstScreens.end());
    const double medianShare = medianOf(&RunResult::topShare), medianPeak = medianOf(&RunResult::peakShare);
    std::printf("medals %s best %.1f median %.1f worst %.1f lost %d limit %d\n", file, times.front(), median,
                times.back(), lost, t.limit);
    std::printf("runs %s%s\n", file, runs.c_str());
    std::printf("tally %s%s\n", file, tally.c_str());
    std::printf("mix %s%s\n", file, mix.c_str());
    std::printf("peak %s%s\n", file, peak.c_str());
    std::printf("at20 %s%s\n", file, at20.c_str());
    std::printf("first %s%s\n", file, first.c_str());
    std::printf("idea %s%s\n", file, idea.c_str());
    std::printf("food %s min %.1f, each run:%s\n", file, leanest, lean.c_str());
    std::printf("lean %s%s\n", file, lean.c_str());
    if (medianRun >= 0)
    {
        const RunResult& m = results[static_cast<size_t>(medianRun)];
        std::printf(
            "offer %s most %s %.2f (median run), %.2f at most in a 5 s quarter, %.2f at 20 s; median of "
            "the runs %.2f, %.2f in a quarter, %.2f at 20 s; tally %d kinds; idea on screen by 10 s in %d "
            "of %d runs; edible things on screen at 1 s: median %.0f\n",
            file, m.topKind.c_str(), m.topShare, m.peakShare, m.topShareAt20, medianShare, medianPeak,
            medianOf(&RunResult::topShareAt20), m.tallyKinds, shown, n,
            firstScreens[firstScreens.size() / 2]);
    }
    EXPECT_GE(median, 0) << file << ": no run won";
    EXPECT_LE(std::floor(median), t.gold) << file << ": the median run no longer earns gold";
    if (plan.world == "micro")
    {
        EXPECT_EQ(overLimit, 0) << file << ": a run of the first world ran out of time";
    }
    else
    {
        EXPECT_LE(overLimit * 10, n) << file << ": " << overLimit << " of " << n << " runs ran out of time";
    }
    EXPECT_GE(leanest, plan.foodFloor) << file << ": too little food on screen in the first 30 s";
    EXPECT_GE(shown * 10, n * 9) << file << ": the idea's kinds were on screen by 10 s in " << shown << " of "
                                 << n << " runs";
    if (!plan.oneKind)
    {
        EXPECT_LE(medianPeak, 0.5) << file << ": one kind is most of the food on screen";
    }
}

// A person's n runs of a timed level: "<tag> <file>" with each run's time ("-" for a lost run),
// the line assets/tests/<tag>_runs.txt keeps, and "players <tag> <file> ..." with the best,
// median, 75th-percentile and worst finished run against the level's times.
void MeasurePerson(const char* file, const char* tag, int n, const std::function<RunResult(int)>& run,
                   const TimedTimes& t)
{
    std::vector<double> won;
    std::string list;
    for (int i = 0; i < n; ++i)
    {
        const RunResult r = run(i);
        char text[32];
        std::snprintf(text, sizeof text, r.won ? " %.1f" : " -", r.time);
        list += text;
        if (r.won)
            won.push_back(r.time);
        else
            std::printf("lost %s %s run %d: failure %d after %.1f s\n", file, tag, i, r.failure, r.time);
    }
    std::sort(won.begin(), won.end());
    std::printf("%s %s%s\n", tag, file, list.c_str());
    ASSERT_FALSE(won.empty()) << file << ": the " << tag << " never won";
    std::printf(
        "players %s %s best %.1f median %.1f p75 %.1f worst %.1f lost %zu; limit %d gold %d silver %d "
        "bronze %d\n",
        tag, file, won.front(), won[won.size() / 2], won[won.size() * 3 / 4], won.back(),
        static_cast<size_t>(n) - won.size(), t.limit, t.gold, t.silver, t.bronze);
}

TEST_P(ContentPlay, LevelIsWonThroughTheMouse)
{
    const PlayCase& c = GetParam();
    static const std::map<std::string, PlanRow> plan = ReadPlan();
    static const std::map<std::string, std::vector<double>> recorded = ReadRecordedRuns();
    const auto planRow = plan.find(c.file);
    ASSERT_NE(planRow, plan.end()) << c.file << " is not in the campaign plan";
    ideaKinds = planRow->second.idea;

    game->loadLevel(c.file, LevelMode::kTimed);
    ASSERT_NE(game->getLevel(), nullptr);
    TimedTimes t;
    t.limit = game->getLevel()->timeLimit;
    t.gold = game->getLevel()->goldTime;
    t.silver = game->getLevel()->silverTime;
    t.bronze = game->getLevel()->bronzeTime;
    if (c.mode != 2)
    {
        ASSERT_GT(t.gold, 0) << c.file;
        EXPECT_TRUE(t.gold < t.silver && t.silver < t.bronze && t.bronze < t.limit) << c.file;
        EXPECT_TRUE(game->getLevel()->hasTimeLimit) << c.file;
    }

    // The runs of a timed level as people play it (QF_NEWCOMER_RUNS=n, QF_PRACTISED_RUNS=n, release
    // build): how long a newcomer and a practised player take, against the level's limit and medals.
    bool measured = false;
    for (const Person* who : {&kNewcomerRuns, &kPractisedRuns})
    {
        const char* env = std::getenv(who->variable);
        const int n = env ? std::atoi(env) : 0;
        if (n > 0 && c.mode == 1)
        {
            MeasurePerson(
                c.file, who->tag, n, [&](int i) { return PersonRun(c.file, *who, i); }, t);
            measured = true;
        }
    }
    if (measured)
        return;

    const char* runsEnv = std::getenv("QF_MEDAL_RUNS");
    const int medalRuns = runsEnv ? std::atoi(runsEnv) : 0;
    if (medalRuns > 0 && c.mode == 1)
    {
        MeasureMedals(
            c.file, medalRuns, [&](int i) { return RecordedRun(c.file, i); }, t, planRow->second);
        return;
    }

    if (c.mode == 1)
    {
        // The median run of the record, replayed: the same time, inside gold (never faster than
        // the skilled median).
        const auto runs = recorded.find(c.file);
        ASSERT_NE(runs, recorded.end()) << c.file << " has no recorded runs";
        const int i = MedianRun(runs->second);
        ASSERT_GE(i, 0) << c.file << ": no recorded run was won";
        const RunResult r = RecordedRun(c.file, i);
        std::printf("%s: recorded median run %d took %.1f s, now %s after %.1f s (gold %d, limit %d), "
                    "food on screen: %d at 1 s, at least %.1f in the first 30 s; most %s %.2f through 20 s, "
                    "%.2f at most in a 5 s quarter, %.2f at 20 s; tally %d kinds; idea %s by 10 s\n",
                    c.file, i, runs->second[i], r.won ? "won" : "NOT WON", r.time, t.gold, t.limit,
                    r.firstSecondFood, r.leanestFood, r.topKind.c_str(), r.topShare, r.peakShare,
                    r.topShareAt20, r.tallyKinds, r.ideaShown ? "shown" : "NOT shown");
        static const auto tallies = contenttest::ReadRecordedFigures("tally");
        static const auto mixes = contenttest::ReadRecordedFigures("mix");
        static const auto peaks = contenttest::ReadRecordedFigures("peak");
        const auto tally = tallies.find(c.file);
        ASSERT_NE(tally, tallies.end()) << c.file << " has no recorded tallies";
        ASSERT_GT(tally->second.size(), static_cast<size_t>(i)) << c.file;
        EXPECT_EQ(r.tallyKinds, static_cast<int>(tally->second[static_cast<size_t>(i)]))
            << c.file << ": the recorded tally is stale; measure the levels again";
        const auto mix = mixes.find(c.file);
        ASSERT_NE(mix, mixes.end()) << c.file << " has no recorded food mix";
        ASSERT_GT(mix->second.size(), static_cast<size_t>(i)) << c.file;
        EXPECT_NEAR(r.topShare, mix->second[static_cast<size_t>(i)], 0.0051)
            << c.file << ": the recorded food mix is stale; measure the levels again";
        const auto peak = peaks.find(c.file);
        ASSERT_NE(peak, peaks.end()) << c.file << " has no recorded food mix by quarters";
        ASSERT_GT(peak->second.size(), static_cast<size_t>(i)) << c.file;
        EXPECT_NEAR(r.peakShare, peak->second[static_cast<size_t>(i)], 0.0051)
            << c.file << ": the recorded food mix is stale; measure the levels again";
        EXPECT_TRUE(r.won) << c.file;
        EXPECT_NEAR(r.time, runs->second[i], 0.051)
            << c.file << ": the recorded runs are stale; measure the levels again (QF_MEDAL_RUNS=32)";
        EXPECT_LE(std::floor(r.time), t.gold) << c.file << ": the skilled median run no longer earns gold";
        EXPECT_GE(r.leanestFood, planRow->second.foodFloor)
            << c.file << ": too little food on screen in the first 30 s";
        // The people's runs the medal times are set by, replayed: the same times; the practised
        // player's first-quartile run earns gold, the newcomer's median run bronze and not gold.
        for (const auto& [who, q] : {std::pair{&kPractisedRuns, 0.25}, std::pair{&kNewcomerRuns, 0.5}})
        {
            const auto people = contenttest::ReadPersonRuns(who->tag);
            const auto mine = people.find(c.file);
            ASSERT_NE(mine, people.end()) << c.file << " has no recorded " << who->tag << " runs";
            int k = contenttest::RankRun(mine->second, q);
            if (k < 0 && who == &kNewcomerRuns)
                k = contenttest::RankRun(mine->second, q, true);  // (most lost: of its finished runs)
            ASSERT_GE(k, 0) << c.file << ": the " << who->tag << "'s run that sets a medal was lost";
            const RunResult p = PersonRun(c.file, *who, k);
            std::printf("%s: recorded %s run %d took %.1f s, now %s after %.1f s (gold %d, bronze %d)\n",
                        c.file, who->tag, k, mine->second[static_cast<size_t>(k)], p.won ? "won" : "NOT WON",
                        p.time, t.gold, t.bronze);
            EXPECT_TRUE(p.won) << c.file << " " << who->tag;
            EXPECT_NEAR(p.time, mine->second[static_cast<size_t>(k)], 0.051)
                << c.file << ": the recorded " << who->tag << " runs are stale; measure the levels again";
            if (who == &kPractisedRuns)
            {
                EXPECT_LE(std::floor(p.time), t.gold)
                    << c.file << ": the practised player's run no longer earns gold";
            }
            else
            {
                EXPECT_LE(std::floor(p.time), t.bronze)
                    << c.file << ": the newcomer's median run no longer earns bronze";
                EXPECT_GT(std::floor(p.time), t.gold) << c.file << ": the newcomer's median run earns gold";
            }
        }
        return;
    }

    // Casual: within three times the gold time (no clock); endurance: the goal reached within ten
    // minutes. The autopilot is no perfect player: one of three tries (other seeds, another
    // skill) must win.
    game->loadLevel(c.file, static_cast<LevelMode>(c.mode));
    EXPECT_LE(game->getLevel()->timeLimit, 0) << c.file << ": casual and endurance play are untimed";
    const double limit = c.mode == 2 ? 600.0 : 3.0 * t.gold;
    std::vector<double> wins;
    RunResult first;
    for (int attempt = 0; attempt < 3 && wins.empty(); ++attempt)
    {
        RunResult r = Play(c, 4242u + 7919u * static_cast<unsigned>(attempt) + static_cast<unsigned>(c.mode),
                           kSkilled[attempt], limit);
        if (attempt == 0)
            first = r;
        std::printf("%s mode %d try %d: %s after %.1f s of %.0f (failure %d), food on screen: %d at 1 s, "
                    "at least %.1f in the first 30 s\n",
                    c.file, c.mode, attempt + 1, r.won ? "won" : "NOT WON", r.time, limit, r.failure,
                    r.firstSecondFood, r.leanestFood);
        if (r.won)
            wins.push_back(r.time);
    }
    EXPECT_GE(first.leanestFood, planRow->second.foodFloor)
        << c.file << ": too little food on screen in the first 30 s";
    ASSERT_FALSE(wins.empty()) << c.file << " mode " << c.mode << " was not won in three tries";
    EXPECT_LE(wins.front(), limit);
}

std::vector<PlayCase> Cases()
{
    const char* const levels[] = {
        "soil.xml",    "bacteria.xml", "blood.xml",   "amoeba.xml",  "bugs1.xml",   "bugs2.xml",
        "bugs3.xml",   "bugs4.xml",    "bugs5.xml",   "table1.xml",  "table2.xml",  "table3.xml",
        "table4.xml",  "table5.xml",   "table6.xml",  "table7.xml",  "fish1.xml",   "fish2.xml",
        "fish3.xml",   "grass1.xml",   "grass2.xml",  "grass3.xml",  "grass4.xml",  "grass5.xml",
        "grass6.xml",  "city1.xml",    "city2.xml",   "city3.xml",   "city4.xml",   "city5.xml",
        "city6.xml",   "city7.xml",    "city8.xml",   "sky1.xml",    "sky2.xml",    "sky3.xml",
        "sky4.xml",    "sky5.xml",     "sky6.xml",    "sky7.xml",    "space1.xml",  "space2.xml",
        "space3.xml",  "space4.xml",   "space5.xml",  "space6.xml",  "space7.xml",  "space8.xml",
        "space9.xml",  "space10.xml",  "space11.xml", "space12.xml", "space13.xml", "space14.xml",
        "space15.xml", "space16.xml",  "space17.xml", "space18.xml", "space19.xml", "end.xml"};
    std::vector<PlayCase> cases;
    for (const char* l : levels)
        cases.push_back({l, 1});
    for (const char* l : levels)
        cases.push_back({l, 0});
    for (const char* l : {"amoebaendurance.xml", "fishendurance.xml", "clusterendurance.xml"})
        cases.push_back({l, 2});
    return cases;
}

// Sets up the real play screen over the build's assets (QF_BINARY_DIR). The scene needs only the
// built assets and a software GL context, which every build has: a scene that cannot be set up is
// a failure, never a reason to skip.
::testing::AssertionResult SetUpPlayScene(playscene::PlayScene& scene)
{
    std::string error;
    if (scene.setUp(contenttest::BuiltAssets(), &error))
        return ::testing::AssertionSuccess();
    scene.tearDown();
    return ::testing::AssertionFailure() << "the play scene could not be set up: " << error;
}

// The pictures the goo draws (its body, eyes, lids, reticle and helper arrow) and the endurance
// menu's buttons are loaded with the image maps and stay loaded: a gallery page, which lets go of
// every picture it does not show, keeps them, and a level marks only its emitters', its tiles'
// and its tip's pictures, never these.
TEST(ContentGooPictures, TheGoosPicturesStayLoadedThroughout)
{
    playscene::PlayScene scene;
    ASSERT_TRUE(SetUpPlayScene(scene));
    const char* const keptMaps[] = {"goo",     "eyeball", "pupil",           "eyelid",
                                    "reticle", "arrow",   "endurancebuttons"};
    auto expectKept = [&](const char* when, bool unmarked)
    {
        for (const char* name : keptMaps)
        {
            WGUI::ImageMap* map = WGUI::ImageMaps::get(name);
            ASSERT_NE(map, nullptr) << name;
            EXPECT_TRUE(map->isImageLoaded()) << name << " " << when;
            if (unmarked)
            {
                EXPECT_EQ(map->getNeeded(), 0) << name << " " << when;
            }
        }
    };
    expectKept("with the first level", false);
    WGUI::ImageMaps::instance()->setAllNeeded(0);
    WGUI::ImageMaps::instance()->loadUnloadNeeded();
    expectKept("once a gallery page let go of the pictures it does not show", true);
    for (const char* level : {"bugs1.xml", "amoebaendurance.xml"})
    {
        scene.getGame()->loadLevel(level, LevelMode::kTimed);
        ASSERT_NE(scene.getGame()->getLevel(), nullptr) << level;
        expectKept(level, true);
    }
    scene.tearDown();
}

std::string S(const str& s)
{
    return std::string(s.c_str(), s.length());
}

// A figure in a tip: its value, how the tip writes it, and the text that follows it.
struct TipFigure
{
    double value = 0;
    std::string written;  // as the tip writes it ("106", "forty")
    std::string after;    // the rest of the tip after it
};

// The figures a tip states: numbers in digits, and numbers in words from two up ("one" is as often
// a word for a thing as a number, and "a figure of eight" is a shape).
std::vector<TipFigure> FiguresIn(const std::string& text)
{
    static const std::map<std::string, double> kWords = {
        {"two", 2},     {"three", 3},     {"four", 4},    {"five", 5},       {"six", 6},
        {"seven", 7},   {"eight", 8},     {"nine", 9},    {"ten", 10},       {"eleven", 11},
        {"twelve", 12}, {"twenty", 20},   {"thirty", 30}, {"forty", 40},     {"fifty", 50},
        {"sixty", 60},  {"hundred", 100}, {"twice", 2},   {"thousand", 1000}};
    std::vector<TipFigure> out;
    std::string lastWord, beforeLast;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c))
        {
            size_t j = i;
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) ||
                                       (text[j] == '.' && j + 1 < text.size() &&
                                        std::isdigit(static_cast<unsigned char>(text[j + 1])))))
                ++j;
            out.push_back(
                {std::strtod(text.substr(i, j - i).c_str(), nullptr), text.substr(i, j - i), text.substr(j)});
            i = j;
        }
        else if (std::isalpha(c))
        {
            size_t j = i;
            std::string word;
            while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[j++])));
            auto it = kWords.find(word);
            if (it != kWords.end() && !(lastWord == "of" && beforeLast == "figure"))
                out.push_back({it->second, text.substr(i, j - i),
                               word == "twice" ? " times" + text.substr(j) : text.substr(j)});
            beforeLast = lastWord;
            lastWord = word;
            i = j;
        }
        else
            ++i;
    }
    return out;
}

// A size as the status panel writes it ("106 microns"), in metres; negative when it is not one.
double ShownMetres(const std::string& shown)
{
    for (int u = 0; u < UnitConverter::kNumUnits; ++u)
    {
        const std::string unit = S(WGUI::StringTable::instance()->getString(UnitConverter::unitKey(u)));
        if (!unit.empty() && shown.size() > unit.size() &&
            shown.compare(shown.size() - unit.size(), unit.size(), unit) == 0)
            return std::strtod(shown.c_str(), nullptr) * UnitConverter::unitFactor(u);
    }
    return -1;
}

// Every figure a tip states is one the player reads on the status panel while the tip is up: a
// size as the panel writes it (the goo's or the goal's), how many times the goal is the goo's
// size as the panel shows them (to the nearest whole), or, in a level won by eating special
// things, how many of them there are to eat. The panel's figures are the game's own, from the
// level as the play screen loads it.
TEST(ContentTips, EveryFigureATipStatesIsOneTheStatusPanelShows)
{
    playscene::PlayScene scene;
    ASSERT_TRUE(SetUpPlayScene(scene));
    GameWindow* game = scene.getGame();
    auto* status = dynamic_cast<LevelStatus*>(game->getChild("levelstatus"));
    ASSERT_NE(status, nullptr);
    int tips = 0, figures = 0;
    for (const auto& row : ReadPlan())
    {
        const std::string& file = row.first;
        const bool endurance = row.second.world == "endurance";
        game->loadLevel(file.c_str(), endurance ? LevelMode::kEndurance : LevelMode::kTimed);
        const Level* level = game->getLevel();
        ASSERT_NE(level, nullptr) << file;
        if (!level->hasTip)
            continue;
        ++tips;
        const std::string tip = S(level->tipTitle) + ": " + S(level->tipText);
        const std::string goo = S(status->getGooText()), goal = S(status->getGoalText());
        const std::string specials =
            level->victoryBySpecialEntities ? S(status->getSpecialsGoalLabel()->getText()) : "";
        for (const TipFigure& f : FiguresIn(tip))
        {
            ++figures;
            bool sized = false;
            for (const std::string& shown : {goo, goal})
                if (!shown.empty() && ShownMetres(shown) > 0 &&
                    shown.compare(0, f.written.size(), f.written) == 0 &&
                    f.after.compare(0, shown.size() - f.written.size(), shown.substr(f.written.size())) == 0)
                    sized = true;
            if (sized)
                continue;
            if (f.after.compare(0, 6, " times") == 0)
            {
                const double from = ShownMetres(goo), to = ShownMetres(goal);
                ASSERT_TRUE(level->victoryBySize && from > 0 && to > 0)
                    << file << ": the tip \"" << tip << "\" says \"" << f.written
                    << " times\", but the panel shows no size to reach";
                EXPECT_LT(std::fabs(f.value - to / from), 0.5)
                    << file << ": the tip \"" << tip << "\" says \"" << f.written
                    << " times\", but the panel goes from " << goo << " to " << goal << " (" << to / from
                    << " times)";
                continue;
            }
            EXPECT_TRUE(!specials.empty() && std::to_string(static_cast<long>(f.value)) == specials)
                << file << ": the tip \"" << tip << "\" states \"" << f.written
                << "\", which the status panel "
                << "does not show (it shows " << goo << (goal.empty() ? "" : " of " + goal)
                << (specials.empty() ? "" : ", " + specials + " things to eat") << ")";
        }
    }
    scene.tearDown();
    EXPECT_GE(tips, 40);
    EXPECT_GE(figures, 4);
}

// Resident memory of this process in bytes (0 when it cannot be read).
size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Levels played back to back by the autopilot for half an hour of game time on the real play
// screen, with the built pictures, drawn through OpenGL (SDL's offscreen driver) every tenth
// frame; the clock steps a frame at a time, so it runs as fast as the machine allows. The
// largest resident figure of the first round (every level once: levels differ in what they
// hold, the endurance level keeps the most entities) is the baseline; memory that grows with
// play (a leak, a cache without bound) shows as growth over the later rounds. Each figure is
// read after the heap trim the game's idle task makes (this scene runs no platform loop to make
// it): freed pictures and levels leave free pages inside the heap, which the game hands back and
// a leak does not. Under the sanitizers the run is shorter and the size check is left out (their
// shadow memory dominates the figure); LeakSanitizer checks the run at exit.
TEST(ContentSoak, MemoryStaysFlatOverHalfAnHourOfPlay)
{
#ifdef QF_SANITIZED
    const double kPlaySeconds = 120.0;
#else
    const double kPlaySeconds = 1800.0;
#endif
    playscene::PlayScene scene;
    ASSERT_TRUE(SetUpPlayScene(scene));
    GameWindow* game = scene.getGame();
    const char* const levels[] = {"soil.xml",  "bugs1.xml", "table1.xml", "fish1.xml",          "grass1.xml",
                                  "city1.xml", "sky1.xml",  "space1.xml", "amoebaendurance.xml"};
    const size_t kLevels = sizeof(levels) / sizeof(levels[0]);
    double played = 0;
    size_t baseline = 0, peak = 0;
    int rounds = 0;
    srand(99);
    for (size_t i = 0; played < kPlaySeconds; ++i)
    {
        const char* file = levels[i % kLevels];
        const bool endurance = std::string(file).find("endurance") != std::string::npos;
        game->loadLevel(file, endurance ? LevelMode::kEndurance : LevelMode::kTimed);
        ASSERT_NE(game->getLevel(), nullptr) << file;
        game->setTipVisible(false);
        game->setPaused(false);
        // Each level is played until it ends or for at most four minutes.
        const int maxFrames = 240 * 1000 / static_cast<int>(playscene::kFrameMs);
        for (int frame = 0; frame < maxFrames && !game->isWon() && !game->isFailed() && played < kPlaySeconds;
             ++frame)
        {
            SteerGoo(game, playscene::kFrameMs);
            scene.update();
            if (frame % 10 == 0)
                scene.draw();
            played += playscene::kFrameMs / 1000.0;
        }
        ++rounds;
        THeapTrimTask::LibraryTrim();
        const size_t now = ResidentBytes();
        if (i < kLevels)
            baseline = std::max(baseline, now);
        else
            peak = std::max(peak, now);
        std::printf("%s: %.0f s played, resident %.1f MB\n", file, played, now / 1048576.0);
    }
    scene.tearDown();
    EXPECT_GE(rounds, 2);
    std::printf("resident over the first round at most %.1f MB, largest later %.1f MB\n",
                baseline / 1048576.0, peak / 1048576.0);
#ifndef QF_SANITIZED
    EXPECT_GT(rounds, static_cast<int>(kLevels));
    ASSERT_GT(baseline, 0u);
    EXPECT_LE(static_cast<double>(peak), 1.05 * static_cast<double>(baseline));
#endif
}

// Pictures of the levels as a player sees them, for looking at by hand: with
// QF_LEVEL_SHOTS=<folder>, run with --gtest_also_run_disabled_tests, every level of the campaign
// is loaded in the timed mode and drawn with its tip up (a level without a tip: as it opens),
// then played by the long-play driver and drawn at 3 s and at 20 s: <level>-tip.png,
// <level>-03s.png, <level>-20s.png. QF_LEVEL_SHOTS_OF="bugs1 grass6" takes those levels alone.
TEST(ContentShots, DISABLED_EveryLevelWithItsTipAt3And20Seconds)
{
    const char* folder = std::getenv("QF_LEVEL_SHOTS");
    ASSERT_NE(folder, nullptr) << "QF_LEVEL_SHOTS names the folder for the pictures";
    std::set<std::string> only;
    if (const char* of = std::getenv("QF_LEVEL_SHOTS_OF"))
    {
        std::istringstream words(of);
        for (std::string w; words >> w;)
            only.insert(w + ".xml");
    }
    playscene::PlayScene scene;
    ASSERT_TRUE(SetUpPlayScene(scene));
    GameWindow* game = scene.getGame();
    auto shoot = [&](const std::string& name)
    {
        scene.draw();
        std::vector<TColor32> rows;
        ASSERT_TRUE(scene.readScreen(&rows)) << name;
        std::vector<uint32_t> words(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            words[i] = rows[i].Word() | 0xFF000000u;
        std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
        const std::vector<uint8_t> png = qftest::EncodePngRgba(playscene::kWidth, playscene::kHeight, words);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        ASSERT_TRUE(out.good()) << name;
    };
    const std::map<std::string, PlanRow> plan = ReadPlan();
    for (const auto& row : plan)
    {
        const std::string& file = row.first;
        if (file.find("endurance") != std::string::npos || (!only.empty() && !only.count(file)))
            continue;
        srand(1000);
        game->loadLevel(file.c_str(), LevelMode::kTimed);
        ASSERT_NE(game->getLevel(), nullptr) << file;
        game->getLevel()->hasTimeLimit = false;
        const std::string stem = file.substr(0, file.size() - 4);
        // (the level map's screen change shows the tip window with the level's tip)
        if (game->isTipVisible())
            game->getTipWindow()->messageActivate();
        scene.update();
        shoot(stem + "-tip.png");
        game->getTipWindow()->setVisible(false);
        game->setTipVisible(false);
        game->setPaused(false);
        const int frames = static_cast<int>(20000 / playscene::kFrameMs);
        for (int frame = 1; frame <= frames && !game->isWon() && !game->isFailed(); ++frame)
        {
            SteerGoo(game, playscene::kFrameMs);
            scene.update();
            if (frame == static_cast<int>(3000 / playscene::kFrameMs))
                shoot(stem + "-03s.png");
        }
        shoot(stem + "-20s.png");
    }
    scene.tearDown();
}

std::string CaseName(const ::testing::TestParamInfo<PlayCase>& info)
{
    std::string n = info.param.file;
    n = n.substr(0, n.size() - 4);
    return n + (info.param.mode == 0 ? "_casual" : (info.param.mode == 1 ? "_timed" : "_endurance"));
}

INSTANTIATE_TEST_SUITE_P(Levels, ContentPlay, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
