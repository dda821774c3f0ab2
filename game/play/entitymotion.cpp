// Entity motion and the camera: turning, the wobble of directed travel, steering towards a point,
// the level bounds and the camera that follows the goo.
#include "entity.h"

#include <algorithm>
#include <cmath>

#include "wgui_angles.h"
#include "wgui_numbers.h"
#include "wgui_window.h"

namespace Game
{

using WGUI::Vector2d;

void Entity::updateTurning()
{
    const double d = dt();
    if (!smoothTurn)
    {
        const double diff = WGUI::angleDifference(targetAngle, angle);
        const double step = d * maxAngularVel;
        if ((diff > 0 && step > diff) || (diff <= 0 && diff > -step))
        {
            setAngularVel(0);
            setAngle(angle + diff);
        }
        else if (diff > 0)
        {
            setAngularVel(maxAngularVel);
            setAngle(angle + step);
        }
        else
        {
            setAngularVel(-maxAngularVel);
            setAngle(angle - step);
        }
        return;
    }
    double w = angularVel;
    const double t = angularAccel != 0 ? std::fabs(w / angularAccel) : 0.0;
    const double s = w > 0 ? -angularAccel : angularAccel;
    double stopAngle = angle + w * t + s * t * t / 2;
    WGUI::set0To360(stopAngle);
    const double d1 = WGUI::angleDifference(targetAngle, stopAngle);
    const double d2 = WGUI::angleDifference(targetAngle, angle);
    const double step = d * angularAccel;
    const double before = w;
    if (d1 < 0)
        w -= step;
    else
        w += step;
    const bool signChanged = (before >= 0 && w < 0) || (before <= 0 && w > 0);
    if (signChanged && std::fabs(d2) < std::fabs(step) && std::fabs(d2) < std::fabs(d * maxAngularVel))
    {
        w = 0;
        angle = targetAngle;
        turningToTarget = false;
    }
    angularVel = w;
}

void Entity::updateWobble()
{
    const double h = vel.getTheta();
    const double a = WGUI::angleDifference(h, 0);
    const double b = WGUI::angleDifference(h, 180);
    double centre;
    if (std::fabs(b) <= std::fabs(a))
    {
        double k = 1 - std::fabs(b) / 90;
        WGUI::boundDouble(k, 0, 1);
        centre = 20 * k;
    }
    else
    {
        double k = 1 - std::fabs(a) / 90;
        WGUI::boundDouble(k, 0, 1);
        centre = -20 * k;
    }
    double hi = centre + 5, lo = centre - 5;
    WGUI::set0To360(hi);
    WGUI::set0To360(lo);
    // The swing turns where the angle would come to rest if the angular velocity were run
    // down from now at one degree per second per frame, so the tilt rocks between lo and hi.
    // (Turning only once the angle itself has passed a bound lets every swing overshoot the
    // last one, and the rocking grows without limit.)
    const double stop = angle + angularVel * std::fabs(angularVel) * dt() / 2;
    if (!wobbleDown && WGUI::angleDifference(stop, hi) > 0)
        wobbleDown = true;
    if (wobbleDown && WGUI::angleDifference(stop, lo) < 0)
        wobbleDown = false;
    angularVel += wobbleDown ? -1 : 1;
}

bool Entity::limitMaxSpeedSmooth(double maxSpeed)
{
    const double s = vel.getR();
    if (s > 1.01 * maxSpeed)
    {
        vel.setR(std::max(maxSpeed, s - 5 * s * dt()));
        return true;
    }
    return false;
}

void Entity::goToPos(Vector2d target, double maxSpeed, double accel)
{
    const double d = dt();
    Vector2d dir = target - pos;
    const bool smoothed = limitMaxSpeedSmooth(maxSpeed);
    if (!directedTravel)
    {
        dir.setR(1);
        Vector2d v = vel + dir * (accel * d);
        if (v.getR() > maxSpeed)
            v.setR(maxSpeed);
        setVel(v);
        return;
    }
    if (!moveToTurn)
    {
        turningToTarget = true;
        targetAngle = dir.getTheta();
        angularAccel = 500;
        if (std::fabs(WGUI::angleDifference(targetAngle, angle)) >= 25)
        {
            if (!smoothed && vel.getR() > maxSpeed)
            {
                Vector2d v = vel;
                v.setR(maxSpeed);
                setVel(v);
            }
            return;
        }
        Vector2d thrust;
        thrust.setPolar(accel, targetAngle);
        Vector2d v = vel + thrust * d;
        if (!smoothed && v.getR() > maxSpeed)
            v.setR(maxSpeed);
        setVel(v);
        return;
    }
    // Turns only while moving, like a car; a degenerate turn radius keeps the old rate.
    const double turnSpan = turnRadius * height * 6.28;
    if (turnSpan > 0 && std::isfinite(turnSpan))
        maxAngularVel = vel.getR() * 360 / turnSpan + moveToTurnExtra;
    turningToTarget = true;
    targetAngle = dir.getTheta();
    angularAccel = 1000;
    Vector2d thrust = vel;
    thrust.setR(accel);
    Vector2d v = vel + thrust * d;
    if (v.getR() > maxSpeed)
        v.setR(maxSpeed);
    setVel(v);
}

void Entity::forceTowardsPoint(Vector2d point)
{
    Vector2d d = point - pos;
    const double r = d.getR();
    if (!(r >= 1e-9))
        return;  // at the point already: no direction to pull in
    double pull = 30000 / r;
    WGUI::boundDouble(pull, 0, 400);
    pos += d * (pull * dt() / r);
}

bool Entity::inLevelBounds()
{
    if (!game)
        return true;
    const double h = diameter / 2;
    return game->getLevelLeft() <= pos.getX() + h && pos.getX() - h <= game->getLevelRight() &&
           game->getLevelTop() <= pos.getY() + h && pos.getY() - h <= game->getLevelBottom();
}

void Entity::updateOutOfBounds()
{
    if (inLevelBounds())
    {
        outOfBoundsFor = 0;
        return;
    }
    outOfBoundsFor += dt();
    // More than a second: a sum of frame times meant to be exactly 1.0 may round just above.
    if (outOfBoundsFor > 1.0 + 1e-9 && !deleteMe)
        setDeleteMe();
}

void Entity::centerCameraOnMe()
{
    if (!game || !window)
        return;
    const double w = game->getViewWidth();
    const double h = game->getViewHeight();
    const double L = game->getLevelLeft(), T = game->getLevelTop();
    const double R = game->getLevelRight(), B = game->getLevelBottom();
    double left = std::max(pos.getX() - w / 2, L);
    double top = std::max(pos.getY() - h / 2, T);
    double right = left + w;
    double bottom = top + h;
    if (right > R)
    {
        right = R;
        left = R - w;
    }
    if (bottom > B)
    {
        bottom = B;
        top = B - h;
    }
    if (game->getLevelWidth() < w)
    {
        left = -w / 2;
        right = w / 2;
    }
    if (game->getLevelHeight() < h)
    {
        top = -h / 2;
        bottom = h / 2;
    }
    window->setSpriteLeft(left);
    window->setSpriteTop(top);
    window->setSpriteRight(right);
    window->setSpriteBottom(bottom);
}

}  // namespace Game
