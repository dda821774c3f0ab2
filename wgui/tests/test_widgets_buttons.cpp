// Buttons, check boxes, labels and text input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgetfixture.h"
#include "text/plaintext.h"
#include "text/textgraphic.h"
#include "wgui_button.h"
#include "wgui_cursor.h"
#include "wgui_font.h"
#include "wgui_input.h"
#include "wgui_label.h"

using namespace WGUI;
using wguitest::Quad;
using wguitest::Recorder;

namespace
{

class Buttons : public wguitest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        if (HasFatalFailure())
            return;
        button.setPixSize(50, 20);
        button.setPixAlPos(100, 100);
        button.setListener(&rec);
        root->addWindow(&button);
        Frame();
    }
    void TearDown() override
    {
        root->removeWindow(&button);
        WidgetFixture::TearDown();
    }
    // A point inside the button and one outside, in the root's pixels.
    static const int kInX = 110, kInY = 105, kOutX = 300, kOutY = 300;

    Button button;
    Recorder rec;
};

TEST_F(Buttons, StateTableOfTheMouseMessages)
{
    struct Step
    {
        const char* what;
        int want;
    };
    struct Case
    {
        const char* name;
        int initial;
        bool drag;
        std::vector<Step> steps;
        std::vector<std::string> calls;
    } cases[] = {
        {"press and release inside", 0, false, {{"press", 1}, {"release", 2}}, {"pressed", "released"}},
        {"press, release outside", 0, false, {{"press", 1}, {"releaseout", 0}}, {"pressed"}},
        {"drop", 0, false, {{"drop", 2}}, {}},
        {"enter with no button", 0, false, {{"enter0", 2}}, {}},
        {"enter with a button held elsewhere", 0, false, {{"enter1", 0}}, {}},
        {"exit when not pressed", 2, false, {{"exit", 0}}, {}},
        {"exit while pressed", 0, false, {{"press", 1}, {"exit", 2}, {"enter1", 1}}, {"pressed"}},
        {"drag button exits while pressed", 0, true, {{"press", 1}, {"exit", 1}}, {"pressed"}},
        {"disabled ignores everything",
         3,
         false,
         {{"enter0", 3},
          {"press", 3},
          {"exit", 3},
          {"enter1", 3},
          {"release", 3},
          {"drop", 3},
          {"releaseout", 3}},
         {}},
    };
    for (const Case& c : cases)
    {
        Button b;
        Recorder r;
        b.setListener(&r);
        b.setPixSize(50, 20);
        b.setState(c.initial);
        b.setDragButton(c.drag);
        for (const Step& s : c.steps)
        {
            const std::string w = s.what;
            if (w == "press")
                b.messageMousePressed(10, 10, 1);
            else if (w == "release")
                b.messageMouseReleased(10, 10, 1);
            else if (w == "releaseout")
                b.messageMouseReleasedOut(500, 500, 1);
            else if (w == "drop")
                b.messageMouseDrop(10, 10, 0);
            else if (w == "enter0")
                b.messageMouseEnter(10, 10, 0);
            else if (w == "enter1")
                b.messageMouseEnter(10, 10, 1);
            else if (w == "exit")
                b.messageMouseExit(500, 500, 1);
            EXPECT_EQ(b.getState(), s.want) << c.name << ": after " << w;
        }
        EXPECT_EQ(r.calls, c.calls) << c.name;
    }
}

TEST_F(Buttons, ListenerCallsComeBeforeTheStateChange)
{
    struct Watcher : Listener
    {
        Button* b = nullptr;
        int seen = -1;
        void buttonReleased(Button*) override { seen = b->getState(); }
    } w;
    Button b;
    w.b = &b;
    b.setListener(&w);
    b.messageMousePressed(1, 1, 1);
    b.messageMouseReleased(1, 1, 1);
    EXPECT_EQ(w.seen, Button::kDown);
    EXPECT_EQ(b.getState(), Button::kOver);
}

TEST_F(Buttons, ADisabledButtonStillTracksTheMouseButGetsNoHand)
{
    button.disable();
    EXPECT_FALSE(button.isEnabled());
    ResetCursor();
    root->messageMouseMove(kInX, kInY, 0, true);
    root->messageMousePressed(kInX, kInY, 1);
    EXPECT_TRUE(button.isMouseDownIn());
    EXPECT_EQ(CursorType(), 0);
    EXPECT_EQ(button.getState(), Button::kDisabled);
    EXPECT_TRUE(rec.calls.empty());
    button.enable();
    EXPECT_EQ(button.getState(), Button::kUp);
}

TEST_F(Buttons, HoldingInsideRepeatsAfterHalfASecondThenEveryFewFrames)
{
    root->messageMouseMove(kInX, kInY, 0, true);
    EXPECT_EQ(CursorType(), MouseCursor::kHand);
    root->messageMousePressed(kInX, kInY, 1);
    ASSERT_EQ(rec.count("pressed"), 1);
    std::vector<int> repeatFrames;
    double held = 0;
    double firstRepeatHeld = -1;
    for (int frame = 1; frame <= 62; ++frame)
    {
        Frame(16);
        held += 0.016;
        const int before = rec.count("repeat");
        root->messageMouseDrag(kInX, kInY, 1, false);
        if (rec.count("repeat") > before)
        {
            repeatFrames.push_back(frame);
            if (firstRepeatHeld < 0)
                firstRepeatHeld = held;
        }
    }
    ASSERT_GE(repeatFrames.size(), 3u);
    // The first repeat comes with the first drag message after 0.5 s of holding.
    EXPECT_GT(firstRepeatHeld, 0.5);
    EXPECT_LE(firstRepeatHeld - 0.016, 0.5);
    // Then each time more than 0.07 s has gathered: 5 frames of 16 ms (4 make only 0.064).
    for (size_t i = 1; i < repeatFrames.size(); ++i)
        EXPECT_EQ(repeatFrames[i] - repeatFrames[i - 1], 5);
    EXPECT_EQ(rec.count("dragged"), 62);

    // Outside: no more repeats, but the drag messages keep coming.
    const int repeats = rec.count("repeat");
    for (int frame = 0; frame < 20; ++frame)
    {
        Frame(16);
        root->messageMouseDrag(kOutX, kOutY, 1, true);
    }
    EXPECT_EQ(rec.count("repeat"), repeats);
    EXPECT_EQ(rec.count("dragged"), 82);
}

TEST_F(Buttons, ADragButtonKeepsItsStateAndTheHandOutside)
{
    button.setDragButton(true);
    root->messageMousePressed(kInX, kInY, 1);
    Frame();
    ResetCursor();
    root->messageMouseDrag(kOutX, kOutY, 1, true);
    EXPECT_EQ(button.getState(), Button::kDown);
    EXPECT_EQ(CursorType(), MouseCursor::kHand);

    // An ordinary button goes to "over" and shows no hand outside.
    button.setDragButton(false);
    root->messageMouseDrag(kInX, kInY, 1, true);
    ResetCursor();
    root->messageMouseDrag(kOutX, kOutY, 1, true);
    EXPECT_EQ(CursorType(), 0);
    EXPECT_EQ(button.getState(), Button::kOver);
}

TEST_F(Buttons, TextButtonsDrawTheNineCellSkin)
{
    TextButton t;
    t.setPixSize(100, 30);
    t.setPixAlPos(200, 100);
    root->addWindow(&t);
    Frame();
    BeginFrame();
    t.draw();
    EndFrame();
    std::vector<Quad> q = Quads();
    // Centre 7 x 1, four corners, top 7, right 1, bottom 7, left 1.
    ASSERT_EQ(q.size(), 27u);
    // The centre's first tile is inside the borders, clipped to the 6 pixels between them.
    EXPECT_NEAR(q[0].minX(), 212, 0.01);
    EXPECT_NEAR(q[0].minY(), 112, 0.01);
    EXPECT_NEAR(q[0].maxY(), 118, 0.01);
    // The last centre tile is cut at the right border.
    EXPECT_NEAR(q[6].maxX(), 288, 0.01);
    // Corners: top-left, top-right.
    EXPECT_NEAR(q[7].minX(), 200, 0.01);
    EXPECT_NEAR(q[7].minY(), 100, 0.01);
    EXPECT_NEAR(q[8].minX(), 288, 0.01);
    // The skin of the up state is cells 0..8; of the down state 9..17 (another source row).
    const float upV = q[0].v[0];
    t.setState(Button::kDown);
    BeginFrame();
    t.draw();
    EndFrame();
    q = Quads();
    ASSERT_EQ(q.size(), 27u);
    EXPECT_GT(q[0].v[0], upV);
    root->removeWindow(&t);
}

TEST_F(Buttons, GraphicButtonsTakeTheirCellSizeOrStretch)
{
    GraphicButton g;
    g.setGraphic(ImageMaps::get("gui"), 30, 32, 31, 33);
    g.setPixAlPos(10, 10);
    root->addWindow(&g);
    Frame();
    EXPECT_EQ(g.getPixWidth(), 20);
    EXPECT_EQ(g.getPixHeight(), 20);
    EXPECT_TRUE(g.isNaturalSize());
    g.setShiftOnDown(2, 3);
    g.setState(Button::kDown);
    BeginFrame();
    g.draw();
    EndFrame();
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].minX(), 12, 0.01);
    EXPECT_NEAR(q[0].minY(), 13, 0.01);

    g.setState(Button::kDisabled);
    g.setDisabledColor(1, 0, 0, 0.5);
    g.setPixSize(60, 30);
    Frame();
    EXPECT_EQ(g.getPixWidth(), 60);
    BeginFrame();
    g.draw();
    EndFrame();
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].maxX() - q[0].minX(), 60, 0.01);
    EXPECT_NEAR(q[0].maxY() - q[0].minY(), 30, 0.01);
    EXPECT_EQ(q[0].color.Green(), 0);
    EXPECT_EQ(q[0].color.Alpha(), 127);
    root->removeWindow(&g);
}

TEST_F(Buttons, CheckBoxesToggleOnReleaseInsideAndTellTheOuterListener)
{
    CheckBox box;
    Recorder outer;
    box.setListener(&outer);
    box.setText("Sound");
    box.setPixAlPos(300, 10);
    root->addWindow(&box);
    Frame();
    Font* f = box.getFont();
    EXPECT_EQ(box.getPixWidth(), f->getStringWidth("Sound") + 16 + 4);
    EXPECT_EQ(box.getPixHeight(), 17);

    box.setSelected(true);
    EXPECT_TRUE(outer.calls.empty());
    box.setSelected(false);

    root->messageMousePressed(305, 15, 1);
    EXPECT_FALSE(box.getSelected());
    root->messageMouseReleased(305, 15, 1);
    EXPECT_TRUE(box.getSelected());
    ASSERT_EQ(outer.calls, (std::vector<std::string>{"pressed", "released"}));
    EXPECT_EQ(outer.buttons[1], &box);

    // Released outside: no toggle.
    root->messageMousePressed(305, 15, 1);
    root->messageMouseReleasedOut(600, 400, 1);
    EXPECT_TRUE(box.getSelected());
    root->removeWindow(&box);
}

TEST_F(Buttons, ADisabledCheckBoxDrawsTickAndTextAtHalfAlpha)
{
    CheckBox box;
    box.setPixAlPos(10, 10);
    box.setSelected(true);
    box.disable();
    root->addWindow(&box);
    Frame();
    BeginFrame();
    box.draw();
    EndFrame();
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].color.Alpha(), 255);
    EXPECT_EQ(q[1].color.Alpha(), 127);
    root->removeWindow(&box);
}

TEST_F(Buttons, LabelsFollowTheirTextInPixels)
{
    Label l;
    l.setText("Hello");
    l.setUseVirtCoordDim(true, true);
    root->addWindow(&l);
    Frame();
    Font* f = l.getFont();
    EXPECT_EQ(l.getPixWidth(), f->getStringWidth("Hello"));
    EXPECT_EQ(l.getPixHeight(), f->getHeightPix());
    l.setText("Hello again");
    Frame();
    EXPECT_EQ(l.getPixWidth(), f->getStringWidth("Hello again"));
    l.setColour(1, 0, 0, 0.25);
    EXPECT_DOUBLE_EQ(l.getOpacitySelf(), 0.25);
    l.setCustomKerning(true, 4.0f);
    f->setKerning(1.0f);
    Frame();
    EXPECT_FLOAT_EQ(f->getKerning(), 1.0f);
    root->removeWindow(&l);
}

class TextInputs : public wguitest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        if (HasFatalFailure())
            return;
        input.setPixSize(200, 20);
        input.setPixAlPos(10, 10);
        input.setListener(&rec);
        root->addWindow(&input);
        Frame();
    }
    void TearDown() override
    {
        root->removeWindow(&input);
        WidgetFixture::TearDown();
    }
    void Type(unsigned char c)
    {
        WEvent e;
        e.type = WEvent::kChar;
        e.code = static_cast<char>(c);
        input.messageCallback(e);
    }
    void Key(int key)
    {
        WEvent e;
        e.type = WEvent::kKeyDown;
        e.key = key;
        input.messageCallback(e);
    }
    TextInput input;
    Recorder rec;
};

TEST_F(TextInputs, CharacterFiltersInTheirOrder)
{
    enum
    {
        kPlain,
        kLetters,
        kName,
        kPassword,
        kLettersAndPassword
    };
    const unsigned char chars[] = {'a', '7', ' ', '-', '_', '|', '\\', '.', 9, 13, 127, 200};
    // Taken (1) or not, per option set, for the characters above in order.
    const char* want[] = {
        "111111110000",  // plain: 32..126
        "111000000000",  // letters or numbers (and space)
        "111010000010",  // account name: no listed marks, nothing below 32 or from 128
        "111111110011",  // account password: anything from 32
        "111111110011",  // letters and password: the password rule wins for the rest
    };
    for (int mode = kPlain; mode <= kLettersAndPassword; ++mode)
    {
        for (size_t i = 0; i < sizeof chars; ++i)
        {
            TextInput t;
            t.setPixSize(400, 20);
            t.setLettersOrNumbersOnly(mode == kLetters || mode == kLettersAndPassword);
            t.setQuillfireNameOnly(mode == kName);
            t.setQuillfirePasswordOnly(mode == kPassword || mode == kLettersAndPassword);
            WEvent e;
            e.type = WEvent::kChar;
            e.code = static_cast<char>(chars[i]);
            t.messageCallback(e);
            EXPECT_EQ(t.getText().length() == 1, want[mode][i] == '1')
                << "mode " << mode << " char " << int(chars[i]);
        }
    }
}

TEST_F(TextInputs, TypingEditingAndTheListener)
{
    Type('a');
    Type('c');
    Key(Input::kLeft);
    Type('b');
    EXPECT_EQ(std::string(input.getText().c_str()), "abc");
    EXPECT_EQ(input.getCaret(), 2);
    EXPECT_EQ(rec.count("text"), 3);
    Type(8);  // removes the 'b' left of the caret
    EXPECT_EQ(std::string(input.getText().c_str()), "ac");
    EXPECT_EQ(input.getCaret(), 1);
    Key(Input::kLeft);
    Key(Input::kLeft);
    EXPECT_EQ(input.getCaret(), 0);
    const int before = rec.count("text");
    Type(8);  // nothing to the left
    EXPECT_EQ(std::string(input.getText().c_str()), "ac");
    EXPECT_EQ(rec.count("text"), before);
    Key(Input::kRight);
    Key(Input::kRight);
    Key(Input::kRight);
    EXPECT_EQ(input.getCaret(), 2);
}

TEST_F(TextInputs, AFullBoxTakesNothingAndTellsNobody)
{
    input.setCharacterLimit(3);
    for (char c : std::string("abcd"))
        Type(static_cast<unsigned char>(c));
    EXPECT_EQ(std::string(input.getText().c_str()), "abc");
    EXPECT_EQ(rec.count("text"), 3);

    // Width-limited: a narrow box fills up.
    TextInput narrow;
    narrow.setPixSize(40, 20);
    Recorder r;
    narrow.setListener(&r);
    for (int i = 0; i < 30; ++i)
    {
        WEvent e;
        e.type = WEvent::kChar;
        e.code = 'W';
        narrow.messageCallback(e);
    }
    EXPECT_TRUE(narrow.textFitsBox(narrow.getText()));
    EXPECT_FALSE(narrow.textFitsBox(narrow.getText() + "W"));
    EXPECT_EQ(r.count("text"), static_cast<int>(narrow.getText().length()));
}

TEST_F(TextInputs, OnceACharacterDoesNotFitTheRestOfTheTypingIsRefused)
{
    // The name entry's box: letters, digits and spaces, as wide as the text allows.
    TextInput name;
    name.setPixSize(150, 20);
    name.setLettersOrNumbersOnly(true);
    auto type = [&name](const std::string& s)
    {
        for (char c : s)
        {
            WEvent e;
            e.type = WEvent::kChar;
            e.code = c;
            name.messageCallback(e);
        }
    };
    const std::string typed = "Bob the Very Long Named Player 12345";
    type(typed);
    const std::string got = name.getText().c_str();
    ASSERT_FALSE(got.empty());
    // What was taken is the start of what was typed: nothing skipped, nothing slipped in.
    EXPECT_EQ(typed.compare(0, got.size(), got), 0) << got;
    EXPECT_LT(got.size(), typed.size());
    EXPECT_TRUE(name.isFull());
    // A narrow letter typed later is refused too, although it would fit the gap.
    type("i");
    EXPECT_EQ(std::string(name.getText().c_str()), got);
    // Removing a character ends the refusal: typing goes on from there.
    type("\b");
    EXPECT_FALSE(name.isFull());
    type("i");
    EXPECT_EQ(std::string(name.getText().c_str()), got.substr(0, got.size() - 1) + "i");
    // So do a new text and a new activation.
    type("WWWWWWWWWWWWWWWWWWWW");
    EXPECT_TRUE(name.isFull());
    name.setText("Al");
    EXPECT_FALSE(name.isFull());
    type("WWWWWWWWWWWWWWWWWWWW");
    name.messageActivate();
    EXPECT_FALSE(name.isFull());
}

TEST_F(TextInputs, SetTextKeepsTheLongestFittingPrefix)
{
    input.setCharacterLimit(4);
    EXPECT_TRUE(input.setText("abcd"));
    input.moveCursorToEnd();
    EXPECT_EQ(input.getCaret(), 4);
    EXPECT_FALSE(input.setText("abcdefg"));
    EXPECT_EQ(std::string(input.getText().c_str()), "abcd");
    EXPECT_TRUE(input.setText("x"));
    EXPECT_EQ(input.getCaret(), 1);  // never past the text
    input.setPasswordBox(true);
    EXPECT_EQ(std::string(TextInput::getAsteriskString("pass").c_str()), "****");
}

// The text without its last character (a whole UTF-8 sequence, or one byte that starts none).
std::string DropLastCharacter(const std::string& s)
{
    size_t last = 0;
    for (size_t i = 0; i < s.size();
         i += PlainCharLength(s.c_str(), static_cast<unsigned>(i), static_cast<unsigned>(s.size())))
        last = i;
    return s.substr(0, last);
}

// The way a text is fitted, done slowly: drop the last character (byte, in a password box,
// which shows an asterisk a byte) until the rest fits (or nothing is left), measuring the whole
// rest every time.
std::string DropUntilItFits(TextInput& t, std::string s, bool password = false)
{
    while (!s.empty() && !t.textFitsBox(str(s.c_str(), s.size())))
        s = password ? s.substr(0, s.size() - 1) : DropLastCharacter(s);
    return s;
}

// The same for the text drawn in the box, measured as the characters it holds (no asterisks).
std::string DropUntilItIsNoWiderThan(Font* f, int room, std::string s)
{
    while (!s.empty() && f->getPlainStringWidth(str(s.c_str(), s.size())) > room)
        s = DropLastCharacter(s);
    return s;
}

TEST_F(TextInputs, SetTextKeepsTheSamePrefixAsDroppingOneCharacterAtATime)
{
    Font* f = input.getFont();
    ASSERT_NE(f, nullptr);
    // The input's room is its width less 3 pixels of margin on each side: a box made for a
    // text holds it exactly, and not one letter more.
    const std::string exact = "Exactly";
    const int exactWidth = f->getStringWidth(exact.c_str());
    const std::string longName(300, 'm');
    std::vector<std::string> texts = {
        "",
        "Ann",
        exact,
        exact + "s",
        longName,
        "<b>Bold</b> and <i>lean</i> and <font size='40'>big</font> names",
        "<font size='10' color='ff0000'>" + longName,
        "x<font size='30'>yy",
        "<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<>",
        "name <b unclosed and long enough to pass the edge of the box",
        "\\<b>escaped\\",
        "<center>mid</center><right>far</right>and left again past the edge",
        "line one\nline two\nline three is much longer than the box is wide",
        "soft\xC2\xAD"
        "hyphen\xC2\xAD"
        "ated\xC2\xAD"
        "words\xC2\xAD"
        "past\xC2\xAD"
        "the\xC2\xAD"
        "edge",
        "<tab pos='150'>x<tab pos='5'>y",
        "<font size='0'>" + longName + "</font>shown",
    };
    // Characters of two, three and four bytes across the cut, at every offset.
    for (int lead = 0; lead < 4; ++lead)
    {
        std::string t(static_cast<size_t>(lead), 'i');
        for (int k = 0; k < 20; ++k)
            t += "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
        texts.push_back(t);
    }
    for (int width : {exactWidth + 6, 200, 40, 6, 0})
    {
        input.setPixSize(width, 20);
        for (bool password : {false, true})
        {
            input.setPasswordBox(password);
            for (const std::string& text : texts)
            {
                const std::string want = DropUntilItFits(input, text, password);
                const bool fitsWhole = input.textFitsBox(str(text.c_str(), text.size()));
                EXPECT_EQ(input.setText(str(text.c_str(), text.size())), fitsWhole)
                    << "width " << width << ", password " << password << ": " << text;
                EXPECT_EQ(std::string(input.getText().c_str()), want)
                    << "width " << width << ", password " << password << ": " << text;
                EXPECT_EQ(std::string(input.cutOffOutsideText(str(text.c_str(), text.size())).c_str()),
                          DropUntilItIsNoWiderThan(f, width - 6, text))
                    << "width " << width << ": " << text;
            }
        }
    }
    input.setPasswordBox(false);
    input.setPixSize(exactWidth + 6, 20);
    EXPECT_TRUE(input.setText(exact.c_str()));
    EXPECT_FALSE(input.setText((exact + "s").c_str()));
    EXPECT_EQ(std::string(input.getText().c_str()), exact);
    // A limit cuts at its length, whatever the width.
    input.setCharacterLimit(5);
    EXPECT_FALSE(input.setText(longName.c_str()));
    EXPECT_EQ(std::string(input.getText().c_str()), longName.substr(0, 5));
}

TEST_F(TextInputs, ALongNameIsFittedInOneLayoutNotOnePerByte)
{
    // Cutting 4,000 bytes down to what the box holds used to lay the rest out again after each
    // byte dropped (time in the square of the length: a name of a megabyte never ended).
    input.setPixSize(150, 20);
    Font* f = input.getFont();
    ASSERT_NE(f, nullptr);
    TTextGraphic* block = f->getTextGraphic();
    ASSERT_NE(block, nullptr);
    std::string name;
    for (int i = 0; i < 1000; ++i)
        name += "Ab<i";
    const unsigned before = block->GetLayoutCount();
    EXPECT_FALSE(input.setText(str(name.c_str(), name.size())));
    EXPECT_LE(block->GetLayoutCount() - before, 1u);
    EXPECT_EQ(std::string(input.getText().c_str()), DropUntilItFits(input, name));
    // Placing the caret in a long text that fits measures it once too (a thousand characters
    // that neither font draws take no room).
    std::string hidden;
    for (int i = 0; i < 1000; ++i)
        hidden += "\xE4\xB8\x80";
    hidden += "Al";
    ASSERT_TRUE(input.setText(str(hidden.c_str(), hidden.size())));
    const unsigned beforeClick = block->GetLayoutCount();
    input.messageMousePressed(10 + 190, 15, 1);
    EXPECT_LE(block->GetLayoutCount() - beforeClick, 1u);
    EXPECT_EQ(input.getCaret(), static_cast<int>(hidden.size()));
}

// A text given to the box (a name read from a file) is measured, cut and drawn as the characters
// it holds: markup in it takes no effect, a line feed is one blank on the line, a trailing
// backslash takes its room; and the box cuts, steps and deletes whole characters, bytes only in
// a password box.
TEST_F(TextInputs, ATextIsShownAsTheCharactersItHolds)
{
    Font* f = input.getFont();
    ASSERT_NE(f, nullptr);
    const int ann = f->getStringWidth("Ann");
    struct Case
    {
        const char* what;
        std::string text;
        int room;
        bool fits;
    } cases[] = {
        {"tiny markup", "<font size='1'>WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW</font>", 150, false},
        {"a line feed", "Ann\nAnn", ann, false},
        {"a trailing backslash", "Ann\\", ann, false},
        {"an escaped tag", "\\<b>", f->getStringWidth("\\<b>"), false},
        {"plain", "Ann", ann, true},
    };
    for (const Case& c : cases)
    {
        TextInput t;
        t.setPixSize(c.room + 6, 20);
        const str text(c.text.c_str(), static_cast<unsigned>(c.text.size()));
        EXPECT_EQ(t.textFitsBox(text), c.fits) << c.what;
        EXPECT_EQ(t.setText(text), c.fits) << c.what;
        const std::string kept = t.getText().c_str();
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << c.what;
        EXPECT_EQ(kept.size() == c.text.size(), c.fits) << c.what;
    }

    // Characters of two bytes: cut, stepped over and deleted whole.
    std::string accents;
    for (int i = 0; i < 100; ++i)
        accents += "\xC3\xA9";
    EXPECT_FALSE(input.setText(str(accents.c_str(), static_cast<unsigned>(accents.size()))));
    EXPECT_EQ(input.getText().length() % 2, 0u);
    EXPECT_GT(input.getText().length(), 0u);
    input.setText("Zo\xC3\xAB");
    input.moveCursorToEnd();
    Key(Input::kLeft);
    EXPECT_EQ(input.getCaret(), 2);
    Key(Input::kRight);
    EXPECT_EQ(input.getCaret(), 4);
    Type(8);
    EXPECT_EQ(std::string(input.getText().c_str()), "Zo");
    // A password is bytes, one asterisk each.
    input.setPasswordBox(true);
    input.setText("p\xC3\xA9");
    input.moveCursorToEnd();
    Type(8);
    EXPECT_EQ(std::string(input.getText().c_str()), "p\xC3");
}

TEST_F(TextInputs, AClickPutsTheCaretBetweenCharacters)
{
    input.setText("abcdef");
    Font* f = input.getFont();
    const int wa = f->getStringWidth("a");
    // Left of the middle of the first character, in the root's pixels (the input is at 10).
    input.messageMousePressed(10 + 3 + wa / 2 - 1, 15, 1);
    EXPECT_EQ(input.getCaret(), 0);
    const int w3 = f->getStringWidth("abc"), w2 = f->getStringWidth("ab");
    input.messageMousePressed(10 + 3 + w3 - (w3 - w2) / 2, 15, 1);
    EXPECT_EQ(input.getCaret(), 3);
    input.messageMousePressed(10 + 190, 15, 1);
    EXPECT_EQ(input.getCaret(), 6);

    // Markup characters and characters of several bytes: each click lands between two whole
    // characters, where measuring every prefix on its own puts it.
    const std::string text = "a<b>W</b>\xC3\xA9<i>j\\<x";
    input.setText(str(text.c_str(), text.size()));
    ASSERT_EQ(std::string(input.getText().c_str()), text);
    for (int px = 0; px < 160; ++px)
    {
        int want = static_cast<int>(text.size()), previous = 0;
        size_t before = 0;
        for (size_t i = 1; i <= text.size(); ++i)
        {
            if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                continue;  // inside a character
            const int w = f->getPlainStringWidth(str(text.c_str(), static_cast<unsigned>(i)));
            if (px < w + 3 - (w - previous) / 2)
            {
                want = static_cast<int>(before);
                break;
            }
            previous = w;
            before = i;
        }
        input.messageMousePressed(10 + px, 15, 1);
        EXPECT_EQ(input.getCaret(), want) << "click at " << px;
    }
}

TEST_F(TextInputs, TheCaretBlinksOnlyWhileActive)
{
    EXPECT_FALSE(input.isCaretShown());
    input.setActive(true);
    EXPECT_TRUE(input.isCaretShown());
    Frame(16);
    EXPECT_EQ(input.getPixHeight(), input.getFont()->getHeightPix() + 2);
    int flips = 0;
    bool last = input.isCaretShown();
    for (int i = 0; i < 100; ++i)
    {  // 1.6 s
        Frame(16);
        flips += input.isCaretShown() != last;
        last = input.isCaretShown();
    }
    EXPECT_EQ(flips, 3);  // after each 32 frames (more than 0.5 s)
    input.setActive(false);
    EXPECT_FALSE(input.isCaretShown());
    Frame(16);
    EXPECT_FALSE(input.isCaretShown());
    ResetCursor();
    root->messageMouseMove(20, 15, 0, true);
    EXPECT_EQ(CursorType(), MouseCursor::kCaret);
}

TEST_F(TextInputs, DrawingShowsAsterisksInAPasswordBox)
{
    input.setPasswordBox(true);
    input.setText("secret");
    input.setActive(true);
    BeginFrame();
    input.draw();
    EndFrame();
    // Fill, four edges and the caret line at least; no crash on the hidden text.
    int untextured = 0;
    for (const auto& c : handler->calls)
        untextured += c.kind == TDrawCall::kVertices && !c.texture;
    EXPECT_GE(untextured, 6);
}

}  // namespace
