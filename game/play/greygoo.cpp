// GreyGoo: the player's goo, its face, tint, helper arrow, soft bounds and the looks of the cheats.
#include "greygoo.h"

#include <cmath>
#include <memory>

#include "controllergreygoo.h"
#include "entitydef.h"
#include "entityengine.h"
#include "services/cheats.h"
#include "services/particles.h"
#include "services/soundeffects.h"
#include "specialentities.h"
#include "wgui_animation.h"
#include "wgui_colour.h"
#include "wgui_imagemap.h"
#include "wgui_random.h"
#include "wgui_timer.h"
#include "wgui_window.h"

namespace Game
{

namespace
{

const double kEyeSpacing = 0.232;
const double kEyeSpacingWide = 0.4;
const double kEyeShift = 0.002;  // both eyes sit a little left of centre
const double kEyeY = 0.02;       // and a little below it
const double kEyeSize = 0.27;
const double kEyeSizeSmall = 0.15;
const double kEyeSizeBig = 0.5;
const double kPupilSizeBig = 0.2;
const double kPupilOfEye = 0.4;
// Each new wander target lies up to 200 units from the goo on each axis.
const double kWanderReach = 200.0;
// These two values are passed to boundR as the limits for the pupils' look-point speed. The 0.25 s
// lag sets the unbounded speed at the remaining gap divided by 0.25.
const double kPupilMinSpeed = 1000.0;
const double kPupilMaxSpeed = 50000.0;
const double kPupilLag = 0.25;
// Without any recent meal, the goo is this grey in red, green and blue.
const double kBaseGrey = 0.7;
// A meal's tint weight rises over the first 0.15 s and stays full until 1.5 s. It then falls
// linearly until 2.5 s, when the meal is dropped from the list.
const double kColourFadeIn = 0.15;
const double kColourHold = 1.5;
const double kColourLife = 2.5;
// Both of these amounts are multiples of the goo's own area. A goo of area 100 calls for a yum-yum
// above 150 eaten, and its tally drains at 55 per second.
const double kYumYumFactor = 1.5;  // meals above this many goo areas call for a yum-yum
const double kYumYumPeriod = 10.0;
const double kYumYumDecay = 0.55;  // goo areas per second
// The arrow's fade moves at 6 per second, so a full fade in or out takes about 1/6 s.
const double kArrowFadeRate = 6.0;
const double kArrowReach = 300.0;
// Each frame, the soft pull takes back the share 100 * dt / width of the overhang. A 50-wide goo
// at 1/60 s recovers about 3.3% per frame.
const double kSoftPull = 100.0;

// This is the length of the current frame, shared by every timer in the goo.
double frameTime()
{
    return WGUI::Timer::instance()->getDeltaT();
}

// Clamps v into [lo, hi]; it expects lo <= hi.
double bounded(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Returns -1, 0 or 1. The pupil step uses it to see whether it passed its target.
int sign(double v)
{
    return (v > 0) - (v < 0);
}

const char* const kBlinkAnimation = "eyeblink";

// With no map name, the sprite gets no image map. The lids are made this way, and they only show
// what the blink animation puts on them.
std::unique_ptr<WGUI::Sprite> makeSprite(WGUI::Window* window, const char* mapName)
{
    auto s = std::make_unique<WGUI::Sprite>(window);
    if (mapName)
    {
        s->setImageMap(WGUI::ImageMaps::get(mapName));
        s->setCell(0);
    }
    return s;
}

// The lookup can yield null, and every caller checks the result before use.
SoundEffect* effect(const char* name)
{
    return SoundEffectSystem::instance()->getSoundEffect(name);
}

// Turns v by the angle (degrees), keeping its length.
WGUI::Vector2d turned(WGUI::Vector2d v, double angle)
{
    if (v.getR() > 0)
        v.setTheta(v.getTheta() + angle);
    return v;
}

}  // namespace

// The first blink comes after a random 0.5 to 3 s.
GreyGoo::GreyGoo(EntityDef* def, WGUI::Window* window) : Entity(def, window)
{
    angularVel = 0;
    leftEye = makeSprite(window, "eyeball");
    rightEye = makeSprite(window, "eyeball");
    leftPupil = makeSprite(window, "pupil");
    rightPupil = makeSprite(window, "pupil");
    leftBlink = makeSprite(window, nullptr);
    rightBlink = makeSprite(window, nullptr);
    blinkAnimation = WGUI::AnimationDefs::get(kBlinkAnimation);
    reticle = makeSprite(window, "reticle");
    blinkInterval = WGUI::randomDouble(0.5, 3.0);
    puffSound = effect("puff");
    yumYumSound = effect("yumyum");
    // The raw pointer is taken before the move, because afterwards the unique_ptr is empty. The
    // entity owns the controller from here on.
    auto controller = std::make_unique<ControllerGreyGoo>(window, nullptr);
    playerController = controller.get();
    addController(std::move(controller));
}

GreyGoo::~GreyGoo()
{
    // Only this goo's own reference goes: a goo of the next level may already stand there.
    if (play && (!game || game->getGreyGooEntity() == this))
        play->setGreyGoo(nullptr);
}

// Without a play window there is no engine, and the arrow search returns null.
EntityEngine* GreyGoo::entityEngine() const
{
    return play ? play->getEntityEngine() : nullptr;
}

// While the level-complete sound plays, the goo's damage and yum-yum sounds stay silent.
bool GreyGoo::levelCompletePlaying() const
{
    SoundEffect* complete = effect("levelcomplete");
    return complete && complete->isPlaying();
}

void GreyGoo::stopDamageSound()
{
    if (entityDef && entityDef->damageSound)
        entityDef->damageSound->stopAllSamples();
}

// --- sounds, colours, particles ---

void GreyGoo::emitNonGooEatenParticles()
{
    // Without a particle engine, no burst is emitted.
    ParticleEngine* particles = game ? game->getParticleEngine() : nullptr;
    if (!particles)
        return;
    // Speed and size scale with the goo's side length. Area 400 gives a = 20, speeds of 30 to 100
    // and size 50. A non-positive area gives a still burst of size 0.
    const double a = std::sqrt(actualArea > 0 ? actualArea : 0);
    for (int i = 0; i < 20; ++i)
    {
        // When the pool is empty, the particle is skipped, so a burst can have fewer than 20
        // particles.
        Particle* p = particles->popInactive();
        if (!p)
            continue;
        p->cell = 3;
        p->position = pos;
        WGUI::Vector2d v;
        v.setPolar(WGUI::randomDouble(1.5 * a, 5 * a), WGUI::randomDouble(0, 360));
        p->velocity = v;
        p->angle = static_cast<float>(WGUI::randomDouble(0, 360));
        p->red = static_cast<float>(colour[0]);
        p->green = static_cast<float>(colour[1]);
        p->blue = static_cast<float>(colour[2]);
        p->alpha = static_cast<float>(colour[3]);
        p->size = static_cast<float>(2.5 * a);
        p->lifetime = 1.0f;
        particles->pushActive(p);
    }
}

// Damage particles take the goo's current tint, including any meal or rainbow colour.
void GreyGoo::getDamageParticleColour(float& r, float& g, float& b, float& a)
{
    r = static_cast<float>(colour[0]);
    g = static_cast<float>(colour[1]);
    b = static_cast<float>(colour[2]);
    a = static_cast<float>(colour[3]);
}

// The goo's sounds are never scaled by its size.
float GreyGoo::getSoundSizeMultiplier()
{
    return 1.0f;
}

void GreyGoo::playDamageSound()
{
    if (levelCompletePlaying())
        return;
    // The yum-yum is cut so it does not play over the damage sound.
    Entity::playDamageSound();
    if (yumYumSound)
        yumYumSound->stopAllSamples();
}

void GreyGoo::playEatenSound()
{
    Entity::playEatenSound();
    if (yumYumSound)
        yumYumSound->stopAllSamples();
}

// The body sprite is drawn in the current tint. The sprite may be absent, and then nothing is set.
void GreyGoo::setNormalBlitColour()
{
    if (sprite)
        sprite->setBlitColour(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                              static_cast<float>(colour[2]), static_cast<float>(colour[3]));
}

// --- reactions ---

void GreyGoo::collisionReaction(Entity* other)
{
    // With the go-through-walls cheat, only eating collisions react. Any other contact is ignored,
    // so the goo passes through.
    if (Cheats::instance()->getGoThroughWalls() && getCollisionEffect(other) != kEffectEat)
        return;
    Entity::collisionReaction(other);
    // Pushed out of another entity, the goo may land past an edge: there too it stays within the
    // level, so it is never counted as outside.
    if (holdCentreInLevel())
        updateIntersectionShapes();
}

void GreyGoo::eatEntity(Entity* eatee)
{
    // The base refuses these meals; the goo's own bookkeeping must not run for them either
    // (no tally, no tint, no sound for a meal that never happens).
    if (!eatee || eatee == this || beingEaten || deleteMe || eatee->getBeingEaten() || eatee->getDeleteMe())
        return;
    EatenColour c;
    c.r = eatee->getEffectR();
    c.g = eatee->getEffectG();
    c.b = eatee->getEffectB();
    // A goo without a positive area gets a tint of full strength rather than a division by 0.
    c.strength = (actualArea > 0) ? 3.0 * eatee->getActualArea() / actualArea : 1.0;
    c.age = 0;
    eatenColours.push_back(c);
    if (puffSound)
    {
        float volume = 0, pan = 0;
        eatee->getVolumePan(volume, pan);
        puffSound->play(volume, pan);
    }
    // The tally of eaten area decides when a yum-yum plays (updateYumYum).
    yumYumAmount += eatee->getActualArea();
    if (play)
        play->gooAteEntity(eatee);
    // The meal is no prey any more.
    arrowSearch.valid = false;
    // The eaten target's arrow is dropped at once with fade 0, so the next frame starts afresh on
    // new prey.
    if (eatee == arrowTarget)
    {
        arrowTarget = nullptr;
        arrowFadeIn = false;
        arrowFadeOut = false;
        arrowFade = 0;
    }
    // The base runs last: the steps above read the meal's area and colours first.
    Entity::eatEntity(eatee);
}

void GreyGoo::takeDamage(Entity* attacker)
{
    // With the invincible cheat, no damage is taken at all.
    if (Cheats::instance()->getInvinsible())
        return;
    Entity::takeDamage(attacker);
}

// --- frame ---

void GreyGoo::limitToLevelSoft()
{
    if (!game)
        return;
    // The target (tx, ty) is the nearest position where the whole box fits inside the level. An
    // outward speed at an edge is scaled by 3 * dt, which is 0.05 at 60 frames per second.
    const double dt = frameTime();
    const double w = width, h = height;
    WGUI::Vector2d v = vel;
    double tx = pos.getX(), ty = pos.getY();
    if (tx - w / 2 < game->getLevelLeft())
    {
        tx = game->getLevelLeft() + w / 2;
        if (v.getX() < 0)
            v.setX(v.getX() * 3 * dt);
    }
    if (tx + w / 2 > game->getLevelRight())
    {
        tx = game->getLevelRight() - w / 2;
        if (v.getX() > 0)
            v.setX(v.getX() * 3 * dt);
    }
    if (ty - h / 2 < game->getLevelTop())
    {
        ty = game->getLevelTop() + h / 2;
        if (v.getY() < 0)
            v.setY(v.getY() * 3 * dt);
    }
    if (ty + h / 2 > game->getLevelBottom())
    {
        ty = game->getLevelBottom() - h / 2;
        if (v.getY() > 0)
            v.setY(v.getY() * 3 * dt);
    }
    vel = v;
    // The pull is a fraction of the way back per frame; it never carries past the target
    // (which only tiny goos at long frames would otherwise do, and diverge).
    double nx = pos.getX(), ny = pos.getY();
    // The size test keeps a zero width or height from dividing by zero.
    if (tx != nx && w > 0)
        nx -= (nx - tx) * bounded(kSoftPull * dt / w, 0, 1);
    if (ty != ny && h > 0)
        ny -= (ny - ty) * bounded(kSoftPull * dt / h, 0, 1);
    if (nx != pos.getX() || ny != pos.getY())
        setPos(WGUI::Vector2d(nx, ny));
    // The pull takes back a share of the overhang each frame, but a held key or the mouse pushes
    // the goo out again before it, by a step that grows with the frame time: at long frames the
    // two balance with the goo wholly outside, where it would be lost after a second. So its
    // centre stops at the edge, at any frame time and under any thrust.
    holdCentreInLevel();
}

bool GreyGoo::holdCentreInLevel()
{
    if (!game)
        return false;
    // This works on the centre only: the box may stick out, but the centre stays within the edges.
    double x = pos.getX(), y = pos.getY();
    double vx = vel.getX(), vy = vel.getY();
    // Held at an edge, the goo keeps no speed outwards that would carry it on once let go.
    auto hold = [](double& at, double& speed, double low, double high)
    {
        if (at < low)
        {
            at = low;
            if (speed < 0)
                speed = 0;
        }
        else if (at > high)
        {
            at = high;
            if (speed > 0)
                speed = 0;
        }
    };
    hold(x, vx, game->getLevelLeft(), game->getLevelRight());
    hold(y, vy, game->getLevelTop(), game->getLevelBottom());
    // An unmoved goo keeps its speed and gets no setPos.
    if (x == pos.getX() && y == pos.getY())
        return false;
    setPos(WGUI::Vector2d(x, y));
    setVel(WGUI::Vector2d(vx, vy));
    return true;
}

void GreyGoo::update()
{
    const double dt = frameTime();
    // The base moves the goo first, then the bounds clamp it. Only after that is the clamped
    // position published to the play window.
    Entity::update();
    limitToLevelSoft();
    if (play)
        play->setGooPos(pos);

    leftEye->update();
    rightEye->update();
    leftPupil->update();
    rightPupil->update();
    leftBlink->update();
    rightBlink->update();

    // Every 0.5 to 2.5 s, the eyes get a new point to wander to.
    wanderTimer += dt;
    if (wanderTimer > wanderInterval)
    {
        wanderTarget = pos + WGUI::Vector2d(WGUI::randomDouble(-kWanderReach, kWanderReach),
                                            WGUI::randomDouble(-kWanderReach, kWanderReach));
        wanderTimer = 0;
        wanderInterval = WGUI::randomDouble(0.5, 2.5);
    }

    // The look point moves at the gap divided by the lag, bounded by boundR.
    WGUI::Vector2d d = (lookTarget - lookPos) / kPupilLag;
    d.boundR(kPupilMinSpeed, kPupilMaxSpeed);
    lookPos += d * dt;
    const WGUI::Vector2d rest = lookTarget - lookPos;
    // A step that passes the target on an axis snaps to it. Example: gap 10, dt 1/60 and a step of
    // 1000/60 ≈ 16.7 leaves -6.7 against a positive step, so lookPos.x becomes the target.
    if (sign(d.getX()) * sign(rest.getX()) < 0)
        lookPos.setX(lookTarget.getX());
    if (sign(d.getY()) * sign(rest.getY()) < 0)
        lookPos.setY(lookTarget.getY());

    blinkTimer += dt;
    if (blinkTimer > blinkInterval)
    {
        if (blinkAnimation)
        {
            leftBlink->playAnimation(blinkAnimation, nullptr);
            rightBlink->playAnimation(blinkAnimation, nullptr);
        }
        blinkTimer = 0;
        blinkInterval = getRandomBlinkInterval();
    }
    // A finished blink animation is taken off its lid, so the lid does not keep it.
    for (WGUI::Sprite* lid : {leftBlink.get(), rightBlink.get()})
        if (lid->getAnimation() && lid->getAnimation()->isDone())
            lid->removeCurrentAnimation();

    // Updated before the tint, so a yum-yum sees this frame's decayed tally.
    updateYumYum();

    // The tint is the strength- and weight-averaged meal colour, blended over the grey by the
    // total strength capped at 1. Example: one red meal of strength 0.5 at full weight gives red
    // 0.5*0.7 + 0.5*1 = 0.85 and green 0.35.
    double sum = 0, r = 0, g = 0, b = 0;
    for (auto it = eatenColours.begin(); it != eatenColours.end();)
    {
        EatenColour* c = &*it;
        c->age += dt;
        if (c->age > kColourLife)
        {
            it = eatenColours.erase(it);
            continue;
        }
        double w;
        if (c->age < kColourFadeIn)
            w = c->age / kColourFadeIn;
        else if (c->age < kColourHold)
            w = 1;
        else if (c->age < kColourLife)
            w = 1 - (c->age - kColourHold);
        else
            w = 0;
        w = bounded(w, 0, 1);
        sum += c->strength * w;
        r += w * c->r * c->strength;
        g += w * c->g * c->strength;
        b += w * c->b * c->strength;
        ++it;
    }
    colour[0] = colour[1] = colour[2] = kBaseGrey;
    if (sum > 0)
    {
        const double ar = r / sum, ag = g / sum, ab = b / sum;
        const double s = bounded(sum, 0, 1);
        colour[0] = (1 - s) * kBaseGrey + s * ar;
        colour[1] = (1 - s) * kBaseGrey + s * ag;
        colour[2] = (1 - s) * kBaseGrey + s * ab;
    }
    colour[3] = 1.0;

    // The rainbow cheat overrides the tint: the hue goes round once per second, at full saturation
    // and value, while alpha stays 1.
    if (Cheats::instance()->getRainbowColor())
    {
        rainbowHue += dt;
        if (rainbowHue > 1)
            rainbowHue -= 1;
        WGUI::HSVToRGB(rainbowHue, 1, 1, colour[0], colour[1], colour[2]);
    }
}

// Above 1.5 goo areas eaten, a yum-yum plays if 10 s have passed, and the tally and timer reset.
// Otherwise the tally is held at the threshold so it cannot build up. The timer starts at 1000, so
// the first big meal plays at once.
void GreyGoo::updateYumYum()
{
    const double dt = frameTime();
    yumYumTimer += dt;
    if (yumYumAmount > kYumYumFactor * actualArea && !beingEaten && !deleteMe)
    {
        if (yumYumTimer > kYumYumPeriod)
        {
            yumYumTimer = 0;
            yumYumAmount = 0;
            if (!levelCompletePlaying())
            {
                if (yumYumSound)
                {
                    float volume = 0, pan = 0;
                    getVolumePan(volume, pan);
                    yumYumSound->play(volume, pan);
                }
                stopDamageSound();
            }
        }
        else
        {
            yumYumAmount = kYumYumFactor * actualArea;
        }
    }
    // The drain is applied every frame, so a clamped tally falls back below the threshold unless
    // eating continues.
    yumYumAmount -= kYumYumDecay * actualArea * dt;
    if (yumYumAmount < 0)
        yumYumAmount = 0;
}

// Example: width 100 and a target 300 to the right gives 300/150 = 2, which is capped to length 1.
WGUI::Vector2d GreyGoo::getPupilPos(WGUI::Vector2d eyePos)
{
    WGUI::Vector2d q = (lookPos - eyePos) / (width + 50);
    if (q.getR() > 1)
        q.setR(1);
    return q;
}

double GreyGoo::getRandomBlinkInterval()
{
    return WGUI::randomDouble(0.5, 3.0);
}

// --- helper arrow ---

Entity* GreyGoo::findArrowPrey(EntityEngine* engine)
{
    // Without an engine or a current controller, no prey is sought. The cached answer is reused
    // while nothing it depends on has changed.
    if (!engine || !currentController)
        return nullptr;
    ArrowSearch& last = arrowSearch;
    if (last.valid && last.engine == engine && last.changeCount == engine->getChangeCount() &&
        last.controller == currentController && last.x == pos.getX() && last.y == pos.getY() &&
        last.radius == radius && last.area == actualArea)
        return last.found;
    // The search looks within the goo's radius plus 300, with the area bounds 0.5 and 1 times the
    // goo's area.
    last.found = engine->getClosestEntityWithArea(currentController, radius + kArrowReach, 0.5 * actualArea,
                                                  actualArea);
    last.valid = true;
    last.engine = engine;
    last.changeCount = engine->getChangeCount();
    last.controller = currentController;
    last.x = pos.getX();
    last.y = pos.getY();
    last.radius = radius;
    last.area = actualArea;
    return last.found;
}

void GreyGoo::updateHelperArrows()
{
    const double dt = frameTime();
    Entity* c = findArrowPrey(entityEngine());
    auto startFadeIn = [this]
    {
        arrowFadeIn = true;
        arrowFadeOut = false;
    };
    auto startFadeOut = [this]
    {
        arrowFadeOut = true;
        arrowFadeIn = false;
    };
    // With no target yet, the found prey is adopted and fades in.
    if (!arrowTarget && c)
    {
        arrowTarget = c;
        startFadeIn();
    }
    else if (arrowFadeOut)
    {
        if (c == arrowTarget)
            startFadeIn();
    }
    else if (arrowFadeIn)
    {
        if (c != arrowTarget)
            startFadeOut();
    }
    else if (arrowTarget && c == arrowTarget)
    {
        startFadeIn();
    }
    else
    {
        startFadeOut();
    }

    // Live values are copied only from the current prey. Otherwise the snapshot drifts on its last
    // speed, and the old target pointer is never read.
    if (c && c == arrowTarget)
    {
        arrow.pos = c->getPos();
        arrow.area = c->getActualArea();
        arrow.radius = c->getRadius();
        arrow.r = c->getEffectR();
        arrow.g = c->getEffectG();
        arrow.b = c->getEffectB();
        arrow.a = c->getEffectA();
        arrow.width = c->getWidth();
        arrow.height = c->getHeight();
        arrow.angle = c->getAngle();
        arrow.vel = c->getVel();
        arrow.angularVel = c->getAngularVel();
    }
    else
    {
        arrow.pos += arrow.vel * dt;
        arrow.angle += arrow.angularVel * dt;
    }

    if (arrowFadeIn)
    {
        arrowFade += kArrowFadeRate * dt;
        if (arrowFade >= 1)
        {
            arrowFade = 1;
            arrowFadeIn = false;
        }
    }
    else if (arrowFadeOut)
    {
        arrowFade -= kArrowFadeRate * dt;
        if (arrowFade <= 0)
        {
            arrowFade = 0;
            arrowFadeOut = false;
            if (c)
            {
                arrowTarget = c;
                arrowFadeIn = true;
            }
        }
    }

    // The eyes follow the prey when there is one; otherwise they follow the wander point.
    lookTarget = c ? c->getPos() : wanderTarget;
}

// The arrow updates from the draw pass, and only when a controller steers the goo.
void GreyGoo::drawHelperArrows()
{
    if (!currentController)
        return;
    updateHelperArrows();
    if (!arrowTarget)
        return;
    const WGUI::Vector2d d = arrow.pos - pos;
    const double theta = d.getTheta();
    const double len = d.getR();
    const double gooRoot = std::sqrt(actualArea > 0 ? actualArea : 0);
    const double ratio = gooRoot > 0 ? std::sqrt(arrow.area > 0 ? arrow.area : 0) / gooRoot : 0;
    // Arrow size runs from 13 to 32 as the side ratio goes from 0.4 to 1. Example: goo area 400
    // (root 20) and prey area 256 (root 16) give ratio 0.8, k ≈ 0.667 and s ≈ 25.7.
    const double k = bounded(ratio - 0.4, 0, 1) / 0.6;
    const double s = 13 + 19 * k;
    const double rho = 0.75 * radius;
    WGUI::Vector2d centre;
    centre.setPolar(s / 2 + rho, theta);
    centre += pos;
    // The arrow fades as the prey gets close. It is fully opaque once the prey centre lies two
    // arrow sizes beyond 0.75 of the goo's radius.
    arrowDistanceAlpha = bounded((len - rho) / (2 * s), 0, 1);
    const double alpha = arrowDistanceAlpha * arrowFade;
    WGUI::ImageMap* map = WGUI::ImageMaps::get(arrowMapName);
    if (map)
    {
        map->setCell(0);
        const int cw = map->getCellWidth();
        const int ch = map->getCellHeight();
        if (cw > 0)
        {
            map->setBlitColour(static_cast<float>(arrow.r), static_cast<float>(arrow.g),
                               static_cast<float>(arrow.b), static_cast<float>(arrow.a));
            const int x = static_cast<int>(window->spriteToScreenX(centre.getX())) - cw / 2;
            const int y = static_cast<int>(window->spriteToScreenY(centre.getY())) - ch / 2;
            // The cell is scaled by s / cell width, so the drawn arrow is s units long.
            map->blitAlphaRectFxMip(x, y, static_cast<float>(theta), static_cast<float>(s / cw),
                                    static_cast<float>(alpha), false, false);
        }
    }
    drawReticle(alpha);
}

void GreyGoo::drawReticle(double alpha)
{
    reticle->setBlitColour(static_cast<float>(arrow.r), static_cast<float>(arrow.g),
                           static_cast<float>(arrow.b), static_cast<float>(arrow.a * alpha));
    reticle->setShadow(false, 0, 0);
    reticle->setDrawUsingFloat(true);
    // Reticle width grows with prey radius and is clamped to 12..16. Radius 15 gives 12; radius 50
    // gives 70/70*4 + 12 = 16.
    reticle->setWidth(bounded((2 * arrow.radius - 30) / 70 * 4 + 12, 12, 16));
    const double w = arrow.width, h = arrow.height, a = arrow.angle;
    const struct
    {
        double x, y, angle;
    } corners[4] = {
        {-w / 2, -h / 2, a}, {w / 2, -h / 2, a + 270}, {w / 2, h / 2, a + 180}, {-w / 2, h / 2, a + 90}};
    for (const auto& c : corners)
    {
        reticle->setPos(arrow.pos + turned(WGUI::Vector2d(c.x, c.y), a));
        reticle->setAngle(c.angle);
        reticle->draw();
    }
}

// --- drawing ---

GreyGoo::EyeLayout GreyGoo::getEyeLayout()
{
    // Big eyes widen the spacing and override small eyes, and they fix the pupil at 0.2. Small
    // eyes are 0.15 wide with pupils of 0.06. Cyclops puts both eyes at one point.
    Cheats* cheats = Cheats::instance();
    EyeLayout l;
    const double spacing = (cheats->getWideEyes() || cheats->getBigEyes()) ? kEyeSpacingWide : kEyeSpacing;
    if (cheats->getCyclops())
    {
        l.leftX = l.rightX = -kEyeShift;
    }
    else
    {
        l.leftX = -spacing / 2 - kEyeShift;
        l.rightX = spacing / 2 - kEyeShift;
    }
    l.y = kEyeY;
    l.eyeSize = cheats->getSmallEyes() ? kEyeSizeSmall : kEyeSize;
    if (cheats->getBigEyes())
    {
        l.eyeSize = kEyeSizeBig;
        l.pupilSize = kPupilSizeBig;
    }
    else
    {
        l.pupilSize = kPupilOfEye * l.eyeSize;
    }
    return l;
}

// Drawn in layers: body, eyes, pupils, then lids in the body's tint over them, and the helper
// arrow last.
void GreyGoo::draw()
{
    Entity::draw();
    const EyeLayout l = getEyeLayout();
    const double xs[2] = {l.leftX, l.rightX};
    WGUI::Vector2d centres[2];
    for (int i = 0; i < 2; ++i)
        centres[i] = pos + WGUI::Vector2d(width * xs[i], height * l.y);

    WGUI::Sprite* eyes[2] = {leftEye.get(), rightEye.get()};
    for (int i = 0; i < 2; ++i)
    {
        eyes[i]->setWidth(l.eyeSize * width);
        eyes[i]->setPos(centres[i]);
        eyes[i]->draw();
    }
    WGUI::Sprite* pupils[2] = {leftPupil.get(), rightPupil.get()};
    const double pi = l.pupilSize;
    for (int i = 0; i < 2; ++i)
    {
        const WGUI::Vector2d q = getPupilPos(centres[i]);
        // The pupil offset is mapped from [-1, 1] to [0, 1], so the pupil moves up to half its own
        // width either side of the eye centre.
        const double ux = (q.getX() + 1) / 2, uy = (q.getY() + 1) / 2;
        pupils[i]->setWidth(pi * width);
        pupils[i]->setPos(
            pos + WGUI::Vector2d(width * (xs[i] - pi / 2 + pi * ux), width * (l.y - pi / 2 + pi * uy)));
        pupils[i]->draw();
    }
    WGUI::Sprite* lids[2] = {leftBlink.get(), rightBlink.get()};
    for (int i = 0; i < 2; ++i)
    {
        lids[i]->setBlitColour(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                               static_cast<float>(colour[2]), static_cast<float>(colour[3]));
        lids[i]->setWidth(l.eyeSize * width);
        lids[i]->setPos(centres[i]);
        lids[i]->draw();
    }
    drawHelperArrows();
}

}  // namespace Game
