// How the singletons of the framework and the game come to exist. In a program its start-up (the
// composition root) makes each one in order before anything looks it up, and deletes them in the
// reverse order; nothing is made on first look-up. A look-up of one that was not made is a fault
// in that order, and the accessor reports it instead of carrying on half set up.
//
// Tests that build a single piece without the whole start-up ask for the other behaviour through
// test support: the singleton is then made on its first look-up, as a convenience.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

enum class TSingletonLookUp
{
    kStartUpMakesThem,   // a look-up of one not made: reported, then the program stops
    kMakeOnFirstLookUp,  // tests: made on first look-up
    kRecordAndMake,      // tests checking a start-up: made, and its name recorded
};

// Sets the rule in force (a program keeps the default, kStartUpMakesThem).
void qfSetSingletonLookUp(TSingletonLookUp rule);

// Called by a singleton's accessor when the singleton does not exist: returns when the rule lets
// the accessor make it now; under kStartUpMakesThem writes "<name> was looked up before the
// start-up made it" to the debug output and standard error and aborts.
void qfSingletonNotMade(const char* name);

// The names recorded under kRecordAndMake since the last call; clears the record.
std::vector<std::string> qfTakeSingletonsMadeOnLookUp();

// The order of a start-up or a shut-down, for the tests that check it. While recording is on,
// each singleton's createInstance notes "make <name>" when it makes one, each deleteInstance call
// notes "delete <name>" (whether or not there was one, so a deletion run twice shows), and the
// composition roots note their other steps (saving a file, deleting a screen or a part the GUI
// manager owns) the same way. Off by default: then noting costs one test of a flag.
void qfRecordLifetime(bool on);
void qfNoteLifetime(const char* verb, const char* name);
// The steps noted since the last call, in order; clears the record.
std::vector<std::string> qfTakeLifetimeRecord();

// ---- singletons held by a context ------------------------------------------------------------
//
// Each layer keeps its singletons in one context object (the GUI library's, the game services',
// the gameplay's), which the program's composition root owns, makes in the start-up's order and
// deletes in the shut-down's order; a test owns the contexts it needs. While a context lives it
// is the current one of its kind, and each singleton's accessors forward to its slot there.

// The current context of kind C (null when none lives).
template <class C>
inline C* gCurrentContext = nullptr;

// A context becomes the current one of its kind when made and stops being it when deleted; a
// second context of a kind while one lives is a fault in the owner's order.
void qfContextTwice(const char* kind);
template <class C>
class TCurrentContext
{
public:
    explicit TCurrentContext(C* self, const char* kind)
    {
        if (gCurrentContext<C>)
            qfContextTwice(kind);
        gCurrentContext<C> = self;
    }
    ~TCurrentContext() { gCurrentContext<C> = nullptr; }
    TCurrentContext(const TCurrentContext&) = delete;
    TCurrentContext& operator=(const TCurrentContext&) = delete;
};

// One singleton in a context. Make notes "make <name>" when it makes one (and runs the step that
// follows the making, such as reading its file, while the new one is already in place); Delete
// notes "delete <name>" whether or not there was one; a look-up of one not made is reported (the
// program stops; under the tests' rules it is made then, see qfSingletonNotMade). A class made
// elsewhere (the GUI manager, built with the display's size) is adopted instead.
template <class T>
class TSingletonSlot
{
public:
    using TThen = void (*)(T&);
    explicit TSingletonSlot(const char* name, TThen then = nullptr) : mName(name), mThen(then) {}
    // What the owner left is deleted unnoted.
    ~TSingletonSlot() { Delete(false); }
    TSingletonSlot(const TSingletonSlot&) = delete;
    TSingletonSlot& operator=(const TSingletonSlot&) = delete;

    T* Make()
    {
        if (!mHeld)
        {
            qfNoteLifetime("make", mName);
            mHeld = new T();
            if (mThen)
                mThen(*mHeld);
        }
        return mHeld;
    }
    // Deleted first, then forgotten: its destructor still finds itself through the accessor.
    void Delete(bool note = true)
    {
        if (note)
            qfNoteLifetime("delete", mName);
        delete mHeld;
        mHeld = nullptr;
    }
    T* Get()
    {
        if (!mHeld)
        {
            qfSingletonNotMade(mName);
            return Make();
        }
        return mHeld;
    }
    bool Has() const { return mHeld != nullptr; }
    const char* Name() const { return mName; }

private:
    const char* mName;
    TThen mThen;
    T* mHeld = nullptr;
};

// A singleton made by its own constructor, which needs arguments (the GUI manager, built with the
// display's size): the made one hands itself to the slot and takes itself out when it goes. A
// look-up of one not made is reported; no rule makes it.
template <class T>
class THandedSlot
{
public:
    explicit THandedSlot(const char* name) : mName(name) {}
    ~THandedSlot() { delete mHeld; }
    THandedSlot(const THandedSlot&) = delete;
    THandedSlot& operator=(const THandedSlot&) = delete;

    void Adopt(T* made) { mHeld = made; }
    void Forget(const T* going)
    {
        if (mHeld == going)
            mHeld = nullptr;
    }
    // Its destructor notes its own deletion and forgets it.
    void Delete()
    {
        T* going = mHeld;
        delete going;
        mHeld = nullptr;
    }
    T* Get() const
    {
        if (!mHeld)
            qfSingletonNotMade(mName);
        return mHeld;
    }
    bool Has() const { return mHeld != nullptr; }

private:
    const char* mName;
    T* mHeld = nullptr;
};

// A look-up with no context of the kind at all: reported like a singleton not made, and a test
// that goes on (its rules make singletons, never contexts) stops here too.
void qfNoContext(const char* name);

// The accessors the specifications name, declared in the class and defined (in the class's file)
// as forwards to the slot `member` of the current context of kind `Context`.
#define QF_HELD_SINGLETON(T)      \
    friend class ::TSingletonSlot<T>; \
    static T* instance();         \
    static T* createInstance();   \
    static void deleteInstance(); \
    static bool hasInstance()

#define QF_HELD_SINGLETON_FORWARDS(T, Context, member)                                   \
    T* T::instance()                                                                     \
    {                                                                                    \
        Context* c = gCurrentContext<Context>;                                           \
        return c ? c->member.Get() : (qfNoContext(#T), nullptr);                         \
    }                                                                                    \
    T* T::createInstance()                                                               \
    {                                                                                    \
        Context* c = gCurrentContext<Context>;                                           \
        return c ? c->member.Make() : (qfNoContext(#T), nullptr);                        \
    }                                                                                    \
    void T::deleteInstance()                                                             \
    {                                                                                    \
        if (Context* c = gCurrentContext<Context>)                                       \
            c->member.Delete();                                                          \
        else                                                                             \
            qfNoteLifetime("delete", #T);                                                \
    }                                                                                    \
    bool T::hasInstance()                                                                \
    {                                                                                    \
        Context* c = gCurrentContext<Context>;                                           \
        return c && c->member.Has();                                                     \
    }
