// Styled-text layout without GL: lines, runs, wrapping, alignment, tabs, colours, fonts, links,
// markup errors, scrolling and picking; and the widths of all prefixes of a text from one walk.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/confighook.h"
#include "foundation/file.h"
#include "foundation/rect.h"
#include "testcore.h"
#include "text/mvec.h"
#include "text/plaintext.h"
#include "text/textgraphic.h"
#include "textfixtures.h"

using namespace texttest;

namespace
{

class Layout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDefault = ReadFile(GeneratedFont("default.mvec"));
        ASSERT_FALSE(mDefault.empty());
        TFile::AddMemoryFile("fonts/default.mvec", mDefault.data(), unsigned(mDefault.size()));
        // A face with only "A" and "W", and one whose only glyph lies below the baseline.
        mTiny = BuildFont({BoxGlyph('A', -1000, 0, 900), BoxGlyph('W', -1280, 0, 1000)});
        TFile::AddMemoryFile("fonts/tiny.mvec", mTiny.data(), unsigned(mTiny.size()));
        mFlat = BuildFont({BoxGlyph('_', 100, 200, 900)});
        TFile::AddMemoryFile("fonts/flat.mvec", mFlat.data(), unsigned(mFlat.size()));
        // The text layer's font cache, made as the start-up makes it, fresh for each test.
        TFontData::CreateInstance();
        TTextGraphic::mLegacyLineWrap = false;
    }
    void TearDown() override
    {
        for (TTextGraphic* t : mBlocks)
            TTextGraphic::Destroy(t);
        TTextGraphic::mLegacyLineWrap = false;
        for (const char* name : {"fonts/default.mvec", "fonts/tiny.mvec", "fonts/flat.mvec"})
            TFile::AddMemoryFile(name, nullptr, 0);
    }

    TTextGraphic* Make(const std::string& text, unsigned width = 400, unsigned height = 300,
                       unsigned flags = 0, unsigned size = 16)
    {
        TTextGraphic* t = TTextGraphic::Create(str(text.c_str(), text.size()), width, height, flags,
                                               "__DEFAULT", size, TColor(0, 0, 0, 1));
        mBlocks.push_back(t);
        return t;
    }
    static std::string RunText(const TTextGraphic* t, const TTextRun& r)
    {
        return std::string(t->GetText().c_str() + r.mFirst, r.mLast - r.mFirst);
    }
    static std::string LineText(const TTextGraphic* t, size_t line)
    {
        std::string s;
        for (const TTextRun& r : t->GetLines()[line]->mRuns)
            s += RunText(t, r);
        return s;
    }
    // The run holding a given text.
    static const TTextRun* FindRun(const TTextGraphic* t, const std::string& text)
    {
        for (const auto& l : t->GetLines())
            for (const TTextRun& r : l->mRuns)
                if (RunText(t, r) == text)
                    return &r;
        return nullptr;
    }
    static const TTextRun* FindRunContaining(const TTextGraphic* t, const std::string& text)
    {
        for (const auto& l : t->GetLines())
            for (const TTextRun& r : l->mRuns)
                if (RunText(t, r).find(text) != std::string::npos)
                    return &r;
        return nullptr;
    }
    int Width(const std::string& text)
    {
        TTextGraphic* t = Make(text, 100000);
        return t->GetLines()[0]->mWidth;
    }

    // The framework core's context, which holds the font cache and deletes it with its fonts.
    qftest::TTestCore mCore;
    std::vector<uint8_t> mDefault, mTiny, mFlat, mDeep;
    std::vector<TTextGraphic*> mBlocks;
};

// One markup text per row: expected lines (text, height, alignment).
struct TLineWant
{
    std::string text;
    int height;
    int align;  // 0 left, 1 centred, 2 right
};
struct TLayoutCase
{
    const char* name;
    std::string markup;
    unsigned flags;
    std::vector<TLineWant> lines;
};

TEST_F(Layout, LinesHeightsAndAlignment)
{
    const std::vector<TLayoutCase> cases = {
        {"centre tag alone gives an empty line of height 0",
         "<center>Title</center>Body",
         0,
         {{"", 0, 0}, {"Title", 16, 1}, {"Body", 16, 0}}},
        {"two br give a full-height empty line", "A<br><br>B", 0, {{"A", 16, 0}, {"", 16, 0}, {"B", 16, 0}}},
        {"br pad adds to the line", "A<br pad='5'>B", 0, {{"A", 21, 0}, {"B", 16, 0}}},
        {"closing p ends the line", "A</p>B", 0, {{"A", 16, 0}, {"B", 16, 0}}},
        {"line feeds end lines, blank ones keep their height",
         "A\n\nB",
         0,
         {{"A", 16, 0}, {"", 16, 0}, {"B", 16, 0}}},
        {"block flags centre and right-align", "A", TTextGraphic::kCenter, {{"A", 16, 1}}},
        {"right flag", "A", TTextGraphic::kRight, {{"A", 16, 2}}},
        {"nested alignment pops back",
         "<right><center>A</center>B</right>C",
         0,
         {{"", 0, 0}, {"", 0, 2}, {"A", 16, 1}, {"B", 16, 2}, {"C", 16, 0}}},
        {"too many pops stay at the block alignment",
         "</center></center>A",
         TTextGraphic::kRight,
         {{"", 0, 2}, {"", 0, 2}, {"A", 16, 2}}},
        {"bigger font sets the line height",
         "a<font size='30'>B</font>c\nd",
         0,
         {{"aBc", 30, 0}, {"d", 16, 0}}},
        {"cursor on an empty line counts as a character", "<cursor><br>x", 0, {{"", 16, 0}, {"x", 16, 0}}},
        {"unknown tags are consumed", "a<q>b<zz top='1'>c", 0, {{"abc", 16, 0}}},
        {"unterminated < is text", "a < b", 0, {{"a < b", 16, 0}}},
        {"a tag longer than 128 characters is still one tag",
         "a<" + std::string(200, 'z') + ">b",
         0,
         {{"ab", 16, 0}}},
        {"only a tag's first 128 characters are read",
         "<font" + std::string(130, ' ') + "size='30'>A",
         0,
         {{"A", 16, 0}}},
        {"a > far after a < closes it",
         "a<br" + std::string(300, ' ') + ">b",
         0,
         {{"a", 16, 0}, {"b", 16, 0}}},
        {"escaped < shows and reads no tag", "a\\<b>c", 0, {{"a\\<b>c", 16, 0}}},
        {"trailing backslash", "ab\\", 0, {{"ab", 16, 0}}},
        {"truncated UTF-8 sequence is dropped", "ab\xE2\x80", 0, {{"ab", 16, 0}}},
        {"empty text has no lines", "", 0, {}},
    };
    for (const TLayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TTextGraphic* t = Make(c.markup, 400, 300, c.flags);
        ASSERT_EQ(t->GetLineCount(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i)
        {
            SCOPED_TRACE(i);
            const TTextLine& l = *t->GetLines()[i];
            EXPECT_EQ(LineText(t, i), c.lines[i].text);
            EXPECT_EQ(l.mHeight, c.lines[i].height);
            switch (c.lines[i].align)
            {
            case 0:
                EXPECT_EQ(l.mAnchorX, 0);
                EXPECT_EQ(l.mAlignOffset, 0.0f);
                break;
            case 1:
                EXPECT_EQ(l.mAnchorX, 200);
                EXPECT_FLOAT_EQ(l.mAlignOffset, -l.mWidth / 2.0f);
                break;
            default: EXPECT_EQ(l.mAnchorX, 399); EXPECT_FLOAT_EQ(l.mAlignOffset, float(-l.mWidth));
            }
        }
    }
}

TEST_F(Layout, RunsCarryScaleBaselineAndWidth)
{
    TTextGraphic* t = Make("Hello");
    const TTextRun& r = t->GetLines()[0]->mRuns[0];
    TMvecFont* f = r.mFont;
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(r.mScale, 0.8f * 16 * 4 / (f->GetAscent() + f->GetDescent()));
    EXPECT_EQ(r.mBaseline, int(r.mScale * (f->GetAscent() + f->GetLeading(true))));
    EXPECT_EQ(t->GetLines()[0]->mBaseline, r.mBaseline);
    EXPECT_EQ(r.mStartX, 0);
    EXPECT_GT(r.mEndX, 30);  // about 36 pixels at size 16
    EXPECT_LT(r.mEndX, 45);
    EXPECT_EQ(t->GetLeft(), 0);
    EXPECT_EQ(t->GetRight(), r.mEndX);
    EXPECT_EQ(t->GetHeight(), 16);
}

TEST_F(Layout, WordWiderThanTheBoxBreaksBeforeTheOverflowingCharacter)
{
    const unsigned box = unsigned(Width("abc") + 2);
    TTextGraphic* t = Make("abcdef", box);
    ASSERT_EQ(t->GetLineCount(), 2u);
    EXPECT_EQ(LineText(t, 0), "abc");
    EXPECT_EQ(LineText(t, 1), "def");
    TTextGraphic::mLegacyLineWrap = true;
    t->RenderText();
    ASSERT_EQ(t->GetLineCount(), 2u);
    EXPECT_EQ(LineText(t, 0), "abcd");
    EXPECT_EQ(LineText(t, 1), "ef");
}

TEST_F(Layout, WrapsAtSpacesAndDropsTheSpace)
{
    const unsigned box = unsigned(Width("one two") + 2);
    TTextGraphic* t = Make("one two six ten", box);
    ASSERT_EQ(t->GetLineCount(), 2u);
    EXPECT_EQ(LineText(t, 0), "one two");
    EXPECT_EQ(LineText(t, 1), "six ten");
    // Styles after the break are read again from the break, not applied twice.
    TTextGraphic* s = Make("one <font size='20'>two three</font> four", unsigned(Width("one two") + 2));
    ASSERT_GE(s->GetLineCount(), 2u);
    const TTextRun* three = FindRunContaining(s, "three");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->mSize, 20);
    EXPECT_EQ(three->mFontDepth, 1);
    const TTextRun* four = FindRunContaining(s, "four");
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->mSize, 16);
    EXPECT_EQ(four->mFontDepth, 0);
}

TEST_F(Layout, SoftHyphenTakesRoomOnlyWhereTheLineBreaks)
{
    const std::string word = "aaaa\xC2\xAD"
                             "bbbb";
    EXPECT_EQ(Width(word), Width("aaaabbbb"));
    const unsigned box = unsigned(Width("aaaa-") + 2);
    TTextGraphic* t = Make(word, box);
    ASSERT_EQ(t->GetLineCount(), 2u);
    EXPECT_EQ(LineText(t, 0), "aaaa\xC2\xAD");
    EXPECT_EQ(LineText(t, 1), "bbbb");
    EXPECT_GT(t->GetLines()[0]->mWidth, Width("aaaa"));
}

TEST_F(Layout, ZeroWidthBoxStillEnds)
{
    TTextGraphic* t = Make("abc de", 0);
    // One character per line; the space overflows on a line of its own, breaks and is dropped.
    ASSERT_EQ(t->GetLineCount(), 6u);
    EXPECT_EQ(LineText(t, 0), "a");
    EXPECT_EQ(LineText(t, 2), "c");
    EXPECT_EQ(LineText(t, 3), "");
    EXPECT_EQ(t->GetLines()[3]->mHeight, 0);
    EXPECT_EQ(LineText(t, 4), "d");
    EXPECT_EQ(LineText(t, 5), "e");
    // The closing tags after the last character make a last line of height 0.
    TTextGraphic* u = Make("<b><outline size='5'>xy</outline></b>", 1);
    ASSERT_EQ(u->GetLineCount(), 3u);
    EXPECT_EQ(LineText(u, 0), "x");
    EXPECT_EQ(LineText(u, 1), "y");
    EXPECT_EQ(u->GetLines()[2]->mHeight, 0);
}

TEST_F(Layout, OutlinesMoveTheAnchorsInsideTheBox)
{
    struct TAnchorCase
    {
        const char* markup;
        unsigned flags;
        int anchor;
    };
    // Anchors of the last line.
    const TAnchorCase cases[] = {
        {"<outline size='3'>\nA", 0, 3},  // the first run's outline
        {"<outline size='3'>A", 0, 0},    // the first run is the empty one before the tag
        {"A<outline size='3'>B", 0, 0},
        {"<outline size='3'>A", TTextGraphic::kRight, 396},  // box - the last run's outline - 1
        {"<outline size='3'>A</outline>B", TTextGraphic::kRight, 399},
        {"<outline size='3'>A", TTextGraphic::kCenter, 200},
    };
    for (const TAnchorCase& c : cases)
    {
        SCOPED_TRACE(c.markup);
        TTextGraphic* t = Make(c.markup, 400, 300, c.flags);
        ASSERT_GT(t->GetLineCount(), 0u);
        EXPECT_EQ(t->GetLines().back()->mAnchorX, c.anchor);
    }
}

TEST_F(Layout, TabMovesTheFollowingTextForLayoutAndPicking)
{
    TTextGraphic* t = Make("A<tab pos='150'><a id='b'>B</a>");
    ASSERT_EQ(t->GetLineCount(), 1u);
    const TTextRun* b = FindRun(t, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mStartX, 150);
    EXPECT_EQ(t->GetLines()[0]->mRuns[0].mTab, 600);
    EXPECT_EQ(t->Pick(TPoint(155, 5), 0), str("b"));
    EXPECT_EQ(t->Pick(TPoint(100, 5), 0), str(""));
    // A tab at 0 or without a position moves nothing, in layout as in drawing.
    for (const char* markup : {"AAA<tab pos='0'>B", "AAA<tab>B"})
    {
        SCOPED_TRACE(markup);
        TTextGraphic* u = Make(markup);
        const TTextRun* first = FindRun(u, "AAA");
        const TTextRun* after = FindRun(u, "B");
        ASSERT_TRUE(first && after);
        EXPECT_EQ(after->mStartX, first->mEndX);
        EXPECT_EQ(first->mTab, 0);
    }
}

TEST_F(Layout, FontColoursAndStyles)
{
    struct TColourCase
    {
        const char* markup;
        float r, g, b, a;
    };
    const TColourCase cases[] = {
        {"<font color='FF000080'>x</font>", 1, 0, 0, 128 / 255.0f},
        {"<font color='FF0000'>x</font>", 1, 0, 0, 1},
        {"<font color='#FF000080'>x</font>", 1, 0, 0, 128 / 255.0f},
        {"<font color=\"00ff00\">x</font>", 0, 1, 0, 1},
        // More than eight digits: only eight are read.
        {"<font color='0000FF80FF'>x</font>", 0, 0, 1, 128 / 255.0f},
        // An attribute name after an "=" keeps its case and is not found.
        {"<font size='12' COLOR='ff0000'>x</font>", 0, 0, 0, 1},
        {"<font color=''>x</font>", 0, 0, 0, 1},
    };
    for (const TColourCase& c : cases)
    {
        SCOPED_TRACE(c.markup);
        TTextGraphic* t = Make(c.markup);
        const TTextRun* x = FindRun(t, "x");
        ASSERT_NE(x, nullptr);
        EXPECT_FLOAT_EQ(x->mColor[0], c.r);
        EXPECT_FLOAT_EQ(x->mColor[1], c.g);
        EXPECT_FLOAT_EQ(x->mColor[2], c.b);
        EXPECT_FLOAT_EQ(x->mColor[3], c.a);
    }

    TTextGraphic* t = Make("<B>b</b><i>i</i><u>u</u><outline color='00ff00'>o</outline>"
                           "<outline size='3'>p</outline>q<FONT SIZE='30'>big</font>");
    EXPECT_TRUE(FindRun(t, "b")->mBold);
    EXPECT_TRUE(FindRun(t, "i")->mItalic);
    EXPECT_TRUE(FindRun(t, "u")->mUnderline);
    const TTextRun* o = FindRun(t, "o");
    EXPECT_FLOAT_EQ(o->mOutlineSize, 2.0f);
    EXPECT_FLOAT_EQ(o->mOutlineColor[1], 1.0f);
    EXPECT_FLOAT_EQ(o->mOutlineColor[3], 1.0f);
    EXPECT_FLOAT_EQ(FindRun(t, "p")->mOutlineSize, 3.0f);
    // Outlines are bounded: each costs scan rows in proportion to its size.
    EXPECT_FLOAT_EQ(FindRun(Make("<outline size='5000'>w"), "w")->mOutlineSize, 64.0f);
    const TTextRun* q = FindRun(t, "q");
    EXPECT_FALSE(q->mBold || q->mItalic || q->mUnderline);
    EXPECT_FLOAT_EQ(q->mOutlineSize, 0.0f);
    EXPECT_EQ(FindRun(t, "big")->mSize, 30);
    // Entering italics moves x right by a third of the descent.
    const TTextRun* i = FindRun(t, "i");
    EXPECT_GT(i->mStartX, FindRun(t, "b")->mEndX - 1);
}

// Plain text made markup (a name, a server's message) is laid out as the characters it holds:
// one line in the block's own style, nothing of it read as a tag, a line feed or a control
// character one blank (or kept as written, where asked), a byte that starts no whole character
// one "?", so that no broken sequence swallows the escape after it.
TEST_F(Layout, PlainTextIsShownCharacterForCharacter)
{
    const std::string big = "<font size='30' color='ff0000'>BIG</font>";
    const struct
    {
        const char* what;
        std::string text, shown;
    } cases[] = {
        {"tags", "<b>x</b>" + big + "<br><center>", "<b>x</b>" + big + "<br><center>"},
        {"a line feed", "Ann\nBob", "Ann Bob"},
        {"control characters", std::string("a\tb\rc\x7f") + "d\xC2\x85" + "e\x01" + "f", "a b c d e f"},
        {"a trailing backslash", "Ann\\", "Ann\\"},
        {"backslashes", "\\\\<\\", "\\\\<\\"},
        {"a broken sequence before an escape", std::string("\xE2") + "a\\" + big, "?a\\" + big},
        {"a lead byte before a tag", "Ann\xF0<b>", "Ann?<b>"},
        {"a sequence cut by the end", "ab\xC3", "ab?"},
        {"a stray continuation byte", std::string("a\x80") + "b", "a?b"},
        {"leads that start nothing", "\xC0\xAF\xF8", "???"},
        {"whole characters", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E<",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E<"},
        {"a soft hyphen", std::string("soft\xC2\xAD") + "ly", std::string("soft\xC2\xAD") + "ly"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const str markup = PlainTextMarkup(str(c.text.c_str(), static_cast<unsigned>(c.text.size())));
        TTextGraphic* t = Make(std::string(markup.c_str(), markup.length()), 100000);
        ASSERT_EQ(t->GetLines().size(), 1u);
        std::string shown;
        for (const TTextRun& r : t->GetLines()[0]->mRuns)
        {
            EXPECT_TRUE(r.mSize == 0 || r.mSize == 16) << r.mSize;
            EXPECT_FLOAT_EQ(r.mColor[0], 0.0f);
            EXPECT_FALSE(r.mBold || r.mItalic || r.mUnderline);
            const std::string run = RunText(t, r);
            for (size_t i = 0; i < run.size(); ++i)
                shown += run[i] == '\\' && i + 1 < run.size() ? run[++i] : run[i];
        }
        EXPECT_EQ(shown, c.shown);
    }

    // Kept line feeds end their lines; the ends of the characters in the text and the markup.
    TTextGraphic* t = Make(std::string(PlainTextMarkup(str("a\n<b")).c_str()));
    ASSERT_EQ(t->GetLines().size(), 1u);
    t = Make(std::string(PlainTextMarkup(str("a\n<b"), TPlainControls::kLineFeedsKept).c_str()));
    ASSERT_EQ(t->GetLines().size(), 2u);
    EXPECT_EQ(LineText(t, 1), "\\<b");
    // Kept control characters stay in the text: a line feed ends its line, the others draw
    // nothing and take no room.
    const str kept = PlainTextMarkup(str("a\tb\r\nc\x1b\xC2\x85<"), TPlainControls::kKept);
    EXPECT_EQ(std::string(kept.c_str()), "a\tb\r\nc\x1b\xC2\x85\\<");
    t = Make(std::string(kept.c_str()));
    ASSERT_EQ(t->GetLines().size(), 2u);
    EXPECT_EQ(Width("a\tb\r"), Width("ab"));
    std::vector<TPlainCharEnd> ends;
    PlainTextMarkup(str("a<\xC3\xA9\x80\n"), TPlainControls::kBlanks, &ends);
    const std::vector<std::pair<unsigned, unsigned>> want = {{1, 1}, {2, 3}, {4, 5}, {5, 6}, {6, 7}};
    ASSERT_EQ(ends.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(ends[i].text, want[i].first);
        EXPECT_EQ(ends[i].markup, want[i].second);
    }
}

TEST_F(Layout, LinksAndPicking)
{
    TTextGraphic* t = Make("see <a id='more' color='0000ff'>more</a> or <a id='Other'>that</a>");
    const TTextRun* more = FindRun(t, "more");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->mLinkId, str("more"));
    EXPECT_FLOAT_EQ(more->mLinkColor[2], 1.0f);
    const TTextRun* that = FindRun(t, "that");
    EXPECT_EQ(that->mLinkId, str("Other"));
    // Without a colour the link colour is the font colour.
    EXPECT_FLOAT_EQ(that->mLinkColor[3], 1.0f);
    EXPECT_FLOAT_EQ(that->mLinkColor[2], 0.0f);
    EXPECT_EQ(FindRun(t, " or ")->mLinkId, str(""));

    const int mid = (more->mStartX + more->mEndX) / 2;
    EXPECT_EQ(t->Pick(TPoint(mid, 8), 0), str("more"));
    EXPECT_EQ(t->Pick(TPoint(2, 8), 0), str(""));
    EXPECT_EQ(t->Pick(TPoint(mid, 40), 0), str(""));
    EXPECT_EQ(t->Pick(TPoint(mid, -3), 4), str("more"));  // spacing reaches above the line
    const TPoint over(mid, 8);
    EXPECT_TRUE(t->Rollover(&over, 0));
    EXPECT_EQ(t->GetRollover(), str("more"));
    const TPoint same(mid + 1, 8);
    EXPECT_FALSE(t->Rollover(&same, 0));
    EXPECT_TRUE(t->Rollover(nullptr, 0));
    EXPECT_EQ(t->GetRollover(), str(""));
}

TEST_F(Layout, FallbackFontRunsAndMissingFonts)
{
    TTextGraphic* t = Make("<font face='fonts/tiny.mvec'>ABA</font>");
    ASSERT_EQ(t->GetLineCount(), 1u);
    TMvecFont* tiny = TFontData::GetInstance()->GetMvec("fonts/tiny.mvec");
    TMvecFont* fallback = TFontData::GetInstance()->GetMvec("fonts/default.mvec");
    std::vector<const TTextRun*> held;
    for (const TTextRun& r : t->GetLines()[0]->mRuns)
        if (r.mChars > 0)
            held.push_back(&r);
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(RunText(t, *held[0]), "A");
    EXPECT_EQ(RunText(t, *held[1]), "B");
    EXPECT_EQ(RunText(t, *held[2]), "A");
    EXPECT_EQ(held[0]->mFont, tiny);
    EXPECT_EQ(held[0]->mFallbackFor, nullptr);
    EXPECT_EQ(held[1]->mFont, fallback);
    EXPECT_EQ(held[1]->mFallbackFor, tiny);
    EXPECT_EQ(held[2]->mFont, tiny);
    EXPECT_EQ(held[1]->mStartX, held[0]->mEndX);

    // An unknown face falls back silently.
    TTextGraphic* u = Make("<font face='fonts/nothere.mvec'>x</font>");
    const TTextRun* x = FindRun(u, "x");
    ASSERT_NE(x, nullptr);
    EXPECT_GT(x->mScale, 0.0f);
    EXPECT_EQ(x->mFont->GetGlyphCount(), fallback->GetGlyphCount());

    // A face whose ascent plus descent is 0: no infinite scale; its text goes to the fallback.
    TTextGraphic* f = Make("<font face='fonts/flat.mvec'>_a</font>");
    for (const TTextRun& r : f->GetLines()[0]->mRuns)
    {
        EXPECT_TRUE(std::isfinite(r.mScale));
        if (r.mChars > 0)
        {
            EXPECT_EQ(r.mFont, fallback);
        }
    }
    EXPECT_GT(f->GetLines()[0]->mWidth, 0);
}

TEST_F(Layout, SwitchingAnEmptyRunToTheFallbackShiftsForItalicsOnce)
{
    // A face with a descender but no "B": the empty italic run in it is replaced by a
    // fallback run, which must not lean twice.
    mDeep = BuildFont({BoxGlyph('W', -1280, 0, 1000), BoxGlyph('g', -800, 400, 900)});
    TFile::AddMemoryFile("fonts/deep.mvec", mDeep.data(), unsigned(mDeep.size()));
    TTextGraphic* t = Make("<font face='fonts/deep.mvec'><i>B</i></font>");
    TTextGraphic* plain = Make("<i>B</i>");
    const TTextRun* b = FindRun(t, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mFont, TFontData::GetInstance()->GetMvec("fonts/default.mvec"));
    EXPECT_EQ(b->mStartX, FindRun(plain, "B")->mStartX);
    TFile::AddMemoryFile("fonts/deep.mvec", nullptr, 0);
}

TEST_F(Layout, LegacyWrapFromTheConfiguration)
{
    const unsigned box = unsigned(Width("abc") + 2);
    qfSetConfigReader([](const char* key) { return str(strcmp(key, "legacylinewrap") == 0 ? "0" : ""); });
    TTextGraphic* t = Make("abcdef", box);
    qfSetConfigReader(nullptr);
    EXPECT_EQ(LineText(t, 0), "abcd");
}

TEST_F(Layout, FortyNestedFontTagsStayInsideTheStack)
{
    std::string s;
    for (int k = 1; k <= 40; ++k)
        s += "<font size='" + std::to_string(10 + k) + "'>";
    s += "x";
    for (int k = 1; k <= 40; ++k)
        s += "</font>";
    s += "y";
    TTextGraphic* t = Make(s);
    EXPECT_EQ(FindRun(t, "x")->mSize, 41);  // the last stored entry
    EXPECT_EQ(FindRun(t, "x")->mFontDepth, 40);
    EXPECT_EQ(FindRun(t, "y")->mSize, 16);
    // Forty alignment pushes too.
    std::string a;
    for (int k = 0; k < 40; ++k)
        a += "<right>";
    a += "z";
    EXPECT_EQ(Make(a)->GetLineCount(), 41u);
}

TEST_F(Layout, SettersLayOutOnlyOnChange)
{
    TTextGraphic* t = Make("same");
    const unsigned n = t->GetLayoutCount();
    t->SetText("same");
    t->SetTextRect(400, 300);
    t->SetFont("__DEFAULT");
    t->SetColor(TColor(0, 0, 0, 1));
    EXPECT_EQ(t->GetLayoutCount(), n);
    t->SetFont(nullptr);
    t->SetFont("");
    EXPECT_EQ(t->GetLayoutCount(), n);
    EXPECT_EQ(t->GetFont(), str("__DEFAULT"));
    t->SetText("other");
    EXPECT_EQ(t->GetLayoutCount(), n + 1);
    t->SetColor(TColor(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(t->GetLines()[0]->mRuns[0].mColor[0], 1.0f);
    EXPECT_EQ(t->GetLayoutCount(), n + 2);
}

// Setting the rotation lays the block out again every time, whether the turn and its centre
// change or not (a text overlay sets them before every draw). Each line: degrees, x, y.
TEST_F(Layout, SetRotationLaysOutAgainEveryTime)
{
    TTextGraphic* t = Make("turned");
    const struct
    {
        float degrees;
        unsigned x, y;
    } calls[] = {{0, 0, 0},  {0, 0, 0},  {360, 0, 0}, {90, 0, 0},
                 {90, 0, 0}, {90, 5, 0}, {90, 5, 7},  {90, 5, 7}};
    unsigned expected = t->GetLayoutCount();
    for (const auto& c : calls)
    {
        SCOPED_TRACE(std::to_string(c.degrees) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        t->SetRotation(c.degrees, c.x, c.y);
        EXPECT_EQ(t->GetLayoutCount(), ++expected);
        EXPECT_EQ(t->GetLineCount(), 1u);
    }
}

TEST_F(Layout, ScrollingBoundsAndVerticalPlacement)
{
    TTextGraphic* t = Make("a\nb\nc", 200, 100);
    EXPECT_EQ(t->GetMaxScroll(1.0f, 0), 0);
    t->SetTextRect(200, 20);
    EXPECT_EQ(t->GetMaxScroll(1.0f, 0), 2);
    EXPECT_EQ(t->GetMaxScroll(1.0f, 10), 3);

    TTextGraphic* c = Make("a\nb", 200, 100, TTextGraphic::kVerticalCenter | TTextGraphic::kCenter);
    EXPECT_EQ(c->GetTop(), 50);
    EXPECT_FLOAT_EQ(c->GetVerticalOffset(), -16.0f);
    TRect r;
    c->GetTextBounds(&r, 1.0f);
    EXPECT_EQ(r.top, 34);
    EXPECT_EQ(r.bottom, 66);
    EXPECT_LT(r.left, 100);
    EXPECT_GT(r.right, 100);
    TTextGraphic* b = Make("a\nb", 200, 100, TTextGraphic::kBottom);
    EXPECT_EQ(b->GetTop(), 100);
    EXPECT_FLOAT_EQ(b->GetVerticalOffset(), -32.0f);
    // Scrolled by one line, picking starts at the second line.
    TTextGraphic* p = Make("<a id='one'>a</a>\n<a id='two'>b</a>");
    p->SetScroll(1.0f);
    EXPECT_EQ(p->Pick(TPoint(3, 5), 0), str("two"));
    // Positions past the end or not a number pick nothing and break nothing.
    p->SetScroll(1.0e30f);
    EXPECT_EQ(p->Pick(TPoint(3, 5), 0), str(""));
    p->SetScroll(std::nanf(""));
    EXPECT_EQ(p->Pick(TPoint(3, 5), 0), str("one"));
    TTextGraphic* e = Make("");
    EXPECT_EQ(e->GetLeft(), 0);
    EXPECT_EQ(e->GetHeight(), 0);
    EXPECT_EQ(e->GetMaxScroll(1.0f, 0), 0);
}

// The widths of all prefixes of a text from one walk (TTextGraphic::ForEachPrefixWidth), checked
// against laying each prefix out on its own: markup cut anywhere, wrapping in narrow boxes,
// alignments, tabs, fonts with glyphs wider than their advance, characters cut in their bytes.
class PrefixWidths : public Layout
{
protected:
    void SetUp() override
    {
        Layout::SetUp();
        // A face whose glyphs lean past their advance ("f"), start left of the pen ("j"), take
        // no room but have ink ("z") or have neither (".") and that has no space: the space
        // comes from the fallback font, in a run of its own.
        auto glyph = [](uint32_t code, int minX, int maxX, int advance)
        {
            TGlyphSpec g = BoxGlyph(code, -1000, 200, advance > 16 ? advance : 16);
            g.minX = minX;
            g.maxX = maxX;
            g.advance = advance;
            return g;
        };
        mOdd = BuildFont({glyph('.', 0, 0, 0), glyph('f', 8, 900, 600), glyph('j', -300, 500, 500),
                          glyph('z', 0, 400, 0)});
        TFile::AddMemoryFile("fonts/odd.mvec", mOdd.data(), unsigned(mOdd.size()));
    }
    void TearDown() override
    {
        TFile::AddMemoryFile("fonts/odd.mvec", nullptr, 0);
        Layout::TearDown();
    }

    void Configure(unsigned width, unsigned flags, unsigned size = 16)
    {
        mWidth = width;
        mBlock = Make("", width, 300, flags, size);
    }
    // What measuring each prefix on its own gives: the drop-a-byte-and-measure-again way.
    std::vector<int> EachOnItsOwn(const std::string& text)
    {
        TTextGraphic* t = Make("", mWidth, 300, mBlock->GetFlags(), mBlock->GetSize());
        std::vector<int> widths;
        for (size_t k = 0; k <= text.size(); ++k)
        {
            t->SetText(str(text.c_str(), static_cast<unsigned>(k)));
            TRect r;
            t->GetTextBounds(&r, 1.0f);
            widths.push_back(r.right - r.left);
        }
        return widths;
    }
    // The walk's report: every length it visits with its width, in order.
    std::vector<std::pair<unsigned, int>> Walk(const std::string& text, int limit)
    {
        std::vector<std::pair<unsigned, int>> seen;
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
        const auto all = Walk(text, INT_MAX);
        ASSERT_EQ(all.size(), want.size()) << what;
        for (size_t k = 0; k < all.size(); ++k)
        {
            ASSERT_EQ(all[k].first, k) << what;
            ASSERT_EQ(all[k].second, want[k]) << what << ", prefix of " << k << " bytes";
        }
        const auto some = Walk(text, limit);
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

    std::vector<uint8_t> mOdd;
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
        {"soft\xC2\xAD"
         "hy\xC2\xAD"
         "phen\xC2\xAD"
         "ated\xC2\xAD"
         "words",
         50, 0},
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
        Check(c.text, 60, "\"" + Escaped(c.text) + "\" in " + std::to_string(c.width));
    }
}

TEST_F(PrefixWidths, EveryPrefixOfRandomMarkupMeasuresAsItsOwnLayout)
{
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
    const unsigned widths[] = {0, 1, 20, 25, 40, 60, 150, 10000};
    const unsigned flags[] = {0, TTextGraphic::kCenter, TTextGraphic::kRight};
    std::mt19937 rng(47);
    for (int round = 0; round < 200; ++round)
    {
        std::string text;
        const int count = std::uniform_int_distribution<int>(1, 40)(rng);
        for (int k = 0; k < count; ++k)
            text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
        const unsigned width = widths[std::uniform_int_distribution<size_t>(0, 7)(rng)];
        const unsigned f = flags[std::uniform_int_distribution<size_t>(0, 2)(rng)];
        TTextGraphic::mLegacyLineWrap = (round % 5) == 4;
        Configure(width, f, round % 3 == 0 ? 9 : 16);
        const int limit = std::uniform_int_distribution<int>(-3, 200)(rng);
        Check(text, limit,
              "round " + std::to_string(round) + ": \"" + Escaped(text) + "\" in " + std::to_string(mWidth) +
                  ", flags " + std::to_string(f));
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
                                   return length < 3;
                               });
    EXPECT_EQ(visits, 4u);
    // The block keeps its own text.
    EXPECT_EQ(mBlock->GetText(), str(""));
}

}  // namespace
