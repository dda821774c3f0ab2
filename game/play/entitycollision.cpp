// Entity collisions and reactions: the intersection tests, the reaction table of the definitions,
// the push-out, bouncing, sliding, damage and self-destruction.
#include "entity.h"

#include <cfloat>
#include <cmath>

#include "entitydef.h"
#include "services/cheats.h"
#include "services/collisionshapes.h"
#include "wgui_angles.h"
#include "wgui_numbers.h"

namespace Game
{

using WGUI::Vector2d;

namespace
{

// v turned by deg degrees (Vector2d convention: positive turns counter-clockwise on screen).
Vector2d turned(const Vector2d& v, double deg)
{
    Vector2d out = v;
    if (v.getR() > 0)
        out.setTheta(v.getTheta() + deg);
    return out;
}

}  // namespace

// Each shape is placed at the entity's position, scaled by biggerDim and turned by angle, then
// computeAbs works out its world form. checkIntersection only sees what the last call here left,
// so any change of pos must be followed by this before testing again.
void Entity::updateIntersectionShapes()
{
    for (const std::unique_ptr<WGUI::Shape>& s : intersectionShapes)
    {
        s->setWorldPos(pos);
        s->setScale(biggerDim);
        s->setAngle(angle);
        s->computeAbs();
    }
}

bool Entity::checkRoughIntersection(Entity* other)
{
    return (pos - other->getPos()).isRAtMost(radius + other->getRadius());
}

bool Entity::checkIntersection(Entity* other)
{
    if (!other || other == this)
        return false;
    if (beingEaten || deleteMe || other->getBeingEaten() || other->getDeleteMe())
        return false;
    // The cheap bounding-circle test runs first, so shape pairs are compared only for entities
    // that are near each other. Any one overlapping pair counts as a hit.
    if (!checkRoughIntersection(other))
        return false;
    const std::list<std::unique_ptr<WGUI::Shape>>& theirs = other->getIntersectionShapes();
    for (const std::unique_ptr<WGUI::Shape>& mine : intersectionShapes)
        for (const std::unique_ptr<WGUI::Shape>& s : theirs)
            if (mine->intersect(s.get()))
                return true;
    return false;
}

int Entity::getCollisionEffect(Entity* other)
{
    // Reactions are read in file order. The first one that targets the other's definition and has
    // its condition met wins at once. A met untargeted one is only remembered, and the last such
    // is used when no targeted one matches. Example: with bounce (untargeted), eat (untargeted)
    // and damage (target X), all conditions met, an X gets damage and anything else gets eat.
    int fallback = kEffectNone;
    if (!entityDef || !other)
        return fallback;
    EntityDef* theirs = other->getEntityDef();
    for (Reaction* r : entityDef->reactions)
    {
        if (r->target)
        {
            if (r->target == theirs && Condition::conditionMet(r->condition, this, other))
                return r->effect;
        }
        else if (Condition::conditionMet(r->condition, this, other))
        {
            fallback = r->effect;
        }
    }
    return fallback;
}

void Entity::collisionReaction(Entity* other)
{
    if (!entityDef || beingEaten || deleteMe || !other)
        return;
    switch (getCollisionEffect(other))
    {
    case kEffectEat: eatEntity(other); break;
    case kEffectBounce: bounce(other); break;
    case kEffectSlide: slide(other); break;
    case kEffectDamage: damageEntity(other); break;
    case kEffectDestroySelf: destroySelf(); break;
    case kEffectDamageDestroySelf:
        damageEntity(other);
        destroySelf();
        break;
    default: break;
    }
}

bool Entity::correctIntersection(Entity* other, double& normalAngle)
{
    // push points from us toward the other and is subtracted, so each step moves us away. For a
    // rectangle it is replaced by the inward normal of the side facing us.
    Vector2d push = other->getPos() - pos;
    if (other->getReactShape() == 1)
    {
        // The side of the other's rectangle whose triangle (centre and the side's corners)
        // holds our centre, in the other's frame; push along its inward normal.
        Vector2d local = turned(pos - other->getPos(), -other->getAngle());
        const double hw = other->getWidth() / 2, hh = other->getHeight() / 2;
        const double lx = local.getX(), ly = local.getY();
        double sideAngle;
        // Compare against the diagonals: |y| * hw vs |x| * hh.
        if (std::fabs(ly) * hw <= std::fabs(lx) * hh)
            sideAngle = lx < 0 ? 0 : 180;
        else
            sideAngle = ly > 0 ? 90 : 270;
        push.setPolar(1, sideAngle + other->getAngle());
    }
    // The first step is one frame of both speeds' travel and doubles each time, so n steps move
    // step*(2^n-1). After ten steps that do not separate the pair, false is returned with pos left
    // where the steps took it.
    double step = dt() * (vel.getR() + other->getVel().getR());
    push.setR(step);
    const Vector2d start = pos;
    int count = 0;
    while (checkIntersection(other))
    {
        if (count == 10)
            return false;
        pos -= push;
        updateIntersectionShapes();
        step *= 2;
        push.setR(step);
        ++count;
    }
    if (count == 0)
        return false;
    // Binary search between the first free position and the start. back halves each round; the
    // entity moves out while still touching and in while free, until back is at most 0.4 or 20
    // rounds pass. Example: steps 2, 4, 8 moved 14, so it restarts at 7, then tries 3.5 out or in.
    Vector2d back = pos - start;
    pos -= back * 0.5;
    int halvings = 0;
    while (back.getR() > 0.4 && halvings < 20)
    {
        updateIntersectionShapes();
        const bool hit = checkIntersection(other);
        back *= 0.5;
        ++halvings;
        if (hit)
            pos += back * 0.5;
        else
            pos -= back * 0.5;
    }
    updateIntersectionShapes();
    // The normal is the direction of the whole displacement, pointing away from the other.
    normalAngle = (pos - start).getTheta();
    return true;
}

void Entity::bounce(Entity* other)
{
    if (!collisionPosReactionThisFrame)
        return;
    double n = 0;
    if (!correctIntersection(other, n))
        return;
    if (std::fabs(WGUI::angleDifference(n, vel.getTheta())) < 90)
        return;
    // In a frame where the normal is the x axis, the normal part is negated and the tangential
    // part kept. The result is turned back and keeps 80% of its length. Example: n 0 and vel (-10,
    // 3) give (8, 2.4).
    Vector2d v = turned(vel, -n);
    v.setX(-v.getX());
    v = turned(v, n);
    setVel(v * 0.8);
}

void Entity::slide(Entity* other)
{
    if (!collisionPosReactionThisFrame)
        return;
    double n = 0;
    if (!correctIntersection(other, n))
        return;
    // Only the normal component changes: it is raised to the other's, so this entity never moves
    // into the other faster than the other recedes. Example: normal parts -3 against 2 give 2,
    // with the tangent kept.
    Vector2d v = turned(vel, -n);
    const Vector2d o = turned(other->getVel(), -n);
    if (v.getX() < o.getX())
        v.setX(o.getX());
    setVel(turned(v, n));
}

void Entity::damageEntity(Entity* other)
{
    if (other)
        other->takeDamage(this);
}

void Entity::takeDamage(Entity* attacker)
{
    // sinceDamage must exceed 1.5 between hits; a NaN also fails the test.
    if (!attacker || !(sinceDamage > 1.5))
        return;
    playDamageSound();
    sinceDamage = 0;
    // Example: area 10 with absDamage 1 and fracDamage 0.2 loses 3, reaching 7. The bound keeps
    // the area at no less than initialArea, so with initialArea 8 it stays 8, while the particles
    // still get the full 3.
    const double damage = attacker->absDamage + actualArea * attacker->fracDamage;
    double area = actualArea - damage;
    WGUI::boundDouble(area, initialArea, DBL_MAX);
    setActualArea(area);
    emitDamageParticles(attacker, damage);
}

void Entity::destroySelf()
{
    // Once the entity is marked for deletion, later calls do nothing, so the sound and particles
    // happen once.
    if (beingEaten || deleteMe)
        return;
    if (entityDef && entityDef->deathSound)
    {
        float v, p;
        getVolumePan(v, p);
        entityDef->deathSound->play(v, p);
    }
    emitDeathParticles();
    setDeleteMe();
}

}  // namespace Game
