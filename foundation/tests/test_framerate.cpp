// The frame-rate ring: it comes round every 15 frames, and then spans its oldest to its newest time.
#include <gtest/gtest.h>

#include "foundation/framerate.h"

namespace
{

TEST(FrameRateRing, ComesRoundEveryFifteenFramesAndSpansThem)
{
    const struct
    {
        unsigned start, step;  // milliseconds
        unsigned span;         // 14 steps from the oldest to the newest
    } cases[] = {
        {0, 16, 14 * 16},
        {1000, 33, 14 * 33},
        {4294967000u, 40, 14 * 40},  // the millisecond clock wraps inside the ring
        {500, 0, 0},                 // fifteen frames in one millisecond
    };
    for (const auto& c : cases)
    {
        TFrameRateRing ring;
        unsigned now = c.start;
        for (int round = 0; round < 3; ++round)
        {
            for (unsigned i = 1; i < TFrameRateRing::kFrames; ++i, now += c.step)
                EXPECT_FALSE(ring.Add(now)) << c.start << " frame " << i;
            EXPECT_TRUE(ring.Add(now)) << c.start;
            EXPECT_EQ(ring.Span(), c.span) << c.start << " round " << round;
            now += c.step;
        }
    }
}

}  // namespace
