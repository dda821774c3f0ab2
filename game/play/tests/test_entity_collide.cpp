// Entity collisions: reaction choice, push-out, bounce and slide, damage, eating with the
// growth easing, being eaten, destruction, and the unlinking done when marked for deletion.
#include <gtest/gtest.h>

#include <cmath>

#include "entityfixture.h"
#include "services/cheats.h"
#include "wgui_angles.h"

using namespace Game;

using playtest::EntityTest;
using playtest::ScriptedController;
using WGUI::Vector2d;

namespace
{

// Adds nothing to EntityTest; it only gives these tests their own suite name.
class EntityCollideTest : public EntityTest
{
};

// For each case a fresh owner gets the listed rules in order, an owner entity of area 100 meets
// one of the given kind and area, and getCollisionEffect must pick the expected effect. The size
// conditions compare the other's area with that 100.
TEST_F(EntityCollideTest, ReactionChoiceTables)
{
    EntityDef* x = MakeDef("x");
    EntityDef* y = MakeDef("y");
    struct Rule
    {
        EntityDef* target;
        int cond, effect;
    };
    struct Case
    {
        std::vector<Rule> rules;
        EntityDef* other;
        double otherArea;
        int effect;
    };
    // The rows show the choice: a rule naming the other's kind whose condition holds beats every
    // any-kind rule, before or after it; among any-kind rules that hold the later wins; a kind
    // rule whose condition fails falls through to them. For example, a Y of area 50 misses the
    // X-only bounce and is smaller than 100, so eat applies; at 500 nothing holds and the result
    // is kEffectNone.
    const Case cases[] = {
        // [any: eat if smaller; X: bounce]
        {{{nullptr, kConditionSmaller, kEffectEat}, {x, kConditionAll, kEffectBounce}}, x, 50, kEffectBounce},
        {{{nullptr, kConditionSmaller, kEffectEat}, {x, kConditionAll, kEffectBounce}}, y, 50, kEffectEat},
        {{{nullptr, kConditionSmaller, kEffectEat}, {x, kConditionAll, kEffectBounce}}, y, 500, kEffectNone},
        // [X: eat if smaller; any: damage] meeting a larger X: the fallback.
        {{{x, kConditionSmaller, kEffectEat}, {nullptr, kConditionAll, kEffectDamage}},
         x,
         500,
         kEffectDamage},
        // Two rules for any kind that both hold: the later one.
        {{{nullptr, kConditionAll, kEffectSlide}, {nullptr, kConditionAll, kEffectDestroySelf}},
         y,
         50,
         kEffectDestroySelf},
        // A kind rule ends the walk even before a later any-rule.
        {{{x, kConditionAll, kEffectSlide}, {nullptr, kConditionAll, kEffectEat}}, x, 50, kEffectSlide},
        {{}, x, 50, kEffectNone},
    };
    for (const Case& c : cases)
    {
        // A new owner per case, so rules from earlier rows never pile up.
        EntityDef* owner = MakeDef("owner");
        for (const Rule& r : c.rules)
            AddRule(owner, r.target, r.cond, r.effect);
        Entity* a = Make(owner, 100);
        Entity* b = Make(c.other, c.otherArea);
        EXPECT_EQ(a->getCollisionEffect(b), c.effect);
    }
}

TEST_F(EntityCollideTest, IntersectionNeedsShapesAndLiveSides)
{
    EntityDef* round = MakeDef("round");
    EntityDef* bare = MakeDef("bare", false);
    Entity* a = Make(round, 100, 0, 0);
    Entity* b = Make(round, 100, 9, 0);  // radii 5 each with circles of half the size
    // Eleven apart is past the 5 + 5 of the two radii.
    Entity* far = Make(round, 100, 11, 0);
    Entity* ghost = Make(bare, 100, 0, 0);
    EXPECT_TRUE(a->checkIntersection(b));
    EXPECT_FALSE(a->checkIntersection(far));
    // The ghost sits on a and passes the rough check, yet the exact check fails both ways because
    // its definition has no shape to test.
    EXPECT_TRUE(a->checkRoughIntersection(ghost));
    EXPECT_FALSE(a->checkIntersection(ghost));
    EXPECT_FALSE(ghost->checkIntersection(a));
    // Marking b for deletion alone turns the same overlap into no intersection.
    b->setDeleteMe();
    EXPECT_FALSE(a->checkIntersection(b));
}

// With growEat and growthRate 0.1, eating a meal of 200 adds 0.1 × 200 = 20 to the actual area at
// once, while the drawn area eases toward the swell of 1120 and back.
TEST_F(EntityCollideTest, EatingGrowsAndEasesTheDisplay)
{
    game->growthRate = 0.1;
    EntityDef* eaterDef = MakeDef("eater");
    eaterDef->growEat = true;
    Entity* eater = Make(eaterDef, 1000);
    Entity* meal = Make(MakeDef("meal"), 200, 10, 0);
    eater->eatEntity(meal);
    EXPECT_DOUBLE_EQ(eater->getActualArea(), 1020);
    EXPECT_DOUBLE_EQ(eater->getSwellArea(), 1120);
    EXPECT_DOUBLE_EQ(eater->getGrowTimer(), 0);
    EXPECT_TRUE(meal->getBeingEaten());
    EXPECT_EQ(meal->getEater(), eater);
    ASSERT_EQ(eater->getEatees().size(), 1u);

    // At 0.02 s per update, 150 updates cover 3 s: the drawn area must come within 10 of 1120,
    // never pass it, and settle on 1020.
    double peak = 0;
    for (int i = 0; i < 150; ++i)
    {
        eater->update();
        peak = std::max(peak, eater->getDisplayArea());
        EXPECT_LE(eater->getDisplayArea(), 1120 + 1e-9);
    }
    EXPECT_GT(peak, 1110);
    EXPECT_NEAR(eater->getDisplayArea(), 1020, 1e-6);
    EXPECT_DOUBLE_EQ(eater->getActualArea(), 1020);
}

TEST_F(EntityCollideTest, EatingWithoutGrowEatOnlyRestartsTheTimer)
{
    Entity* eater = Make(MakeDef("eater"), 1000);
    Entity* meal = Make(MakeDef("meal"), 200);
    // One update runs the timer above 1000, so the zero after eating shows a reset.
    eater->update();
    EXPECT_GT(eater->getGrowTimer(), 1000);
    eater->eatEntity(meal);
    EXPECT_DOUBLE_EQ(eater->getActualArea(), 1000);
    EXPECT_DOUBLE_EQ(eater->getGrowTimer(), 0);
}

// A meal already claimed keeps its first eater, a meal eats nothing, and an entity marked for
// deletion can't be eaten.
TEST_F(EntityCollideTest, EatingRefusals)
{
    EntityDef* def = MakeDef("e");
    Entity* eater = Make(def, 1000);
    Entity* eaten = Make(def, 10);
    Entity* other = Make(def, 10);
    eater->eatEntity(eaten);
    other->eatEntity(eaten);  // already being eaten
    EXPECT_EQ(eaten->getEater(), eater);
    eaten->eatEntity(other);  // a meal eats nothing
    EXPECT_FALSE(other->getBeingEaten());
    Entity* marked = Make(def, 10);
    marked->setDeleteMe();
    eater->eatEntity(marked);
    EXPECT_FALSE(marked->getBeingEaten());

    // Invincibility: nothing eats the goo, the goo still eats.
    Entity* goo = Make(def, 100);
    game->goo = goo;
    Cheats::instance()->setInvinsible(true);
    eater->eatEntity(goo);
    EXPECT_FALSE(goo->getBeingEaten());
    Entity* food = Make(def, 5);
    goo->eatEntity(food);
    EXPECT_TRUE(food->getBeingEaten());
    Cheats::instance()->setInvinsible(false);
    // The cheat, its singleton and game->goo are all cleared so none leaks into later tests.
    Cheats::deleteInstance();
    game->goo = nullptr;
}

// SetDt(10) gives 0.01 s per update, so frame 16 is 0.16 s and frame 50 is 0.5 s; the loop stops
// on the frame the meal is marked for deletion.
TEST_F(EntityCollideTest, BeingEatenShrinksParticlesAtOneFifthAndEndsAtHalfASecond)
{
    SetDt(10);
    Entity* eater = Make(MakeDef("eater"), 1000, 0, 0);
    Entity* meal = Make(MakeDef("meal"), 200, 20, 0);
    eater->eatEntity(meal);
    const int before = game->particles.getNumActive();
    int particleFrame = -1;
    int deleteFrame = -1;
    for (int i = 1; i <= 60 && deleteFrame < 0; ++i)
    {
        meal->update();
        if (particleFrame < 0 && meal->getEatenParticlesDone())
            particleFrame = i;
        if (meal->getDeleteMe())
            deleteFrame = i;
        EXPECT_GT(meal->getActualArea(), 0);
    }
    EXPECT_EQ(particleFrame, 16);                            // the first frame past 0.15 s
    EXPECT_EQ(game->particles.getNumActive() - before, 10);  // not the goo: ten particles
    EXPECT_EQ(deleteFrame, 50);
    EXPECT_TRUE(eater->getEatees().empty());

    // Eaten by the goo: three.
    Entity* goo = Make(MakeDef("goo"), 1000);
    game->goo = goo;
    Entity* meal2 = Make(MakeDef("meal"), 200, 10, 0);
    goo->eatEntity(meal2);
    const int mid = game->particles.getNumActive();
    // Twenty updates are 0.2 s, past the point where the meal's particles fire.
    for (int i = 0; i < 20; ++i)
        meal2->update();
    EXPECT_EQ(game->particles.getNumActive() - mid, 3);
    game->goo = nullptr;
}

// A meal keeps its offset from the eater, shrinking it each update, so moving the eater drags it;
// once the eater is marked the link drops and the meal stays put.
TEST_F(EntityCollideTest, MealFollowsEaterAndFinishesInPlaceWithoutOne)
{
    Entity* eater = Make(MakeDef("eater"), 1000, 0, 0);
    Entity* meal = Make(MakeDef("meal"), 100, 20, 0);
    eater->eatEntity(meal);
    eater->setPos(Vector2d(100, 0));
    meal->update();  // 0.02 s: s = 0.96
    // The meal's offset of 20, scaled by 0.96, is added to the eater's new x of 100.
    EXPECT_NEAR(meal->getPos().getX(), 100 + 20 * 0.96, 1e-9);
    eater->setDeleteMe();
    EXPECT_EQ(meal->getEater(), nullptr);
    const Vector2d at = meal->getPos();
    meal->update();
    EXPECT_DOUBLE_EQ(meal->getPos().getX(), at.getX());
}

// A hit takes the absolute damage plus the fraction of the victim's current area, lands at most
// once per 1.5 s, and never takes the victim below the area it was made at.
TEST_F(EntityCollideTest, DamageGateAndFloor)
{
    EntityDef* def = MakeDef("d");
    Entity* victim = Make(def, 500);  // made at 500, grown to 1000
    victim->setActualArea(1000);
    Entity* attacker = Make(def, 100);
    attacker->setAbsDamage(100);
    attacker->setFracDamage(0.1);
    attacker->damageEntity(victim);
    // 1000 − 100 − 0.1 × 1000 = 800.
    EXPECT_DOUBLE_EQ(victim->getActualArea(), 1000 - 100 - 100);
    EXPECT_DOUBLE_EQ(victim->getSinceDamage(), 0);
    attacker->damageEntity(victim);  // within 1.5 s
    EXPECT_DOUBLE_EQ(victim->getActualArea(), 800);
    // 74 updates of 0.02 s are 1.48 s, still inside the gate.
    for (int i = 0; i < 74; ++i)
        victim->update();  // 1.48 s: not yet
    attacker->damageEntity(victim);
    EXPECT_DOUBLE_EQ(victim->getActualArea(), 800);
    victim->update();
    victim->update();  // 1.52 s
    attacker->damageEntity(victim);
    // 800 − 100 − 0.1 × 800 = 620: the fraction is of the area at the time of the hit.
    EXPECT_DOUBLE_EQ(victim->getActualArea(), 800 - 100 - 80);
    for (int i = 0; i < 76; ++i)
        victim->update();
    attacker->setAbsDamage(5000);
    attacker->damageEntity(victim);
    EXPECT_DOUBLE_EQ(victim->getActualArea(), 500);  // never below the initial area
}

// With no overlap nothing moves and the normal is left alone; with one, the entity is stepped back
// against its velocity until clear and the normal is written in degrees.
TEST_F(EntityCollideTest, CorrectIntersectionPushesOutOrReportsNothing)
{
    EntityDef* def = MakeDef("p");
    Entity* a = Make(def, 100, 0, 0);
    Entity* far = Make(def, 100, 50, 0);
    double n = 123;
    EXPECT_FALSE(a->correctIntersection(far, n));
    EXPECT_DOUBLE_EQ(a->getPos().getX(), 0);
    EXPECT_DOUBLE_EQ(n, 123);

    Entity* b = Make(def, 100, 8, 0);
    a->setVel(Vector2d(100, 0));
    // At 8 apart they overlap; touching would put a at 8 − 10 = −2.
    EXPECT_TRUE(a->correctIntersection(b, n));
    // Pushed back to within the search's last step (0.4) of touching (x = -2).
    EXPECT_LT(a->getPos().getX(), -2 + 0.4);
    EXPECT_GT(a->getPos().getX(), -2 - 0.4);
    EXPECT_DOUBLE_EQ(a->getPos().getY(), 0);
    // The normal points from b toward a, along −x.
    EXPECT_NEAR(WGUI::angleDifference(n, 180), 0, 1e-9);

    // Two standing entities: a step of zero never separates them.
    Entity* c = Make(def, 100, 0, 100);
    Entity* d = Make(def, 100, 3, 100);
    EXPECT_FALSE(c->correctIntersection(d, n));
    EXPECT_TRUE(c->checkIntersection(d));
}

// A rectangular target gives the normal of the side the entity stands by: every case moves at (50,
// 50) yet gets a different normal.
TEST_F(EntityCollideTest, RectTargetPushesAlongTheFacingSideNormal)
{
    EntityDef* wall = MakeDef("wall", false);
    wall->reactShape = 1;
    wall->aspectRatio = 4;
    // At area 400 with aspect ratio 4 this rectangle spans x −20..20 and y −5..5.
    wall->intersectionShapes.push_back(new WGUI::RotRect(Vector2d(0, 0), 1.0, 0.25, 0));
    EntityDef* ball = MakeDef("ball");
    struct Case
    {
        double x, y, normal;
    };
    // A 40 x 10 wall at the origin; the ball pushes out through the side it stands by.
    const Case cases[] = {{-22, 0, 180}, {22, 0, 0}, {5, 7, 270}, {-5, -7, 90}};
    for (const Case& c : cases)
    {
        Entity* w = Make(wall, 400, 0, 0);
        // A ball of area 25 reaches 2.5 from its centre, so at x = ±22 or y = ±7 it overlaps the
        // wall's edge.
        Entity* b = Make(ball, 25, c.x, c.y);
        b->setVel(Vector2d(50, 50));
        ASSERT_TRUE(b->checkIntersection(w)) << c.x << "," << c.y;
        double n = -1;
        EXPECT_TRUE(b->correctIntersection(w, n));
        EXPECT_NEAR(WGUI::angleDifference(n, c.normal), 0, 1e-6) << c.x << "," << c.y;
    }
}

// A bounce reverses the velocity's part along the normal and scales the whole by 0.8: (100, 10)
// against a wall along x becomes (−80, 8).
TEST_F(EntityCollideTest, BounceHeadOnAndMovingAway)
{
    EntityDef* def = MakeDef("b");
    Entity* wall = Make(def, 100, 8, 0);
    Entity* headOn = Make(def, 100, 0, 0);
    headOn->setVel(Vector2d(100, 10));
    headOn->bounce(wall);
    EXPECT_NEAR(headOn->getVel().getX(), -80, 1e-6);
    EXPECT_NEAR(headOn->getVel().getY(), 8, 1e-6);

    // Moving away keeps its velocity but is still pushed out of the overlap.
    Entity* away = Make(def, 100, 0, 0);
    away->setVel(Vector2d(-100, 0));
    away->bounce(wall);
    EXPECT_DOUBLE_EQ(away->getVel().getX(), -100);
    EXPECT_LT(away->getPos().getX(), -2 + 0.4);

    Entity* held = Make(def, 100, 0, 0);
    held->setVel(Vector2d(100, 0));
    // With the position reaction off for this frame, bounce neither moves nor slows the entity.
    held->setCollisionPosReactionThisFrame(false);
    held->bounce(wall);
    EXPECT_DOUBLE_EQ(held->getPos().getX(), 0);
    EXPECT_DOUBLE_EQ(held->getVel().getX(), 100);
}

TEST_F(EntityCollideTest, SlideCarriedAlongByThePusher)
{
    EntityDef* def = MakeDef("s");
    Entity* pusher = Make(def, 100, 0, 0);
    Entity* slider = Make(def, 100, 8, 0);
    pusher->setVel(Vector2d(60, 0));
    slider->setVel(Vector2d(0, 30));
    // Side by side on x, the push is along +x: the slider's 0 there rises to the pusher's 60, and
    // its 30 along y stays.
    slider->slide(pusher);
    EXPECT_NEAR(slider->getVel().getX(), 60, 1e-6);  // at least the pusher's speed outwards
    EXPECT_NEAR(slider->getVel().getY(), 30, 1e-6);  // along the surface unchanged
}

// destroySelf skips an entity being eaten; otherwise it marks it and bursts 5 particles, or 45
// with normalDeathExplosion.
TEST_F(EntityCollideTest, DestroySelfOnlyWhenAlive)
{
    EntityDef* def = MakeDef("d");
    Entity* eater = Make(def, 1000);
    Entity* meal = Make(def, 10);
    eater->eatEntity(meal);
    meal->destroySelf();
    EXPECT_FALSE(meal->getDeleteMe());
    Entity* alive = Make(def, 10);
    const int before = game->particles.getNumActive();
    alive->destroySelf();
    EXPECT_TRUE(alive->getDeleteMe());
    EXPECT_EQ(game->particles.getNumActive() - before, 5);
    EntityDef* boom = MakeDef("boom");
    boom->normalDeathExplosion = true;
    Entity* b = Make(boom, 10);
    const int mid = game->particles.getNumActive();
    b->destroySelf();
    EXPECT_EQ(game->particles.getNumActive() - mid, 45);
}

// One rule per case fixes the owner's effect; collisionReaction then starts eating, takes area, or
// marks the owner itself.
TEST_F(EntityCollideTest, CollisionReactionCarriesOutTheEffect)
{
    EntityDef* target = MakeDef("t");
    struct Case
    {
        int effect;
        bool otherEaten, selfMarked, otherDamaged;
    };
    const Case cases[] = {
        {kEffectNone, false, false, false},
        {kEffectEat, true, false, false},
        {kEffectDamage, false, false, true},
        {kEffectDestroySelf, false, true, false},
        {kEffectDamageDestroySelf, false, true, true},
    };
    for (const Case& c : cases)
    {
        EntityDef* owner = MakeDef("o");
        AddRule(owner, target, kConditionAll, c.effect);
        Entity* a = Make(owner, 100, 0, 0);
        a->setAbsDamage(10);
        Entity* b = Make(target, 100, 5, 0);
        // Made at 100 and raised to 500, so a hit stays above the floor and shows as an area under
        // 500.
        b->setActualArea(500);
        a->collisionReaction(b);
        EXPECT_EQ(b->getBeingEaten(), c.otherEaten) << c.effect;
        EXPECT_EQ(a->getDeleteMe(), c.selfMarked) << c.effect;
        EXPECT_EQ(b->getActualArea() < 500, c.otherDamaged) << c.effect;
    }
}

// Marking an entity for deletion cuts every link to it: emitter, eater, targets and targeters on
// both sides, and the controllers of those that targeted it.
TEST_F(EntityCollideTest, SetDeleteMeUnlinksEverything)
{
    EntityDef* def = MakeDef("u");
    playtest::CountingEmitter emitter;
    Entity* hunter = Make(def, 100);
    auto* ctl = new ScriptedController(1);
    hunter->addController(ctl);
    Entity* prey = Make(def, 10);
    Entity* prey2 = Make(def, 10);
    Entity* eater = Make(def, 1000);
    prey->setEmitter(&emitter);
    hunter->addTarget(prey);
    // The same target twice keeps one entry counted 2; a null target is ignored.
    hunter->addTarget(prey);
    hunter->addTarget(prey2);
    hunter->addTarget(nullptr);
    ASSERT_EQ(hunter->getTargets().size(), 2u);
    EXPECT_EQ(hunter->getTargets().front()->count, 2);
    EXPECT_EQ(prey->getTargetedBy().size(), 1u);
    // Removing once only lowers the count to 1, so the entry and prey's back link stay.
    hunter->removeTarget(prey);
    EXPECT_EQ(prey->getTargetedBy().size(), 1u);

    prey->addTarget(hunter);
    eater->eatEntity(prey);
    prey->setDeleteMe();
    EXPECT_TRUE(prey->getDeleteMe());
    EXPECT_EQ(emitter.deleted, 1);
    EXPECT_TRUE(eater->getEatees().empty());
    EXPECT_TRUE(prey->getTargets().empty());
    EXPECT_TRUE(hunter->getTargetedBy().empty());
    EXPECT_TRUE(prey->getTargetedBy().empty());
    ASSERT_EQ(hunter->getTargets().size(), 1u);
    EXPECT_EQ(hunter->getTargets().front()->entity, prey2);
    ASSERT_EQ(ctl->deletedTargets.size(), 1u);
    EXPECT_EQ(ctl->deletedTargets[0], prey);

    // A marked eater lets its meals finish in place.
    Entity* meal = Make(def, 10);
    eater->eatEntity(meal);
    eater->setDeleteMe();
    EXPECT_EQ(meal->getEater(), nullptr);
}

// The test passes by reaching its end: deleting one of a mutually targeting pair must not reach
// into the other.
TEST_F(EntityCollideTest, DestructorsTouchNoOtherEntity)
{
    EntityDef* def = MakeDef("x");
    auto* a = new Entity(def, game.get());
    auto* b = new Entity(def, game.get());
    a->addTarget(b);
    b->addTarget(a);
    delete a;  // b still lists a in targetedBy, but deleting b must not touch a
    delete b;
    SUCCEED();
}

}  // namespace
