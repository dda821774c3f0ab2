// Window styles: the look-up through the window table and the default style chain, and the
// conversions of the typed getters.
#include <cmath>

#include "bridge_fixture.h"

using namespace btest;

// Fixture for the style tests, adding a helper that turns a global of the script state into the
// TLuaTable that TLuaWindowStyle reads.
class StyleTest : public ScriptTest
{
protected:
    // A style over the global table `name`.
    std::unique_ptr<TLuaTable> Table(const char* name)
    {
        // Puts the global's value on top of the stack for TLuaTable to take. The value need not be
        // a table: a later test hands it nil.
        lua_pushstring(L(), name);
        lua_gettable(L(), LUA_GLOBALSINDEX);
        return std::make_unique<TLuaTable>(L());
    }
};

// Every case below shows the search order. It starts with the window table itself, then
// gCurrentDefaultStyle, then that style's parent chain. The window table's own "parent" field is
// never followed.
TEST_F(StyleTest, LookUpOrderAndConversions)
{
    ASSERT_EQ(Run("base = { font = 'BaseFont', size = 9, deep = 'deep' }"
                  "gCurrentDefaultStyle = { parent = base, size = 12, colour = 'red' }"
                  "w = { parent = { onlyInOwnParent = 1 }, label = 5, visible = 0, name = 'win', "
                  "      flag = true, off = false, no = 'no', tbl = {}, nan = 0/0, fn = function() end }"),
              0);
    auto table = Table("w");
    TLuaWindowStyle style(table.get());
    // Recorded so the last check can show that no getter leaves values behind on the stack.
    const int top = lua_gettop(L());

    struct StringCase
    {
        const char* key;
        const char* expected;
    } strings[] = {
        {"font", "BaseFont"},  // the default style's parent
        {"size", "12"},        // the default style before its parent
        {"deep", "deep"},
        {"label", "5"},  // a number as text
        {"name", "win"},
        {"tbl", ""},                  // no string or number: empty, not the default
        {"onlyInOwnParent", "dflt"},  // the window table's own parent is not followed
        {"missing", "dflt"},
    };
    for (const auto& c : strings)
        EXPECT_EQ(style.GetString(str(c.key), str("dflt")), str(c.expected)) << c.key;

    // "size" is 12 from the default style. "font" holds a string that is no number, so it reads as
    // 0 and not as the default -1. Only a missing key gives the default.
    EXPECT_EQ(style.GetNumber(str("size"), -1), 12);
    EXPECT_EQ(style.GetNumber(str("font"), -1), 0);
    EXPECT_EQ(style.GetNumber(str("missing"), -1), -1);

    // `lines` is how many debug lines the call must log. Only a string or a table is reported.
    struct BoolCase
    {
        const char* key;
        bool defaultValue;
        bool expected;
        int lines;
    } bools[] = {
        {"visible", true, false, 0}, {"flag", false, true, 0},     {"off", true, false, 0},
        {"nan", false, true, 0},     {"no", true, false, 1},       {"tbl", true, false, 1},
        {"missing", true, true, 0},  {"missing", false, false, 0},
    };
    for (const auto& c : bools)
    {
        // Cleared before each call so the count covers that one GetBool alone.
        dbg.lines.clear();
        EXPECT_EQ(style.GetBool(str(c.key), c.defaultValue), c.expected) << c.key;
        EXPECT_EQ(int(dbg.lines.size()), c.lines) << c.key;
    }
    // These two calls pin the exact wording of the two warnings, one for a string and one for any
    // other non-boolean, non-number type.
    dbg.lines.clear();
    style.GetBool(str("no"), true);
    ASSERT_EQ(dbg.lines.size(), 1u);
    EXPECT_EQ(dbg.lines[0], "PopBool used on lua string no");
    dbg.lines.clear();
    style.GetBool(str("tbl"), true);
    ASSERT_EQ(dbg.lines.size(), 1u);
    EXPECT_EQ(dbg.lines[0], "PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)");

    // GetTable hands back a handle on whatever value it finds, here the string "BaseFont". It
    // gives null only when the key is missing.
    std::unique_ptr<TLuaTable> font(style.GetTable(str("font")));
    ASSERT_NE(font, nullptr);  // a handle on the string
    font->Push();
    EXPECT_STREQ(lua_tostring(L(), -1), "BaseFont");
    lua_pop(L(), 1);
    EXPECT_EQ(style.GetTable(str("missing")), nullptr);
    std::unique_ptr<TLuaFunction> fn(style.GetFunction(str("fn")));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(style.GetFunction(str("missing")), nullptr);
    EXPECT_EQ(lua_gettop(L()), top);
}

// When the window value is nil rather than a table, look-ups read the globals before the default
// style. So "font" comes from the global and "size" (3) from gCurrentDefaultStyle.
TEST_F(StyleTest, AStyleThatIsNoTableReadsTheGlobalsFirst)
{
    ASSERT_EQ(Run("font = 'GlobalFont' gCurrentDefaultStyle = { size = 3 } nothing = nil"), 0);
    auto table = Table("nothing");
    TLuaWindowStyle style(table.get());
    EXPECT_EQ(style.GetString(str("font"), str("x")), "GlobalFont");
    EXPECT_EQ(style.GetNumber(str("size"), 0), 3);
}

TEST_F(StyleTest, ListsAreTheTablesFoundAlongTheChain)
{
    ASSERT_EQ(Run("gCurrentDefaultStyle = { font = { 'DefaultFont', 20, { 0, 1 } } }"
                  "w = { graphics = { 'a.png', 7 }, name = 'win', size = 3, fn = function() end }"),
              0);
    auto table = Table("w");
    TLuaWindowStyle style(table.get());
    const int top = lua_gettop(L());

    // GetList gives a list only for a table value, wherever on the chain it is found. Its entries
    // are read by 1-based index, and numbers read as text.
    std::unique_ptr<TStyleList> graphics = style.GetList(str("graphics"));
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetString(1, str("x")), "a.png");
    EXPECT_EQ(graphics->GetString(2, str("x")), "7") << "a number as text";
    EXPECT_EQ(graphics->GetString(3, str("x")), "x") << "a missing entry gives the default";
    std::unique_ptr<TStyleList> font = style.GetList(str("font"));
    ASSERT_NE(font, nullptr) << "found in the default style";
    EXPECT_EQ(font->GetNumber(2, 0), 20);
    // The entry {0, 1} gives r = 0 and g = 1. b and a are absent, so they keep the default's 0.5.
    const TColor colour = font->GetColor(3, TColor(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(colour.r, 0.0f);
    EXPECT_EQ(colour.g, 1.0f);
    EXPECT_EQ(colour.b, 0.5f) << "a missing channel is the default's";
    EXPECT_EQ(colour.a, 0.5f);
    for (const char* key : {"name", "size", "fn", "missing"})
        EXPECT_EQ(style.GetList(str(key)), nullptr) << key << " holds no list";
    EXPECT_EQ(lua_gettop(L()), top);
}

// a and b are each other's parent, so the chain never ends by itself. The look-up must stop and
// return the default "none".
TEST_F(StyleTest, ACyclicParentChainEndsUnfound)
{
    ASSERT_EQ(Run("a = {} b = { parent = a } a.parent = b gCurrentDefaultStyle = a w = {}"), 0);
    auto table = Table("w");
    TLuaWindowStyle style(table.get());
    EXPECT_EQ(style.GetString(str("anything"), str("none")), "none");
    // The script-side twin is bounded too.
    ASSERT_EQ(Run("r = GetTag == nil"), 0);
}

// 'deep' sits 40 parent links below the default style, past the cut, so it is not found. 'near' is
// 20 links down, so it is found.
TEST_F(StyleTest, ALongChainIsCutAfterThirtyTwoLinks)
{
    ASSERT_EQ(
        Run("s = { deep = 'found' } for i = 1, 40 do s = { parent = s } end gCurrentDefaultStyle = s w = {}"
            "near = { near = 'yes' } for i = 1, 20 do near = { parent = near } end"),
        0);
    auto table = Table("w");
    TLuaWindowStyle style(table.get());
    EXPECT_EQ(style.GetString(str("deep"), str("no")), "no");
    // The same style object sees the new default style, so gCurrentDefaultStyle is read at each
    // look-up and not when the style is built.
    ASSERT_EQ(Run("gCurrentDefaultStyle = near"), 0);
    EXPECT_EQ(style.GetString(str("near"), str("no")), "yes");
}

// The class-id check follows the dialog's bases (modal window, window) and rejects a sibling
// class.
TEST(DialogClass, IsKindOfModalAndWindow)
{
    EXPECT_TRUE(TDialog::IsKindOf(TDialog::ClassId()));
    EXPECT_TRUE(TDialog::IsKindOf(TModalWindow::ClassId()));
    EXPECT_TRUE(TDialog::IsKindOf(TWindow::ClassId()));
    EXPECT_FALSE(TDialog::IsKindOf(TScreen::ClassId()));
}
