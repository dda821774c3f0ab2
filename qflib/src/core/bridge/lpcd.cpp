// LPCD: reading framework strings from the script stack; storing bound globals.
#include "bridge/lpcd.h"

#include "bridge/script.h"

namespace LPCD
{

str Get(TypeWrapper<str>, lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return str("");
    // Numbers take the engine's "%.14g" text; strings are copied whole, zero bytes included.
    const char* text = lua_tostring(L, index);
    return str(text, lua_strlen(L, index));
}

void StoreGlobal(lua_State* L, const char* name)
{
    if (TScript* script = TScript::FromState(L))
        script->AssignGlobal(name);
    else
        AssignGlobalProtected(L, name);
}

}  // namespace LPCD
