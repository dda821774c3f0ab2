// Replays its input as a sequence of operations on the window system: windows and layers are
// made, adopted, orphaned, pushed, popped, sent messages and events, destroyed (deferred and
// directly), given tasks and animations, and drawn; handlers and tasks themselves destroy
// windows, post messages and change the stack while the manager walks its lists. Everything
// must stay free of memory errors and leaks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/platform.h"
#include "foundation/clock.h"
#include "foundation/debug.h"
#include "recordinghandler.h"
#include "testcore.h"
#include "render/renderer.h"
#include "window/button.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "window/window.h"
#include "window/windowmanager.h"
#include "window/windowscript.h"

namespace
{

// Caps the pool, dead entries included, because the pool never shrinks during an input; every
// operation that makes a window checks it.
const size_t kMaxWindows = 48;

// Returned by the time source set in SetUpOnce; reset per input and advanced only by operation 15.
uint32_t gNow = 0;
// Entries stay in place after their window dies, so indices remain stable and Pick yields null for
// dead ones; the pool is emptied only after the final teardown.
std::vector<TWindow*> gPool;  // every window made; entries may be dead (checked with IsLive)

// Past the end Byte gives 0, so an operation can read all its operands without checking the
// length; Coord maps 0..255 to -60..705.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool More() const { return mPos < mSize; }
    uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    int32_t Coord() { return int32_t(Byte()) * 3 - 60; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// The index is one byte modulo the pool size: with 5 entries, byte 12 picks entry 2. Every caller
// must handle the null that a dead or missing window gives.
TWindow* Pick(Input& in)
{
    if (gPool.empty())
        return nullptr;
    TWindow* w = gPool[in.Byte() % gPool.size()];
    return TWindow::IsLive(w) ? w : nullptr;
}

// Null unless the picked window is live and of the modal class, so the cast is backed by the
// IsKindOf check.
TModalWindow* PickModal(Input& in)
{
    TWindow* w = Pick(in);
    return w && w->IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(w) : nullptr;
}

// What a handler does besides answering, one bit each.
enum EAction : uint8_t
{
    // One byte per handler: kHandle only decides what Run returns and kTargetSelf only where a
    // posted message is addressed; the other bits are effects carried out by Act.
    kHandle = 1,
    kDestroySelf = 2,
    kPost = 4,
    kPopTop = 8,
    kPushNew = 16,
    kStopListening = 32,
    kDestroyChildren = 64,
    kTargetSelf = 128
};

// Declared ahead because FuzzWindow's handlers call it before its definition.
void Act(TWindow* self, uint8_t actions);

// Mouse, leave and animation handlers always go through Run; key, character and message handlers
// let the base class answer first and call Run only when it does not.
template <class Base>
class FuzzWindow : public Base
{
public:
    explicit FuzzWindow(uint8_t actions) : mActions(actions) {}
    bool OnMouseDown(const TPoint&) override { return Run(); }
    bool OnMouseUp(const TPoint&) override { return Run(); }
    bool OnMouseMove(const TPoint&) override { return Run(); }
    bool OnExtendedMouseEvent(const TPoint&, TExtendedMouseEvent) override { return Run(); }
    bool OnMouseLeave() override { return Run(); }
    bool OnKeyDown(char c, unsigned m) override { return Base::OnKeyDown(c, m) || Run(); }
    bool OnChar(char c) override { return Base::OnChar(c) || Run(); }
    bool OnMessage(TMessage* message) override
    {
        // Only codes 1000 and up, which Act and operation 6 post, trigger the window's actions.
        return Base::OnMessage(message) || (message->mType >= 1000 && Run());
    }
    bool OnTaskAnimate() override { return Run(); }
    uint8_t mActions;

private:
    bool Run()
    {
        // Each handler acts once per call at most, and only a few times in total, so that
        // handlers posting messages to each other cannot go on for ever.
        if (mBudget == 0)
            return false;
        // The budget drops before Act runs, so a handler re-entered from inside Act already sees
        // the smaller budget.
        mBudget--;
        Act(this, mActions);
        // A handler counts as handled only when bit kHandle is set.
        return mActions & kHandle;
    }
    int mBudget = 4;
};

// Pressing posts a button-press message named after the button; bit 0 of the button flags
// (operation 0 sets four bits) decides the return value.
class FuzzButton : public TButtonBase
{
public:
    bool DoCommand() override
    {
        if (TWindowManager* m = TWindowManager::GetInstance())
            m->PostWindowMessage(new TMessage(TMessage::kButtonPress, GetName(), this));
        return (GetButtonFlags() & 1) != 0;
    }
};

// Returns its argument so a new window can be registered inside the expression that makes it.
TWindow* Track(TWindow* w)
{
    gPool.push_back(w);
    return w;
}

// Effects run in a fixed order with destroying self last, so every earlier step still acts on a
// window not yet handed to destruction. The posted code is 1000 plus the low two bits: actions
// 0x05 posts 1001.
void Act(TWindow* self, uint8_t actions)
{
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager)
        return;
    if (actions & kPost)
        manager->PostWindowMessage(
            new TMessage(1000 + (actions & 3), str("fuzz"), (actions & kTargetSelf) ? self : nullptr));
    if (actions & kStopListening)
        manager->RemoveMouseListener(self);
    if (actions & kDestroyChildren)
        self->DestroyAllChildren();
    // The pushed layer has no action bits, so its handlers do nothing but use up their budget.
    if ((actions & kPushNew) && gPool.size() < kMaxWindows)
        manager->PushModal(static_cast<TModalWindow*>(Track(new FuzzWindow<TModalWindow>(0))));
    // The top layer is popped by its id text, while FuzzTask pops by name, so both lookups are
    // driven.
    if ((actions & kPopTop) && manager->GetTopModalWindow())
        manager->PopModal(manager->GetTopModalWindow()->GetIdText());
    if (actions & kDestroySelf)
        manager->SafeDestroyWindow(self);
}

// Each bit of the byte is one effect on the manager or on the layer that owns the task list.
class FuzzTask : public TTask
{
public:
    FuzzTask(TModalWindow* layer, uint8_t actions) : mLayer(layer), mActions(actions) {}
    bool DoTask() override
    {
        TWindowManager* manager = TWindowManager::GetInstance();
        // At most four runs have effects; any later call returns false at once.
        if (mRuns++ > 3 || !manager)
            return false;
        // The layer may have been deleted since; the task dies with its list, so a live list
        // means a live layer.
        if (mActions & 1)
            mLayer->DestroyTasks();
        if (mActions & 2)
            mLayer->DestroyTasks();
        // The child's actions are shifted right by 3, so chains die out: 0x24 adopts a task with
        // 0x04, which adopts one with 0, which adopts nothing.
        if (mActions & 4)
            mLayer->AdoptTask(new FuzzTask(mLayer, uint8_t(mActions >> 3)));
        if ((mActions & 8) && manager->GetTopModalWindow())
            manager->PopModal(manager->GetTopModalWindow()->GetName());
        if (mActions & 16)
            manager->SafeDestroyWindow(mLayer);
        // The close message names the layer rather than pointing at it.
        if (mActions & 32)
            manager->PostWindowMessage(new TMessage(TMessage::kCloseWindow, mLayer->GetName()));
        // The task returns false when bit 64 is set, and true otherwise.
        return (mActions & 64) == 0;
    }

private:
    // Not owned by the task.
    TModalWindow* mLayer;
    uint8_t mActions;
    int mRuns = 0;
};

// A script that does nothing: messages handed to it are deleted there. A registered bool member is
// kept as a copy of its record bytes plus its thunk, and operation 19 calls it through Call.
class NullScript : public TWindowScript
{
public:
    bool DoTask() override { return true; }
    bool RunChunk(const str&, const str&) override { return true; }
    void CloseRequested() override {}
    void PushWindow(TWindow*) override {}
    void NewModalWindow(TWindow*) override {}
    void OnMessage(TMessage* message, TLuaFunction*) override { delete message; }
    bool EnableStringTable(bool) override { return false; }
    void SetGlobalString(const str&, const str&) override {}
    int Resume(int) override { return 0; }
    void RegisterBoolMember(const char*, const void* record, size_t size, TBoolMemberThunk thunk) override
    {
        mRecord.assign(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + size);
        mThunk = thunk;
    }
    // Does nothing until a member has been registered.
    void Call(bool value)
    {
        if (mThunk)
            mThunk(mRecord.data(), value);
    }
    std::vector<uint8_t> mRecord;
    TBoolMemberThunk mThunk = nullptr;
};

// Ownership moves to the renderer with the unique_ptr; the harness keeps this raw pointer only to
// clear the call log after every operation, so the log does not grow across a run.
TRecordingDisplayHandler* gHandler = nullptr;

// Runs once per process: the fake clock, a silent debug sink, the core, then a 320 by 240
// recording renderer with one clipping rectangle over the whole display.
void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The capture-less lambda reads the global, so later changes to gNow are seen.
    qfSetTimeSource([]() { return gNow; });
    qfSetDbgSink([](const char*) {});  // hot keys without buttons report every press
    // The framework core's context and asset cache, then the renderer, as the start-up makes
    // them; each run's window manager hands itself to the context.
    static qftest::TTestCore core;
    auto handler = std::make_unique<TRecordingDisplayHandler>();
    gHandler = handler.get();
    gHandler->SetDisplay(320, 240, false, false, false, false);
    TRenderer::CreateInstance(std::move(handler));
    TRenderer::GetInstance()->PushClippingRectangle(TURect(0, 0, 320, 240));
}

// Only four names, so names repeat and lookups by name often match several windows.
const str kNames[] = {str("a"), str("b"), str("c"), str("")};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    gNow = 0xFFFFFF00u;  // close to the timer's wrap
    // Cleared so a character state left by an earlier input does not leak into this one.
    gIgnoreNextChar = false;
    // Reset because operation 13 can change it.
    TPlatform::SetConfig(str("overlaymouse"), str("0"));
    Input in(data, size);
    // Each input gets its own manager and script, plus one tracked screen.
    auto* manager = new TWindowManager();
    auto* script = new NullScript();
    manager->AttachWindowScript(script);
    {
        auto* screen = new TScreen();
        Track(screen);
        screen->SetWindowSize(320, 240);
        manager->SetScreen(screen);
    }

    int steps = 0;
    while (in.More() && steps++ < 400)
    {
        const uint8_t op = in.Byte();
        // Bytes 240..255 select four structural actions by op % 4; all other bytes go through op %
        // 20, 12 byte values per case.
        if (op >= 240)
        {
            switch (op % 4)
            {
            case 0:
                // The script goes behind the manager's back (its task list deletes it when its
                // task ends); the manager must never call it again.
                delete script;
                script = nullptr;
                break;
            case 1:
                // A new script is attached only when the manager reports none.
                if (!manager->GetScript())
                {
                    script = new NullScript();
                    manager->AttachWindowScript(script);
                }
                break;
            case 2:
                if (gPool.size() < kMaxWindows)
                {
                    auto* screen = new TScreen();
                    Track(screen);
                    screen->SetWindowSize(320, 240);
                    manager->SetScreen(screen);
                }
                break;
            case 3:
                // The type is registered under one name and created from a name read separately,
                // which may differ; a null result is not tracked.
                manager->AddWindowType(kNames[in.Byte() % 4], TWindow::ClassId());
                if (gPool.size() < kMaxWindows)
                    if (TWindow* made = manager->CreateWindowOfType(kNames[in.Byte() % 4]))
                        Track(made);
                break;
            }
            // Cleared here as well, because continue skips the clearing at the end of the loop.
            gHandler->calls.clear();
            continue;
        }
        switch (op % 20)
        {
        case 0:
        case 1:
        {
            if (gPool.size() >= kMaxWindows)
                break;
            // kind % 4 picks the class, kind / 4 % 4 the name, bit 0x40 the adopt flag: 0x45 makes
            // a button named "b" and adopts it with the flag set.
            const uint8_t kind = in.Byte();
            TWindow* w;
            if (kind % 4 == 0)
                w = new FuzzWindow<TModalWindow>(in.Byte());
            else if (kind % 4 == 1)
            {
                auto* b = new FuzzButton();
                b->SetButtonFlags(in.Byte() & 0xF);
                w = b;
            }
            else
                w = new FuzzWindow<TWindow>(in.Byte());
            w->SetName(kNames[kind / 4 % 4]);
            w->SetWindowPos(in.Coord(), in.Coord());
            w->SetWindowSize(in.Byte(), in.Byte());
            Track(w);
            // If no live parent is picked, the window stays unparented but tracked, so the final
            // teardown deletes it.
            if (TWindow* parent = Pick(in))
                parent->AdoptChild(w, kind & 0x40);
            break;
        }
        case 2:
        {
            TWindow* parent = Pick(in);
            TWindow* child = Pick(in);
            // Read even when a pick fails, so the bytes an operation uses do not depend on which
            // windows are alive.
            const bool notify = in.Byte() & 1;
            if (parent && child)
                parent->AdoptChild(child, notify);
            break;
        }
        case 3:
            if (TWindow* child = Pick(in))
                if (TWindow* parent = child->GetParent())
                    parent->OrphanChild(child);
            break;
        case 4:
            if (TModalWindow* m = PickModal(in))
                manager->PushModal(m);
            break;
        case 5:
        {
            const uint8_t how = in.Byte();
            TWindow* w = Pick(in);
            // Bit 0 pops by the picked window's id text, or by "zz" when none is live; otherwise
            // one of the fixed names is used.
            if (how & 1)
                manager->PopModal(w ? w->GetIdText() : str("zz"));
            else
                manager->PopModal(kNames[how / 2 % 4]);
            break;
        }
        case 6:
        {
            const uint8_t type = in.Byte();
            TWindow* target = (type & 0x80) ? Pick(in) : nullptr;
            // Bit 0x40 gives codes 1000..1007, which reach FuzzWindow's actions; otherwise 0..15.
            // Type 0xC3 picks a target, posts 1003, and names it "a" (0xC3 / 16 % 4 = 0).
            const int code = (type & 0x40) ? 1000 + (type & 7) : (type & 15);
            manager->PostWindowMessage(new TMessage(code, kNames[type / 16 % 4], target));
            break;
        }
        // Pick may yield null here, and it is passed on as is.
        case 7: manager->SafeDestroyWindow(Pick(in)); break;
        case 8:
            // Deleted directly: the tree, the stack and the manager's lists must let go of it.
            if (TWindow* w = Pick(in))
                delete w;
            break;
        case 9:
        case 10:
        {
            // Event type 0..20, one raw byte, two coordinates and three low bits.
            TEvent e(in.Byte() % 21, in.Byte(), in.Coord(), in.Coord(), in.Byte() & 7);
            manager->HandleEvent(&e);
            break;
        }
        case 11:
            if (TModalWindow* m = PickModal(in))
                m->AdoptTask(new FuzzTask(m, in.Byte()));
            break;
        case 12:
            if (TWindow* w = Pick(in))
            {
                const uint8_t what = in.Byte();
                if (what & 1)
                    w->SetFlags(unsigned(in.Byte()) << 8);
                if (what & 2)
                    w->SetWindowSize(unsigned(in.Byte()) * 2, unsigned(in.Byte()) * 2);
                if (what & 4)
                    w->SetWindowPos(in.Coord(), in.Coord());
                if (what & 8)
                    w->FitToChildren();
                // Far-out positions and sizes: the rectangle arithmetic must not overflow.
                if (what & 16)
                    w->SetWindowPos(int32_t(uint32_t(in.Byte()) << 24), int32_t(uint32_t(in.Byte()) << 24));
                if (what & 32)
                    w->SetWindowSize(uint32_t(in.Byte()) << 24, uint32_t(in.Byte()) << 24);
            }
            break;
        case 13:
            if (TWindow* w = Pick(in))
            {
                const uint8_t what = in.Byte();
                if (what & 1)
                    manager->AddMouseListener(w);
                if (what & 2)
                    manager->RemoveMouseListener(w);
                if (what & 4)
                    manager->AddOverlayWindow(w);
                if (what & 8)
                    manager->RemoveOverlayWindow(w);
                if (what & 16)
                    manager->SetFocus(w);
                if (what & 32)
                    TPlatform::SetConfig(str("overlaymouse"), str((what & 64) ? "1" : "0"));
                if (what & 128)
                    manager->SetOutlineHoverWindow(true);
            }
            break;
        case 14:
            if (TWindow* w = Pick(in))
            {
                const uint8_t what = in.Byte();
                if (what & 1)
                    w->StopWindowAnimation();
                else
                    w->StartWindowAnimation(what >> 3, what & 2, what & 4, true);
            }
            break;
        // Adds up to 1020 ticks; from 0xFFFFFF00, any byte of 64 or more crosses the wrap, and 64
        // adds exactly 256 and lands on 0.
        case 15: gNow += uint32_t(in.Byte()) * 4; break;
        case 16:
            if (TWindow* w = Pick(in))
                w->DestroyAllChildren();
            break;
        case 17:
            if (TModalWindow* m = PickModal(in))
            {
                TWindow* focus = Pick(in);
                m->SetDefaultFocus(focus);
            }
            break;
        case 18:
            if (TModalWindow* m = PickModal(in))
            {
                const uint8_t k = in.Byte();
                // A name such as "ctrl-d" or "@d": k = 0x85 gives "ctrl-d" bound to "a"; with bit
                // 0x40 set the target string is empty.
                m->AddHotkey(str::getFormatted("%s%c", (k & 0x80) ? "ctrl-" : "@", 'a' + k % 26),
                             (k & 0x40) ? str() : kNames[k / 16 % 4]);
            }
            break;
        case 19:
        {
            const uint8_t what = in.Byte();
            if (what & 1)
                manager->InvalidateScreen();
            // Only while the harness still holds a script; after operation 240 deletes it, script
            // is null.
            if ((what & 2) && script)
                script->Call(what & 4);
            if (what & 8)
                manager->DrawStack();
            if (what & 16)
                manager->DispatchMessages();
            if (what & 32)
                manager->ClearDestroyedWindows();
            // The message type is 0..3, from the two top bits.
            if (TWindow* w = Pick(in))
                w->SendWindowMessage(new TMessage(what >> 6, str("a")));
            break;
        }
        }
        gHandler->calls.clear();
    }

    // The manager goes first so that none of its lists point at the windows deleted below.
    delete manager;
    // What is left belongs to no one: delete the roots (each takes its subtree along).
    bool any = true;
    // The scan starts over after each delete, because a deletion changes which pool entries are
    // live; it ends when a full pass finds no live root.
    while (any)
    {
        any = false;
        for (TWindow* w : gPool)
        {
            if (TWindow::IsLive(w) && !w->GetParent())
            {
                delete w;
                any = true;
                break;
            }
        }
    }
    // The pool is emptied so the next input cannot pick pointers from this one.
    gPool.clear();
    gHandler->calls.clear();
    return 0;
}
