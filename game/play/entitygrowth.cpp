// Entity growth and feeding: eating and being eaten, and the eased growth of the shown size.
#include "entity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "entitydef.h"
#include "services/cheats.h"
#include "wgui_numbers.h"

namespace Game
{

using WGUI::Vector2d;

void Entity::eatEntity(Entity* eatee)
{
    // Refused for null or itself, when either side is already being eaten or marked for deletion,
    // and, under the invincibility cheat, when the eatee is the goo.
    if (!eatee || eatee == this)
        return;
    if (beingEaten || deleteMe || eatee->getBeingEaten() || eatee->getDeleteMe())
        return;
    if (Cheats::instance()->getInvinsible() && isGoo(eatee))
        return;
    eatee->setBeingEaten(this);
    eatees.push_back(eatee);
    // Actual area grows by the growth rate times the eatee's area; swellArea, only ever raised,
    // overshoots by half the eatee's area. Area 100 eating 40 at rate 0.5: actual 120, swell 140.
    if (entityDef && entityDef->growEat)
    {
        const double rate = game ? game->getGrowthRate() : 0.0;
        setActualArea(actualArea + rate * eatee->getActualArea());
        const double s = actualArea + 0.5 * eatee->getActualArea();
        if (s > swellArea)
            swellArea = s;
    }
    // Restarts the 1.15 swell window that updateGrowth measures.
    growTimer = 0;
}

void Entity::setBeingEaten(Entity* e)
{
    eater = e;
    beingEaten = true;
    eatenTimer = 0;
    // The offset from the eater and the area shown at this moment are what updateBeingEaten
    // shrinks towards the eater's centre.
    eatenOffset = e ? pos - e->getPos() : Vector2d(0, 0);
    eatenStartArea = getDisplayArea();
    playEatenSound();
    if (entityDef && firstLoopChannel >= 0 && entityDef->firstLoopSound)
    {
        const int slot = firstLoopChannel;
        firstLoopChannel = -1;
        entityDef->firstLoopSound->stop(slot);
    }
    if (entityDef && loopChannel >= 0 && entityDef->loopSound)
    {
        const int slot = loopChannel;
        loopChannel = -1;
        entityDef->loopSound->stop(slot);
    }
}

void Entity::removeEatee(Entity* e)
{
    eatees.remove(e);
}

void Entity::updateGrowth()
{
    const double d0 = dt();
    growTimer += d0;
    double target;
    if (growTimer >= 1.15)
    {
        swellArea = actualArea;
        target = actualArea;
    }
    else
    {
        target = swellArea;
    }
    double d = displayArea;
    if (d < target)
    {
        // The step is d0 × 2 × target, a rise of twice the target per second; passing the target
        // ends the swell, so the following frames settle to the actual area. Target 140 from 100
        // at d0 0.02: 105.6.
        double n = d + d0 * (2 * (target - d) + 2 * d);
        if (n > target)
        {
            growTimer = 1000;
            swellArea = actualArea;
        }
        WGUI::boundDouble(n, 0, target);
        setDisplayArea(n);
        d = displayArea;
    }
    if (d > target)
    {
        // Shrinks by d0 × (4d − 2 × target) each step, never below the target.
        double n = d - d0 * (2 * (d - target) + 2 * d);
        WGUI::boundDouble(n, target, DBL_MAX);
        setDisplayArea(n);
    }
}

void Entity::updateBeingEaten()
{
    eatenTimer += dt();
    // The scale falls linearly from 1 to 0.0001 over half a second, never reaching zero; particles
    // come once at 0.15 s, deletion at 0.5 s.
    double f = 2 * eatenTimer;
    WGUI::boundDouble(f, 0.0001, 0.9999);
    const double s = 1 - f;
    setActualArea(s * eatenStartArea);
    setDisplayArea(s * eatenStartArea);
    if (eater)
        pos = eater->getPos() + eatenOffset * s;
    if (f > 0.3 && !eatenParticlesDone)
    {
        eatenParticlesDone = true;
        if (eater && isGoo(eater))
            emitEatenByGooParticles();
        else
            emitNonGooEatenParticles();
    }
    if (eatenTimer >= 0.5)
        setDeleteMe();
}

}  // namespace Game
