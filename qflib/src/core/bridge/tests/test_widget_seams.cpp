// The scripted widgets reach the window core only through its seams: built from a style that is
// not a script table they still read their lists (a button's images, a text's font), and under a
// window script that is not the bridge's they still hand back a closing button's name and follow
// the string-table switch.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/platform.h"
#include "bridge/buttonwindow.h"
#include "bridge/textwindow.h"
#include "fakebackend.h"
#include "headlessplatform.h"
#include "imagefixtures.h"
#include "text/textgraphic.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "window/windowhooks.h"
#include "window/windowmanager.h"
#include "window/windowscript.h"
#include "window/windowstyle.h"

namespace
{

using Entry = std::variant<std::string, double, TColor>;

// A list of a style that is not a script table. Entries count from 1, as the style's lists do.
class VectorList : public TStyleList
{
public:
    explicit VectorList(std::vector<Entry> entries) : mEntries(std::move(entries)) {}
    str GetString(int i, const str& d) const override
    {
        const Entry* e = At(i);
        if (!e)
            return d;
        if (auto* text = std::get_if<std::string>(e))
            return str(text->c_str());
        return std::holds_alternative<double>(*e) ? str::getFormatted("%g", std::get<double>(*e)) : str("");
    }
    double GetNumber(int i, double d) const override
    {
        const Entry* e = At(i);
        return !e ? d : std::holds_alternative<double>(*e) ? std::get<double>(*e) : 0;
    }
    TColor GetColor(int i, const TColor& d) const override
    {
        const Entry* e = At(i);
        return e && std::holds_alternative<TColor>(*e) ? std::get<TColor>(*e) : d;
    }

private:
    const Entry* At(int i) const
    {
        return i >= 1 && size_t(i) <= mEntries.size() ? &mEntries[size_t(i - 1)] : nullptr;
    }
    std::vector<Entry> mEntries;
};

// A window style from maps, lists included.
class MapListStyle : public TWindowStyle
{
public:
    std::map<std::string, double> numbers;
    std::map<std::string, bool> bools;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::vector<Entry>> lists;
    double GetNumber(const str& key, double d) const override
    {
        auto it = numbers.find(key.c_str());
        return it == numbers.end() ? d : it->second;
    }
    bool GetBool(const str& key, bool d) const override
    {
        auto it = bools.find(key.c_str());
        return it == bools.end() ? d : it->second;
    }
    str GetString(const str& key, const str& d) const override
    {
        auto it = strings.find(key.c_str());
        return it == strings.end() ? d : str(it->second.c_str());
    }
    std::unique_ptr<TStyleList> GetList(const str& key) const override
    {
        auto it = lists.find(key.c_str());
        return it == lists.end() ? nullptr : std::make_unique<VectorList>(it->second);
    }
};

// A window script that is not the bridge's: it keeps the string-table switch and records the
// globals it is handed and every switch.
class RecordingScript : public TWindowScript
{
public:
    bool DoTask() override { return true; }
    bool RunChunk(const str&, const str&) override { return true; }
    void CloseRequested() override {}
    void PushWindow(TWindow*) override {}
    void NewModalWindow(TWindow*) override {}
    void OnMessage(TMessage* message, TLuaFunction*) override { delete message; }
    void EnableStringTable(bool enable) override
    {
        tableOn = enable;
        calls.push_back(enable ? "strings on" : "strings off");
    }
    bool IsStringTableEnabled() const override { return tableOn; }
    void SetGlobalString(const str& name, const str& value) override
    {
        calls.push_back(std::string(name.c_str()) + " = " + value.c_str());
    }
    int Resume(int) override { return 0; }
    void RegisterBoolMember(const char*, const void*, size_t, TBoolMemberThunk) override {}

    bool tableOn = false;
    std::vector<std::string> calls;
};

std::string SolidPng(int w, int h)
{
    std::vector<uint32_t> words(size_t(w) * size_t(h), 0xFF808080u);
    const std::vector<uint8_t> bytes = qftest::EncodePngRgba(w, h, words);
    return std::string(bytes.begin(), bytes.end());
}

class WidgetSeamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        THeadlessOptions options;
        options.prefix = "qfseams";
        options.assetFiles = {
            {"a.png", SolidPng(40, 20)},
            {"b.png", SolidPng(40, 20)},
            {"c.png", SolidPng(40, 20)},
            {"strings.xml", "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n<Row><Cell><Data "
                            "ss:Type=\"String\">GREETING</Data></Cell><Cell><Data ss:Type=\"String\">Hello "
                            "there</Data></Cell></Row>\n</Table></Worksheet></Workbook>\n"}};
        options.installScript = []
        {
            SetWindowScriptFactory([]() -> TWindowScript* { return new RecordingScript; });
        };
        ASSERT_NO_FATAL_FAILURE(headless.SetUp(options));
        script = static_cast<RecordingScript*>(headless.manager->GetScript());
        ASSERT_NE(script, nullptr);
        headless.platform->SetDisplay(640, 480, false);
        dialog = new TModalWindow();
        dialog->SetWindowSize(640, 480);
        headless.manager->PushModal(dialog);
        // The platform turned the switch on when it found the string table; each test sets it.
        script->tableOn = false;
        script->calls.clear();
    }

    void TearDown() override { headless.TearDown(); }

    template <class T>
    T* Build(const TWindowStyle& style)
    {
        TWindowStyle& readable = const_cast<TWindowStyle&>(style);
        T* window = new T();
        dialog->AdoptChild(window, true);
        window->Init(readable);
        window->PostChildrenInit(readable);
        return window;
    }

    THeadlessPlatform headless;
    RecordingScript* script = nullptr;
    TModalWindow* dialog = nullptr;
};

TEST_F(WidgetSeamTest, ButtonsAndTextsReadTheirListsFromAStyleThatIsNotAScriptTable)
{
    MapListStyle buttonStyle;
    buttonStyle.strings["name"] = "b";
    buttonStyle.lists["graphics"] = {std::string("a.png"), std::string(""), std::string("c.png")};
    TButton* button = Build<TButton>(buttonStyle);
    EXPECT_EQ(button->GetWindowWidth(), 40) << "the button fits its images";
    EXPECT_EQ(button->GetWindowHeight(), 20);
    ASSERT_EQ(button->GetLayer(0).size(), 1u);
    EXPECT_EQ(std::string(button->GetLayer(0)[0]->GetName().c_str()), "image0");
    EXPECT_EQ(button->GetLayer(1), button->GetLayer(0)) << "an empty entry shows the previous image";
    ASSERT_EQ(button->GetLayer(2).size(), 1u);
    EXPECT_EQ(std::string(button->GetLayer(2)[0]->GetName().c_str()), "image2");

    MapListStyle textStyle;
    textStyle.strings["label"] = "x";
    textStyle.numbers["w"] = 50;
    textStyle.numbers["h"] = 20;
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
    struct Case
    {
        const char* name;
        bool close;
        std::vector<std::string> calls;
    } cases[] = {{"ok", true, {"gReturnValue = ok"}}, {"apply", false, {}}};
    for (const Case& c : cases)
    {
        MapListStyle style;
        style.strings["name"] = c.name;
        style.numbers["w"] = 10;
        style.numbers["h"] = 10;
        style.bools["close"] = c.close;
        TButton* button = Build<TButton>(style);
        script->calls.clear();
        button->RunCommand();
        EXPECT_EQ(script->calls, c.calls) << c.name;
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
        script->tableOn = c.tableOn;
        script->calls.clear();
        MapListStyle style;
        style.strings["label"] = "GREETING";
        style.numbers["w"] = 200;
        style.numbers["h"] = 30;
        TText* text = Build<TText>(style);
        EXPECT_EQ(std::string(text->GetText().c_str()), c.shown) << c.tableOn;
        EXPECT_EQ(script->tableOn, c.tableOn) << "the switch is put back";
        const std::vector<std::string> calls = {"strings on", c.tableOn ? "strings on" : "strings off"};
        EXPECT_EQ(script->calls, calls) << "the switch is read by setting it and putting it back";
    }
}

}  // namespace
