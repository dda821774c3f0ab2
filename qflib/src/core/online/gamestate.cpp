// TGameState: the shared text store and its chain of handlers.
#include "online/gamestate.h"

#include <climits>

#include "app/corecontext.h"
#include "app/platform.h"
#include "bridge/lpcd.h"
#include "sound/soundmanager.h"

const char* const TGameState::kMute = "mute";

// A function-local static, so the list exists before any store is made and outlives it;
// RegisterHandler relies on this.
std::vector<TGameStateHandler*>& TGameStateData::Handlers()
{
    static std::vector<TGameStateHandler*> handlers;
    return handlers;
}

const char* TGameStateHandler::GetState(const char* /*key*/, const char* value)
{
    // Passes the current text through unchanged, so a handler that only watches writes leaves
    // reads alone.
    return value;
}

namespace
{

TGameStateVolume gDefaultVolume;
TGameStateVolume* gVolume = &gDefaultVolume;

// Null when there is no platform object or it has no data yet. The volume calls then do nothing,
// or read 0.
TSoundManager* PlatformSound()
{
    TPlatform* platform = TPlatform::GetInstance();
    return platform && platform->GetData() ? platform->GetSoundManager() : nullptr;
}

}  // namespace

float TGameStateVolume::GetMasterVolume()
{
    TSoundManager* sound = PlatformSound();
    return sound ? sound->GetVolume(-1) : 0.0f;
}

void TGameStateVolume::SetMasterVolume(float volume)
{
    if (TSoundManager* sound = PlatformSound())
        sound->SetVolume(volume);
}

void TGameState::SetVolumeControl(TGameStateVolume* volume)
{
    gVolume = volume ? volume : &gDefaultVolume;
}

TGameState* TGameState::GetInstance()
{
    return qfFindHeld(&TCoreContext::gameState);
}

TGameState* TGameState::CreateInstance(lua_State* scriptState)
{
    // The store hands itself to the context as it is made.
    TGameState* store = GetInstance();
    // A second call returns the existing store and registers nothing in the new script state.
    return store ? store : new TGameState(scriptState);
}

void TGameState::DestroyInstance()
{
    // Deleting the store runs its destructor, which already shuts down and deletes the handlers,
    // so the fallback below must not also run.
    if (TGameState* store = GetInstance())
    {
        delete store;
        return;
    }
    // No store was ever made: the registered handlers still get their shut-down work.
    std::vector<TGameStateHandler*> handlers;
    // Swapping empties the registry before any handler runs, so the loop walks a private list that
    // shutdown code cannot change. A handler registered during shutdown stays in the registry.
    handlers.swap(TGameStateData::Handlers());
    for (TGameStateHandler* handler : handlers)
    {
        handler->ShutdownHandler();
        delete handler;
    }
}

TGameState::TGameState(lua_State* scriptState) : mData(new TGameStateData)
{
    // The store joins the context before the script globals are bound to it.
    qfHeldSlot(&TCoreContext::gameState, "TGameState").Adopt(this);
    RegisterScriptGlobals(scriptState);
}

TGameState::~TGameState()
{
    // Handlers may read the store while they shut down, so it stays whole until they are gone.
    std::vector<TGameStateHandler*> handlers;
    handlers.swap(TGameStateData::Handlers());
    for (TGameStateHandler* handler : handlers)
    {
        handler->ShutdownHandler();
        delete handler;
    }
    delete mData;
    mData = nullptr;
    qfForgetHeld(&TCoreContext::gameState, this);
}

void TGameState::RegisterHandler(TGameStateHandler* handler)
{
    if (handler)
        TGameStateData::Handlers().push_back(handler);
}

void TGameState::RegisterScriptGlobals(lua_State* L)
{
    if (!L)
        return;
    // The four member globals are bound to this store. _SetState goes through the free SetState,
    // which looks the store up again on each call.
    LPCD::Register(L, "GetState", this, &TGameState::GetState);
    LPCD::Register(L, "_SetState", &::SetState);
    LPCD::Register(L, "QueryMuteGame", this, &TGameState::QueryMuteGame);
    LPCD::Register(L, "QueryRestartMode", this, &TGameState::QueryRestartMode);
    LPCD::Register(L, "QueryJumpToMenu", this, &TGameState::QueryJumpToMenu);
}

void TGameState::SetState(str key, str value)
{
    // "++name": one more than the current reading of name (saturating at the int range).
    if (key.length() >= 2 && key[0] == '+' && key[1] == '+')
    {
        // Key "++wins" with a current reading of "4" becomes key "wins" with value "5". The
        // reading goes through GetState, so the handlers' answer is what gets incremented.
        key = key.substr(2, -1);
        int current = GetState(key).to_int();
        value = str::getFormatted("%d", current < INT_MAX ? current + 1 : INT_MAX);
    }

    const bool isMute = key == str(kMute);
    bool wasMuted = false;
    if (isMute)
    {
        // The old mute flag is read straight from the store, not through handlers, and before the
        // new value replaces it.
        auto it = mData->mState.find(key);
        wasMuted = it != mData->mState.end() && it->second.to_int() != 0;
    }

    // Stored before any handler is asked, so even a write that a handler consumes lands in the
    // store.
    mData->mState[key] = value;

    // A handler may register another one while it runs; walk by index over a stable count.
    std::vector<TGameStateHandler*>& handlers = TGameStateData::Handlers();
    for (size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i]->SetState(key.c_str(), value.c_str()))
            return;

    // Only a change of state touches the volume. Muting saves the current master volume (say 0.8)
    // and sets 0; unmuting restores 0.8 and clears the saved value. Writing "1" twice saves only
    // once.
    if (isMute)
    {
        const bool muted = value.to_int() != 0;
        if (muted && !wasMuted)
        {
            mData->mSavedVolume = gVolume->GetMasterVolume();
            gVolume->SetMasterVolume(0.0f);
        }
        else if (!muted && wasMuted)
        {
            gVolume->SetMasterVolume(mData->mSavedVolume);
            mData->mSavedVolume = 0.0f;
        }
    }
}

str TGameState::GetState(str key)
{
    str result = mData->mState[key];  // an absent key is entered with ""
    std::vector<TGameStateHandler*>& handlers = TGameStateData::Handlers();
    // Each handler gets the previous one's answer, so the last handler has the final word; a null
    // answer becomes empty text.
    for (size_t i = 0; i < handlers.size(); ++i)
    {
        const char* answer = handlers[i]->GetState(key.c_str(), result.c_str());
        result = str(answer ? answer : "");
    }
    return result;
}

bool TGameState::QueryMuteGame()
{
    // Any handler answering true mutes the game. Otherwise the stored "mute" value, as filtered by
    // the handlers, decides.
    std::vector<TGameStateHandler*>& handlers = TGameStateData::Handlers();
    for (size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i]->QueryMuteGame())
            return true;
    return GetState(str(kMute)).to_int() != 0;
}

bool TGameState::QueryRestartMode()
{
    std::vector<TGameStateHandler*>& handlers = TGameStateData::Handlers();
    for (size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i]->QueryRestartMode())
            return true;
    return false;
}

bool TGameState::QueryJumpToMenu()
{
    std::vector<TGameStateHandler*>& handlers = TGameStateData::Handlers();
    for (size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i]->QueryJumpToMenu())
            return true;
    return false;
}

void SetState(str key, str value)
{
    // Does nothing before the platform facade exists, or when there is no store.
    if (!TPlatform::GetInstance())
        return;
    if (TGameState* state = TGameState::GetInstance())
        state->SetState(key, value);
}
