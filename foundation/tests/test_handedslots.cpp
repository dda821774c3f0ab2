// Singletons handed to their context by their own constructor or by the call that makes them: a
// context may hold a kind it only declares and deletes what its owner left; a look-up of one that
// may be missing answers null; the making call makes one once; one that goes takes itself out.
#include <gtest/gtest.h>

#include "foundation/singletons.h"

namespace
{

int gMade = 0;
int gDeleted = 0;

// Known to the context by its name only, as a layer's context knows the singletons of the
// layers above it.
class Later;

class LaterContext
{
public:
    LaterContext() = default;
    ~LaterContext();
    TCurrentContext<LaterContext> current{this, "later context"};
    THandedSlot<Later> later{"Later"};
};

// The slot's deletion is instantiated here, where the kind is not yet defined.
LaterContext::~LaterContext() = default;

// Hands itself over as it is made, and takes itself out as it goes.
class Later
{
public:
    Later()
    {
        ++gMade;
        qfHeldSlot(&LaterContext::later, "Later").Adopt(this);
    }
    ~Later()
    {
        ++gDeleted;
        qfForgetHeld(&LaterContext::later, this);
    }
};

class HandedSlots : public ::testing::Test
{
protected:
    void SetUp() override { gMade = gDeleted = 0; }
};

}  // namespace

TEST_F(HandedSlots, AContextHoldsAKindItOnlyDeclaresAndDeletesWhatIsLeft)
{
    {
        LaterContext context;
        new Later;
    }
    EXPECT_EQ(gDeleted, 1) << "left to the context";
    {
        LaterContext context;
        Later* made = new Later;
        delete made;  // the owner's deletion: out of the slot, nothing left
        EXPECT_FALSE(context.later.Has());
    }
    EXPECT_EQ(gDeleted, 2) << "deleted once";
}

TEST_F(HandedSlots, AMissingOneAnswersNullAndTheMakingCallMakesOneOnce)
{
    EXPECT_EQ(qfFindHeld(&LaterContext::later), nullptr) << "no context";
    LaterContext context;
    EXPECT_EQ(qfFindHeld(&LaterContext::later), nullptr) << "none made";
    auto make = [] { return new Later; };
    Later* made = qfMakeHeld(&LaterContext::later, "Later", make);
    EXPECT_EQ(qfFindHeld(&LaterContext::later), made);
    EXPECT_EQ(qfMakeHeld(&LaterContext::later, "Later", make), made);
    EXPECT_EQ(gMade, 1);
    qfDeleteHeld(&LaterContext::later, "Later");
    EXPECT_EQ(qfFindHeld(&LaterContext::later), nullptr);
    EXPECT_EQ(gDeleted, 1);
}

// Two at once, as a test replaces one with the next: the later one is held, and the earlier one
// going leaves it there.
TEST_F(HandedSlots, TheOneMadeLastIsHeldAndAnEarlierOneGoingLeavesIt)
{
    LaterContext context;
    Later* first = new Later;
    Later* second = new Later;
    EXPECT_EQ(qfFindHeld(&LaterContext::later), second);
    delete first;
    EXPECT_EQ(qfFindHeld(&LaterContext::later), second);
    delete second;
    EXPECT_EQ(qfFindHeld(&LaterContext::later), nullptr);
}
