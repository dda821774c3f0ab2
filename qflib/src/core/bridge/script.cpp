// TScript: a script state run as a task, with the framework's libraries and globals.
#include "bridge/script.h"

#include <map>

#include "bridge/lpcd.h"
#include "bridge/luaobject.h"
#include "foundation/debug.h"
#include "scriptengine/api.h"
#include "scriptengine/auxlib.h"
#include "scriptengine/libs.h"

// Module search patterns separated by ';', where '?' stands for the module name. DoLuaString
// copies this value into the script global LUA_PATH before compiling each chunk.
str TScript::mLuaPath("assets/?;?;../?;../../?");

namespace
{

// A function-local static, so the map is built on first use whatever the order of static
// initialisation. The constructor adds an entry, the destructor erases it, and FromState reads it.
std::map<const void*, TScript*>& Scripts()
{
    static std::map<const void*, TScript*> scripts;
    return scripts;
}

// Dumps of nested tables for debugging. A value line ends with the long string's new line (the
// language drops the one that follows the opening brackets).
const char kDumpTableChunk[] =
    "function _Internal_DumpEntry( key, value, indent )\n"
    "  local pad = string.rep( ' ', indent )\n"
    "  if type( value ) == 'table' then\n"
    "    return pad .. tostring( key ) .. ' -> {\\n' .. _Internal_DumpTable( value, indent + 2 ) .. pad .. "
    "'}\\n'\n"
    "  end\n"
    "  return pad .. tostring( key ) .. ' -> ' .. tostring( value ) .. [[\n"
    "\n"
    "]]\n"
    "end\n"
    "function _Internal_DumpTable( t, indent )\n"
    "  if indent > 10 then\n"
    "    return string.rep( ' ', indent ) .. '...\\n'\n"
    "  end\n"
    "  local out = ''\n"
    "  table.foreach( t, function( k, v ) out = out .. _Internal_DumpEntry( k, v, indent ) end )\n"
    "  return out\n"
    "end\n"
    "function DumpTable( t )\n"
    "  DebugOut( 'Dump Table: \\n' .. _Internal_DumpTable( t, 2 ) )\n"
    "  _accumulated_table_data = ''\n"
    "end\n";

// GetClosure forwards the values in the vararg table arg. Only the first six reach f, and any
// further arguments are dropped.
const char kGetClosureChunk[] =
    "function GetClosure( f, ... ) return function() return f( arg[1], arg[2], arg[3], arg[4], "
    "arg[5], arg[6] ); end; end";

// Leaves the value on the stack. Strings and numbers give their text; anything else gives its type
// name in brackets, so a table gives "(table)".
str TopText(lua_State* L)
{
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
        return str(lua_tostring(L, -1));
    return str::getFormatted("(%s)", lua_typename(L, type));
}

// t[k] = v as a script assigns it, for the table, key and value at 1, 2 and 3.
int AssignProtected(lua_State* L)
{
    // Padding or cutting the stack to three puts the table, key and value where lua_settable
    // expects them. lua_settable is not a raw set, so a "__newindex" metamethod runs.
    lua_settop(L, 3);
    lua_settable(L, 1);
    return 0;
}

}  // namespace

// Registered as "_ALERT" and also used as the message handler of protected calls. It returns no
// results to the script.
int LuaAlert(lua_State* L)
{
    WriteDbg("Lua error: %s", TopText(L).c_str());
    return 0;
}

void LuaDebugOut(str text)
{
    (void)text;
}

// Pausing first keeps the task list from animating a script that has no coroutine yet. The script
// is registered before "_SCRIPT" and the libraries are set up, so native code called from then on
// can find it through FromState. The destructor closes mLuaState whether it was adopted or opened
// here.
TScript::TScript(lua_State* L) : TAnimTask(nullptr), mLuaState(L)
{
    Pause();
    const bool opened = (L == nullptr);
    if (opened)
        mLuaState = lua_open();
    Scripts()[LuaBridge::StateKey(mLuaState)] = this;
    if (opened)
    {
        lua_pushlightuserdata(mLuaState, this);
        AssignGlobal("_SCRIPT");
    }
    LuaInit();
}

// The registry entry is erased before the wrappers are detached and the state is closed, so
// FromState stops returning a script that is being torn down.
TScript::~TScript()
{
    DeleteDeferredTables();
    Scripts().erase(LuaBridge::StateKey(mLuaState));
    TLuaObjectWrapper::DetachAll(mLuaState);
    lua_close(mLuaState);
}

// StateKey maps every thread of one interpreter to the same key. A null state or an unregistered
// one gives null.
TScript* TScript::FromState(lua_State* L)
{
    if (!L)
        return nullptr;
    auto& scripts = Scripts();
    auto it = scripts.find(LuaBridge::StateKey(L));
    return it == scripts.end() ? nullptr : it->second;
}

// The standard libraries must be open before the dump chunk runs, because it uses string.rep,
// table.foreach and tostring. The status of lua_dobuffer is not checked.
void TScript::LuaInit()
{
    lua_State* L = mLuaState;
    luaopen_stdlibs(L);
    lua_register(L, "_ALERT", &LuaAlert);
    LPCD::Register(L, "DebugOut", &LuaDebugOut);
    lua_register(L, "toparams", &TScript::ParamsFromTable);
    lua_dobuffer(L, kDumpTableChunk, sizeof kDumpTableChunk - 1, "DumpTable");
}

void TScript::DeleteDeferredTables()
{
    // A table's deletion runs no script code, but take the list first all the same.
    std::vector<TLuaTable*> tables;
    // Any table deferred while these are being deleted lands in the now-empty member and waits for
    // the next call.
    tables.swap(mDeferredTables);
    for (TLuaTable* table : tables)
        delete table;
}

// Null is ignored. The table is deleted on the next DeleteDeferredTables, which Resume,
// RunFunction and the destructor each call.
void TScript::DeferDeleteTable(TLuaTable* table)
{
    if (table)
        mDeferredTables.push_back(table);
}

// lua_pushlstring keeps any embedded zero bytes. Restoring the saved top keeps the stack balanced
// whatever AssignGlobal leaves on it.
void TScript::SetGlobalString(const str& name, const str& value)
{
    const int top = lua_gettop(mLuaState);
    lua_pushlstring(mLuaState, value.c_str(), value.length());
    AssignGlobal(name.c_str());
    lua_settop(mLuaState, top);
}

int TScript::AssignGlobal(const char* name)
{
    // While the TEntry lives, mEntryDepth is above zero, so CoroutineActive reports false during
    // any "__newindex" code.
    TEntry entry(this);
    return AssignGlobalProtected(mLuaState, name);
}

// With the value at index v, the stack becomes _ALERT at v+1, AssignProtected at v+2, the globals
// table at v+3, name at v+4 and a copy of the value at v+5. The pcall hands the last three to
// AssignProtected with v+1 as the handler. settop(v-1) then drops the original value, the handler
// and any error. For v = 1, the handler is at 2 and the stack ends empty.
int AssignGlobalProtected(lua_State* L, const char* name)
{
    const int value = lua_gettop(L);
    LuaBridge::SafeGetGlobal(L, "_ALERT");
    lua_pushcfunction(L, &AssignProtected);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, name);
    lua_pushvalue(L, value);
    const int status = lua_pcall(L, 3, 0, value + 1);
    lua_settop(L, value - 1);
    return status;
}

str TScript::PopString()
{
    const int type = lua_type(mLuaState, -1);
    str result;
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
        result = str(lua_tostring(mLuaState, -1), lua_strlen(mLuaState, -1));
    else
        result = str("");
    lua_pop(mLuaState, 1);
    return result;
}

// For example, toparams({10, 20, 30}) gets n = 3, pushes 10, 20 and 30, removes the table and
// returns 3. Holes below n come back as nil. With no argument, a non-table argument or n <= 0,
// there are no results. luaL_error raises and does not return.
int TScript::ParamsFromTable(lua_State* L)
{
    if (lua_gettop(L) == 0)
        return 0;
    TLuaTable table(L);  // pops the argument
    if (!lua_checkstack(L, 2))
        return 0;
    table.Push(L);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return 0;
    }
    const int n = lua_getn(L, -1);
    if (n <= 0)
    {
        lua_pop(L, 1);
        return 0;
    }
    if (!lua_checkstack(L, n + 1))
    {
        lua_pop(L, 1);
        return luaL_error(L, "toparams: too many elements (%d)", n);
    }
    const int t = lua_gettop(L);
    for (int i = 1; i <= n; i++)
        lua_rawgeti(L, t, i);
    lua_remove(L, t);
    return n;
}

// Script code running inside this object has frames of its own, so the depth test comes first.
// Outside such calls, a frame at level 0 means the state is suspended in a yield. The int argument
// is ignored.
bool TScript::CoroutineActive(int) const
{
    if (mEntryDepth > 0)
        return false;
    lua_Debug ar;
    return lua_getstack(mLuaState, 0, &ar) != 0;
}

// The default declines: it drops the closure and returns false, so RunFunction calls the closure
// itself.
bool TScript::InjectFunction()
{
    lua_pop(mLuaState, 1);
    return false;
}

int TScript::Resume(int args)
{
    // Deferred tables are deleted before any script code runs again.
    DeleteDeferredTables();
    lua_State* L = mLuaState;
    int status;
    if (!CoroutineActive())
    {
        // Nothing waits: resuming would start whatever value lies on the base of the stack.
        lua_pop(L, args);
        lua_pushliteral(L, "cannot resume non-suspended coroutine");
        // This case goes through the same error branch below, which writes the message and pops
        // it.
        status = LUA_ERRRUN;
    }
    else
    {
        TEntry entry(this);
        status = lua_resume(L, args);
    }
    if (status != 0)
    {
        WriteDbg("lua_resume ERROR: %s", TopText(L).c_str());
        lua_pop(L, 1);
    }
    else if (mEntryDepth == 0)
    {
        // Values yielded to us (or returned by a finished coroutine) have no reader here.
        lua_settop(L, 0);
    }
    return status;
}

// Returns true every time. The task pauses when nothing is suspended: either from the start, after
// a failing resume, or when the resumed coroutine returns instead of yielding again.
bool TScript::Animate()
{
    if (!CoroutineActive())
    {
        Pause();
        return true;
    }
    if (Resume(0) != 0)
        Pause();
    if (!CoroutineActive())
        Pause();
    return true;
}

int TScript::RunFunction(int args, int results)
{
    DeleteDeferredTables();
    lua_State* L = mLuaState;
    if (CoroutineActive() && results <= 1)
    {
        // The suspended frame cannot host a call: bind the call into a closure and let the
        // coroutine run it as a command.
        LuaBridge::SafeGetGlobal(L, "GetClosure");
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            lua_dostring(L, kGetClosureChunk);
            LuaBridge::SafeGetGlobal(L, "GetClosure");
        }
        // The stack holds f and its args with GetClosure on top. Inserting at -(args+2) puts
        // GetClosure below f; with args = 2, f is at -3 and GetClosure goes to -4. The pcall
        // returns one closure.
        lua_insert(L, -(args + 2));
        int status;
        {
            TEntry entry(this);
            status = lua_pcall(L, args + 1, 1, 0);
        }
        if (status != 0)
        {
            WriteDbg("Lua error: %s", TopText(L).c_str());
            lua_pop(L, 1);
            return status;
        }
        // Keeping the closure lets it be pushed again when InjectFunction declines and pops its
        // copy. The closure is then called below with no arguments.
        TLuaFunction closure(L);
        closure.Push();
        if (InjectFunction())
            return 0;
        closure.Push();
        args = 0;
    }

    // Example: with stack [f, a, b] and args = 2, base is 1. Inserting _ALERT gives [_ALERT, f, a,
    // b], and the results start at 1 once the handler is removed. On failure the error value stays
    // on top, and DoLuaString reads it there.
    const int base = lua_gettop(L) - args;  // the function's index
    LuaBridge::SafeGetGlobal(L, "_ALERT");
    lua_insert(L, base);
    int status;
    {
        TEntry entry(this);
        status = lua_pcall(L, args, results, base);
    }
    lua_remove(L, base);
    if (status != 0)
    {
        if (results >= 2)
            WriteDbg("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)", results,
                     status);
        return status;
    }
    // A state that is suspended now keeps its results as they are, and no new coroutine is
    // started.
    if (CoroutineActive())
        return 0;
    if (results == 1 && lua_isfunction(L, -1))
    {
        // The chunk handed back the body of the script's coroutine: start it.
        if (IsPaused())
            SetDelay(0, true, true, false);
        // below is the index just under the returned function. If resume fails, its error is
        // written and left on the stack, and 0 is still returned.
        const int below = lua_gettop(L) - 1;
        int resumed;
        {
            TEntry entry(this);
            resumed = lua_resume(L, 0);
        }
        if (resumed != 0)
        {
            WriteDbg("lua_resume error: %s", TopText(L).c_str());
        }
        else if (!CoroutineActive())
        {
            // Finished at once: keep the one result the caller asked for.
            lua_settop(L, below);
            // Dropping the function and whatever it returned, then pushing nil, keeps the single
            // result the caller counts on.
            lua_pushnil(L);
        }
    }
    return 0;
}

int TScript::DoLuaString(const str& text, int length, int results)
{
    lua_State* L = mLuaState;
    const str path = "LUA_PATH='" + mLuaPath + "' ;";
    lua_dostring(L, path.c_str());

    // The byte count is text's length when length is negative, otherwise the smaller of the two.
    // For 10 bytes of text, length 4 gives 4 and length 20 gives 10.
    const size_t size = length < 0                       ? text.length()
                        : size_t(length) < text.length() ? size_t(length)
                                                         : text.length();
    const char* stage = "parsing";
    int status = luaL_loadbuffer(L, text.c_str(), size, text.c_str());
    if (status == 0)
    {
        stage = "running";
        // Asking for one result when results is 0 lets RunFunction see a returned coroutine body.
        // That result is dropped below.
        status = RunFunction(0, results == 0 ? 1 : results);
        if (status == 0)
        {
            if (results == 0)
            {
                if (CoroutineActive())
                    lua_settop(L, 0);  // the yielded values of the coroutine just started
                else if (lua_gettop(L) > 0)
                    lua_pop(L, 1);
            }
            return 0;
        }
    }

    // Only a string or number error is reported. The message becomes, for example, "Lua Error:
    // <msg>\n\twhen parsing".
    const int top = lua_gettop(L);
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        const str message = str::getFormatted("Lua Error: %s\n\twhen %s", lua_tostring(L, -1), stage);
        WriteDbg("DoLuaString %s %s", message.c_str(), text.c_str());
        LuaBridge::SafeGetGlobal(L, "LuaErrorMessage");
        if (!lua_isnil(L, -1))
        {
            // Called protected: an error in the script's own handler is written and dropped.
            lua_pushlstring(L, message.c_str(), message.length());
            // The stack holds [error, handler, message]. handlerBase is the handler's index, and
            // LuaAlert is inserted there as the message handler of this pcall.
            const int handlerBase = lua_gettop(L) - 1;
            lua_pushcfunction(L, &LuaAlert);
            lua_insert(L, handlerBase);
            TEntry entry(this);
            lua_pcall(L, 1, 0, handlerBase);
        }
    }
    // Restoring top leaves the original error value on the stack. It also drops a nil
    // LuaErrorMessage and anything the handler call left behind.
    lua_settop(L, top);
    return status;
}
