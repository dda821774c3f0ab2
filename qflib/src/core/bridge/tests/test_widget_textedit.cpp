// Text edits: length limits in 8-bit and UTF-8 mode, ignored characters, passwords and the
// cursor mark, whole-character editing, the focus ring, pasting, key results, escaping of typed
// markup, and a randomised run of edits that must keep the text and cursor sound.
#include <random>

#include "test_widget_fixture.h"

namespace wtest
{
namespace
{

// ReadClip has no state of its own, so the clipboard text it returns lives in this global. SetClip
// writes it.
std::string gClip;
str ReadClip()
{
    // The size is passed along with the pointer, so the whole clip is returned, not just the part
    // up to the first zero byte.
    return str(gClip.c_str(), gClip.size());
}

class TextEditTest : public WidgetTest
{
protected:
    void TearDown() override
    {
        // The reader is reset before the base TearDown, so a later test does not read this
        // fixture's clip.
        TTextEdit::SetClipboardReader(nullptr);
        WidgetTest::TearDown();
    }
    static void SetClip(const std::string& text)
    {
        gClip = text;
        TTextEdit::SetClipboardReader(&ReadClip);
    }

    void SetUp() override
    {
        WidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        // Off, so labels are taken as written.
        script->EnableStringTable(false);
    }

    // Builds a new dialog holding one 200 by 20 TextEdit. Any extra style fields must start with a
    // comma. Returns null if the script fails.
    TTextEdit* Edit(const std::string& name, const std::string& extra = "")
    {
        if (!Run("MakeDialog{ TextEdit{ name = '" + name + "', w = 200, h = 20" + extra + " } }"))
            return nullptr;
        return Find<TTextEdit>(name.c_str());
    }

    static void Type(TTextEdit* e, const std::string& text)
    {
        // One UTF-8 character at a time, as the platform delivers them.
        for (size_t i = 0; i < text.size();)
        {
            size_t n = 1;
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // The lead byte gives the length: 0xF0 and up is 4 bytes, 0xE0 and up is 3, and 0xC0
            // and up is 2. For example, C3 A9 is sent as one two-byte character.
            if (c >= 0xF0)
                n = 4;
            else if (c >= 0xE0)
                n = 3;
            else if (c >= 0xC0)
                n = 2;
            e->OnUTF8Char(str(text.substr(i, n).c_str()));
            i += n;
        }
    }

    static std::string Text(TTextEdit* e) { return e->GetText().c_str(); }

    // Moves the fake clock into the phase where the cursor mark shows.
    void CursorPhase(TTextEdit* e)
    {
        // The phase inside an 800 ms period is moved to 401 when it is not already past 400. For
        // example, a phase of 100 advances 301 ms.
        const uint32_t t = e->GetBlinkClock().GetTime() % 800;
        if (t <= 400)
            backend->AdvanceMs(401 - t);
    }

    size_t ChangeMessages(const char* name)
    {
        // Counts queued messages of the form "7 <name>". The tests expect one for each character
        // typed, including ignored ones.
        size_t n = 0;
        for (const std::string& m : Queue())
            if (m == std::string("7 ") + name)
                n++;
        return n;
    }
};

TEST_F(TextEditTest, EightBitFieldsHoldOneByteLessThanTheLength)
{
    // The default length is 10. An 8-bit field holds 9 bytes, so the tenth letter is refused and
    // the cursor ends after byte 9.
    TTextEdit* e = Edit("e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetMaxLength(), 10);
    Type(e, "abcdefghij");
    EXPECT_EQ(Text(e), "abcdefghi");
    EXPECT_EQ(ChangeMessages("e"), 9u) << "a refused character posts nothing";
    EXPECT_EQ(e->GetCursor(), 9u);
}

TEST_F(TextEditTest, UTF8FieldsCountCharacters)
{
    TTextEdit* e = Edit("u", ", utf8 = true");
    ASSERT_NE(e, nullptr);
    // Letters of two and three bytes the built-in font draws, or the field refuses them.
    Type(e, "a\xC3\xA9"
            "bcdefghi");
    Type(e, "\xC3\xA9");
    // The exact text is not asserted. It must fit in 12 bytes and 10 characters, counted below as
    // the bytes that are not of the form 10xxxxxx.
    const std::string text = Text(e);
    EXPECT_LE(text.size(), 12u);
    size_t chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            chars++;
    EXPECT_LE(chars, 10u);
    Type(e, "z");
    EXPECT_EQ(Text(e), text) << "full: nothing more fits";
    // Non-ASCII input is dropped outside UTF-8 and password mode.
    TTextEdit* plain = Edit("p");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->OnUTF8Char(str("\xC3\xA9")));
    EXPECT_EQ(Text(plain), "");
}

TEST_F(TextEditTest, IgnoredCharactersAreDroppedButStillReported)
{
    // A space and a dash are ignored. Of "a b-c", only "abc" is kept, yet all five characters post
    // a change message. Control bytes return false and post nothing.
    TTextEdit* e = Edit("ig", ", ignore = ' -'");
    ASSERT_NE(e, nullptr);
    Type(e, "a b-c");
    EXPECT_EQ(Text(e), "abc");
    EXPECT_EQ(ChangeMessages("ig"), 5u);
    EXPECT_FALSE(e->OnUTF8Char(str("\x01"))) << "control bytes do nothing";
    EXPECT_FALSE(e->OnUTF8Char(str("\r")));
    EXPECT_EQ(ChangeMessages("ig"), 5u);
}

TEST_F(TextEditTest, PasswordsShowStarsAndTheCursorMarkAtItsByteOffset)
{
    TTextEdit* e = Edit("pw", ", password = true");
    ASSERT_NE(e, nullptr);
    Type(e, "xy");
    EXPECT_EQ(Text(e), "xy");
    EXPECT_EQ(std::string(e->GetShownText().c_str()), "**");
    manager->SetFocus(e);
    CursorPhase(e);
    // After Left, the cursor sits at byte 1, so the mark goes between the two stars. The shown
    // text keeps the stars and never the real characters.
    e->OnKeyDown(char(TEvent::kLeft), 0);
    EXPECT_EQ(std::string(e->GetShownText().c_str()), "*<cursor>*");
    backend->AdvanceMs(400);
    e->OnTaskAnimate();
    EXPECT_EQ(std::string(e->GetShownText().c_str()), "**") << "the other blink phase";
}

TEST_F(TextEditTest, TypedMarkupIsShownLiterally)
{
    // The length is 40 so that the markup fits. In the shown text, '<' and '\' each gain a leading
    // backslash, and the cursor mark is appended after that escaping.
    TTextEdit* e = Edit("mk", ", length = 40");
    ASSERT_NE(e, nullptr);
    Type(e, "<b>\\x");
    EXPECT_EQ(Text(e), "<b>\\x");
    EXPECT_EQ(std::string(e->GetShownText().c_str()), "\\<b>\\\\x");
    TTextGraphic* g = e->GetTextGraphic();
    ASSERT_NE(g, nullptr);
    manager->SetFocus(e);
    CursorPhase(e);
    e->OnTaskAnimate();
    EXPECT_EQ(std::string(e->GetShownText().c_str()), "\\<b>\\\\x<cursor>");
}

TEST_F(TextEditTest, EditingWorksOnWholeCharacters)
{
    TTextEdit* e = Edit("w", ", utf8 = true, length = 20");
    ASSERT_NE(e, nullptr);
    // The text is "a", then é as two bytes, then "z": 4 bytes in all. The cursor starts at 4. Left
    // moves to 3, and the next Left jumps over both bytes of é to 1. Delete then removes é
    // forward.
    e->SetText(str("a\xC3\xA9z"));
    EXPECT_EQ(e->GetCursor(), 4u);
    e->OnKeyDown(char(TEvent::kLeft), 0);
    EXPECT_EQ(e->GetCursor(), 3u);
    e->OnKeyDown(char(TEvent::kLeft), 0);
    EXPECT_EQ(e->GetCursor(), 1u) << "over both bytes";
    e->OnKeyDown(char(TEvent::kDelete), 0);
    EXPECT_EQ(Text(e), "az");
    e->SetText(str("a\xC3\xA9"));
    // Backspace arrives as a character and removes both bytes of é.
    EXPECT_TRUE(e->OnUTF8Char(str("\b")));
    EXPECT_EQ(Text(e), "a");
    e->OnKeyDown(char(TEvent::kRight), 0);
    EXPECT_EQ(e->GetCursor(), 1u) << "already at the end";
    e->OnKeyDown(char(TEvent::kLeft), 0);
    e->OnKeyDown(char(TEvent::kLeft), 0);
    EXPECT_EQ(e->GetCursor(), 0u);
    // At offset 0, backspace has nothing to remove and returns false.
    EXPECT_FALSE(e->OnUTF8Char(str("\b"))) << "nothing before the cursor";
    const size_t before = Queue().size();
    e->OnKeyDown(char(TEvent::kDelete), 0);
    EXPECT_EQ(Text(e), "");
    EXPECT_EQ(Queue().size(), before) << "Delete posts no change";
}

TEST_F(TextEditTest, TabWalksTheRingOfTheModalWindow)
{
    // The three fields share one ring, in the order they were created. Tab from the last field
    // wraps to the first, a field that is not shown is skipped, and Tab returns false and posts
    // nothing.
    ASSERT_TRUE(
        Run("MakeDialog{ TextEdit{ name = 'one', w = 50, h = 20 }, TextEdit{ name = 'two', w = 50, h = 20 },"
            " TextEdit{ name = 'three', w = 50, h = 20 } }"));
    TTextEdit* one = Find<TTextEdit>("one");
    TTextEdit* two = Find<TTextEdit>("two");
    TTextEdit* three = Find<TTextEdit>("three");
    ASSERT_TRUE(one && two && three);
    ASSERT_NE(one->GetRing(), nullptr);
    EXPECT_EQ(one->GetRing(), three->GetRing());
    EXPECT_EQ(one->GetRing()->size(), 3u);
    EXPECT_EQ(one->GetRing()->front(), one);

    manager->SetFocus(three);
    EXPECT_FALSE(three->OnUTF8Char(str("\t")));
    EXPECT_EQ(manager->GetFocus(), one) << "from the last to the first";
    two->SetFlags(two->GetFlags() & ~uint32_t(TWindow::kShown));
    one->OnUTF8Char(str("\t"));
    EXPECT_EQ(manager->GetFocus(), three) << "a hidden field is skipped";
    EXPECT_TRUE(Queue().empty()) << "Tab posts nothing";

    // A lone field in a new modal window has a ring of one, so Tab leaves the focus on it.
    ASSERT_TRUE(Run("gDialogId = PushModal('lonely')"));
    // Kept in step with the top modal window after each push and pop.
    dialog = manager->GetTopModalWindow();
    TTextEdit* alone = Edit("alone");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetRing()->size(), 1u);
    manager->SetFocus(alone);
    alone->OnUTF8Char(str("\t"));
    EXPECT_EQ(manager->GetFocus(), alone);

    // A destroyed field leaves its ring.
    ASSERT_TRUE(Run("DoPopModal(gDialogId)"));
    dialog = manager->GetTopModalWindow();
    // The ring is taken before 'two' is destroyed, so the same ring can be checked once
    // ClearDestroyedWindows has run.
    auto ring = one->GetRing();
    ASSERT_TRUE(Run("DestroyWindow('two')"));
    manager->ClearDestroyedWindows();
    EXPECT_EQ(ring->size(), 2u);
}

TEST_F(TextEditTest, PasteReplacesTheTextWithTheCleanedClip)
{
    TTextEdit* e = Edit("p", ", ignore = '#'");
    ASSERT_NE(e, nullptr);
    Type(e, "old");
    // The clip replaces "old". Only the first 10 characters, "abc#de\nfgh", are taken. Dropping
    // '#' and the line feed leaves "abcdefgh", and the cursor ends at 8.
    SetClip("abc#de\nfghijklmnop");
    EXPECT_TRUE(e->OnKeyDown('V', 2));
    // The first 10 characters "abc#de\nfgh", less '#' and the line feed.
    EXPECT_EQ(Text(e), "abcdefgh");
    EXPECT_EQ(e->GetCursor(), 8u);

    SetClip("\xC3\xA9t\xC3\xA9");
    // The paste key is handled, but a non-ASCII clip changes nothing in 8-bit mode.
    EXPECT_TRUE(e->OnKeyDown(char(TEvent::kPaste), 0));
    EXPECT_EQ(Text(e), "abcdefgh") << "outside UTF-8 mode such a clip is refused";
    SetClip("");
    // An empty clip returns false, so the key is not consumed.
    EXPECT_FALSE(e->OnKeyDown('V', 2)) << "nothing pasted: Control goes on to the hot keys";
    EXPECT_EQ(Text(e), "abcdefgh");

    // Each key and modifier mask below expects the handled result listed next to it, so only the
    // pairs marked true are consumed by the edit.
    struct Key
    {
        char key;
        unsigned mods;
        bool handled;
    } keys[] = {{'A', 2, false}, {'A', 0, true},  {'a', 0, false},
                {'Q', 4, false}, {'Q', 8, false}, {'Q', 1, true}};
    for (const Key& k : keys)
        EXPECT_EQ(e->OnKeyDown(k.key, k.mods), k.handled) << k.key << " " << k.mods;
}

TEST_F(TextEditTest, TheInitialTextIsTheLabelAsWritten)
{
    script->EnableStringTable(true);
    // The label is longer than the length of 10 but is kept whole and not looked up in the string
    // table. The table switch is restored afterwards, and the field takes focus.
    TTextEdit* e = Edit("init", ", label = 'GREETING_LONGER_THAN_TEN'");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Text(e), "GREETING_LONGER_THAN_TEN");
    EXPECT_TRUE(script->IsStringTableEnabled()) << "the switch is put back";
    EXPECT_TRUE(e->GetFlags() & TWindow::kTakesFocus);
}

TEST_F(TextEditTest, RandomEditsKeepTextAndCursorSound)
{
    // One field is UTF-8 with a length of 12 that ignores 'q'. The other is an 8-bit password
    // field with a length of 8.
    TTextEdit* e = Edit("r", ", utf8 = true, length = 12, ignore = 'q'");
    TTextEdit* b = Edit("b", ", length = 8, password = true");
    ASSERT_TRUE(e && b);
    // A fixed seed makes the 3000 steps the same on every run.
    std::mt19937 rng(12345);
    const char* pieces[] = {"a", "q", "<", "\\", "\xC3\xA9", "\xE2\x82\xAC", "\b", "\t", "\r", "\x01", "Z"};
    for (int step = 0; step < 3000; step++)
    {
        // Every third step edits the password field. Values 0 to 10 of what type a piece, and 11
        // to 13 press Left, Right or Delete.
        TTextEdit* target = (step % 3 == 0) ? b : e;
        const int what = int(rng() % 14);
        if (what < 11)
        {
            target->OnUTF8Char(str(pieces[what]));
        }
        else
        {
            const char keys[] = {char(TEvent::kLeft), char(TEvent::kRight), char(TEvent::kDelete)};
            target->OnKeyDown(keys[what - 11], 0);
        }
        for (TTextEdit* f : {e, b})
        {
            const std::string t = Text(f);
            // After every step, in both fields, the cursor must not pass the end or sit on a
            // continuation byte. Every lead byte must be followed by its full set of continuation
            // bytes.
            ASSERT_LE(f->GetCursor(), t.size());
            if (f->GetCursor() < t.size())
            {
                ASSERT_NE(static_cast<unsigned char>(t[f->GetCursor()]) & 0xC0, 0x80)
                    << "cursor inside a character";
            }
            size_t chars = 0;
            for (size_t i = 0; i < t.size();)
            {
                const unsigned char c = static_cast<unsigned char>(t[i]);
                const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                ASSERT_LE(i + n, t.size()) << "a cut character";
                for (size_t k = 1; k < n; k++)
                    ASSERT_EQ(static_cast<unsigned char>(t[i + k]) & 0xC0, 0x80);
                i += n;
                chars++;
            }
            if (f == e)
            {
                // The UTF-8 field holds at most 12 characters. The 8-bit field holds fewer than 8
                // bytes, one less than its length.
                ASSERT_LE(chars, 12u);
            }
            else
                ASSERT_LT(t.size(), 8u);
            if (f == e)
            {
                // An ignored character must never reach the text.
                ASSERT_EQ(t.find('q'), std::string::npos);
            }
        }
        // Queued messages are dispatched every 50 steps, starting at step 0.
        if (step % 50 == 0)
            manager->DispatchMessages();
    }
}

}  // namespace
}  // namespace wtest
