// Cheats: words typed through character events, what enters the buffer, the listener's calls,
// and which toggles block level results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicestest.h"
#include "services/cheats.h"
#include "wgui_input.h"

using namespace Game;

namespace
{

// Records each listener call as text; std::to_string writes six decimals, so a factor of 3 shows
// as "goo 3.000000".
class RecordingListener : public CheatsListener
{
public:
    void cheatScaleGooArea(double f) override { calls.push_back("goo " + std::to_string(f)); }
    void cheatScaleLevelTime(double f) override { calls.push_back("time " + std::to_string(f)); }
    void cheatLevelsOpened() override { calls.push_back("levels"); }
    void cheatWriteMedalTimes() override { calls.push_back("writexml"); }
    void cheatShowVersion() override { calls.push_back("version"); }
    void cheatAllCheatsAvailable() override { calls.push_back("cheats"); }
    std::vector<std::string> calls;
};

class CheatsTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        StartUp();
        // The listener can only be set once StartUp has created the services that
        // Cheats::instance() returns.
        Cheats::instance()->setListener(&listener);
    }

    static void TypeChar(int code, int type = WGUI::WEvent::kChar)
    {
        WGUI::WEvent e;
        e.type = type;
        // The code is narrowed to char, so the values 200 and 0 still reach the filter as
        // characters outside the printable range.
        e.code = static_cast<char>(code);
        Cheats::instance()->messageCallback(e);
    }

    static void Type(const std::string& text)
    {
        for (unsigned char c : text)
            TypeChar(c);
    }

    RecordingListener listener;
};

TEST_F(CheatsTest, EachWordCallsItsActionAndBlanksTheBuffer)
{
    struct Case
    {
        const char* typed;
        const char* call;
    };
    // The "xxbigger" and "01timer" cases show that a word matches at the end of the buffer even
    // when other characters came before it.
    const Case cases[] = {
        {"bigger", "goo 3.000000"}, {"increase", "goo 1.200000"}, {"timer", "time 0.500000"},
        {"levels", "levels"},       {"writexml", "writexml"},     {"version", "version"},
        {"cheats", "cheats"},       {"xxbigger", "goo 3.000000"}, {"01timer", "time 0.500000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        listener.calls.clear();
        Type(c.typed);
        ASSERT_EQ(listener.calls.size(), 1u);
        EXPECT_EQ(listener.calls[0], c.call);
        // After a match the buffer reads as eight blanks, so the next case starts from an empty
        // buffer.
        EXPECT_STREQ(Cheats::instance()->getTyped().c_str(), "        ");
    }
}

TEST_F(CheatsTest, UnlockWordsSetTheirFlagsEvenWithoutAListener)
{
    // A null listener is allowed: the unlock flags below are set by Cheats itself.
    Cheats::instance()->setListener(nullptr);
    EXPECT_FALSE(Cheats::instance()->getAllLevels());
    EXPECT_FALSE(Cheats::instance()->getCheats());
    Type("levels");
    EXPECT_TRUE(Cheats::instance()->getAllLevels());
    EXPECT_FALSE(Cheats::instance()->getCheats());
    // Without a level, a screen or a listener a word only resets the buffer.
    Type("bigg");
    // The buffer is padded on the left with blanks, and the newest character sits at the right.
    EXPECT_STREQ(Cheats::instance()->getTyped().c_str(), "    bigg");
    Type("er");
    // Completing "bigger" resets the buffer to blanks, even though no listener call was made.
    EXPECT_STREQ(Cheats::instance()->getTyped().c_str(), "        ");
    Type("cheats");
    EXPECT_TRUE(Cheats::instance()->getCheats());
}

TEST_F(CheatsTest, OnlyCharactersFromZeroToLowerZEnterTheBuffer)
{
    // Key-downs never enter; characters below "0" or above "z" never do, upper case does.
    TypeChar('a', WGUI::WEvent::kKeyDown);
    TypeChar('a', WGUI::WEvent::kKeyUp);
    TypeChar(' ');
    TypeChar('/');
    TypeChar('{');
    TypeChar(200);
    TypeChar(0);
    EXPECT_STREQ(Cheats::instance()->getTyped().c_str(), "        ");
    TypeChar('0');
    TypeChar('z');
    TypeChar('A');
    // The '_' character (95) lies between '0' (48) and 'z' (122), so it enters the buffer like
    // 'A'.
    TypeChar('_');
    EXPECT_STREQ(Cheats::instance()->getTyped().c_str(), "    0zA_");
}

TEST_F(CheatsTest, WordsMatchInLowerCaseOnlyAndSurviveIgnoredCharacters)
{
    Type("BIGGER");
    Type("Timer");
    EXPECT_TRUE(listener.calls.empty());
    // A blank or a symbol in the middle never enters the buffer, so the word still matches.
    Type("ti me");
    Type("r");
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0], "time 0.500000");
    listener.calls.clear();
    // The '!' and '{' characters fall outside '0'..'z' and are dropped, so the buffer ends in
    // "levels".
    Type("le!ve{ls");
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0], "levels");
}

TEST_F(CheatsTest, TheBufferKeepsTheLastEightCharacters)
{
    Type("abcdefghijk");
    // Eleven characters were typed, so the first three ("abc") were pushed out of the
    // eight-character buffer.
    EXPECT_STREQ(Cheats::instance()->getTyped().c_str(), "defghijk");
    // "increase" fills all eight characters exactly.
    Type("increase");
    // A single call shows that none of the earlier buffer contents combined with "increase" into
    // another word.
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0], "goo 1.200000");
}

TEST_F(CheatsTest, GameplayTogglesBlockLevelResultsAndLooksDoNot)
{
    Cheats* c = Cheats::instance();
    EXPECT_TRUE(c->allowLevelToCount());
    // Each gameplay setter is switched on alone and then off again, which shows that any one of
    // them blocks results and that switching it off restores counting.
    void (Cheats::*gameplay[])(bool) = {&Cheats::setSuperFast, &Cheats::setGoThroughWalls,
                                        &Cheats::setInvinsible, &Cheats::setGravityWell};
    for (auto set : gameplay)
    {
        (c->*set)(true);
        EXPECT_FALSE(c->allowLevelToCount());
        (c->*set)(false);
        EXPECT_TRUE(c->allowLevelToCount());
    }
    void (Cheats::*looks[])(bool) = {&Cheats::setWideEyes,    &Cheats::setSmallEyes, &Cheats::setBigEyes,
                                     &Cheats::setCyclops,     &Cheats::setPersonify, &Cheats::setFelinify,
                                     &Cheats::setRainbowColor};
    // The look setters are all left on at once, and results still count.
    for (auto set : looks)
        (c->*set)(true);
    EXPECT_TRUE(c->allowLevelToCount());
    EXPECT_TRUE(c->getWideEyes() && c->getSmallEyes() && c->getBigEyes() && c->getCyclops() &&
                c->getPersonify() && c->getFelinify() && c->getRainbowColor());
}

TEST_F(CheatsTest, SoundsAreNullWithoutDefinitions)
{
    // The fixture's user folder holds no sound definitions, so each cheat sound getter returns
    // null.
    EXPECT_EQ(Cheats::instance()->getPersonSound(), nullptr);
    EXPECT_EQ(Cheats::instance()->getWomanSound(), nullptr);
    EXPECT_EQ(Cheats::instance()->getCatSound(), nullptr);
}

}  // namespace
