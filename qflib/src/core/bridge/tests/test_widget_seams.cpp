// The scripted widgets reach the window core only through its seams: built from a style that is
// not a script table they still read their lists (a button's images, a text's font), and under a
// window script that is not the bridge's they still hand back a closing button's name and follow
// the string-table switch. The style and the script are the window core's own test fakes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bridge/buttonwindow.h"
#include "bridge/textwindow.h"
#include "imagefixtures.h"
#include "text/textgraphic.h"
#include "window_fixture.h"

namespace
{

using wtest::Log;
using wtest::MapStyle;

// Encodes a w by h PNG in which every pixel has the same word, and returns the bytes as a string
// so it can serve as an asset file's contents. For example, SolidPng(40, 20) encodes 800 words.
std::string SolidPng(int w, int h)
{
    // Both sizes are widened to size_t before they are multiplied, so the pixel count is not
    // computed in int.
    std::vector<uint32_t> words(size_t(w) * size_t(h), 0xFF808080u);
    const std::vector<uint8_t> bytes = qftest::EncodePngRgba(w, h, words);
    return std::string(bytes.begin(), bytes.end());
}

// Gives each test a screen and one 640 by 480 modal layer. Widgets are built straight into that
// layer from a MapStyle, with no script table in between, and the fake script's log is drained so
// that each test sees only its own lines.
class WidgetSeamTest : public wtest::PlatformWindowFixture
{
protected:
    // The three images share the 40 by 20 size that the first test expects the button to take. The
    // string table holds one row, which maps GREETING to "Hello there".
    std::vector<std::pair<std::string, std::string>> AssetFiles() const override
    {
        return {{"a.png", SolidPng(40, 20)},
                {"b.png", SolidPng(40, 20)},
                {"c.png", SolidPng(40, 20)},
                {"strings.xml",
                 "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n<Row><Cell><Data "
                 "ss:Type=\"String\">GREETING</Data></Cell><Cell><Data ss:Type=\"String\">Hello "
                 "there</Data></Cell></Row>\n</Table></Worksheet></Workbook>\n"}};
    }

    void SetUp() override
    {
        wtest::PlatformWindowFixture::SetUp();
        // The remaining steps need the platform and the script that the base SetUp creates, so a
        // fatal failure there ends setup here.
        if (HasFatalFailure())
            return;
        MakeScreen();
        dialog = PushLayer("dialog", 640, 480);
        // The platform turned the switch on when it found the string table; each test sets it.
        script->mTableOn = false;
        // Discards the log lines written during setup, so a later Take or ScriptCalls holds only
        // lines caused by the test.
        Take();
    }

    // Each widget is adopted by the dialog first, then Init and then PostChildrenInit run with the
    // same style. Every widget in these tests is built in that order.
    template <class T>
    T* Build(MapStyle style)
    {
        T* window = new T();
        dialog->AdoptChild(window, true);
        window->Init(style);
        window->PostChildrenInit(style);
        return window;
    }

    // The script's log lines since the last call.
    Log ScriptCalls()
    {
        // The filter checks the prefix only at position 0. Because it calls Take, it also empties
        // the log, so two calls in a row never report the same line twice.
        Log out;
        for (const std::string& line : Take())
            if (line.rfind("script:", 0) == 0)
                out.push_back(line);
        return out;
    }

    // Set once in SetUp. Build hangs every widget under it.
    TModalWindow* dialog = nullptr;
};

TEST_F(WidgetSeamTest, ButtonsAndTextsReadTheirListsFromAStyleThatIsNotAScriptTable)
{
    // The middle entry of the graphics list is empty, so the expectations below cover both a
    // filled image and a gap in the list.
    MapStyle buttonStyle;
    // The name "b" matches a file name in the fixture's assets.
    buttonStyle.strings["name"] = "b";
    buttonStyle.lists["graphics"] = {std::string("a.png"), std::string(""), std::string("c.png")};
    TButton* button = Build<TButton>(buttonStyle);
    EXPECT_EQ(button->GetWindowWidth(), 40) << "the button fits its images";
    EXPECT_EQ(button->GetWindowHeight(), 20);
    ASSERT_EQ(button->GetLayer(0).size(), 1u);
    // Images are named after their index in the list, so "image2" shows that the empty entry still
    // kept its slot.
    EXPECT_EQ(std::string(button->GetLayer(0)[0]->GetName().c_str()), "image0");
    EXPECT_EQ(button->GetLayer(1), button->GetLayer(0)) << "an empty entry shows the previous image";
    ASSERT_EQ(button->GetLayer(2).size(), 1u);
    EXPECT_EQ(std::string(button->GetLayer(2)[0]->GetName().c_str()), "image2");

    MapStyle textStyle;
    textStyle.strings["label"] = "x";
    textStyle.numbers["w"] = 50;
    textStyle.numbers["h"] = 20;
    // The font list mixes three kinds of value (a string, a number and a colour), which the style
    // must hand over unchanged for the checks below to pass.
    textStyle.lists["font"] = {std::string("__DEFAULT"), 30.0, TColor(1, 0, 0, 1)};
    TText* text = Build<TText>(textStyle);
    ASSERT_NE(text->GetTextGraphic(), nullptr);
    EXPECT_EQ(std::string(text->GetTextGraphic()->GetFont().c_str()), "__DEFAULT");
    EXPECT_EQ(text->GetTextGraphic()->GetSize(), 30u);
    const TColor colour = text->GetTextGraphic()->GetColor();
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.g, 0.0f);
    EXPECT_EQ(colour.b, 0.0f);
}

TEST_F(WidgetSeamTest, ACloseButtonHandsItsNameToTheWindowScript)
{
    // The case with close set expects exactly one script line, which assigns the button's name to
    // gReturnValue. The case without it expects no script line at all.
    struct Case
    {
        const char* name;
        bool close;
        std::vector<std::string> calls;
    } cases[] = {{"ok", true, {"script:global gReturnValue = ok"}}, {"apply", false, {}}};
    for (const Case& c : cases)
    {
        MapStyle style;
        style.strings["name"] = c.name;
        style.numbers["w"] = 10;
        style.numbers["h"] = 10;
        style.bools["close"] = c.close;
        TButton* button = Build<TButton>(style);
        // Drops the lines logged while building, so only what RunCommand does is compared.
        Take();
        button->RunCommand();
        EXPECT_EQ(ScriptCalls(), c.calls) << c.name;
    }
}

TEST_F(WidgetSeamTest, TextLabelsFollowTheWindowScriptsStringTableSwitch)
{
    struct Case
    {
        bool tableOn;
        const char* shown;
    } cases[] = {{true, "Hello there"}, {false, "GREETING"}};
    for (const Case& c : cases)
    {
        // The switch is set before Take, so any log line from setting it here is discarded and
        // does not show up in ScriptCalls.
        script->mTableOn = c.tableOn;
        Take();
        MapStyle style;
        style.strings["label"] = "GREETING";
        style.numbers["w"] = 200;
        style.numbers["h"] = 30;
        TText* text = Build<TText>(style);
        EXPECT_EQ(std::string(text->GetText().c_str()), c.shown) << c.tableOn;
        EXPECT_EQ(script->mTableOn, c.tableOn) << "the switch is put back";
        // Building a text turns the switch on and then writes back the value it found. So the
        // first line is always "on", and the second line follows tableOn.
        const Log calls = {"script:strings on", c.tableOn ? "script:strings on" : "script:strings off"};
        EXPECT_EQ(ScriptCalls(), calls) << "the switch is read by setting it and putting it back";
    }
}

}  // namespace
