// The computer-driven controllers: moving, path-following, staying, level edges, attack, evade, avoid.
#include "aicontrollers.h"

#include <cmath>

#include "entitydef.h"
#include "entityengine.h"
#include "path.h"
#include "services/soundeffects.h"
#include "wgui_angles.h"
#include "wgui_animation.h"
#include "wgui_random.h"
#include "wgui_timer.h"

namespace Game
{

namespace
{

// How far ahead (world units) a direction's goal point lies.
const double kGoalDistance = 1000.0;

double frameTime()
{
    return WGUI::Timer::instance()->getDeltaT();
}

// Unit vector of v; (1, 0) for a zero vector, as WGUI::Vector2d::setR makes it.
WGUI::Vector2d unit(WGUI::Vector2d v)
{
    v.setR(1.0);
    return v;
}

}  // namespace

// Steers by handing goToPos a goal point kGoalDistance ahead along dir, so the entity keeps
// heading that way instead of stopping at a nearby point. dir should be a unit vector, or the goal
// lands nearer or farther. Example: an entity at (10, 20) with dir (0, 1) gets the goal (10,
// 1020). A null entity is ignored.
void steerToward(Entity* e, const WGUI::Vector2d& dir, double speed, double accel)
{
    if (!e)
        return;
    e->goToPos(e->getPos() + dir * kGoalDistance, speed, accel);
}

// --- move direction ---

ControllerMoveDirection::ControllerMoveDirection(WGUI::Window* window, EntityEngine* engine)
    : EntityController(window, engine)
{
    // Priority 0.5 in both phases. The reach is 0 because this kind never searches for other
    // entities.
    setKindDefaults(kControllerMoveDirection, 0.5, 0.0);
}

// These five setters keep only the magnitude. A negative level value therefore acts like its
// positive twin, and each band centre ± variance keeps its low end below its high end.
void ControllerMoveDirection::setDirectionVariance(double v)
{
    directionVariance = std::fabs(v);
}

void ControllerMoveDirection::setDirectionVaryAccel(double v)
{
    directionVaryAccel = std::fabs(v);
}

void ControllerMoveDirection::setSpeed(double v)
{
    speed = std::fabs(v);
}

void ControllerMoveDirection::setSpeedVariance(double v)
{
    speedVariance = std::fabs(v);
}

void ControllerMoveDirection::setSpeedVaryAccel(double v)
{
    speedVaryAccel = std::fabs(v);
}

// Reported every frame, whatever the state, so this kind can always compete.
double ControllerMoveDirection::getPriority()
{
    return getEffectivePriority();
}

void ControllerMoveDirection::doControl()
{
    if (!entity)
        return;
    const double dt = frameTime();
    const WGUI::Vector2d v = entity->getVel();
    const double curSpeed = v.getR();
    const double curDir = v.getTheta();

    // A random walk on the turn rate rather than on the heading. The rate changes by at most
    // directionVaryAccel per second per second, so the heading wanders smoothly.
    directionRate += WGUI::randomDouble(-directionVaryAccel, directionVaryAccel) * dt;
    double newDir = curDir + directionRate * dt;
    // The band edges are wrapped into 0..360 before being compared with angleDifference. Example:
    // direction 10 and variance 30 give lo 340 and hi 40.
    double lo = direction - directionVariance;
    double hi = direction + directionVariance;
    WGUI::set0To360(lo);
    WGUI::set0To360(hi);
    // A heading that leaves the band is put on its nearer edge, and the rate is zeroed so the
    // wander restarts from rest instead of pressing outward. With the band above, a new heading of
    // 50 is 10 from hi and 70 from lo, so it becomes 40.
    if (!WGUI::angleIsBetweenAngles(newDir, direction, directionVariance))
    {
        const double d1 = std::fabs(WGUI::angleDifference(newDir, lo));
        const double d2 = std::fabs(WGUI::angleDifference(newDir, hi));
        newDir = (d2 > d1) ? lo : hi;  // a tie goes to hi
        directionRate = 0;
    }

    // The speed is handled the same way, and the clamps include the edges. With speedVariance 0,
    // one of the two tests always holds, so the speed is pinned to speed every frame.
    speedRate += WGUI::randomDouble(-speedVaryAccel, speedVaryAccel) * dt;
    double newSpeed = curSpeed + speedRate * dt;
    if (newSpeed <= speed - speedVariance)
    {
        newSpeed = speed - speedVariance;
        speedRate = 0;
    }
    else if (newSpeed >= speed + speedVariance)
    {
        newSpeed = speed + speedVariance;
        speedRate = 0;
    }

    // The next heading starts from the entity's actual velocity, so steering, collisions and other
    // controllers all feed back into the wander.
    WGUI::Vector2d dir;
    dir.setPolar(1.0, newDir);
    steerToward(entity, dir, newSpeed, accel);
    EntityController::doControl();
}

// --- path follow ---

ControllerPathFollow::ControllerPathFollow(Path* path, WGUI::Window* window, EntityEngine* engine)
    : EntityController(window, engine), path(path)
{
    // Priority 0 with first priority 0.55 means that, unless the level file says otherwise, the
    // follower only wins while the entity is in its first phase.
    type = kControllerPathFollow;
    priority = 0;
    firstPriority = 0.55;
}

// Both values are set, so a follower built after this starts at the given fraction of the path.
void ControllerPathFollow::setInitPathPos(double p)
{
    initPathPos = p;
    pathPos = p;
}

double ControllerPathFollow::getPriority()
{
    // A non-looping follower gives up the entity once it reaches the path's end. A looping one
    // stays below 1 as long as one frame advances less than a whole path.
    return (pathPos < 1.0) ? getEffectivePriority() : 0.0;
}

void ControllerPathFollow::doControl()
{
    if (!entity)
        return;
    // A path without points has nowhere to put the entity (and no length to advance over).
    if (!path || path->getNumPoints() == 0 || !(path->getLength() > 0))
    {
        EntityController::doControl();
        return;
    }
    const double dt = frameTime();
    // pathPos is a fraction of the path length. Example: speed 50, length 1000 and dt 0.02 advance
    // it by 0.001.
    pathPos += speed / path->getLength() * dt;
    if (loop && pathPos >= 1.0)
        pathPos -= 1.0;
    const WGUI::Vector2d p = path->getPos(pathPos);
    const WGUI::Vector2d d = p - entity->getPos();
    // The velocity is derived from this frame's displacement, so the base animation choice sees
    // the motion. On the first frame alive it is zeroed, because the jump from the spawn point
    // onto the path divided by dt would read as a huge speed.
    entity->setVel(entity->getFirstFrameAlive() ? WGUI::Vector2d(0, 0) : d / dt);
    // Kinds that face their travel point along the displacement. Other kinds keep spinning at
    // their own angular velocity.
    if (entity->getDirectedTravel() || entity->getMatchAngleToVel())
    {
        entity->setAngle(d.getTheta());
    }
    else
    {
        entity->setAngle(entity->getAngle() + dt * entity->getAngularVel());
    }
    // The position is set directly, and physics and collision pushback are switched off for this
    // frame so nothing moves the entity off its path point.
    entity->setPos(p);
    entity->setUpdatePhysicsThisFrame(false);
    entity->setCollisionPosReactionThisFrame(false);
    EntityController::doControl();
}

// --- target-based ---

ControllerTargeting::ControllerTargeting(WGUI::Window* window, EntityEngine* engine)
    : EntityController(window, engine)
{
}

// Runs on the update period. When the search picks a different entity, the entity's own target
// list is changed too: the old target is removed and the new one added.
void ControllerTargeting::updateSelf()
{
    Entity* old = target;
    target = findTarget();
    if (target != old && entity)
    {
        entity->removeTarget(old);
        entity->addTarget(target);
    }
}

double ControllerTargeting::getPriority()
{
    // Without a target this kind reports 0 and lets another controller steer.
    return target ? getEffectivePriority() : 0.0;
}

// Drops the pointer so a deleted entity is never steered toward or away from.
void ControllerTargeting::targetDeleted(Entity* e)
{
    if (target == e)
        target = nullptr;
}

// Points the unit vector to the target, then turns it 180 degrees. Example: a target due 0° makes
// the entity head 180°. Coinciding positions give (1, 0), so the entity heads 180°.
void ControllerTargeting::flee()
{
    if (!entity || !target)
        return;
    WGUI::Vector2d e = unit(target->getPos() - entity->getPos());
    e.setTheta(e.getTheta() + 180.0);
    steerToward(entity, e, speed, accel);
}

ControllerAttack::ControllerAttack(WGUI::Window* window, EntityEngine* engine)
    : ControllerTargeting(window, engine)
{
    // Priority 0.6 and a reach of 300 in both phases.
    setKindDefaults(kControllerAttack, 0.6, 300.0);
}

Entity* ControllerAttack::findTarget()
{
    // Takes the closest entity within the reach of the current phase, passing itself to the
    // engine.
    return engine ? engine->getClosestEntity(this, getEffectiveAffectDistance()) : nullptr;
}

void ControllerAttack::doControl()
{
    // Without an entity or a target only the base animation step runs.
    if (!entity || !target)
    {
        EntityController::doControl();
        return;
    }
    const double dt = frameTime();
    const WGUI::Vector2d toTarget = target->getPos() - entity->getPos();
    steerToward(entity, unit(toTarget), speed, accel);
    // A negative shot means no shot. The timer runs only while there is a target. Once it passes
    // shotPeriod it keeps growing until the facing is within kShotCone of the line to the target,
    // so the shot fires the moment the aim comes round.
    if (shot >= 0)
    {
        shotTime += dt;
        if (shotTime > shotPeriod &&
            std::fabs(WGUI::angleDifference(entity->getAngle(), toTarget.getTheta())) <= kShotCone)
        {
            shotTime = 0;
            shoot();
        }
    }
    EntityController::doControl();
}

void ControllerAttack::shoot()
{
    if (!entity)
        return;
    // The muzzle offset is measured in multiples of the entity's bigger dimension and turned with
    // its facing. Example: shotX 0.5, shotY 0 and bigger dimension 40 give (20, 0), rotated by the
    // entity's angle. A zero offset is left as it is.
    const double b = entity->getBiggerDim();
    WGUI::Vector2d offset(b * shotX, b * shotY);
    if (offset.getR() > 0)
        offset.setTheta(offset.getTheta() + entity->getAngle());
    const WGUI::Vector2d origin = entity->getPos() + offset;
    EntityDef* def = entity->getEntityDef();
    if (def && def->attackSound)
    {
        // The sound plays at the volume and pan the entity reports.
        float volume = 0, pan = 0;
        entity->getVolumePan(volume, pan);
        def->attackSound->play(volume, pan);
    }
    // The play screen fires the shot kind from the muzzle along the facing. The attack animation
    // started next is one the base doControl will not interrupt until it ends.
    if (PlayWindowBase* play = getPlayWindow())
        play->shoot(shot, origin, entity->getAngle());
    if (def && def->attackAnimation && entity->getSprite())
        entity->getSprite()->playAnimation(def->attackAnimation, nullptr);
}

ControllerEvade::ControllerEvade(WGUI::Window* window, EntityEngine* engine)
    : ControllerTargeting(window, engine)
{
    // Priority 0.7 and a reach of 200 in both phases, so evading beats attacking at equal
    // settings.
    setKindDefaults(kControllerEvade, 0.7, 200.0);
}

Entity* ControllerEvade::findTarget()
{
    // The search is the same as the attack's. Only what is done with the target differs.
    return engine ? engine->getClosestEntity(this, getEffectiveAffectDistance()) : nullptr;
}

void ControllerEvade::doControl()
{
    flee();
    EntityController::doControl();
}

ControllerAvoid::ControllerAvoid(WGUI::Window* window, EntityEngine* engine)
    : ControllerTargeting(window, engine)
{
    // Priority 0.8 and a reach of 1.0 in both phases.
    setKindDefaults(kControllerAvoid, 0.8, 1.0);
}

Entity* ControllerAvoid::findTarget()
{
    // The target is whatever intersectFuture returns within the current reach.
    return engine ? engine->intersectFuture(this, getEffectiveAffectDistance()) : nullptr;
}

void ControllerAvoid::doControl()
{
    flee();
    EntityController::doControl();
}

// --- level edges ---

ControllerStayInLevel::ControllerStayInLevel(WGUI::Window* window, EntityEngine* engine)
    : EntityController(window, engine)
{
    // Priority 0.8 and a reach of 100 in both phases.
    setKindDefaults(kControllerStayInLevel, 0.8, 100.0);
}

void ControllerStayInLevel::updateSelf()
{
    GameWindowBase* game = getGameWindow();
    if (!entity || !game)
        return;
    const double x = entity->getPos().getX(), y = entity->getPos().getY();
    const double r = entity->getRadius();
    // The four margins are the gaps between the entity's edge and each level edge, and they go
    // negative outside the level. Example: level left 0, x 50 and r 20 give a left margin of 30,
    // which is under 100, so the push gets +x.
    const double left = (x - r) - game->getLevelLeft();
    const double right = game->getLevelRight() - (x + r);
    const double top = (y - r) - game->getLevelTop();
    const double bottom = game->getLevelBottom() - (y + r);
    const double a = getEffectiveAffectDistance();
    pushDir = WGUI::Vector2d(0, 0);
    // The pushes add up. Near a corner the result is diagonal. When both opposite margins are
    // small, their pushes cancel.
    if (a > left)
        pushDir += WGUI::Vector2d(1, 0);
    if (a > right)
        pushDir += WGUI::Vector2d(-1, 0);
    if (a > top)
        pushDir += WGUI::Vector2d(0, 1);
    if (a > bottom)
        pushDir += WGUI::Vector2d(0, -1);
    // The components are whole numbers, so 0.1 only separates a zero push from any real one. A
    // cancelled push leaves the controller inactive.
    active = pushDir.getR() > 0.1;
}

double ControllerStayInLevel::getPriority()
{
    return active ? getEffectivePriority() : 0.0;
}

void ControllerStayInLevel::doControl()
{
    if (active && entity)
        steerToward(entity, unit(pushDir), speed, accel);
    EntityController::doControl();
}

ControllerLeaveLevel::ControllerLeaveLevel(WGUI::Window* window, EntityEngine* engine)
    : EntityController(window, engine)
{
    // Priority 0.65 and a reach of 100 in both phases.
    setKindDefaults(kControllerLeaveLevel, 0.65, 100.0);
}

void ControllerLeaveLevel::updateSelf()
{
    if (!entity)
        return;
    // Either the area or the age can trigger leaving, and the flag is never cleared.
    if (entity->getActualArea() > leaveSize || entity->getLivedFor() > leaveTime)
        leaving = true;  // one way: it never comes back
    if (leaving)
    {
        // The vector from the centre through the entity points outward. Its length does not matter
        // because doControl takes its unit vector.
        leaveDir = entity->getPos();  // the level centre is the origin
        leaveDir.setR(100.0);
    }
}

double ControllerLeaveLevel::getPriority()
{
    return leaving ? getEffectivePriority() : 0.0;
}

void ControllerLeaveLevel::doControl()
{
    if (leaving && entity)
        steerToward(entity, unit(leaveDir), speed, accel);
    EntityController::doControl();
}

ControllerStationary::ControllerStationary(WGUI::Window* window, EntityEngine* engine)
    : EntityController(window, engine)
{
    // Priority 0.5 in both phases and no reach. Its priority below is constant.
    setKindDefaults(kControllerStationary, 0.5, 0.0);
}

double ControllerStationary::getPriority()
{
    return getEffectivePriority();
}

}  // namespace Game
