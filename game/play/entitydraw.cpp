// Entity drawing: the picture with its colour and shadow (the entities it is eating first), and
// the state of its animation.
#include "entity.h"

#include "entitydef.h"
#include "wgui_animation.h"
#include "wgui_window.h"

namespace Game
{

using WGUI::Vector2d;

void Entity::setNormalBlitColour()
{
    // Leaves the sprite's colour as it is when the entity has no sprite or no definition.
    if (sprite && entityDef)
        sprite->setBlitColour(static_cast<float>(entityDef->r), static_cast<float>(entityDef->g),
                              static_cast<float>(entityDef->b), static_cast<float>(entityDef->a));
}

void Entity::draw()
{
    // Without a window nothing counts as visible; otherwise the entity's bounding square, radius
    // on each side, is compared with the window's sprite rectangle.
    bool visible = false;
    if (window)
    {
        visible = pos.getX() + radius >= window->getSpriteLeft() &&
                  pos.getX() - radius <= window->getSpriteRight() &&
                  pos.getY() + radius >= window->getSpriteTop() &&
                  pos.getY() - radius <= window->getSpriteBottom();
    }
    // Eatees are drawn first, whatever this entity's own visibility, so the eater covers them;
    // each eatee runs its own visibility test.
    for (Entity* e : eatees)
        e->draw();
    if (sprite && visible)
    {
        sprite->setShadow(shadowOn, shadowX, shadowY);
        setNormalBlitColour();
        sprite->setAdditiveColour(false);
        sprite->setPos(pos);
        sprite->setAngle(angle);
        sprite->draw();
    }
}

bool Entity::animationDone()
{
    // False when there is no sprite or the sprite has no animation.
    return sprite && sprite->getAnimation() && sprite->getAnimation()->isDone();
}

WGUI::AnimationDef* Entity::getAnimationDef()
{
    if (!sprite || !sprite->getAnimation())
        return nullptr;
    return sprite->getAnimation()->getAnimationDef();
}

}  // namespace Game
