// The times of the last 15 frames, for a frame rate measured over them. The platform's and the
// display handler's "fps:" lines and the renderer's overlay each keep one.
#pragma once

class TFrameRateRing
{
public:
    static constexpr unsigned kFrames = 15;

    // Records the time (milliseconds) of a frame. True when the ring has just come round: Span()
    // then runs from the oldest of the 15 times to this one.
    bool Add(unsigned now)
    {
        mTimes[mNext] = now;
        mNext = (mNext + 1) % kFrames;
        return mNext == 0;
    }
    // Milliseconds from the oldest time to the newest, right after Add returned true.
    unsigned Span() const { return mTimes[kFrames - 1] - mTimes[0]; }

private:
    unsigned mTimes[kFrames] = {};
    unsigned mNext = 0;
};
