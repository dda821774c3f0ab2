// Frame timing and countdowns. Timer measures each frame (clamped to [0.001, 0.05] s) and
// detects a display alternating between one and two refresh periods; EggTimer is a one-shot
// countdown ticked by EggTimers; EmitTimer turns a rate into whole events per frame.
#pragma once

#include <list>

#include "foundation/singletons.h"
#include "wgui_context.h"

namespace WGUI
{

class Timer
{
public:
    static const int kFlipWindow = 120;
    static const int kFlipThreshold = 8;

    QF_HELD_SINGLETON(Timer);

    void update();
    double getDeltaT() const { return delta; }
    double getRawDeltaT() const { return rawDelta; }
    double getFrameRate() const { return frameRate; }
    bool shouldSwitchToLowFrameRate() const { return flipCount >= kFlipThreshold; }
    int getFlipCount() const { return flipCount; }

private:
    Timer();

    double rawDelta = 0;
    double delta = 0;
    double prevDelta = 0;
    double scale = 1.0;
    unsigned int lastTime = 0;
    double frameRate = 0;
    double rateTime = 0;
    double rateSum = 0;
    int rateCount = 0;
    bool flips[kFlipWindow] = {};
    int flipHead = 0;  // oldest entry of the ring
    int flipCount = 0;
};

// Read for every entity several times a frame: the look-up is inline.
inline Timer* Timer::instance()
{
    return qfHeldSlot(&Context::timer, "Timer").Get();
}

class EggTimer
{
public:
    EggTimer() = default;
    virtual ~EggTimer();
    EggTimer(const EggTimer&) = delete;
    EggTimer& operator=(const EggTimer&) = delete;

    virtual void onComplete() = 0;

    void setTimerLength(double seconds)
    {
        length = seconds;
        elapsed = 0;
    }
    double getTimerLength() const { return length; }
    double getElapsed() const { return elapsed; }
    void resetTimer() { elapsed = 0; }
    void startTimer();
    void stopTimer();
    bool isRunning() const { return running; }
    // Adds dt; true (after onComplete) once the length is reached.
    bool update(double dt);

private:
    friend class EggTimers;
    double length = 1.0;
    double elapsed = 0;
    bool running = false;
    // In the list (kept by EggTimers): a completed timer still runs but is no longer listed, and
    // a timer whose list went is neither, so stopping either needs no list.
    bool listed = false;
};

class EggTimers
{
public:
    QF_HELD_SINGLETON(EggTimers);
    // Stops every timer still listed: they outlive the list (their owners delete them later, at
    // the shut-down) and must not look for it again.
    ~EggTimers();

    // A timer is listed at most once.
    void addTimer(EggTimer* timer);
    void removeTimer(EggTimer* timer);
    bool contains(const EggTimer* timer) const;
    // Ticks every listed timer by the frame's delta; completed ones leave the list.
    void update();

private:
    EggTimers() = default;
    std::list<EggTimer*> timers;
};

class EmitTimer
{
public:
    // rate: events per second; a rate that is not positive emits nothing.
    explicit EmitTimer(double rate);
    void setRandomize(bool r) { randomize = r; }
    void randomizeNextEmitTime();
    // Events due this frame (the frame timer's delta); the remainder carries over.
    int update();
    // Events due after dt seconds.
    int update(double dt);

private:
    double rate;
    double accumulator = 0;
    bool randomize = false;
};

}  // namespace WGUI
