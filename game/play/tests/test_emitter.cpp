// Emitters: random emitting with its gates, the schedule, timed twins, side, spot and shot
// emits, the controller descriptions, and emitters that cannot make anything.
#include <gtest/gtest.h>

#include <string>

#include "aicontrollers.h"
#include "controller.h"
#include "emitter.h"
#include "entity.h"
#include "entitydef.h"
#include "entityengine.h"
#include "gamewindow.h"
#include "greygoo.h"
#include "level.h"
#include "path.h"
#include "levelfixture.h"

using namespace Game;

using leveltest::LevelFixture;

namespace
{

// Each test builds a fresh GameWindow on top of the LevelFixture. Load writes a 2000 by 2000 level
// whose goo sits at (900, 900), loads it into that window and hands back the first emitter it
// kept.
class EmitterTest : public LevelFixture
{
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        game = new GameWindow();
    }
    void TearDown() override
    {
        // The window is deleted before the fixture is torn down, which reverses the order SetUp
        // used.
        delete game;
        LevelFixture::TearDown();
    }
    // Loads a level with the goo far away in the corner and the given emitters.
    EntityEmitter* Load(const std::string& emitters, LevelMode mode = LevelMode::kCasual)
    {
        WriteLevel("e.xml", "<level width=\"2000\" height=\"2000\"><goo x=\"900\" y=\"900\" area=\"100\"/>" +
                                emitters + "</level>");
        game->loadLevel("e.xml", mode);
        // Load returns nullptr when the level kept no emitter, and
        // EmittersThatCannotMakeAnythingAreNotKept checks for exactly that.
        return game->getEmitters().empty() ? nullptr : game->getEmitters().front().get();
    }
    // One frame of the emitters only (and the engine's deletion of marked entities).
    void Step(EntityEmitter* e, bool engine = false)
    {
        // Tick advances the frame clock before the emitter runs. With engine set, the engine's
        // update then removes the entities marked for deletion.
        Tick();
        e->update();
        if (engine)
            game->getEntityEngine()->update();
    }
    // The minus one leaves out the goo, which every level written by Load contains, so Made counts
    // only what the emitters made.
    int Made() const { return game->getEntityEngine()->getNumEntities() - 1; }
    // The newest entity is the one at the back of the engine's list.
    Entity* Newest() const { return game->getEntityEngine()->getEntities().back(); }

    GameWindow* game = nullptr;
};

}  // namespace

TEST_F(EmitterTest, DefaultsAndAttributes)
{
    // This spot emitter has neither randomemit nor a schedule, so nothing comes from its own
    // update. An entity appears only when emit() is called directly.
    EntityEmitter* e =
        Load("<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"20\" "
             "shadowx=\"0\" shadowy=\"2\" special=\"true\" maxlive=\"7\" posx=\"5\" posy=\"6\"/>");
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(e->getMinArea(), 10);
    EXPECT_DOUBLE_EQ(e->getMaxArea(), 20);
    EXPECT_EQ(e->getMaxLive(), 7);
    EXPECT_TRUE(e->isSpecial());
    EXPECT_FALSE(e->isRandomEmit());
    // -1 is what this non-shot emitter reports for its shot emit number.
    EXPECT_EQ(e->getShotEmitNum(), -1);
    EXPECT_DOUBLE_EQ(static_cast<EmitterSpot*>(e)->getPosX(), 5);
    e->emit();
    ASSERT_EQ(Made(), 1);
    Entity* n = Newest();
    EXPECT_GE(n->getActualArea(), 10);
    EXPECT_LE(n->getActualArea(), 20);
    EXPECT_DOUBLE_EQ(n->getDisplayArea(), n->getActualArea());
    EXPECT_TRUE(n->isSpecial());
    EXPECT_EQ(n->getEmitter(), e);
    EXPECT_DOUBLE_EQ(n->getPos().getX(), 5);
    EXPECT_EQ(e->getLiveCount(), 1);
}

TEST_F(EmitterTest, RateAndLiveLimit)
{
    // Placing the emitter at (-500, -500) keeps every entity far from the goo, so the live count
    // is never cut by a removal.
    EntityEmitter* e = Load("<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\" "
                            "posx=\"-500\" posy=\"-500\" maxlive=\"3\"><randomemit rate=\"100\"/></emitter>");
    ASSERT_NE(e, nullptr);
    // The random chance is the rate times the frame time: 100 × 0.02 = 2, which is above one.
    // Every frame therefore emits until maxlive 3 is reached.
    for (int i = 1; i <= 3; ++i)
    {
        Step(e);
        EXPECT_EQ(Made(), i);  // rate 100 at 0.02 s: a chance of 2, one every frame
    }
    for (int i = 0; i < 5; ++i)
        Step(e);
    EXPECT_EQ(e->getLiveCount(), 3);
    EXPECT_EQ(Made(), 3);
    // Marking the entity for deletion lowers the live count at once, from 3 to 2, before the
    // engine removes anything. In the next Step the emitter makes a new entity, bringing the count
    // back to 3.
    Newest()->setDeleteMe();
    EXPECT_EQ(e->getLiveCount(), 2);
    Step(e, true);
    EXPECT_EQ(e->getLiveCount(), 3);
}

TEST_F(EmitterTest, RateTwoMakesAboutTwoASecond)
{
    EntityEmitter* e =
        Load("<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\" "
             "posx=\"-500\" posy=\"-500\" maxlive=\"100000\"><randomemit rate=\"2\"/></emitter>");
    // 2500 frames of 0.02 s make 50 s. At rate 2 that gives about 100 entities, and the bounds 70
    // to 130 leave room for the randomness.
    for (int i = 0; i < 2500; ++i)  // 50 s
        Step(e);
    EXPECT_GT(Made(), 70);
    EXPECT_LT(Made(), 130);
}

TEST_F(EmitterTest, MinimumPeriodBetweenRandomEmits)
{
    EntityEmitter* e =
        Load("<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\" "
             "posx=\"-500\" posy=\"-500\" minemitperiod=\"1.5\"><randomemit rate=\"100\"/></emitter>");
    // 74 frames after the first emit, 1.48 s have passed, which is under the 1.5 s minimum period.
    // The 75th frame reaches 1.50 s and emits.
    Step(e);
    EXPECT_EQ(Made(), 1);  // the first emit is not held back
    for (int i = 0; i < 74; ++i)
        Step(e);
    EXPECT_EQ(Made(), 1);  // 1.48 s later
    Step(e);
    EXPECT_EQ(Made(), 2);
}

TEST_F(EmitterTest, ScheduleIsDueInFileOrder)
{
    // The entries are listed as time 2, then time 1. Since nothing is made by 1.2 s, the time-1
    // entry waits behind the first one. maxlive 0 does not hold back scheduled emits.
    EntityEmitter* e = Load("<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\" "
                            "posx=\"-500\" posy=\"-500\" maxlive=\"0\"><scheduledemit><emit time=\"2\"/>"
                            "<emit time=\"1\"/></scheduledemit></emitter>");
    EXPECT_EQ(e->getScheduledEmitsLeft(), 2);
    for (int i = 0; i < 60; ++i)  // 1.2 s
        Step(e);
    EXPECT_EQ(Made(), 0);
    while (e->getScheduledEmitsLeft() > 0)
        Step(e);
    EXPECT_EQ(Made(), 2);  // both in one frame, maxlive 0 notwithstanding
}

TEST_F(EmitterTest, ScheduledPathPositionStaysForLaterEntities)
{
    // The path runs along y 0 from x -300 to x 300, so a path position of p puts the entity at
    // -300 + 600p. Example: 0.25 gives -150 and 0.5 gives 0.
    EntityEmitter* e = Load(
        "<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\">"
        "<scheduledemit><emit time=\"0\"/><emit time=\"0.1\" pathpos=\"0.5\"/><emit "
        "time=\"0.2\"/></scheduledemit>"
        "<controller type=\"pathfollow\" speed=\"10\" initpathpos=\"0.25\">"
        "<pair x1=\"-300\" y1=\"0\" coefx1=\"0\" coefy1=\"0\" x2=\"300\" y2=\"0\" coefx2=\"0\" coefy2=\"0\"/>"
        "</controller></emitter>");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->getControllerVars().size(), 1u);
    Step(e);
    ASSERT_EQ(Made(), 1);
    const double x1 = Newest()->getPos().getX();
    EXPECT_NEAR(x1, -150, 5);  // a quarter along
    // After six frames (0.12 s) the 0.1 s entry has fired, and its pathpos 0.5 has overwritten the
    // shared controller description.
    for (int i = 0; i < 5; ++i)
        Step(e);
    EXPECT_DOUBLE_EQ(e->getControllerVars()[0]->initpathpos, 0.5);
    // Six more frames reach 0.24 s, which fires the 0.2 s entry. That entry has no pathpos of its
    // own, so it starts from the 0.5 stored earlier.
    for (int i = 0; i < 6; ++i)
        Step(e);
    ASSERT_EQ(Made(), 3);
    EXPECT_NEAR(Newest()->getPos().getX(), 0, 5);  // halfway, kept from the earlier entry
}

TEST_F(EmitterTest, TimedTwinOfMaxArea)
{
    // The -ta twins of minarea and maxarea apply only in timed mode. posxta has no effect in any
    // mode, so posX stays 0.
    const std::string text = "<emitter type=\"spot\" entitydef=\"food\" minarea=\"50\" maxarea=\"50\" "
                             "minareata=\"80\" maxareata=\"80\" posxta=\"99\"/>";
    struct Case
    {
        LevelMode mode;
        double area;
    };
    // The same text is loaded into the same window once per mode: casual, timed and endurance.
    // Only timed takes the twin area of 80.
    for (Case c :
         {Case{LevelMode::kCasual, 50}, Case{LevelMode::kTimed, 80}, Case{LevelMode::kEndurance, 50}})
    {
        EntityEmitter* e = Load(text, c.mode);
        EXPECT_DOUBLE_EQ(e->getMaxArea(), c.area) << levelModeIndex(c.mode);
        EXPECT_DOUBLE_EQ(static_cast<EmitterSpot*>(e)->getPosX(), 0) << levelModeIndex(c.mode);  // no twin
    }
}

TEST_F(EmitterTest, SideEmitterPlacesEntitiesOutsideTheEdgesHeadingIn)
{
    // The level spans x and y from -1000 to 1000. The left range is given reversed (100 to -100)
    // and is stored as -100 to 100.
    EntityEmitter* e = Load("<emitter type=\"side\" entitydef=\"food\" minarea=\"400\" maxarea=\"400\">"
                            "<left min=\"100\" max=\"-100\"/><bottom min=\"-50\" max=\"50\"/>"
                            "<controller type=\"movedirection\" speed=\"60\" direction=\"45\"/></emitter>");
    ASSERT_NE(e, nullptr);
    auto* side = static_cast<EmitterSide*>(e);
    EXPECT_DOUBLE_EQ(side->getSideMin(EmitterSide::kLeft), -100);  // swapped
    int left = 0, bottom = 0;
    for (int i = 0; i < 200; ++i)
    {
        e->emit();
        Entity* n = Newest();
        const double r = n->getRadius();
        // The movedirection controller's direction of 45 does not survive. The emitter replaces it
        // with the heading for the chosen side: 0 for left and 90 for bottom.
        auto* m = dynamic_cast<ControllerMoveDirection*>(n->getController(0));
        ASSERT_NE(m, nullptr);
        // Bottom entities have x inside the level, so an x below -999 can only mean the left side.
        if (n->getPos().getX() < -999)
        {
            ++left;
            // Each entity is placed one radius beyond the edge, so it starts fully outside the
            // level.
            EXPECT_NEAR(n->getPos().getX(), -1000 - r, 1e-9);
            EXPECT_GE(n->getPos().getY(), -100);
            EXPECT_LE(n->getPos().getY(), 100);
            EXPECT_DOUBLE_EQ(m->getDirection(), 0);
            EXPECT_NEAR(n->getVel().getX(), 60, 1e-9);
        }
        else
        {
            ++bottom;
            EXPECT_NEAR(n->getPos().getY(), 1000 + r, 1e-9);
            EXPECT_DOUBLE_EQ(m->getDirection(), 90);
            EXPECT_NEAR(n->getVel().getY(), -60, 1e-9);
        }
    }
    // Over 200 emits, each side must be chosen more than 70 times, so neither side is starved.
    EXPECT_GT(left, 70);
    EXPECT_GT(bottom, 70);
}

TEST_F(EmitterTest, SideEntityNextToTheGooIsRemovedAtOnce)
{
    // The goo sits at (900, 900) with area 100; a right-side entity at y 900 is inside 100 units.
    EntityEmitter* e = Load("<emitter type=\"side\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\">"
                            "<right min=\"900\" max=\"900\"/></emitter>");
    // With a right range of 900 to 900, the entity appears just beyond x 1000 at y 900, within 100
    // units of the goo. It is marked for deletion as it is made and never counts as live.
    e->emit();
    EXPECT_TRUE(Newest()->getDeleteMe());
    EXPECT_EQ(e->getLiveCount(), 0);
    game->getEntityEngine()->update();
    EXPECT_EQ(Made(), 0);
}

TEST_F(EmitterTest, ShotEmitterOnlyEmitsOnDemand)
{
    // The randomemit and scheduledemit settings are ignored for a shot emitter, so ten frames of
    // updates make nothing.
    EntityEmitter* e =
        Load("<emitter type=\"shot\" entitydef=\"spit\" shotemitnum=\"0\" minarea=\"5\" maxarea=\"5\" "
             "angle=\"10\"><randomemit rate=\"100\"/><scheduledemit><emit time=\"0\"/></scheduledemit>"
             "<controller type=\"movedirection\" speed=\"300\"/></emitter>");
    for (int i = 0; i < 10; ++i)
        Step(e);
    EXPECT_EQ(Made(), 0);
    // The position and the direction 135 come from the caller, and the direction reaches the
    // movedirection controller. The entity's angle stays at the emitter's angle of 10.
    static_cast<EmitterShot*>(e)->emit(WGUI::Vector2d(1, 2), 135);
    ASSERT_EQ(Made(), 1);
    Entity* n = Newest();
    EXPECT_DOUBLE_EQ(n->getPos().getY(), 2);
    EXPECT_DOUBLE_EQ(n->getAngle(), 10);  // left as made
    EXPECT_DOUBLE_EQ(dynamic_cast<ControllerMoveDirection*>(n->getController(0))->getDirection(), 135);
}

TEST_F(EmitterTest, ControllerDescriptionsStayAlignedWithControllers)
{
    // Seven controllers are listed, but only evade, attack, leavelevel and stationary keep
    // descriptions. The greygoo, teleport and pathfollow entries leave none.
    EntityEmitter* e =
        Load("<emitter type=\"spot\" entitydef=\"food\" minarea=\"10\" maxarea=\"10\">"
             "<controller type=\"greygoo\"/>"
             "<controller type=\"teleport\"/>"
             "<controller type=\"pathfollow\" speed=\"3\"/>"
             "<controller type=\"evade\" speed=\"7\"><affect entitydef=\"greygoo\" "
             "condition=\"larger\"/></controller>"
             "<controller type=\"attack\" shot=\"2\" shotx=\"0.5\" shoty=\"0.25\" shotperiod=\"3\"/>"
             "<controller type=\"leavelevel\" leavesize=\"99\" leavetime=\"4\"/>"
             "<controller type=\"stationary\"/>"
             "</emitter>");
    ASSERT_NE(e, nullptr);
    const auto& vars = e->getControllerVars();
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[0]->type, kControllerEvade);
    EXPECT_EQ(vars[0]->affect.size(), 1u);
    // Where the XML gives no priority or accel, evade's description holds priority -1 and accel 0.
    EXPECT_DOUBLE_EQ(vars[0]->priority, -1.0);
    EXPECT_DOUBLE_EQ(vars[0]->accel, 0);
    EXPECT_EQ(vars[1]->shot, 2);
    EXPECT_DOUBLE_EQ(vars[1]->shoty, 0.25);
    EXPECT_DOUBLE_EQ(vars[2]->leavesize, 99);
    EXPECT_EQ(vars[3]->type, kControllerStationary);
    e->emit();
    Entity* n = Newest();
    // The emitted entity gets one controller per description, in the descriptions' order.
    ASSERT_EQ(n->getNumControllers(), 4);
    EXPECT_NE(dynamic_cast<ControllerEvade*>(n->getController(0)), nullptr);
    EXPECT_NE(dynamic_cast<ControllerAttack*>(n->getController(1)), nullptr);
    EXPECT_NE(dynamic_cast<ControllerLeaveLevel*>(n->getController(2)), nullptr);
    EXPECT_NE(dynamic_cast<ControllerStationary*>(n->getController(3)), nullptr);
}

TEST_F(EmitterTest, EmittersThatCannotMakeAnythingAreNotKept)
{
    // Emitters with no sides, with an unknown definition, or with no definition are dropped, so
    // Load returns nullptr.
    EXPECT_EQ(Load("<emitter type=\"side\" entitydef=\"food\"/>"), nullptr);
    EXPECT_EQ(Load("<emitter type=\"spot\" entitydef=\"ghost\"/>"), nullptr);
    EXPECT_EQ(Load("<emitter type=\"spot\"/>"), nullptr);
    // Negative areas are taken as 0.
    EntityEmitter* e = Load("<emitter type=\"spot\" entitydef=\"food\" minarea=\"-5\" maxarea=\"-1\"/>");
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(e->getMinArea(), 0);
    EXPECT_DOUBLE_EQ(e->getMaxArea(), 0);
}
