// The widths of all prefixes of a text from one walk (TTextGraphic::ForEachPrefixWidth), checked
// against laying each prefix out on its own: markup cut anywhere, wrapping in narrow boxes,
// alignments, tabs, fonts with glyphs wider than their advance, characters cut in their bytes.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/rect.h"
#include "text/mvec.h"
#include "text/textgraphic.h"
#include "textfixtures.h"

using namespace texttest;

namespace
{

// Fixture holding one block, mBlock, whose text stays empty: each case sets it up with Configure,
// and Check compares its prefix walk against a second block that lays out each prefix separately.
class PrefixWidths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The font bytes stay in a member until TearDown removes the memory-file entry, so the
        // pointer passed here outlives every layout in the test.
        mDefault = ReadFile(GeneratedFont("default.mvec"));
        ASSERT_FALSE(mDefault.empty());
        TFile::AddMemoryFile("fonts/default.mvec", mDefault.data(), unsigned(mDefault.size()));
        // A face whose glyphs lean past their advance ("f"), start left of the pen ("j"), take
        // no room but have ink ("z") or have neither (".") and that has no space: the space
        // comes from the fallback font, in a run of its own.
        auto glyph = [](uint32_t code, int minX, int maxX, int advance)
        {
            // The box is built with an advance of at least 16, and then the bounds and advance are
            // overwritten. So '.' and 'z' end with advance 0, and 'f' (advance 600) has ink
            // reaching 900, past its pen step.
            TGlyphSpec g = BoxGlyph(code, -1000, 200, advance > 16 ? advance : 16);
            g.minX = minX;
            g.maxX = maxX;
            g.advance = advance;
            return g;
        };
        mOdd = BuildFont({glyph('.', 0, 0, 0), glyph('f', 8, 900, 600), glyph('j', -300, 500, 500),
                          glyph('z', 0, 400, 0)});
        TFile::AddMemoryFile("fonts/odd.mvec", mOdd.data(), unsigned(mOdd.size()));
        // The cache is the member mFonts, so TearDown clears the instance before the member is
        // destroyed.
        TFontData::SetInstance(&mFonts);
        // mLegacyLineWrap is static and shared by all tests; the random test turns it on in some
        // rounds, so SetUp and TearDown both reset it.
        TTextGraphic::mLegacyLineWrap = false;
    }
    void TearDown() override
    {
        // The block goes before the font instance is cleared, keeping the fonts it uses registered
        // while it is destroyed.
        TTextGraphic::Destroy(mBlock);
        TFontData::SetInstance(nullptr);
        TTextGraphic::mLegacyLineWrap = false;
        for (const char* name : {"fonts/default.mvec", "fonts/odd.mvec"})
            TFile::AddMemoryFile(name, nullptr, 0);
    }

    // Replaces the previous block. mWidth keeps the box width so that EachOnItsOwn can build a
    // twin with the same box, flags and size.
    void Configure(unsigned width, unsigned flags, unsigned size = 16)
    {
        mWidth = width;
        TTextGraphic::Destroy(mBlock);
        mBlock = TTextGraphic::Create(str(""), width, 300, flags, "__DEFAULT", size, TColor(0, 0, 0, 1));
    }
    // What measuring each prefix on its own gives: the drop-a-byte-and-measure-again way.
    std::vector<int> EachOnItsOwn(const std::string& text)
    {
        // The twin copies the flags and size from mBlock, so any difference in width comes from
        // the walk and not from a different setup.
        TTextGraphic* t = TTextGraphic::Create(str(""), mWidth, 300, mBlock->GetFlags(), "__DEFAULT",
                                               mBlock->GetSize(), TColor(0, 0, 0, 1));
        std::vector<int> widths;
        for (size_t k = 0; k <= text.size(); ++k)
        {
            // Taking the first k bytes lets a prefix end inside a tag or a multi-byte character. k
            // runs up to text.size() inclusive, so there are size+1 widths, starting with the
            // empty text.
            t->SetText(str(text.c_str(), static_cast<unsigned>(k)));
            TRect r;
            t->GetTextBounds(&r, 1.0f);
            // Width is right minus left of the bounds, so the alignment offset cancels out of the
            // measure.
            widths.push_back(r.right - r.left);
        }
        TTextGraphic::Destroy(t);
        return widths;
    }
    // The walk's report: every length it visits with its width, in order.
    std::vector<std::pair<unsigned, int>> Walk(const std::string& text, int limit)
    {
        std::vector<std::pair<unsigned, int>> seen;
        // The callback always returns true, so only the limit can end this walk early.
        mBlock->ForEachPrefixWidth(str(text.c_str(), static_cast<unsigned>(text.size())), limit,
                                   [&](unsigned length, int width)
                                   {
                                       seen.emplace_back(length, width);
                                       return true;
                                   });
        return seen;
    }
    // Every prefix measured on its own against one walk without a limit and one with.
    void Check(const std::string& text, int limit, const std::string& what)
    {
        const std::vector<int> want = EachOnItsOwn(text);
        // With no limit, the walk must report exactly one width for each length 0..size, in order,
        // each equal to the separate layout.
        const auto all = Walk(text, INT_MAX);
        ASSERT_EQ(all.size(), want.size()) << what;
        for (size_t k = 0; k < all.size(); ++k)
        {
            ASSERT_EQ(all[k].first, k) << what;
            ASSERT_EQ(all[k].second, want[k]) << what << ", prefix of " << k << " bytes";
        }
        const auto some = Walk(text, limit);
        // Under a limit, lengths must still run on from 0 without gaps. A reported width above the
        // limit need not match exactly, but the separate layout must also exceed the limit.
        for (size_t k = 0; k < some.size(); ++k)
        {
            ASSERT_EQ(some[k].first, k) << what << ", limit " << limit;
            if (some[k].second <= limit)
                ASSERT_EQ(some[k].second, want[k]) << what << ", limit " << limit << ", prefix " << k;
            else
                ASSERT_GT(want[k], limit) << what << ", limit " << limit << ", prefix " << k;
        }
        // A walk that ended early left out only prefixes wider than the limit.
        for (size_t k = some.size(); k < want.size(); ++k)
            ASSERT_GT(want[k], limit) << what << ", limit " << limit << ", prefix " << k << " left out";
    }

    std::vector<uint8_t> mDefault, mOdd;
    TFontData mFonts;
    TTextGraphic* mBlock = nullptr;
    unsigned mWidth = 0;
};

std::string Escaped(const std::string& s)
{
    std::string out;
    for (unsigned char c : s)
    {
        if (c == '\n')
            out += "\\n";
        else if (c < 32 || c > 126)
        {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

TEST_F(PrefixWidths, EveryPrefixOfTheseTextsMeasuresAsItsOwnLayout)
{
    // Text, box width, flags.
    struct Case
    {
        std::string text;
        unsigned width;
        unsigned flags;
    };
    // Forty W's are wider than the 100 and 120 boxes, so the word itself has to break.
    const std::string longWord(40, 'W');
    const std::vector<Case> cases = {
        {"", 400, 0},
        {"Ann", 400, 0},
        {"<b>Bold</b> and <i>lean</i>", 400, 0},
        {"a<font size='40'>big</font>b", 400, 0},
        // A tag cut anywhere shows its "<" and what follows as text, then vanishes when closed.
        {"x<font size='10' color='ff0000'>y", 400, 0},
        {"<<<>>>", 400, 0},
        {"no close <b here", 400, 0},
        {"\\<b>escaped\\", 400, 0},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E end\xE2\x82", 400, 0},
        {"line one\nline two is longer\n", 400, 0},
        {"<center>mid</center><right>far</right>left", 400, 0},
        {"tab<tab pos='90'>x<tab pos='10'>y", 400, 0},
        {"<outline size='5'>ring</outline> <u>under</u> <cursor>", 400, 0},
        {"ab cd ef gh ij kl mn op qr st", 60, 0},
        {"ab cd ef gh ij kl mn op qr st", 60, TTextGraphic::kCenter},
        {"ab cd ef gh ij kl mn op qr st", 60, TTextGraphic::kRight},
        {"a " + longWord + " b", 100, 0},
        {"soft\xC2\xAD" "hy\xC2\xAD" "phen\xC2\xAD" "ated\xC2\xAD" "words", 50, 0},
        {"a " + longWord + "<b><b><b>" + longWord, 120, 0},
        {"<font face='fonts/odd.mvec'>f.f z j f</font>f", 400, 0},
        {"<i><font face='fonts/odd.mvec'>ff B</font></i>", 400, 0},
        {"<font size='0'>hidden</font>shown", 400, 0},
        {"\x80\xBF stray bytes \xC3", 400, 0},
        {"W", 0, 0},
        {longWord, 1, 0},
    };
    for (const Case& c : cases)
    {
        Configure(c.width, c.flags);
        // Every case uses limit 60, which is below the 400 box, so the limited walk can stop
        // before the longer texts end.
        Check(c.text, 60, "\"" + Escaped(c.text) + "\" in " + std::to_string(c.width));
    }
}

TEST_F(PrefixWidths, EveryPrefixOfRandomMarkupMeasuresAsItsOwnLayout)
{
    // Besides letters from the odd face, the pieces include tags left open ("<b", "<font
    // size='20'"), lone lead and continuation bytes, and escapes, so random joins cut markup and
    // characters in every way.
    const std::vector<std::string> pieces = {"a",
                                             "b",
                                             "W",
                                             "m",
                                             "f",
                                             "j",
                                             "z",
                                             ".",
                                             " ",
                                             "  ",
                                             "\n",
                                             "\\",
                                             "\\<",
                                             "<",
                                             ">",
                                             "<b",
                                             "<b>",
                                             "</b>",
                                             "<i>",
                                             "</i>",
                                             "<u>",
                                             "<center>",
                                             "</center>",
                                             "<right>",
                                             "</right>",
                                             "<left>",
                                             "<br>",
                                             "<br pad='5'>",
                                             "</p>",
                                             "<tab pos='30'>",
                                             "<tab pos='5'>",
                                             "<font size='30'>",
                                             "<font size='0'>",
                                             "<font size='8'>",
                                             "</font>",
                                             "<font face='fonts/odd.mvec'>",
                                             "<outline size='3'>",
                                             "</outline>",
                                             "<a id='x'>",
                                             "</a>",
                                             "<cursor>",
                                             "\xC2\xAD",
                                             "\xC3\xA9",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9D\x84\x9E",
                                             "\x80",
                                             "\xE2",
                                             "WWWWWWWW",
                                             "<font size='20'"};
    // Boxes of 0 and 1 force one character per line; 10000 never wraps.
    const unsigned widths[] = {0, 1, 20, 25, 40, 60, 150, 10000};
    const unsigned flags[] = {0, TTextGraphic::kCenter, TTextGraphic::kRight};
    // A fixed seed gives the same 200 texts on every run, so the round named in a failure can be
    // repeated.
    std::mt19937 rng(47);
    for (int round = 0; round < 200; ++round)
    {
        std::string text;
        const int count = std::uniform_int_distribution<int>(1, 40)(rng);
        for (int k = 0; k < count; ++k)
            text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
        const unsigned width = widths[std::uniform_int_distribution<size_t>(0, 7)(rng)];
        const unsigned f = flags[std::uniform_int_distribution<size_t>(0, 2)(rng)];
        // Rounds 4, 9, 14 and so on use the legacy wrap; the others use the current one.
        TTextGraphic::mLegacyLineWrap = (round % 5) == 4;
        Configure(width, f, round % 3 == 0 ? 9 : 16);
        // The limit range includes negative values, where no prefix fits.
        const int limit = std::uniform_int_distribution<int>(-3, 200)(rng);
        Check(text, limit,
              "round " + std::to_string(round) + ": \"" + Escaped(text) + "\" in " + std::to_string(mWidth) +
                  ", flags " + std::to_string(f));
        // ASSERT inside Check only returns from Check, so this stops the loop after the first
        // failing round.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(PrefixWidths, AWalkEndsOnceNoLongerPrefixCanFitOrWhenAskedTo)
{
    // 100,000 letters wrap into lines as wide as the box: once the first is finished no longer
    // prefix can be narrower, and the walk stops long before the end.
    Configure(10000, 0);
    const std::string text(100000, 'A');
    unsigned longest = 0;
    // Limit 150 is far below the 10000 box, so once the text is wider than the limit no longer
    // prefix can come back under it.
    mBlock->ForEachPrefixWidth(str(text.c_str(), static_cast<unsigned>(text.size())), 150,
                               [&](unsigned length, int)
                               {
                                   longest = length;
                                   return true;
                               });
    EXPECT_LT(longest, 5000u);
    // Asked to stop, it stops at once.
    unsigned visits = 0;
    mBlock->ForEachPrefixWidth(str("abcdef"), INT_MAX,
                               [&](unsigned length, int)
                               {
                                   ++visits;
                                   // Returns true for lengths 0, 1 and 2 and false at 3, so the
                                   // walk visits 4 lengths and stops.
                                   return length < 3;
                               });
    EXPECT_EQ(visits, 4u);
    // The block keeps its own text.
    EXPECT_EQ(mBlock->GetText(), str(""));
}

}  // namespace
