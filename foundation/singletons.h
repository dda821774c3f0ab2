// How the singletons of the framework and the game come to exist. Their owner (the program's
// start-up, its composition root; a test's fixture, which runs the same steps) makes them in the
// start-up's order before anything looks them up, and deletes them in the shut-down's order;
// nothing is made on a look-up. A look-up of one that was not made is a fault in that order, in
// every program, tests included: the accessor reports it and the program stops, instead of
// carrying on half set up.
#pragma once

#include <atomic>
#include <string>
#include <vector>

// Called by a singleton's accessor when the singleton does not exist (whether its slot makes it or
// it is handed over, as the GUI manager built with the display's size is): writes "<name> was
// looked up before the start-up made it" to the debug output and standard error and aborts.
[[noreturn]] void qfSingletonNotMade(const char* name);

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
// deletes in the shut-down's order; a test owns the contexts it needs and makes and deletes their
// singletons with the same steps. While a context lives it is the current one of its kind, and
// each singleton's accessors forward to its slot there. No look-up makes a context either: a
// look-up with none of its kind stops the program.

// The current context of kind C (null when none lives).
template <class C>
inline C* gCurrentContext = nullptr;

// A second context of a kind made while one lives: a fault in the owner's order. Writes "a second
// <kind> was made while one lives" to the debug output and standard error and aborts.
[[noreturn]] void qfContextTwice(const char* kind);

// A look-up of the singleton <name> with no context of its kind: writes "<name> was looked up with
// no context holding it" to the debug output and standard error and aborts.
[[noreturn]] void qfNoContext(const char* name);

// A member of a context that makes it the current one of its kind for its life. Declared first,
// so that it is undone last: the other members' destructors may still look up through it.
template <class C>
class TCurrentContext
{
public:
    TCurrentContext(C* self, const char* kind)
    {
        if (gCurrentContext<C>)
            qfContextTwice(kind);
        gCurrentContext<C> = self;
    }
    ~TCurrentContext() { gCurrentContext<C> = nullptr; }
    TCurrentContext(const TCurrentContext&) = delete;
    TCurrentContext& operator=(const TCurrentContext&) = delete;
};

// One singleton in a context, made by its owner. Make notes "make <name>" when it makes one and
// then runs the step that follows the making (such as reading its file) while the new one is
// already in place, so that the step's own look-ups find it; Delete notes "delete <name>" whether
// or not there was one (a deletion run twice shows). A look-up of one not made is reported by
// qfSingletonNotMade, and the program stops.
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

    // The one held; made first unless there is one.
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
    T* Get() const
    {
        if (!mHeld)
            qfSingletonNotMade(mName);
        return mHeld;
    }
    bool Has() const { return mHeld != nullptr; }

private:
    const char* mName;
    TThen mThen;
    T* mHeld = nullptr;
};

// A singleton handed over by its own constructor (the GUI manager, built with the display's size,
// which notes its own deletion) or by the call that makes it with what it is made from
// (qfMakeHeld): the made one is adopted, and one that handed itself over takes itself out as the
// last step of its destructor (qfForgetHeld). A look-up before it was made stops the program
// (qfSingletonNotMade). The way to delete it is taken when it is adopted, so a context may hold a
// kind it only declares (one of a layer above the context's); the held one is read atomically,
// so a worker thread that runs while the context lives may look it up.
template <class T>
class THandedSlot
{
public:
    explicit THandedSlot(const char* name) : mName(name) {}
    // What the owner left is deleted.
    ~THandedSlot() { Delete(); }
    THandedSlot(const THandedSlot&) = delete;
    THandedSlot& operator=(const THandedSlot&) = delete;

    void Adopt(T* made)
    {
        mDelete = [](T* going) { delete going; };
        mHeld.store(made);
    }
    void Forget(const T* going)
    {
        T* expected = const_cast<T*>(going);
        mHeld.compare_exchange_strong(expected, nullptr);
    }
    void Delete()
    {
        if (T* going = mHeld.load())
            mDelete(going);  // forgets itself
        mHeld.store(nullptr);
    }
    T* Get() const
    {
        T* held = mHeld.load();
        if (!held)
            qfSingletonNotMade(mName);
        return held;
    }
    // The held one, or null: for a singleton that answers null while there is none.
    T* Find() const { return mHeld.load(); }
    bool Has() const { return mHeld.load() != nullptr; }

private:
    const char* mName;
    std::atomic<T*> mHeld{nullptr};
    void (*mDelete)(T*) = nullptr;
};

// The member `member` (a singleton's slot, or another part of the context) of the current context
// of its kind; no context: qfNoContext(name).
template <class Context, class Slot>
Slot& qfHeldSlot(Slot Context::*member, const char* name)
{
    Context* context = gCurrentContext<Context>;
    if (!context)
        qfNoContext(name);
    return context->*member;
}

// Deletes what the slot holds. With no context nothing is held: a made singleton's deletion is
// still noted, as a deletion run twice is; a handed one notes its own deletion, so nothing is.
template <class Context, class T>
void qfDeleteHeld(TSingletonSlot<T> Context::*member, const char* name)
{
    if (Context* context = gCurrentContext<Context>)
        (context->*member).Delete();
    else
        qfNoteLifetime("delete", name);
}
template <class Context, class T>
void qfDeleteHeld(THandedSlot<T> Context::*member, const char*)
{
    if (Context* context = gCurrentContext<Context>)
        (context->*member).Delete();
}

// The one the slot holds, or null (also with no context): the look-up of a singleton that answers
// null while there is none.
template <class Context, class T>
T* qfFindHeld(THandedSlot<T> Context::*member)
{
    Context* context = gCurrentContext<Context>;
    return context ? (context->*member).Find() : nullptr;
}

// Makes one with `make` (a function returning the new one) and hands it to the slot, unless it
// holds one already; the one held. For a singleton its owner makes with what it is made from.
template <class Context, class T, class Make>
T* qfMakeHeld(THandedSlot<T> Context::*member, const char* name, Make make)
{
    THandedSlot<T>& slot = qfHeldSlot(member, name);
    if (!slot.Has())
        slot.Adopt(make());
    return slot.Get();
}

// The last step of a handed singleton's destructor: out of its slot, when it is the one held
// there (nothing with no context).
template <class Context, class T>
void qfForgetHeld(THandedSlot<T> Context::*member, const T* going)
{
    if (Context* context = gCurrentContext<Context>)
        (context->*member).Forget(going);
}

// Whether the slot holds one (false with no context).
template <class Context, class Slot>
bool qfHasHeld(Slot Context::*member)
{
    Context* context = gCurrentContext<Context>;
    return context && (context->*member).Has();
}

// The accessors every singleton of a context keeps: declared in its class, defined in its file
// as one-line forwards to the slot `member` of the current context of kind `Context`. createInstance
// is called by the start-up, before any look-up (it reads the singleton's file where it has one)
// and returns the one made already when there is one; instance() reports a look-up of one not
// made and stops the program; deleteInstance() deletes it (noting the deletion); hasInstance()
// says whether it lives.
// The slot makes it, so the constructor may stay private.
#define QF_HELD_SINGLETON(T)                                                                                 \
    friend class ::TSingletonSlot<T>;                                                                        \
    static T* instance();                                                                                    \
    static T* createInstance();                                                                              \
    static void deleteInstance();                                                                            \
    static bool hasInstance()

// clang-format off
#define QF_HELD_SINGLETON_FORWARDS(T, Context, member)                             \
    T* T::instance() { return qfHeldSlot(&Context::member, #T).Get(); }            \
    QF_HELD_SINGLETON_LIFE_FORWARDS(T, Context, member)

// All but instance(), for a class whose look-up is inline in its header (one read in every frame's
// inner loops): `inline T* T::instance() { return qfHeldSlot(&Context::member, "T").Get(); }`.
#define QF_HELD_SINGLETON_LIFE_FORWARDS(T, Context, member)                        \
    T* T::createInstance() { return qfHeldSlot(&Context::member, #T).Make(); }     \
    void T::deleteInstance() { qfDeleteHeld(&Context::member, #T); }               \
    bool T::hasInstance() { return qfHasHeld(&Context::member); }
// clang-format on

// The same for a handed singleton: it is made by its own constructor, so it has no createInstance.
#define QF_HANDED_SINGLETON(T)                                                                               \
    static T* instance();                                                                                    \
    static void deleteInstance();                                                                            \
    static bool hasInstance()

// clang-format off
#define QF_HANDED_SINGLETON_FORWARDS(T, Context, member, name)                     \
    T* T::instance() { return qfHeldSlot(&Context::member, name).Get(); }          \
    void T::deleteInstance() { qfDeleteHeld(&Context::member, name); }             \
    bool T::hasInstance() { return qfHasHeld(&Context::member); }
// clang-format on
