// TWindowManager: modal stack, message queue, focus, mouse listeners and drawing.
#include "window/windowmanager.h"

#include <algorithm>

#include "app/corecontext.h"
#include "app/platform.h"
#include "foundation/clock.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "window/windowplatform.h"
#include "window/windowscript.h"

namespace
{

// Trampoline for the record that AttachWindowScript registers: it casts the opaque pointer back to
// a TWindowManagerBoolCall and invokes the stored member on the stored object with argument, doing
// nothing when the record, the object or the member is null.
void CallBoolMember(const void* record, bool argument)
{
    const TWindowManagerBoolCall* call = static_cast<const TWindowManagerBoolCall*>(record);
    if (call && call->mObject && call->mMember)
        (call->mObject->*(call->mMember))(argument);
}

}  // namespace

TWindowManager::TWindowManager()
{
    // Registers this instance in the core context's windowManager slot, which is what GetInstance
    // later looks up.
    qfHeldSlot(&TCoreContext::windowManager, "TWindowManager").Adopt(this);
}

TWindowManager::~TWindowManager()
{
    // Layers, then the pending windows. Layer destructors still post their closing messages
    // into the queue, so it is freed last.
    while (!mStack.empty())
        PopTopModal();
    // PopTopModal only hands each layer to SafeDestroyWindow, which queues it; the popped layers
    // are actually deleted here.
    ClearDestroyedWindows();
    mOverlays.clear();
    mListeners.clear();
    mObservers.clear();
    mLayerCache.reset();
    ReleaseScript();
    // Each message leaves the queue before it is deleted.
    while (!mQueue.empty())
    {
        std::unique_ptr<TMessage> message = std::move(mQueue.front());
        mQueue.pop_front();
    }
    // Unregisters from the context slot so GetInstance stops returning a manager that is being
    // destroyed.
    qfForgetHeld(&TCoreContext::windowManager, this);
}

TWindowManager* TWindowManager::GetInstance()
{
    return qfFindHeld(&TCoreContext::windowManager);
}

TModalWindow* TWindowManager::GetTopModalWindow() const
{
    // The back of mStack is the top layer and the front the bottom one, which DrawStack and
    // DrawLayer rely on.
    return mStack.empty() ? nullptr : mStack.back();
}

TModalWindow* TWindowManager::GetModal(size_t fromTop) const
{
    // Counts down from the top: with three layers, fromTop 0 is mStack[2], 1 is mStack[1], and 3
    // or more gives null.
    return fromTop < mStack.size() ? mStack[mStack.size() - 1 - fromTop] : nullptr;
}

bool TWindowManager::IsOnStack(const TWindow* window) const
{
    // Pointer identity only; a window that is merely a child of a layer is not on the stack.
    for (TModalWindow* m : mStack)
        if (static_cast<const TWindow*>(m) == window)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Script

// Lets go of the attached script: takes it out of the platform's task list when it was placed
// there, and deletes it unless that list is in the middle of a walk.
void TWindowManager::ReleaseScript()
{
    if (!mScript)
        return;
    TWindowScript* old = mScript;
    // mScript is cleared before the task list is touched or the script deleted, so
    // OnScriptDestroyed, if reached from there, finds no match and changes nothing.
    mScript = nullptr;
    TTaskList* tasks = windowplatform::GetTaskList();
    if (mScriptInPlatformTasks && tasks && tasks->Contains(old))
        tasks->OrphanTask(old);
    // With no platform task list at all the script is deleted here as well.
    if (!tasks || !tasks->IsRunning())
        delete old;
}

bool TWindowManager::EnableStringTable(bool enable)
{
    // Without a script there is no string table to switch, and false is returned.
    return mScript ? mScript->EnableStringTable(enable) : false;
}

bool TWindowManager::AddWindowType(const str& name, TClassId classId)
{
    // An empty name or a class id with no registered factory is refused; a name already present is
    // overwritten with the new id.
    if (name.empty() || !FindWindowFactory(classId))
        return false;
    mWindowTypes[name] = classId;
    // The attached script gets every new type at once, and AttachWindowScript replays the whole
    // map to a script attached later, so both registries stay the same.
    if (mScript)
        mScript->AddWindowType(name, classId);
    return true;
}

TClassId TWindowManager::GetWindowType(const str& name) const
{
    auto it = mWindowTypes.find(name);
    // Zero marks an unknown name; CreateWindowOfType relies on it to return null instead of
    // creating anything.
    return it == mWindowTypes.end() ? 0 : it->second;
}

TWindow* TWindowManager::CreateWindowOfType(const str& name) const
{
    const TClassId id = GetWindowType(name);
    return id ? TWindow::CreateFromId(id) : nullptr;
}

void TWindowManager::AttachWindowScript(TWindowScript* script)
{
    // Attaching the current script again is a no-op, so it is neither released nor registered
    // twice.
    if (script == mScript)
        return;
    ReleaseScript();
    mScript = script;
    mScriptInPlatformTasks = false;
    if (!script)
        return;
    // The script is given the current top layer first so it starts in step with the stack.
    if (TModalWindow* top = GetTopModalWindow())
        script->PushWindow(top);
    // The whole record is handed over: its size is that of an object pointer plus a member
    // function pointer on this machine, not a fixed count of bytes.
    TWindowManagerBoolCall call{this, &TWindowManager::SetTopModalOnly};
    script->RegisterBoolMember("SetTopModalOnly", &call, sizeof call, &CallBoolMember);
    for (const auto& type : mWindowTypes)
        script->AddWindowType(type.first, type.second);
    if (TTaskList* tasks = windowplatform::GetTaskList())
    {
        tasks->AdoptTask(script);
        // The flag tells ReleaseScript that this script must be orphaned from the platform list
        // before deletion.
        mScriptInPlatformTasks = true;
    }
}

void TWindowManager::OnScriptDestroyed(TWindowScript* script)
{
    // The script is already being destroyed, so only the pointer is dropped; ReleaseScript is not
    // called, which would delete it a second time.
    if (script && script == mScript)
    {
        mScript = nullptr;
        mScriptInPlatformTasks = false;
    }
}

void TWindowManager::OnScriptMessage(TMessage* message, TLuaFunction* function)
{
    // Ownership of the raw pointer passes to the unique_ptr here.
    OnScriptMessage(std::unique_ptr<TMessage>(message), function);
}

void TWindowManager::OnScriptMessage(std::unique_ptr<TMessage> message, TLuaFunction* function)
{
    if (!message)
        return;
    // The script's OnMessage takes the message over.
    if (mScript)
        mScript->OnMessage(message.release(), function);
}

// ---------------------------------------------------------------------------------------------
// Hover, listeners, overlays, observers

bool TWindowManager::OnMouseHover(TWindow* window, const TPoint& point)
{
    // With no hover handler installed, hover is reported as not handled.
    return mHoverHandler ? mHoverHandler->OnMouseHover(window, point) : false;
}

void TWindowManager::AddMouseListener(TWindow* window)
{
    // Null and duplicate entries are ignored, so each window appears in the list at most once.
    if (window && !IsMouseListener(window))
        mListeners.push_back(window);
}

void TWindowManager::RemoveMouseListener(TWindow* window)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), window);
    if (it != mListeners.end())
        mListeners.erase(it);
    // The flag is raised even when the window was not listed, which makes a RouteToListeners walk
    // in progress resynchronise its iterator.
    mListenersChanged = true;
}

bool TWindowManager::IsMouseListener(const TWindow* window) const
{
    return std::find(mListeners.begin(), mListeners.end(), window) != mListeners.end();
}

void TWindowManager::AddOverlayWindow(TWindow* window)
{
    if (window && std::find(mOverlays.begin(), mOverlays.end(), window) == mOverlays.end())
        mOverlays.push_back(window);
}

void TWindowManager::RemoveOverlayWindow(TWindow* window)
{
    // Erase-remove drops every copy of window; removing an absent window does nothing.
    mOverlays.erase(std::remove(mOverlays.begin(), mOverlays.end(), window), mOverlays.end());
}

void TWindowManager::AddMessageObserver(TMessageObserver* observer)
{
    if (observer && std::find(mObservers.begin(), mObservers.end(), observer) == mObservers.end())
        mObservers.push_back(observer);
}

void TWindowManager::RemoveMessageObserver(TMessageObserver* observer)
{
    auto it = std::find(mObservers.begin(), mObservers.end(), observer);
    if (it != mObservers.end())
        *it = nullptr;  // the list may be walked right now; null entries are swept later
}

// ---------------------------------------------------------------------------------------------
// Messages

void TWindowManager::PostWindowMessage(TMessage* message)
{
    PostWindowMessage(std::unique_ptr<TMessage>(message));
}

void TWindowManager::PostWindowMessage(std::unique_ptr<TMessage> message)
{
    // A null message is dropped; otherwise messages are queued first in, first out.
    if (message)
        mQueue.push_back(std::move(message));
}

void TWindowManager::DispatchMessages()
{
    // Each message is popped before dispatch, so messages posted by handlers are appended and
    // handled in this same loop, which ends only when the queue is empty.
    while (!mQueue.empty())
    {
        std::unique_ptr<TMessage> message = std::move(mQueue.front());
        mQueue.pop_front();
        DispatchWindowMessage(std::move(message));
    }
}

void TWindowManager::RequestExit()
{
    windowplatform::Exit(0);
}

void TWindowManager::DispatchWindowMessage(TMessage* message)
{
    DispatchWindowMessage(std::unique_ptr<TMessage>(message));
}

// Routing order: a quit message ends the program, a targeted message goes to its target, otherwise
// the observers may consume the carried message, and the rest goes to the focus or else the top
// layer.
void TWindowManager::DispatchWindowMessage(std::unique_ptr<TMessage> message)
{
    if (!message)
        return;
    if (message->mType == TMessage::kQuitNow)
    {
        // The message is freed before the exit request, so it is not left behind in memory.
        message.reset();
        RequestExit();
        return;
    }
    if (message->mTarget)
    {
        // The target is read before the move, because the message is no longer accessible once it
        // has been handed over.
        TWindow* target = message->mTarget;
        target->SendWindowMessage(std::move(message));
        return;
    }
    TMessage* carried = message->GetCarriedMessage();
    // Indexed walk: RemoveMessageObserver only nulls entries and AddMessageObserver appends, so
    // indices stay valid while observers change the list from inside OnMessage.
    for (size_t i = 0; i < mObservers.size(); ++i)
    {
        TMessageObserver* observer = mObservers[i];
        if (observer && observer->OnMessage(carried))
        {
            message.reset();
            // The first observer that returns true consumes the message; the null entries left by
            // removals are swept before returning.
            mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), nullptr), mObservers.end());
            return;
        }
    }
    mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), nullptr), mObservers.end());
    // With neither a focus window nor any layer, the message is simply freed when this function
    // returns.
    if (mFocus)
        mFocus->SendWindowMessage(std::move(message));
    else if (TModalWindow* top = GetTopModalWindow())
        top->SendWindowMessage(std::move(message));
}

// ---------------------------------------------------------------------------------------------
// The stack

bool TWindowManager::PushModal(TModalWindow* modal)
{
    // Null and already-stacked layers are refused, so a layer sits on the stack at most once.
    if (!modal || IsOnStack(modal))
        return false;
    TModalWindow* previous = GetTopModalWindow();
    // A layer below the top cannot become its child: the tree would turn into a cycle.
    if (previous && previous->IsDescendantOf(modal))
        return false;

    // Entering a new layer ends every mouse capture: the list is swapped out, so listeners added
    // during OnMouseLeave go to a fresh list, and each old listener still alive is told the mouse
    // left.
    mHover = nullptr;
    if (!mListeners.empty())
    {
        std::list<TWindow*> copy;
        copy.swap(mListeners);
        // Raising the flag makes a RouteToListeners walk in progress resynchronise against the now
        // empty list.
        mListenersChanged = true;
        for (TWindow* w : copy)
            if (TWindow::IsLive(w))
                w->OnMouseLeave();
    }

    // The new layer becomes a child of the previous top, so the bottom layer's tree spans the
    // whole stack; the previous layer's clock stays paused until PopModal restarts it.
    mStack.push_back(modal);
    if (previous)
    {
        previous->AdoptChild(modal, false);
        previous->GetClock().Pause();
    }
    TWindow* oldFocus = mFocus;
    mFocus = modal;
    // OnSetFocus receives the window that had the focus before, which may be null.
    modal->OnSetFocus(oldFocus);
    if (mScript)
        mScript->NewModalWindow(modal);
    modal->OnNewParent();
    // A layer with zero width takes its parent's size; negative parent dimensions are clamped to 0
    // before the unsigned cast.
    if (modal->GetWindowWidth() == 0 && modal->GetParent())
    {
        TWindow* parent = modal->GetParent();
        modal->SetWindowSize(unsigned(std::max(parent->GetWindowWidth(), 0)),
                             unsigned(std::max(parent->GetWindowHeight(), 0)));
    }
    // The stack changed, so the next allowed DrawStack pass redraws everything.
    InvalidateScreen();
    return true;
}

void TWindowManager::SetScreen(TScreen* screen)
{
    if (!screen)
        return;
    // mScreen is set even if PushModal refuses the screen, and the screen is then sized to the
    // renderer's viewport, with negative extents clamped to 0.
    mScreen = screen;
    PushModal(screen);
    TRect viewport;
    TRenderer::GetInstance()->GetViewport(&viewport);
    screen->SetWindowSize(unsigned(std::max(viewport.Width(), 0)), unsigned(std::max(viewport.Height(), 0)));
    screen->OnNewParent();
}

void TWindowManager::PopTopModal()
{
    if (mStack.empty())
        return;
    TModalWindow* top = mStack.back();
    if (TWindow* parent = top->GetParent())
        parent->OrphanChild(top);
    // The layer is only queued for deletion here; messages aimed at it or its descendants lose
    // their target at the same time.
    SafeDestroyWindow(top);
    // SafeDestroyWindow leaves the stack alone; the layer goes now.
    if (!mStack.empty() && mStack.back() == top)
        mStack.pop_back();
    // The popped layer's tasks are destroyed only after it has left the stack.
    top->DestroyTasks();

    // Focus passes to the new top, whose clock is not restarted here; PopModal restarts it once
    // all of its pops are done.
    if (TModalWindow* next = GetTopModalWindow())
    {
        if (mScript)
            mScript->NewModalWindow(next);
        TWindow* oldFocus = mFocus;
        mFocus = next;
        next->OnSetFocus(oldFocus);
    }
    else
    {
        if (mScript)
            mScript->NewModalWindow(nullptr);
        mFocus = nullptr;
    }
    TModalPoppedSpider popped;
    // The popped layer's children are walked with the popped-layer spider before the screen is
    // invalidated.
    top->ForEachChild(&popped, false);
    InvalidateScreen();
    // The flag makes a DrawLayer pass in progress stop, and KeepInvalidAfterInterruptedPass then
    // keeps the screen invalid.
    mStackChanged = true;
}

// Pops layers from the top down to the nearest layer in the top's parent chain whose name or id
// text matches. For example, with the chain C→B→A→screen and C on top, PopModal("B") pops C, then
// pops B and stops, and A's clock restarts.
void TWindowManager::PopModal(const str& nameRef)
{
    // A copy: the name may belong to a window that the pops below hand over for deletion.
    const str name = nameRef;
    mHover = nullptr;
    TModalWindow* top = GetTopModalWindow();
    if (!top)
        return;
    auto matches = [&name](const TWindow* w) { return w->GetName() == name || w->GetIdText() == name; };
    const TWindow* match = nullptr;
    // The search follows parents from the top, so a name found only below a window that does not
    // match is still reached; with no match at all nothing is popped.
    for (const TWindow* w = top; w && !match; w = w->GetParent())
        if (matches(w))
            match = w;
    if (!match)
        return;
    // Handlers told of a pop may pop layers themselves; once the layer looked for has gone that
    // way, nothing further is popped.
    const bool matchOnStack = IsOnStack(match);
    while (!mStack.empty())
    {
        if (matchOnStack && !IsOnStack(match))
            break;
        TModalWindow* popped = mStack.back();
        // The match is tested before the pop, because PopTopModal hands the layer over for
        // deletion.
        const bool last = matches(popped);
        PopTopModal();
        if (last)
            break;
    }
    // Restarts the clock that PushModal paused when the surviving layer was covered.
    if (TModalWindow* now = GetTopModalWindow())
        now->GetClock().Start();
}

// ---------------------------------------------------------------------------------------------
// Deferred deletion

bool TWindowManager::IsPendingDestruction(const TWindow* window) const
{
    return std::find(mToDestroy.begin(), mToDestroy.end(), window) != mToDestroy.end();
}

void TWindowManager::SafeDestroyWindow(TWindow* window)
{
    // Null and already-pending windows are ignored, so each window is queued once.
    if (!window || IsPendingDestruction(window))
        return;
    // Still listed by its parent, it would be deleted a second time with the parent.
    if (TWindow* parent = window->GetParent())
        parent->OrphanChild(window);
    mHover = nullptr;
    mToDestroy.push_back(window);
    // Messages aimed at the window or its descendants lose their target and are then routed like
    // untargeted ones, through the observers and then the focus or top layer.
    for (const std::unique_ptr<TMessage>& message : mQueue)
        if (message->mTarget && message->mTarget->IsDescendantOf(window))
            message->mTarget = nullptr;
    auto it = std::find(mListeners.begin(), mListeners.end(), window);
    if (it != mListeners.end())
    {
        mListeners.erase(it);
        mListenersChanged = true;
    }
}

void TWindowManager::ClearDestroyedWindows()
{
    if (mToDestroy.empty())
        return;
    mHover = nullptr;
    // One at a time from the list itself: deleting a window may delete other pending windows
    // (which leave the list through OnDestroyWindow) or make new ones pending.
    while (!mToDestroy.empty())
    {
        TWindow* window = mToDestroy.front();
        mToDestroy.pop_front();
        delete window;
    }
    InvalidateScreen();
}

// Drops every reference the manager holds to a window being deleted: focus, hover, listeners,
// default focus on the layers, queued targets, the pending list, the overlays, the screen and the
// stack.
void TWindowManager::OnDestroyWindow(TWindow* window)
{
    mHover = nullptr;
    if (mFocus == window)
        mFocus = nullptr;
    auto listener = std::find(mListeners.begin(), mListeners.end(), window);
    if (listener != mListeners.end())
    {
        mListeners.erase(listener);
        mListenersChanged = true;
    }
    // A layer keeping window as its default focus would otherwise hand out a dangling pointer
    // later.
    for (auto it = mStack.rbegin(); it != mStack.rend(); ++it)
        if ((*it)->GetDefaultFocus() == window)
            (*it)->ClearDefaultFocus();
    // No queued message may keep pointing at the window.
    for (const std::unique_ptr<TMessage>& message : mQueue)
        if (message->mTarget == window)
            message->mTarget = nullptr;
    // Removing the window from the pending list means ClearDestroyedWindows never deletes it a
    // second time.
    mToDestroy.remove(window);
    RemoveOverlayWindow(window);
    if (mScreen == window)
        mScreen = nullptr;
    // A layer deleted while still on the stack leaves it. When it was the top, the layer now on
    // top runs on again, as after a pop: its clock was paused while the deleted layer lay above.
    for (size_t i = 0; i < mStack.size(); ++i)
    {
        if (static_cast<TWindow*>(mStack[i]) == window)
        {
            const bool wasTop = i + 1 == mStack.size();
            mStack.erase(mStack.begin() + long(i));
            mStackChanged = true;
            InvalidateScreen();
            if (wasTop && !mStack.empty())
                mStack.back()->GetClock().Start();
            // The script is told the new top after any removal from the stack, including a layer
            // removed from below the top.
            if (mScript)
                mScript->NewModalWindow(GetTopModalWindow());
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void TWindowManager::HandleEvent(TEvent* event)
{
    if (!event)
        return;
    const int32_t type = event->mType;
    if (type == TEvent::kNoPlatformMeaning)
        return;
    // Dropping the layer cache makes DrawStack fall back to drawing straight to the screen.
    if (type == TEvent::kDropShared)
        mLayerCache.reset();
    // A close request resumes the script with 0.
    if (type == TEvent::kCloseRequested && mScript)
        mScript->Resume(0);

    // Pending deletions run before routing, so no event reaches a window already queued for
    // deletion.
    ClearDestroyedWindows();
    if (mStack.empty())
        return;
    TModalWindow* top = GetTopModalWindow();
    if (!top)
    {
        RequestExit();
        return;
    }

    switch (type)
    {
    case TEvent::kIdle:
        // The second DispatchMessages handles messages that were posted during drawing.
        top->DoModalProcess(TTask::kContextIdle);
        DispatchMessages();
        DrawStack();
        DispatchMessages();
        return;
    case TEvent::kForceRedraw:
        InvalidateScreen();
        DispatchMessages();
        DrawStack();
        DispatchMessages();
        return;
    case TEvent::kKeyDown:
    case TEvent::kKeyUp:
    case TEvent::kCharacter:
    case TEvent::kUnicodeCharacter:
    {
        // Keyboard input goes to the focus window, or to the top layer when nothing has focus.
        TWindow* target = mFocus ? mFocus : top;
        target->HandleEvent(event, false);
        DispatchMessages();
        return;
    }
    case TEvent::kMouseExited:
    {
        // Iterates over a copy; each entry is checked again because OnMouseLeave may remove
        // listeners, and the walk stops once the top layer has changed.
        std::vector<TWindow*> copy(mListeners.begin(), mListeners.end());
        for (TWindow* w : copy)
        {
            if (GetTopModalWindow() != top)
                break;
            if (IsMouseListener(w) && TWindow::IsLive(w))
                w->OnMouseLeave();
        }
        DispatchMessages();
        return;
    }
    case TEvent::kActivation: return;
    case TEvent::kLeftDown:
    case TEvent::kMouseExtended:
    case TEvent::kLeftUp:
    case TEvent::kMouseMoved:
    case TEvent::kMouseRouted:
        // While any listener is registered, mouse events go only to the listeners and no hit test
        // is done.
        if (!mListeners.empty())
            RouteToListeners(event);
        else
            RouteMouse(event);
        DispatchMessages();
        return;
    default:
        DispatchMessages();
        // Queued messages go out first, and the event then goes to whichever layer is on top after
        // them, which may differ from top.
        if (TModalWindow* now = GetTopModalWindow())
            now->HandleEvent(event, false);
        return;
    }
}

// Gives each listener the event in its client coordinates. A point outside its half-open rectangle
// (with left 10 and right 50, x = 50 is outside) first triggers OnMouseLeave when the cursor mode
// is 0, and the event is still delivered if the window stays live and listed.
void TWindowManager::RouteToListeners(TEvent* event)
{
    TModalWindow* top = GetTopModalWindow();
    const int cursorMode = windowplatform::GetCursorMode();
    const TPoint screenPoint(event->mX, event->mY);
    mListenersChanged = false;
    auto it = mListeners.begin();
    while (it != mListeners.end())
    {
        TWindow* w = *it;
        auto next = std::next(it);
        // The next window is remembered as a pointer because the handlers may erase the element
        // that next refers to.
        TWindow* nextWindow = next == mListeners.end() ? nullptr : *next;

        TRect rect;
        w->GetWindowRect(&rect);
        const bool outside = screenPoint.x < rect.left || screenPoint.x >= rect.right ||
                             screenPoint.y < rect.top || screenPoint.y >= rect.bottom;
        bool deliver = true;
        if (outside && cursorMode == 0)
        {
            w->OnMouseLeave();
            deliver = TWindow::IsLive(w) && IsMouseListener(w);
        }
        if (deliver)
        {
            TEvent local = *event;
            // In a nonzero cursor mode, mouse moves keep the screen coordinates unchanged.
            if (!(event->mType == TEvent::kMouseMoved && cursorMode != 0))
            {
                TPoint p = screenPoint;
                w->ScreenToClient(&p);
                local.mX = p.x;
                local.mY = p.y;
            }
            w->HandleEvent(&local, false);
        }
        // A handler that changed the top layer ends the walk, so no listener receives an event
        // meant for the old layer.
        if (GetTopModalWindow() != top)
            break;
        if (mListenersChanged)
        {
            // Resynchronise: go on after the current window when it is still listed, else at
            // the window that came after it, else stop.
            mListenersChanged = false;
            auto again = std::find(mListeners.begin(), mListeners.end(), w);
            if (again != mListeners.end())
                it = std::next(again);
            else if (nextWindow)
                it = std::find(mListeners.begin(), mListeners.end(), nextWindow);
            else
                it = mListeners.end();
        }
        else
        {
            it = next;
        }
    }
}

void TWindowManager::RouteMouse(TEvent* event)
{
    // In cursor mode 1, mouse moves are not routed at all.
    if (event->mType == TEvent::kMouseMoved && windowplatform::GetCursorMode() == 1)
        return;
    const bool overlayMouse = windowplatform::GetOverlayMouse() != 0;
    const TPoint screenPoint(event->mX, event->mY);
    if (overlayMouse)
    {
        // Overlays come first; the copy allows handlers to change mOverlays, and overlays removed
        // in the meantime are skipped. The first overlay child that handles the event wins, and
        // hover is set only if it is still live.
        std::vector<TWindow*> overlays = mOverlays;
        for (TWindow* overlay : overlays)
        {
            if (std::find(mOverlays.begin(), mOverlays.end(), overlay) == mOverlays.end())
                continue;
            TPoint p = screenPoint;
            overlay->ScreenToClient(&p);
            TPoint local;
            TWindow* target = overlay->ChildWindowFromPoint(p, -1, &local);
            if (!target)
                continue;
            TEvent e = *event;
            e.mX = local.x;
            e.mY = local.y;
            if (target->HandleEvent(&e, false))
            {
                mHover = TWindow::IsLive(target) ? target : nullptr;
                return;
            }
        }
    }
    TModalWindow* top = GetTopModalWindow();
    if (!top)
        return;
    TPoint p = screenPoint;
    top->ScreenToClient(&p);
    TPoint local;
    TWindow* target = top->ChildWindowFromPoint(p, -1, &local);
    if (!target)
        return;
    // Hover is set to the hit window whether or not it handles the event; with the outline on, the
    // screen is redrawn to move the outline.
    mHover = target;
    if (mOutlineHover)
        InvalidateScreen();
    TEvent e = *event;
    e.mX = local.x;
    e.mY = local.y;
    const bool handled = target->HandleEvent(&e, false);
    // With overlay mouse on, a left-up that no window handled posts a press-any-key message
    // carrying the "mouse:up" text.
    if (!handled && overlayMouse && event->mType == TEvent::kLeftUp)
        PostWindowMessage(std::make_unique<TMessage>(TMessage::kPressAnyKey, str("mouse:up")));
}

// ---------------------------------------------------------------------------------------------
// Drawing

unsigned TWindowManager::IdleQuietMs(unsigned limit)
{
    // Returns how many milliseconds idle may wait: the full limit with no layers, 0 while messages
    // or deletions are pending, otherwise the top's task limit cut to the time left before the
    // next allowed draw.
    if (mStack.empty())
        return limit;
    if (!mQueue.empty() || !mToDestroy.empty())
        return 0;
    TModalWindow* top = GetTopModalWindow();
    if (!top)
        return 0;
    if (TTaskList* tasks = top->GetTaskList())
        limit = tasks->IdleQuietMs(limit);
    if (limit > 0 && mScreenInvalid && !mDrawingSuspended && windowplatform::IsDisplayReady())
    {
        const uint32_t interval = windowplatform::IsForeground() ? kForegroundDrawMs : kBackgroundDrawMs;
        const uint32_t since = qfTimer() - mLastDraw;
        // For example, with an interval of 20 ms and 5 ms since the last draw, left is 15 and a
        // limit of 100 becomes 15; once the interval has passed, left is 0.
        const uint32_t left = since >= interval ? 0 : interval - since;
        if (left < limit)
            limit = left;
    }
    return limit;
}

void TWindowManager::DrawStack()
{
    // Cleared first, so only pops made during this pass count as interrupting it.
    mStackChanged = false;
    if (mDrawingSuspended || !mScreenInvalid || !windowplatform::IsDisplayReady())
        return;
    const uint32_t now = qfTimer();
    const uint32_t interval = windowplatform::IsForeground() ? kForegroundDrawMs : kBackgroundDrawMs;
    // Unsigned difference: right across the timer's wrap at 2^32 ms, and a long quiet spell
    // (over 2^31 ms) never reads as a pass in the future.
    if (uint32_t(now - mLastDraw) < interval)
        return;
    mLastDraw = now;

    if (!mStack.empty())
    {
        // Clears kDrawnToCache on the bottom layer and, through the spider built from the same
        // mask, on its descendants; because PushModal makes each layer a child of the one below,
        // that reaches every layer.
        TWindowClearFlags clear(~uint32_t(TWindow::kDrawnToCache), true);
        TModalWindow* bottom = mStack.front();
        bottom->SetFlags(bottom->GetFlags() & ~uint32_t(TWindow::kDrawnToCache));
        bottom->ForEachChild(&clear, false);
    }
    if (!mStack.empty() && windowplatform::IsDisplayReady())
    {
        if (TTaskList* tasks = windowplatform::GetTaskList())
        {
            // The platform task list runs its draw tasks only when it is not already in the middle
            // of a walk.
            if (!tasks->IsRunning())
                tasks->DoAll(TTask::kContextDraw);
        }
        if (TModalWindow* top = GetTopModalWindow())
            top->DoModalProcess(TTask::kContextDraw);
    }
    TRenderer* renderer = TRenderer::GetInstance();
    if (!mLayerCache)
    {
        if (renderer->BeginDraw(false))
        {
            // The screen is marked valid only once BeginDraw succeeds; a failed begin leaves it
            // invalid so a later pass retries.
            mScreenInvalid = false;
            DrawLayer(TWindow::kDrawAll);
            EndFrame(renderer);
        }
        return;
    }
    // With the cache, the layers under the top are drawn into the opaque render target, and the
    // frame then shows the screen fully and the top layer in live mode.
    if (renderer->BeginRenderTarget(mLayerCache, TRenderer::kTargetOpaque))
    {
        DrawLayer(TWindow::kDrawCache);
        renderer->EndRenderTarget();
    }
    if (renderer->BeginDraw(false))
    {
        mScreenInvalid = false;
        if (mScreen)
            mScreen->DoDraw(TWindow::kDrawAll);
        DrawLayer(TWindow::kDrawLive);
        EndFrame(renderer);
    }
}

void TWindowManager::KeepInvalidAfterInterruptedPass()
{
    // A layer popped during the pass (by a drawing task before the frame began, or by a window
    // while the lower layers went into the cache) had its invalidation overwritten when the
    // frame began, and the pass stopped short of the new stack: the next allowed pass draws it.
    if (mStackChanged)
        mScreenInvalid = true;
}

void TWindowManager::DrawLayer(TWindow::EDrawMode mode)
{
    // A pass is skipped when the stack changed, when platform data is missing, or when there are
    // no layers.
    if (mStackChanged || windowplatform::LacksPlatformData() || mStack.empty())
        return;
    // Live mode and the top-only setting draw just the top layer.
    if (mode == TWindow::kDrawLive || mTopModalOnly)
    {
        mStack.back()->DoDraw(mode);
        return;
    }
    // Start at the topmost layer that is covered completely; nothing below it shows.
    size_t start = 0;
    if (mScreen)
    {
        const int32_t w = mScreen->GetWindowWidth(), h = mScreen->GetWindowHeight();
        // For example, with [screen 800×600 opaque, A 800×600 opaque, B 300×200], the scan from
        // the top finds A, so start is 1 and only A and B are drawn.
        for (size_t i = mStack.size(); i-- > 0;)
        {
            const TModalWindow* layer = mStack[i];
            if ((layer->GetFlags() & TWindow::kOpaque) && layer->GetWindowWidth() == w &&
                layer->GetWindowHeight() == h)
            {
                start = i;
                break;
            }
        }
    }
    const size_t count = mStack.size();
    // count is fixed before the loop so cache mode can leave out the top layer, and the size check
    // stops the loop if the stack shrinks.
    for (size_t i = start; i < count && i < mStack.size(); ++i)
    {
        if (mode == TWindow::kDrawCache && i + 1 == count)
            break;
        mStack[i]->DoDraw(mode);
        // A pop during drawing ends the pass; the next frame draws the new stack.
        if (mStackChanged)
            return;
    }
}

// The end of a frame, with or without the layer cache: the overlays over everything, then the
// hover outline; the screen stays invalid when the pass was cut short.
void TWindowManager::EndFrame(TRenderer* renderer)
{
    // Overlays are drawn over every layer in list order, and the copy allows drawing to change the
    // list.
    std::vector<TWindow*> overlays = mOverlays;  // a copy: drawing may change the list
    for (TWindow* overlay : overlays)
        if (TWindow::IsLive(overlay))
            overlay->DoDraw(TWindow::kDrawAll);
    DrawHoverOutline();
    renderer->EndDraw(true);
    KeepInvalidAfterInterruptedPass();
}

void TWindowManager::DrawHoverOutline()
{
    if (!mOutlineHover || !mHover || !TWindow::IsLive(mHover))
        return;
    TRenderer* renderer = TRenderer::GetInstance();
    // Without a screen the clip and viewport are the empty rectangle at the origin.
    TRect screen(0, 0, 0, 0);
    if (mScreen)
        mScreen->GetWindowRect(&screen);
    renderer->PushClippingRectangle(
        TURect(uint32_t(std::max(screen.left, 0)), uint32_t(std::max(screen.top, 0)),
               uint32_t(std::max(screen.right, 0)), uint32_t(std::max(screen.bottom, 0))));
    renderer->PushViewport(screen);
    TRect r;
    mHover->GetWindowRect(&r);
    const TColor yellow(1, 1, 0, 1);
    auto bar = [&](int32_t l, int32_t t, int32_t rr, int32_t b)
    {
        renderer->FillRect(TURect(uint32_t(std::max(l, 0)), uint32_t(std::max(t, 0)),
                                  uint32_t(std::max(rr, 0)), uint32_t(std::max(b, 0))),
                           yellow, nullptr);
    };
    // Four 2-pixel yellow bars along the inner edges. For r = (10, 20, 110, 70), the top bar
    // covers (10, 20)-(110, 22) and the right bar (108, 20)-(110, 70); negative coordinates are
    // clamped to 0.
    bar(r.left, r.top, r.right, r.top + 2);
    bar(r.right - 2, r.top, r.right, r.bottom);
    bar(r.left, r.bottom - 2, r.right, r.bottom);
    bar(r.left, r.top, r.left + 2, r.bottom);
    renderer->PopViewport();
    renderer->PopClippingRectangle();
}
