// Entity: construction from its definition, what it owns, the frame step, and the bookkeeping
// of targets and deletion. Motion, collisions, growth, effects and drawing have files of their own.
#include "entity.h"

#include <algorithm>
#include <cmath>

#include "entitydef.h"
#include "services/collisionshapes.h"
#include "wgui_angles.h"
#include "wgui_animation.h"
#include "wgui_numbers.h"
#include "wgui_window.h"

namespace Game
{

using WGUI::Vector2d;

Entity::Entity(EntityDef* def, WGUI::Window* w)
{
    init(w);
    entityDef = def;
    if (!def)
        return;
    if (def->imageMap)
    {
        sprite = std::make_unique<WGUI::Sprite>(w);
        sprite->setImageMap(def->imageMap);
        sprite->setCell(def->imageMapCell);
    }
    else if (def->animationDef)
    {
        sprite = std::make_unique<WGUI::Sprite>(w);
        sprite->playAnimation(def->animationDef, nullptr);
    }
    aspectRatio = def->aspectRatio;
    areaCoverage = def->areaCoverage;
    directedTravel = def->directedTravel;
    newtonTravel = def->newtonTravel;
    moveToTurn = def->moveToTurn;
    matchAngleToVel = def->matchAngleToVel;
    turnRadius = def->turnRadius;
    moveToTurnExtra = def->moveToTurnExtra;
    maxAngularVel = def->maxAngularVel;
    smoothTurn = def->smoothTurn;
    reactShape = def->reactShape;
    gooReactionOnly = def->gooReactionOnly;
    if (sprite)
    {
        sprite->setDrawUsingFloat(def->drawFloat);
        sprite->setBlitColour(static_cast<float>(def->r), static_cast<float>(def->g),
                              static_cast<float>(def->b), static_cast<float>(def->a));
    }
    effectR = def->effectR;
    effectG = def->effectG;
    effectB = def->effectB;
    effectA = def->effectA;
    loopChannel = -1;
    firstLoopChannel = -1;
    special = false;
    for (WGUI::Shape* s : def->intersectionShapes)
    {
        switch (s->getType())
        {
        case WGUI::Shape::kCircle:
        {
            auto* c = static_cast<WGUI::Circle*>(s);
            intersectionShapes.push_back(
                std::make_unique<WGUI::Circle>(c->getLocalPos(), c->getLocalRadius()));
            break;
        }
        case WGUI::Shape::kAARect:
        {
            auto* r = static_cast<WGUI::AARect*>(s);
            intersectionShapes.push_back(std::make_unique<WGUI::AARect>(
                r->getLocalPos(), r->getLocalX1(), r->getLocalY1(), r->getLocalX2(), r->getLocalY2()));
            break;
        }
        case WGUI::Shape::kRotRect:
        {
            auto* r = static_cast<WGUI::RotRect*>(s);
            intersectionShapes.push_back(std::make_unique<WGUI::RotRect>(r->getLocalPos(), r->getWidth(),
                                                                         r->getHeight(), r->getLocalAngle()));
            break;
        }
        default: break;
        }
    }
}

Entity::~Entity()
{
    sprite.reset();
    // In the order they were added, as before.
    for (std::unique_ptr<EntityControllerBase>& c : controllers)
        c.reset();
    controllers.clear();
    currentController = nullptr;
    intersectionShapes.clear();
    // Only our own records: the targets may already be gone (level unload deletes in any order).
    targets.clear();
    if (entityDef)
    {
        if (loopChannel >= 0 && entityDef->loopSound)
            entityDef->loopSound->stop(loopChannel);
        if (firstLoopChannel >= 0 && entityDef->firstLoopSound)
            entityDef->firstLoopSound->stop(firstLoopChannel);
    }
}

void Entity::init(WGUI::Window* w)
{
    window = w;
    game = nullptr;
    play = nullptr;
    sprite = nullptr;
    currentController = nullptr;
    entityDef = nullptr;
    pos = Vector2d(0, 0);
    vel = Vector2d(0, 0);
    angle = 0;
    angularVel = 0;
    maxAngularVel = 360;
    smoothTurn = false;
    reactShape = 0;
    slowAnimSpeed = fastAnimSpeed = 0;
    wobbleDown = false;
    absDamage = fracDamage = 0;
    updatePhysicsThisFrame = collisionPosReactionThisFrame = true;
    turningToTarget = false;
    angularAccel = 1;
    targetAngle = 0;
    directedTravel = newtonTravel = moveToTurn = matchAngleToVel = false;
    turnRadius = 1;
    moveToTurnExtra = 0;
    effectR = effectG = effectB = effectA = 1;
    shadowOn = false;
    shadowX = shadowY = 0;
    actualArea = displayArea = 0;
    initialArea = -1;
    swellArea = 0;
    growTimer = 1000;
    aspectRatio = areaCoverage = 1;
    width = height = biggerDim = diameter = radius = 0;
    beingEaten = deleteMe = false;
    eater = nullptr;
    eatenTimer = 0;
    eatenParticlesDone = false;
    eatenOffset = Vector2d(0, 0);
    eatenStartArea = 10;
    emitter = nullptr;
    outOfBoundsFor = 0;
    sinceDamage = 100;
    livedFor = 0;
    firstFrameAlive = true;
    controllerIsFirst = false;
    loopChannel = firstLoopChannel = -1;
    special = false;
    gooReactionOnly = false;
}

void Entity::setSprite(WGUI::Sprite* s)
{
    if (s == sprite.get())
        return;
    // The old sprite goes first, then the new one is stored.
    sprite.reset();
    sprite.reset(s);
}

void Entity::setSprite(std::unique_ptr<WGUI::Sprite> s)
{
    setSprite(s.release());
}

void Entity::setShadow(bool on, int x, int y)
{
    shadowOn = on;
    shadowX = x;
    shadowY = y;
}

void Entity::addController(EntityControllerBase* c)
{
    if (!c)
        return;
    c->setEntity(this);
    controllers.emplace_back(c);
    if (c->isFirst())
    {
        currentController = c;
        controllerIsFirst = true;
    }
}

void Entity::addController(std::unique_ptr<EntityControllerBase> c)
{
    addController(c.release());
}

EntityControllerBase* Entity::getController(int index)
{
    if (index < 0 || index >= static_cast<int>(controllers.size()))
        return nullptr;
    return controllers[static_cast<size_t>(index)].get();
}

void Entity::setActualArea(double a)
{
    actualArea = a;
    if (initialArea < 0)
        initialArea = a;
}

void Entity::setDisplayArea(double a)
{
    displayArea = a;
    // Sizes from the area; a negative area has no size (no square root of a negative).
    const double base = a > 0 ? a / areaCoverage * aspectRatio : 0.0;
    width = std::sqrt(base);
    height = width / aspectRatio;
    biggerDim = std::max(width, height);
    diameter = std::sqrt(width * width + height * height);
    radius = diameter / 2;
    if (sprite)
        sprite->setWidth(width);
}

bool Entity::isGoo(Entity* e)
{
    return e && game && game->getGreyGooEntity() == e;
}

// ---------------------------------------------------------------------------------------------
// The frame step

void Entity::update()
{
    const double step = dt();
    // Motion and the position reaction run this frame unless a controller or a reaction stops them.
    updatePhysicsThisFrame = true;
    collisionPosReactionThisFrame = true;
    // Age: a kind with a life length is marked for deletion once it has lived that long.
    livedFor += step;
    if (entityDef && entityDef->hasLifeLength && livedFor > entityDef->lifeLength && !deleteMe)
        setDeleteMe();
    // Arbitration: every controller updates, the one with the highest positive priority steers.
    if (!beingEaten && !deleteMe)
    {
        const bool wasFirst = controllerIsFirst;
        EntityControllerBase* chosen = nullptr;
        double best = 0;
        // Index loop: a controller may add another to this entity while it updates.
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            EntityControllerBase* c = controllers[i].get();
            c->update(wasFirst);
            const double p = c->getPriority();
            if (p > best)
            {
                best = p;
                chosen = c;
            }
        }
        currentController = chosen;
        controllerIsFirst = chosen ? chosen->isFirst() : false;
    }
    else
    {
        currentController = nullptr;
    }
    if (currentController)
        currentController->doControl();
    // Out of the level's bounds, time since the last damage, growth towards the target area, and
    // the shrinking of an entity being eaten.
    updateOutOfBounds();
    sinceDamage += dt();
    updateGrowth();
    if (beingEaten && !deleteMe)
        updateBeingEaten();
    // The wobble of kinds that sway about their heading.
    if (entityDef && entityDef->wobble)
        updateWobble();
    // Motion: position by velocity, turning, the angle kept in 0..360 and, for kinds that travel
    // where they face, the velocity turned to the angle.
    if (updatePhysicsThisFrame)
    {
        const double d = dt();
        pos += vel * d;
        const bool plainTurn = turningToTarget && !smoothTurn;
        if (turningToTarget)
            updateTurning();
        WGUI::boundDouble(angularVel, -maxAngularVel, maxAngularVel);
        if (!plainTurn)
            angle += d * angularVel;
        WGUI::set0To360(angle);
        if (matchAngleToVel)
        {
            angle = vel.getTheta();
            WGUI::set0To360(angle);
        }
        if (directedTravel && !newtonTravel)
            vel.setTheta(angle);
    }
    // The kind's looping sound follows the entity's place on the screen.
    if (!beingEaten && !deleteMe && entityDef && entityDef->loopSound)
        updateLoopSounds();
    // The picture's animation, then the collision shapes moved to where the entity now is.
    if (sprite)
        sprite->update();
    updateIntersectionShapes();
    firstFrameAlive = false;
}

namespace
{

// Asks for the cache lines of a block of the given size.
inline void prefetchBlock(const void* p, size_t size)
{
    const char* c = static_cast<const char*>(p);
    for (size_t off = 0; off < size; off += 64)
        __builtin_prefetch(c + off);
    __builtin_prefetch(c + size - 1);
}

// How much of a controller and of a collision shape is asked for: the sizes of the largest kinds
// (an attacking controller, a rotated rectangle); a prefetch past a smaller one is harmless.
constexpr size_t kControllerBytes = 208;
constexpr size_t kShapeBytes = 136;

}  // namespace

void Entity::prefetchOwnedBlocks() const
{
    if (!controllers.empty())
        prefetchBlock(controllers.data(), controllers.size() * sizeof(controllers[0]));
    if (sprite)
        prefetchBlock(sprite.get(), sizeof(WGUI::Sprite));
    if (!intersectionShapes.empty())
        __builtin_prefetch(&intersectionShapes.front());
}

void Entity::prefetchOwnedParts() const
{
    for (const std::unique_ptr<EntityControllerBase>& c : controllers)
        prefetchBlock(c.get(), kControllerBytes);
    if (sprite && sprite->getAnimation())
        prefetchBlock(sprite->getAnimation(), sizeof(WGUI::Animation));
    for (const std::unique_ptr<WGUI::Shape>& s : intersectionShapes)
        prefetchBlock(s.get(), kShapeBytes);
}

// ---------------------------------------------------------------------------------------------
// Targets and deletion

void Entity::setDeleteMe()
{
    if (eater)
    {
        eater->removeEatee(this);
        eater = nullptr;
    }
    if (emitter)
    {
        EntityEmitterBase* em = emitter;
        emitter = nullptr;  // told once, even if marked twice
        em->emittedEntityDeleted();
    }
    for (Entity* e : eatees)
        e->eater = nullptr;
    eatees.clear();
    while (!targets.empty())
    {
        std::unique_ptr<EntityCount> t = std::move(targets.back());
        targets.pop_back();
        t->entity->targetedBy.remove(this);
    }
    // Each round drops the back entry first, so a record missing on the other side cannot keep
    // the loop going.
    while (!targetedBy.empty())
    {
        Entity* t = targetedBy.back();
        targetedBy.pop_back();
        t->targetDeleted(this);
    }
    deleteMe = true;
}

void Entity::addTarget(Entity* t)
{
    if (!t)
        return;
    for (const std::unique_ptr<EntityCount>& c : targets)
    {
        if (c->entity == t)
        {
            ++c->count;
            return;
        }
    }
    targets.push_back(std::make_unique<EntityCount>(EntityCount{t, 1}));
    t->targetedBy.push_back(this);
}

void Entity::removeTarget(Entity* t)
{
    if (!t)
        return;
    for (auto it = targets.begin(); it != targets.end(); ++it)
    {
        if ((*it)->entity != t)
            continue;
        if (--(*it)->count <= 0)
        {
            targets.erase(it);
            auto back = std::find(t->targetedBy.begin(), t->targetedBy.end(), this);
            if (back != t->targetedBy.end())
                t->targetedBy.erase(back);
        }
        return;
    }
}

void Entity::targetDeleted(Entity* t)
{
    if (!t)
        return;
    for (auto it = targets.begin(); it != targets.end(); ++it)
    {
        if ((*it)->entity == t)
        {
            targets.erase(it);
            break;
        }
    }
    auto back = std::find(t->targetedBy.begin(), t->targetedBy.end(), this);
    if (back != t->targetedBy.end())
        t->targetedBy.erase(back);
    for (size_t i = 0; i < controllers.size(); ++i)
        controllers[i]->targetDeleted(t);
}

}  // namespace Game
