// Entity effects and sound: the eaten, damage and death particles, the one-shot sounds and the
// loop sounds with their volume and pan.
#include "entity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "entitydef.h"
#include "services/cheats.h"
#include "services/particles.h"
#include "wgui_numbers.h"
#include "wgui_random.h"
#include "wgui_window.h"

namespace Game
{

using WGUI::Vector2d;

namespace
{

// Particle speeds: a vector of the given length along x, turned to a random angle.
Vector2d randomDirection(double length)
{
    Vector2d v(length, 0);
    // Angles are in degrees, so any heading is equally likely.
    v.setTheta(WGUI::randomDouble(0, 360));
    return v;
}

// Null when there is no game, no particle engine or no inactive particle left; each emitter stops
// at the first null.
Particle* takeParticle(GameWindowBase* game)
{
    if (!game)
        return nullptr;
    ParticleEngine* pe = game->getParticleEngine();
    return pe ? pe->popInactive() : nullptr;
}

void giveParticle(GameWindowBase* game, Particle* p)
{
    // Reached only with a particle that takeParticle returned for the same game, so the game and
    // its engine exist.
    game->getParticleEngine()->pushActive(p);
}

}  // namespace

// At most one of the definition's two loops plays: the first loop while controllerIsFirst holds,
// the plain loop otherwise, and the other one is stopped. Each play is given the channel stored
// from the last call, and its result is stored back.
void Entity::updateLoopSounds()
{
    float volume = 0, pan = 0;
    getVolumePan(volume, pan);
    SoundEffectLoop* loop = entityDef->loopSound;
    SoundEffectLoop* first = entityDef->firstLoopSound;
    if (!first)
    {
        loopChannel = loop->play(volume, pan, loopChannel, this);
        return;
    }
    if (!controllerIsFirst)
    {
        loopChannel = loop->play(volume, pan, loopChannel, this);
        if (firstLoopChannel >= 0)
        {
            // The channel is copied and cleared before stop, so the field reads -1 whatever stop
            // does, also when it reports back through loopSoundStopped.
            const int slot = firstLoopChannel;
            firstLoopChannel = -1;
            first->stop(slot);
        }
    }
    else
    {
        firstLoopChannel = first->play(volume, pan, firstLoopChannel, this);
        if (loopChannel >= 0)
        {
            const int slot = loopChannel;
            loopChannel = -1;
            loop->stop(slot);
        }
    }
}

float Entity::getSoundSizeMultiplier()
{
    // Maps the side of a square of the entity's area onto 0 to 1, from 20 to 125; the multiplier
    // then runs from 0.4 to 1. Area 5625: side 75, k = 55/105 ≈ 0.52, multiplier ≈ 0.71.
    double k = (std::sqrt(std::max(actualArea, 0.0)) - 20) / 105;
    WGUI::boundDouble(k, 0, 1);
    return static_cast<float>(0.4 + 0.6 * k);
}

void Entity::getVolumePan(float& volume, float& pan)
{
    // Heard from the goo's position; without a game the entity hears itself, at distance 0, with
    // full volume and centre pan.
    Vector2d goo = game ? game->getGooPos() : pos;
    const double dist = (pos - goo).getR();
    // Full volume within 200 units, then falling as 200/dist: at 400 units it is 0.5 before the
    // size multiplier.
    double v = dist > 0 ? 200 / dist : 1.0;
    WGUI::boundDouble(v, 0, 1);
    volume = static_cast<float>(v) * getSoundSizeMultiplier();
    // Pan reaches its ends 500 units to either side of the goo; 250 to the right gives 0.5.
    double p = (pos.getX() - goo.getX()) / 500;
    WGUI::boundDouble(p, -1, 1);
    pan = static_cast<float>(p);
}

void Entity::playDamageSound()
{
    if (!entityDef || !entityDef->damageSound)
        return;
    float v, p;
    getVolumePan(v, p);
    entityDef->damageSound->play(v, p);
}

void Entity::playEatenSound()
{
    SoundEffect* sound = nullptr;
    Cheats* cheats = Cheats::instance();
    // The cheat sounds take precedence over the definition's own; personify chooses between its
    // two sounds by the low bit of rand.
    if (cheats->getPersonify())
        sound = (rand() & 1) == 0 ? cheats->getWomanSound() : cheats->getPersonSound();
    else if (cheats->getFelinify())
        sound = cheats->getCatSound();
    else if (entityDef)
        sound = entityDef->eatenSound;
    if (!sound)
        return;
    float v, p;
    getVolumePan(v, p);
    sound->play(v, p);
}

void Entity::loopSoundStopped(SoundEffectLoop* loop)
{
    if (!entityDef || !loop)
        return;
    // Both checks run, since the same loop may serve as both of the definition's loops.
    if (loop == entityDef->loopSound)
        loopChannel = -1;
    if (loop == entityDef->firstLoopSound)
        firstLoopChannel = -1;
}

void Entity::emitEatenByGooParticles()
{
    // Particle speed and size scale with the side of a square of the entity's area: area 400 gives
    // r 20, speeds 20 to 40 and size 50.
    const double r = std::sqrt(std::max(actualArea, 0.0));
    for (int i = 0; i < 3; ++i)
    {
        Particle* p = takeParticle(game);
        if (!p)
            return;
        p->cell = 3;
        p->position = pos;
        p->velocity = randomDirection(WGUI::randomDouble(r, 2 * r));
        p->angle = static_cast<float>(WGUI::randomDouble(0, 360));
        p->red = static_cast<float>(effectR);
        p->green = static_cast<float>(effectG);
        p->blue = static_cast<float>(effectB);
        p->alpha = static_cast<float>(effectA);
        p->size = static_cast<float>(2.5 * r);
        p->lifetime = 1.0f;
        giveParticle(game, p);
    }
}

void Entity::emitNonGooEatenParticles()
{
    // Ten small fragments: area 400 gives r 20, speeds 8 to 40 and size about 3.3.
    const double r = std::sqrt(std::max(actualArea, 0.0));
    for (int i = 0; i < 10; ++i)
    {
        Particle* p = takeParticle(game);
        if (!p)
            return;
        p->cell = 5;
        p->position = pos;
        p->velocity = randomDirection(WGUI::randomDouble(0.4 * r, 2 * r));
        p->angle = static_cast<float>(WGUI::randomDouble(0, 360));
        p->red = static_cast<float>(effectR);
        p->green = static_cast<float>(effectG);
        p->blue = static_cast<float>(effectB);
        p->alpha = static_cast<float>(effectA);
        p->size = static_cast<float>(0.1667 * r);
        p->lifetime = 0.5f;
        giveParticle(game, p);
    }
}

void Entity::getDamageParticleColour(float& r, float& g, float& b, float& a)
{
    r = static_cast<float>(effectR);
    g = static_cast<float>(effectG);
    b = static_cast<float>(effectB);
    a = static_cast<float>(effectA);
}

void Entity::emitDamageParticles(Entity* attacker, double damage)
{
    // Damage 8 gives m = 7 × sqrt(16) = 28: speeds 5.6 to 28 and size 5.6.
    const double m = 7 * std::sqrt(2 * std::max(damage, 0.0));
    // The spray starts 0.4 of the width from the centre on the attacker's side and flies towards
    // it at random angles about that heading; without an attacker the heading is 0.
    const double towards = attacker ? (attacker->getPos() - pos).getTheta() : 0.0;
    Vector2d start;
    start.setPolar(0.4 * width, towards);
    start += pos;
    for (int i = 0; i < 10; ++i)
    {
        Particle* p = takeParticle(game);
        if (!p)
            return;
        p->cell = 5;
        p->position = start;
        p->velocity.setPolar(WGUI::randomDouble(0.2 * m, m), WGUI::randomAngle(towards, 45));
        p->angle = static_cast<float>(WGUI::randomDouble(0, 360));
        getDamageParticleColour(p->red, p->green, p->blue, p->alpha);
        p->size = static_cast<float>(0.2 * m);
        p->lifetime = 0.5f;
        giveParticle(game, p);
    }
}

void Entity::emitDeathParticles()
{
    const double d = diameter;
    // Without a definition or its normal death explosion, five fragments in the effect colour take
    // the explosion's place.
    if (!entityDef || !entityDef->normalDeathExplosion)
    {
        for (int i = 0; i < 5; ++i)
        {
            Particle* p = takeParticle(game);
            if (!p)
                return;
            p->cell = 5;
            p->position = pos;
            p->velocity = randomDirection(WGUI::randomDouble(0.2 * d, d));
            p->angle = static_cast<float>(WGUI::randomDouble(0, 360));
            p->red = static_cast<float>(effectR);
            p->green = static_cast<float>(effectG);
            p->blue = static_cast<float>(effectB);
            p->alpha = static_cast<float>(effectA);
            p->size = static_cast<float>(0.2 * d);
            p->lifetime = 0.5f;
            giveParticle(game, p);
        }
        return;
    }
    for (int i = 0; i < 5; ++i)
    {
        Particle* p = takeParticle(game);
        // break, not return, so the fire loop below still runs; that loop stops on its own at the
        // first empty take.
        if (!p)
            break;
        p->cell = 3;
        p->position = pos;
        p->velocity = randomDirection(WGUI::randomDouble(0.1 * d, 0.5 * d));
        p->angle = static_cast<float>(WGUI::randomDouble(0, 360));
        p->size = static_cast<float>(d);
        p->lifetime = static_cast<float>(WGUI::randomDouble(1, 2));
        giveParticle(game, p);
    }
    for (int i = 0; i < 40; ++i)
    {
        Particle* p = takeParticle(game);
        if (!p)
            return;
        p->cell = 1;
        p->position = pos;
        p->velocity = randomDirection(WGUI::randomDouble(0.2 * d, 2 * d));
        p->angle = static_cast<float>(WGUI::randomDouble(0, 360));
        // Forty additive sparks in warm shades: red high, green at most half, blue at most a
        // quarter.
        p->red = static_cast<float>(WGUI::randomDouble(0.75, 1));
        p->green = static_cast<float>(WGUI::randomDouble(0, 0.5));
        p->blue = static_cast<float>(WGUI::randomDouble(0, 0.25));
        p->alpha = 1.0f;
        p->size = static_cast<float>(WGUI::randomDouble(0.08 * d, 0.2 * d));
        p->lifetime = static_cast<float>(WGUI::randomDouble(0.3, 0.7));
        p->additive = true;
        giveParticle(game, p);
    }
}

}  // namespace Game
