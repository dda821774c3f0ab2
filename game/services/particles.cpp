// ParticleEngine: the fixed pool of particle records, their update and drawing.
#include "services/particles.h"

#include <algorithm>

#include "wgui_angles.h"
#include "wgui_imagemap.h"
#include "wgui_window.h"

namespace Game
{

namespace
{

double frameDelta()
{
    // The frame time comes from the WGUI timer. The update overloads without a time use it.
    return WGUI::Timer::instance()->getDeltaT();
}

}  // namespace

// ---- Particle ----

void Particle::init()
{
    // The image map is fetched again on each init. A particle without an engine gets none and
    // draws nothing.
    imageMap = engine ? engine->getImageMap() : nullptr;
    // A cell of -1 keeps the particle from drawing until a caller picks a cell.
    cell = -1;
    red = green = blue = alpha = 1.0f;
    fade = 1.0f;
    size = 1.0f;
    angle = 1.0f;
    age = 0.0f;
    // With a lifetime of 0, the first update with a positive time kills the particle. For example,
    // age 0 + 0.016 > 0.
    lifetime = 0.0f;
    additive = false;
    dead = false;
}

void Particle::update()
{
    update(frameDelta());
}

void Particle::update(double dt)
{
    // Age advances before the check, so the frame that passes the lifetime ends the particle
    // without moving it.
    age += static_cast<float>(dt);
    if (age > lifetime)
    {
        dead = true;
        return;
    }
    position += velocity * dt;
    // The fade falls linearly with age. For example, a lifetime of 2 at age 0.5 gives a fade of
    // 0.75.
    fade = lifetime > 0.0f ? 1.0f - age / lifetime : 0.0f;
}

void Particle::draw()
{
    if (!imageMap || !window || cell < 0)
        return;
    // The blend mode is set on every draw because all particles share the one image map.
    if (additive)
        imageMap->setAdditiveBlending();
    else
        imageMap->setNormalBlending();
    imageMap->setCell(cell);
    imageMap->setBlitColour(red, green, blue, alpha);
    const int cellWidth = imageMap->getCellWidth();
    const int cellHeight = imageMap->getCellHeight();
    // A cell the map does not have (or of no size) draws nothing.
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    const double screenX = window->spriteToScreenX(position.getX());
    const double screenY = window->spriteToScreenY(position.getY());
    const double screenWidth = window->spriteToScreenWidth(size);
    // The position is offset by half the cell's pixel size. The scale is the on-screen width over
    // the cell width: a size mapped to 32 pixels with a 16-pixel cell gives 2. The fade is handed
    // to the blit.
    imageMap->blitAlphaRectFxFMip(static_cast<float>(screenX - cellWidth / 2),
                                  static_cast<float>(screenY - cellHeight / 2), angle,
                                  static_cast<float>(screenWidth / cellWidth), fade, false, false);
}

// ---- ParticleEngine ----

ParticleEngine::ParticleEngine(WGUI::Window* window, int count)
    : window(window), imageMap(WGUI::ImageMaps::get("particles"))
{
    // A zero or negative count makes an empty pool, so popInactive always returns null.
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    // Both lists can hold the whole pool, so moving records never allocates.
    all.reserve(n);
    active.reserve(n);
    inactive.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Each record is owned through `all`. `active` and `inactive` only point into it.
        Particle* p = new Particle(window, this);
        all.push_back(p);
        inactive.push_back(p);
    }
}

ParticleEngine::~ParticleEngine()
{
    // Every record is deleted through `all`, whichever list it is in.
    for (Particle* p : all)
        delete p;
}

Particle* ParticleEngine::popInactive()
{
    // An exhausted pool gives null, which callers must check.
    if (inactive.empty())
        return nullptr;
    Particle* p = inactive.back();
    inactive.pop_back();
    // A taken record is re-initialised and sits in neither list until pushActive. It is never
    // updated or drawn before that.
    p->init();
    p->pool = Particle::Pool::kTaken;
    return p;
}

void ParticleEngine::pushActive(Particle* p)
{
    // Rejects null, another engine's record, and a record not freshly taken, so one record cannot
    // enter `active` twice.
    if (!p || p->engine != this || p->pool != Particle::Pool::kTaken)
        return;
    p->pool = Particle::Pool::kActive;
    active.push_back(p);
}

void ParticleEngine::update()
{
    update(frameDelta());
}

void ParticleEngine::update(double dt)
{
    // One pass keeps the survivors in order and sends the dead to the end of the inactive list.
    size_t kept = 0;
    // For example, with active [A, B, C] where B dies: A stays at 0, B goes to inactive, C moves
    // to 1, and the list is resized to 2.
    for (size_t i = 0; i < active.size(); ++i)
    {
        Particle* p = active[i];
        p->update(dt);
        if (p->dead)
        {
            p->pool = Particle::Pool::kInactive;
            inactive.push_back(p);
        }
        else
        {
            active[kept++] = p;
        }
    }
    active.resize(kept);
}

void ParticleEngine::draw()
{
    // Particles draw in the order they were activated, so later ones draw over earlier ones.
    for (Particle* p : active)
        p->draw();
}

void ParticleEngine::clearActive()
{
    // Every active record returns to the inactive list, taken from the back.
    while (!active.empty())
    {
        Particle* p = active.back();
        active.pop_back();
        p->pool = Particle::Pool::kInactive;
        inactive.push_back(p);
    }
}

Particle* ParticleEngine::getActive(int i) const
{
    // An out-of-range index gives null. Indices shift whenever update removes dead particles.
    if (i < 0 || i >= static_cast<int>(active.size()))
        return nullptr;
    return active[static_cast<size_t>(i)];
}

// ---- Sparkle ----

namespace
{

// The emit timer needs a positive rate: intervals are kept at a millisecond or more.
double sparkleRate(double interval)
{
    // For example, an interval of 0.5 gives 2 pulses a second, and an interval of 0 or less gives
    // 1000.
    return 1.0 / (interval > 0.001 ? interval : 0.001);
}

}  // namespace

Sparkle::Sparkle(WGUI::Window* window, double x, double y, double interval, double width, double speed)
    : sprite(window), emitTimer(sparkleRate(interval)), maxWidth(width), speed(speed)
{
    sprite.setImageMap(WGUI::ImageMaps::get("particles"));
    sprite.setCell(0);
    sprite.setPos(WGUI::Vector2d(x, y));
    // A width of 0 keeps the star invisible until its first pulse.
    sprite.setWidth(0);
    emitTimer.setRandomize(true);
    emitTimer.randomizeNextEmitTime();
}

void Sparkle::update()
{
    update(frameDelta());
}

void Sparkle::update(double dt)
{
    // The emit timer runs only while the star waits for its next pulse.
    if (!shining && emitTimer.update(dt) > 0)
    {
        // A pulse starts from zero and grows first.
        shining = true;
        growing = true;
        fraction = 0;
    }
    // The star turns 130 degrees a second whether or not it is shining. set0To360 keeps the angle
    // in range.
    angle += 130.0 * dt;
    WGUI::set0To360(angle);
    if (shining)
    {
        if (growing)
        {
            // `speed` is the fraction gained per second. For example, a speed of 2 grows in 0.5 s
            // and shrinks in 0.5 s.
            fraction += dt * speed;
            if (fraction >= 1.0)
            {
                fraction = 1.0;
                growing = false;
            }
        }
        else
        {
            fraction -= dt * speed;
            if (fraction <= 0.0)
            {
                fraction = 0.0;
                shining = false;
            }
        }
    }
    // The width is zero between pulses.
    sprite.setWidth(shining ? maxWidth * fraction : 0.0);
    sprite.setAngle(angle);
}

void Sparkle::draw(double alpha)
{
    // A slightly yellow tint, with the alpha chosen by the caller.
    sprite.setBlitColour(1.0f, 1.0f, 0.85f, static_cast<float>(alpha));
    sprite.draw();
}

}  // namespace Game
