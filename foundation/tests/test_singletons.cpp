// Singletons held by a context: the current context of a kind, the slot of one made by its
// owner (what it notes, when its making step runs, what a look-up of one not made does) and the
// slot of one handed over by its own constructor; and what a look-up of one not made, or with no
// context, does: it stops the program, naming the singleton.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/singletons.h"

namespace
{

// What the parts saw of themselves through their accessors while being made and deleted.
std::vector<std::string> gSeen;

class Part
{
public:
    QF_HELD_SINGLETON(Part);
    ~Part() { gSeen.push_back(std::string("deleted, ") + (findsItself() ? "found itself" : "lost")); }
    bool findsItself() const { return hasInstance() && instance() == this; }

private:
    Part() = default;
};

class Host
{
public:
    QF_HANDED_SINGLETON(Host);
    Host();
    ~Host();
};

class PartsContext
{
public:
    TCurrentContext<PartsContext> current{this, "parts context"};
    // The making step runs with the new part already in place.
    TSingletonSlot<Part> part{
        "Part", [](Part& p)
        { gSeen.push_back(std::string("read, ") + (p.findsItself() ? "found itself" : "lost")); }};
    THandedSlot<Host> host{"Host"};
};

QF_HELD_SINGLETON_FORWARDS(Part, PartsContext, part)
QF_HANDED_SINGLETON_FORWARDS(Host, PartsContext, host, "Host")

Host::Host()
{
    qfNoteLifetime("make", "Host");
    qfHeldSlot(&PartsContext::host, "Host").Adopt(this);
}

Host::~Host()
{
    qfNoteLifetime("delete", "Host");
    gSeen.push_back(std::string("host deleted, ") +
                    (hasInstance() && instance() == this ? "found itself" : "lost"));
    if (PartsContext* c = gCurrentContext<PartsContext>)
        c->host.Forget(this);
}

class SingletonSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSeen.clear();
        qfTakeLifetimeRecord();
        qfRecordLifetime(true);
    }
    void TearDown() override { qfRecordLifetime(false); }
};

// Made once and noted once, its making step finding it in place; every deletion noted, even of
// none; a look-up of one not made (before its making, after its deletion) stops the program with
// its name and makes nothing; made again, it is noted again; what the owner left goes with the
// context, unnoted, while the context is still current.
TEST_F(SingletonSlots, MakingAndDeletingAreNotedAsTheRecordExpects)
{
    {
        PartsContext context;
        EXPECT_FALSE(Part::hasInstance());
        EXPECT_DEATH(Part::instance(), "Part was looked up before the start-up made it");
        Part* made = Part::createInstance();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Part::createInstance(), made);
        EXPECT_EQ(Part::instance(), made);
        Part::deleteInstance();
        Part::deleteInstance();
        EXPECT_FALSE(Part::hasInstance());
        EXPECT_DEATH(Part::instance(), "Part was looked up before the start-up made it");
        EXPECT_FALSE(Part::hasInstance());
        EXPECT_NE(Part::createInstance(), nullptr);
        EXPECT_TRUE(Part::hasInstance());
    }
    EXPECT_EQ(qfTakeLifetimeRecord(),
              (std::vector<std::string>{"make Part", "delete Part", "delete Part", "make Part"}));
    EXPECT_EQ(gSeen, (std::vector<std::string>{"read, found itself", "deleted, found itself",
                                               "read, found itself", "deleted, found itself"}));
    EXPECT_EQ(gCurrentContext<PartsContext>, nullptr);
}

// With no context nothing is held: a deletion is still noted (as a deletion run twice is) and
// nothing lives. A handed one notes its own deletion only.
TEST_F(SingletonSlots, WithNoContextADeletionIsNotedAndNothingLives)
{
    Part::deleteInstance();
    Host::deleteInstance();
    EXPECT_FALSE(Part::hasInstance());
    EXPECT_FALSE(Host::hasInstance());
    EXPECT_EQ(qfTakeLifetimeRecord(), std::vector<std::string>{"delete Part"});
}

// The handed one is adopted when its constructor hands it over, found while it lives (its
// destructor included) and forgotten when it goes; one its owner left goes with the context.
TEST_F(SingletonSlots, AHandedOneIsAdoptedFoundAndForgotten)
{
    {
        PartsContext context;
        Host* made = new Host();
        EXPECT_TRUE(Host::hasInstance());
        EXPECT_EQ(Host::instance(), made);
        Host::deleteInstance();
        EXPECT_FALSE(Host::hasInstance());
        new Host();
    }
    EXPECT_EQ(qfTakeLifetimeRecord(),
              (std::vector<std::string>{"make Host", "delete Host", "make Host", "delete Host"}));
    EXPECT_EQ(gSeen, (std::vector<std::string>{"host deleted, found itself", "host deleted, found itself"}));
}

// One context of a kind at a time: a second one while the first lives stops the program; one
// made after the first went is the current one.
TEST(SingletonContexts, ASecondContextOfAKindIsRefused)
{
    EXPECT_DEATH(
        {
            PartsContext first;
            PartsContext second;
        },
        "a second parts context was made while one lives");
    {
        PartsContext first;
        EXPECT_EQ(gCurrentContext<PartsContext>, &first);
    }
    EXPECT_EQ(gCurrentContext<PartsContext>, nullptr);
    PartsContext next;
    EXPECT_EQ(gCurrentContext<PartsContext>, &next);
}

// A look-up, or a making, with no context of its kind stops the program naming the singleton,
// held or handed: nothing makes a context. With its context there, a look-up of one not made
// stops it too, the handed one's as any other's, and so does the framework's own report of a
// singleton it did not find.
TEST(SingletonContexts, ALookUpWithNoContextIsNamed)
{
    const struct
    {
        const char* what;
        bool withContext;
        void (*lookUp)();
        const char* message;
    } cases[] = {
        {"held", false, [] { Part::instance(); }, "Part was looked up with no context holding it"},
        {"making", false, [] { Part::createInstance(); }, "Part was looked up with no context holding it"},
        {"handed", false, [] { Host::instance(); }, "Host was looked up with no context holding it"},
        {"held, not made", true, [] { Part::instance(); }, "Part was looked up before the start-up made it"},
        {"handed, not made", true, [] { Host::instance(); }, "Host was looked up before the start-up made it"},
        {"the framework's own", false, [] { qfSingletonNotMade("TFramework"); },
         "TFramework was looked up before the start-up made it"},
    };
    for (const auto& c : cases)
        EXPECT_DEATH(
            {
                if (c.withContext)
                {
                    PartsContext context;
                    c.lookUp();
                }
                else
                {
                    c.lookUp();
                }
            },
            c.message)
            << c.what;
}

}  // namespace
