// TLuaWindowStyle: window styles read from script tables.
#include "bridge/luawindowstyle.h"

#include "foundation/debug.h"
#include "scriptengine/api.h"
#include "window/modalwindow.h"
#include "window/window.h"

namespace
{

// Reads candidate[key] for a table candidate on the top, else the global key; the value is
// pushed above the candidate.
void LookUp(lua_State* L, const char* key)
{
    // A non-table candidate is not indexed; the global of the same name is read instead, so either
    // way exactly one value is pushed above the candidate.
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, key);
        LuaBridge::SafeGetTable(L, -2);
    }
    else
    {
        LuaBridge::SafeGetGlobal(L, key);
    }
}

// Only this function's address is used, as the value TDialog::ClassId returns.
void DialogClassMarker()
{
}

// A style's list over a script table; the handle keeps the table alive while the list lives.
class TLuaStyleList : public TStyleList
{
public:
    explicit TLuaStyleList(std::unique_ptr<TLuaTable> table) : mTable(std::move(table)) {}
    str GetString(int index, const str& defaultValue) const override
    {
        return mTable->GetString(index, defaultValue);
    }
    double GetNumber(int index, double defaultValue) const override
    {
        return mTable->GetNumber(index, defaultValue);
    }
    TColor GetColor(int index, const TColor& defaultValue) const override
    {
        return mTable->GetColor(index, defaultValue);
    }

private:
    std::unique_ptr<TLuaTable> mTable;
};

}  // namespace

bool TLuaWindowStyle::_GetTag(const char* key, bool useDefault) const
{
    lua_State* L = mStyleTable->GetState();
    // top counts the candidate that Find pushed. A found value always ends at top + 1, and every
    // unfound path restores top.
    const int top = lua_gettop(L);
    LookUp(L, key);
    if (!lua_isnil(L, -1))
        return true;
    lua_pop(L, 1);
    // The fallback chain starts either at the global default style or at the candidate's own
    // parent. While the loop runs, exactly one chain table occupies top + 1.
    if (useDefault)
        LuaBridge::SafeGetGlobal(L, "gCurrentDefaultStyle");
    else
    {
        lua_pushstring(L, "parent");
        LuaBridge::SafeGetTable(L, -2);
    }
    // A link that is not a table, such as a nil parent, ends the chain. The first table is checked
    // at links 0, and at most kMaxParentLinks parents follow, so with 32 at most 33 tables are
    // searched.
    for (int links = 0; lua_istable(L, -1); links++)
    {
        LookUp(L, key);
        if (!lua_isnil(L, -1))
        {
            // Only the found value stays above the candidate.
            lua_replace(L, top + 1);
            lua_settop(L, top + 1);
            return true;
        }
        lua_pop(L, 1);
        if (links >= kMaxParentLinks)
            break;
        lua_pushstring(L, "parent");
        LuaBridge::SafeGetTable(L, -2);
        // Removing the old link drops the parent into top + 1, so the slot stays fixed as the
        // chain is walked.
        lua_remove(L, -2);
    }
    lua_settop(L, top);
    return false;
}

bool TLuaWindowStyle::Find(const str& key) const
{
    if (!mStyleTable)
        return false;
    // Find leaves the style table on the stack whether or not the key is found. Each caller
    // therefore records the top before calling and restores it afterwards.
    mStyleTable->Push();
    return _GetTag(key.c_str(), true);
}

double TLuaWindowStyle::GetNumber(const str& key, double defaultValue) const
{
    if (!mStyleTable)
        return defaultValue;
    lua_State* L = mStyleTable->GetState();
    const int top = lua_gettop(L);
    double result = defaultValue;
    if (Find(key))
        result = lua_tonumber(L, -1);
    lua_settop(L, top);
    return result;
}

str TLuaWindowStyle::GetString(const str& key, const str& defaultValue) const
{
    if (!mStyleTable)
        return defaultValue;
    lua_State* L = mStyleTable->GetState();
    const int top = lua_gettop(L);
    str result = defaultValue;
    if (Find(key))
    {
        const int type = lua_type(L, -1);
        // A found value of any other type reads as an empty string, not as the default.
        result = (type == LUA_TSTRING || type == LUA_TNUMBER) ? str(lua_tostring(L, -1), lua_strlen(L, -1))
                                                              : str("");
    }
    lua_settop(L, top);
    return result;
}

bool TLuaWindowStyle::GetBool(const str& key, bool defaultValue) const
{
    if (!mStyleTable)
        return defaultValue;
    lua_State* L = mStyleTable->GetState();
    const int top = lua_gettop(L);
    bool result = defaultValue;
    if (Find(key))
    {
        const int type = lua_type(L, -1);
        // Nil never gets here, because _GetTag treats nil as not found. A number reads true unless
        // it equals 0; strings and all other types read false and are logged.
        if (type == LUA_TBOOLEAN)
            result = lua_toboolean(L, -1) != 0;
        else if (type == LUA_TNUMBER)
            result = !(lua_tonumber(L, -1) == 0);  // NaN is true
        else if (type == LUA_TSTRING)
        {
            WriteDbg("PopBool used on lua string %s", lua_tostring(L, -1));
            result = false;
        }
        else
        {
            WriteDbg("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)", type);
            result = false;
        }
    }
    lua_settop(L, top);
    return result;
}

TLuaTable* TLuaWindowStyle::GetTable(const str& key) const
{
    if (!mStyleTable)
        return nullptr;
    lua_State* L = mStyleTable->GetState();
    const int top = lua_gettop(L);
    TLuaTable* result = Find(key) ? new TLuaTable(L) : nullptr;
    lua_settop(L, top);
    return result;
}

std::unique_ptr<TStyleList> TLuaWindowStyle::GetList(const str& key) const
{
    if (!mStyleTable)
        return nullptr;
    lua_State* L = mStyleTable->GetState();
    const int top = lua_gettop(L);
    std::unique_ptr<TStyleList> result;
    if (Find(key) && lua_istable(L, -1))
        result = std::make_unique<TLuaStyleList>(std::make_unique<TLuaTable>(L));  // pops the value
    lua_settop(L, top);
    return result;
}

TLuaFunction* TLuaWindowStyle::GetFunction(const str& key) const
{
    if (!mStyleTable)
        return nullptr;
    lua_State* L = mStyleTable->GetState();
    const int top = lua_gettop(L);
    TLuaFunction* result = Find(key) ? new TLuaFunction(L) : nullptr;
    lua_settop(L, top);
    return result;
}

intptr_t TDialog::ClassId()
{
    return reinterpret_cast<intptr_t>(&DialogClassMarker);
}

bool TDialog::IsKindOf(intptr_t id)
{
    // A dialog id also passes checks for a modal window or a plain window.
    return id == ClassId() || id == TModalWindow::ClassId() || id == TWindow::ClassId();
}
