// TWindow: the framework's window tree node.
#include "window/window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_set>
#include <vector>

#include "render/renderer.h"
#include "window/button.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "window/windowmanager.h"
#include "window/windowplatform.h"
#include "window/windowstyle.h"

// One-shot switch: when set, the next character or Unicode character event is swallowed as handled
// and the switch is cleared, so the text handlers never see it.
bool gIgnoreNextChar = false;
// Counter for window ids; each constructed window takes the current value and increments it, so it
// always holds the id the next window will get.
uint32_t TWindow::sWindowId = 0;

// ---------------------------------------------------------------------------------------------
// Class identity

namespace
{

// A function-local static, so the registry exists on first use even when factories register during
// static initialisation of other files.
std::map<TClassId, TWindowFactory>& Factories()
{
    static std::map<TClassId, TWindowFactory> factories;
    return factories;
}

// Every constructed window registers its address here until its destructor ends. IsLive checks it
// before a stored pointer is followed.
std::unordered_set<const TWindow*>& LiveWindows()
{
    static std::unordered_set<const TWindow*> live;
    return live;
}

}  // namespace

// The id is the factory's own address, so registering the same factory twice yields the same id
// and simply rewrites the entry.
TClassId RegisterWindowFactory(TWindowFactory factory)
{
    const TClassId id = reinterpret_cast<TClassId>(factory);
    Factories()[id] = factory;
    return id;
}

TWindowFactory FindWindowFactory(TClassId id)
{
    auto it = Factories().find(id);
    return it == Factories().end() ? nullptr : it->second;
}

TClassId TWindow::ClassId()
{
    return WindowClassId<TWindow>();
}

// Returns null for an id that was never registered rather than failing.
TWindow* TWindow::CreateFromId(TClassId id)
{
    TWindowFactory factory = FindWindowFactory(id);
    return factory ? factory() : nullptr;
}

TClassId TButtonBase::ClassId()
{
    return WindowClassId<TButtonBase>();
}

// Null is never live. Any other pointer counts only while its address is in the registry, so a
// deleted window's address reads as not live.
bool TWindow::IsLive(const TWindow* window)
{
    return window && LiveWindows().count(window) != 0;
}

// Reads the counter without advancing it, so repeated calls agree until the next window is
// constructed.
uint32_t TWindow::NextWindowId()
{
    return sWindowId;
}

// ---------------------------------------------------------------------------------------------
// Animation task

TWindowAnim::TWindowAnim(TWindow* window) : mWindow(window)
{
}

// Only detaches the window when it still points at this task. A task the window has already
// replaced or dropped leaves the window's fields untouched.
TWindowAnim::~TWindowAnim()
{
    if (mWindow && mWindow->mAnim == this)
    {
        mWindow->mAnim = nullptr;
        mWindow->mAnimOwned = false;
    }
}

// A task whose window is gone reports false, which ends it at its next run.
bool TWindowAnim::Animate()
{
    return mWindow ? mWindow->OnTaskAnimate() : false;
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

TWindow::TWindow() : mId(sWindowId++)
{
    // Registered before any other work, so IsLive holds for this window during everything that
    // follows, including the destructor's callbacks.
    LiveWindows().insert(this);
}

TWindow::~TWindow()
{
    TWindowManager* manager = TWindowManager::GetInstance();
    // The animation task either runs nowhere (ours to delete) or in a layer's list, which ends
    // it at its next run once it has no window.
    StopWindowAnimation();
    if (manager)
        manager->InvalidateScreen();
    if (mCoverOf)
        mCoverOf->SetOpaqueChild(this, false);
    // A window deleted while still listed by its parent leaves that list first, so the parent
    // never deletes it a second time.
    if (mParent && IsLive(mParent))
    {
        auto& siblings = mParent->mChildren;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
            siblings.erase(it);
    }
    // Cleared before the children go, so nothing that runs from here on can reach the old parent
    // through this window.
    mParent = nullptr;
    // Each child is unlinked before it is deleted and its parent pointer is nulled. Its own
    // destructor therefore finds no parent list to search and cannot touch this list while it is
    // being emptied.
    while (!mChildren.empty())
    {
        TWindow* child = mChildren.front();
        mChildren.pop_front();
        child->mParent = nullptr;
        delete child;
    }
    TModalWindow::ForgetWindow(this);
    if (manager)
        manager->OnDestroyWindow(this);
    // Removed last, so the modal and manager callbacks above still see this window as live.
    LiveWindows().erase(this);
}

// ---------------------------------------------------------------------------------------------
// Geometry

namespace
{

// Saturates symmetrically into [-limit, limit]. For example, ClampTo(5000000000, 100000) yields
// 100000 and ClampTo(-7, 100000) yields -7.
int32_t ClampTo(int64_t v, int32_t limit)
{
    return int32_t(std::max<int64_t>(-limit, std::min<int64_t>(limit, v)));
}

}  // namespace

void TWindow::GetClientRect(TRect* rect) const
{
    if (rect)
        *rect = TRect(0, 0, GetWindowWidth(), GetWindowHeight());
}

// Builds screen coordinates by summing each ancestor's offset up to the root, whose own rect is
// taken as is. Each sum is clamped, and right and bottom are then rebuilt from width and height,
// so the size survives any clamping of the corner.
void TWindow::GetWindowRect(TRect* rect) const
{
    if (!rect)
        return;
    if (!mParent)
    {
        *rect = mRect;
        return;
    }
    TRect parent;
    mParent->GetWindowRect(&parent);
    rect->left = ClampTo(int64_t(parent.left) + mRect.left, kScreenLimit);
    rect->top = ClampTo(int64_t(parent.top) + mRect.top, kScreenLimit);
    rect->right = rect->left + GetWindowWidth();
    rect->bottom = rect->top + GetWindowHeight();
}

void TWindow::ClientToParent(TPoint* point) const
{
    point->x += mRect.left;
    point->y += mRect.top;
}

// Uses the same screen rect as GetWindowRect, so a clamped ancestor offset shifts the result in
// the same way.
void TWindow::ScreenToClient(TPoint* point) const
{
    TRect screen;
    GetWindowRect(&screen);
    point->x -= screen.left;
    point->y -= screen.top;
}

// Moves the window while keeping its width and height. Both corners are clamped separately, so a
// move near kCoordLimit can shrink the window.
void TWindow::SetWindowPos(int x, int y)
{
    const int64_t w = GetWindowWidth(), h = GetWindowHeight();
    const int32_t left = ClampTo(x, kCoordLimit), top = ClampTo(y, kCoordLimit);
    mRect = TRect(left, top, ClampTo(left + w, kCoordLimit), ClampTo(top + h, kCoordLimit));
    if (TWindowManager* manager = TWindowManager::GetInstance())
        manager->InvalidateScreen();
}

// Tells the nearest modal ancestor whether this window hides everything behind it. It counts only
// when kOpaque is set and the size matches the cover exactly. A negative coverWidth, used when
// there is no screen window, always reports not opaque.
void TWindow::ReportOpaqueCover(int32_t coverWidth, int32_t coverHeight)
{
    TModalWindow* modal = FindParentModal();
    if (!modal)
        return;
    // The width check alone rejects a -1 cover, because a window width is never negative.
    const bool opaque = (mFlags & kOpaque) && coverWidth >= 0 && GetWindowWidth() == coverWidth &&
                        GetWindowHeight() == coverHeight;
    modal->SetOpaqueChild(this, opaque);
}

void TWindow::SetWindowSize(unsigned width, unsigned height)
{
    // The sum is done in 64 bits before clamping, so a huge unsigned size cannot wrap. For
    // example, left 10 with width 300 gives right 310.
    mRect.right = ClampTo(int64_t(mRect.left) + width, kCoordLimit);
    mRect.bottom = ClampTo(int64_t(mRect.top) + height, kCoordLimit);
    TWindowManager* manager = TWindowManager::GetInstance();
    if (manager)
        manager->InvalidateScreen();
    // A cover counts when it is as large as the screen window.
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    if (screen)
        ReportOpaqueCover(screen->GetWindowWidth(), screen->GetWindowHeight());
    else
        ReportOpaqueCover(-1, -1);
}

// GetLargest starts from the current size, so fitting only ever grows the window. It reaches the
// largest right and bottom of the children, which are already relative to this window.
void TWindow::FitToChildren()
{
    GetLargest largest(GetWindowWidth(), GetWindowHeight());
    ForEachChild(&largest);
    SetWindowSize(unsigned(std::max(largest.mWidth, 0)), unsigned(std::max(largest.mHeight, 0)));
}

// ---------------------------------------------------------------------------------------------
// Flags

str TWindow::GetIdText() const
{
    // Hexadecimal, right-aligned in a field of eight, padded with spaces. For example, id 26
    // becomes "      1a".
    return str::getFormatted("%8x", unsigned(mId));
}

// Only the high byte comes from the caller. The low byte of the old flags always survives, so
// callers cannot change those bits here.
void TWindow::SetFlags(unsigned flags)
{
    const uint32_t old = mFlags;
    // For example, old 0x0012 with flags 0xABCD gives 0xAB12.
    mFlags = (flags & 0xFF00u) + (old & 0xFFu);
    if ((old ^ mFlags) & kShown)
    {
        if (TWindowManager* manager = TWindowManager::GetInstance())
            manager->InvalidateScreen();
    }
    // Here the cover is measured against the modal ancestor itself.
    if (TModalWindow* modal = FindParentModal())
        ReportOpaqueCover(modal->GetWindowWidth(), modal->GetWindowHeight());
}

// Walks up until a hidden window or a kModal one. Windows above the first modal layer do not
// affect the answer.
bool TWindow::IsEffectivelyVisible() const
{
    for (const TWindow* w = this; w; w = w->mParent)
    {
        if (!(w->mFlags & kShown))
            return false;
        if (w->mFlags & kModal)
            return true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tree

bool TWindow::IsDescendantOf(const TWindow* ancestor) const
{
    // Counts the window itself as its own descendant, which lets AdoptChild refuse self-adoption
    // with the same test.
    for (const TWindow* w = this; w; w = w->mParent)
        if (w == ancestor)
            return true;
    return false;
}

// New children go to the front of the list, so they are hit-tested first and drawn last, which
// puts them on top. Adopting a child that is already listed only re-runs the notification.
bool TWindow::AdoptChild(TWindow* child, bool notify)
{
    // A window cannot hold itself or one of its ancestors: the tree would become a cycle.
    if (!child || IsDescendantOf(child))
        return false;
    if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end())
    {
        // One owner only: a window still held by another parent leaves it first.
        if (child->mParent && child->mParent != this)
            child->mParent->OrphanChild(child);
        mChildren.push_front(child);
        child->mParent = this;
    }
    if (!notify)
        return true;
    if (child->OnNewParent())
        return true;
    // The child refused its new parent. It is unlinked and left with no parent at all rather than
    // returned to any earlier one.
    child->mParent = nullptr;
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end())
        mChildren.erase(it);
    // Re-applying the current size invalidates the screen and re-reports the cover now that the
    // child has no modal ancestor.
    child->SetWindowSize(unsigned(child->GetWindowWidth()), unsigned(child->GetWindowHeight()));
    return false;
}

void TWindow::OrphanChild(TWindow* child)
{
    if (!child)
        return;
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    const bool listed = it != mChildren.end();
    // A child that is not listed but still points here is also detached, so a half-linked child
    // ends fully unlinked.
    if (!listed && child->mParent != this)
        return;
    if (listed)
    {
        mChildren.erase(it);
        if (TWindowManager* manager = TWindowManager::GetInstance())
            manager->InvalidateScreen();
    }
    // The modal is looked up while the child still points at this parent. Clearing mParent first
    // would make the lookup find nothing.
    if (TModalWindow* modal = child->FindParentModal())
    {
        modal->SetOpaqueChild(child, false);
        // Covers further down the orphaned branch no longer lie inside the layer either.
        modal->WithdrawCoversInside(child);
    }
    child->mParent = nullptr;
}

// ChildrenDelete orphans each child before destroying it, and ForEachChild's snapshot tolerates
// the list shrinking during the walk.
void TWindow::DestroyAllChildren()
{
    ChildrenDelete spider(this, TWindowManager::GetInstance());
    ForEachChild(&spider);
}

// The search starts at the parent, never at this window. It stops at the first kModal ancestor,
// and if that ancestor is not a TModalWindow the result is null rather than a modal further up.
TModalWindow* TWindow::FindParentModal() const
{
    for (TWindow* w = mParent; w; w = w->mParent)
    {
        if (w->mFlags & kModal)
            return w->IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(w) : nullptr;
    }
    return nullptr;
}

TWindow* TWindow::GetChildWindow(const str& name, int depth)
{
    if (mName == name)
        return this;
    // The window itself is matched at every depth. A zero depth stops the descent, and a negative
    // depth never counts down to zero, so it searches the whole subtree depth first, front child
    // first.
    if (depth == 0)
        return nullptr;
    for (TWindow* child : mChildren)
        if (TWindow* hit = child->GetChildWindow(name, depth - 1))
            return hit;
    return nullptr;
}

void TWindow::ForEachChild(TWindowSpider* spider, bool backToFront)
{
    // A null spider does nothing. Without a reversal the walk runs front to back, matching
    // hit-test order.
    if (!spider)
        return;
    // The spider may orphan, adopt or (wrongly) delete children: walk a snapshot and skip every
    // entry that is gone or no longer ours by the time its turn comes.
    std::vector<TWindow*> snapshot(mChildren.begin(), mChildren.end());
    if (backToFront)
        std::reverse(snapshot.begin(), snapshot.end());
    for (TWindow* child : snapshot)
    {
        if (!IsLive(child) || child->mParent != this)
            continue;
        // A spider returning false ends the walk for this level only. Callers that nest walks
        // decide for themselves whether to stop.
        if (!spider->Process(child))
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// Hit testing

TWindow* TWindow::NextChildWindowFromPoint(const TPoint& p, std::list<TWindow*>::const_iterator from) const
{
    // Tests only the window's own rect in the parent's coordinates, children from `from` onward,
    // front to back. Returning the parent itself means no child was hit.
    for (auto it = from; it != mChildren.end(); ++it)
    {
        const TWindow* child = *it;
        const TRect& r = child->mRect;
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom && child->IsEffectivelyVisible())
            return const_cast<TWindow*>(child);
    }
    return const_cast<TWindow*>(this);
}

TWindow* TWindow::NextChildWindowFromPoint(const TPoint& p) const
{
    return NextChildWindowFromPoint(p, mChildren.begin());
}

// Descends one level per step, translating the point into each hit child's coordinates. A negative
// depth is never decremented and so never stops the walk. A positive one counts down, and reaching
// zero yields null. The deepest window hit is returned with the point in its own coordinates.
TWindow* TWindow::ChildWindowFromPoint(const TPoint& point, int depth, TPoint* local)
{
    TWindow* w = this;
    TPoint p = point;
    for (;;)
    {
        if (depth == 0)
            return nullptr;
        TWindow* hit = w->NextChildWindowFromPoint(p);
        if (hit == w)
        {
            if (local)
                *local = p;
            return w;
        }
        p.x -= hit->mRect.left;
        p.y -= hit->mRect.top;
        w = hit;
        if (depth > 0)
            depth--;
    }
}

// ---------------------------------------------------------------------------------------------
// Messages

void TWindow::SendWindowMessage(TMessage* message)
{
    SendWindowMessage(std::unique_ptr<TMessage>(message));
}

// The message bubbles up from this window until a handler takes it. A root that declines it ends
// the walk, and the message is freed on return.
void TWindow::SendWindowMessage(std::unique_ptr<TMessage> message)
{
    if (!message)
        return;
    TWindow* w = this;
    for (;;)
    {
        if (w->OnMessage(message.get()))
            return;
        // Only a real TModalWindow ends the climb. A window merely flagged kModal lets the message
        // keep rising.
        if ((w->mFlags & kModal) && w->IsKindOf(TModalWindow::ClassId()))
        {
            TModalWindow* modal = static_cast<TModalWindow*>(w);
            if (TWindow* focus = modal->GetDefaultFocus())
            {
                if (focus->OnMessage(message->GetCarriedMessage()))
                    return;
            }
            // The manager takes ownership of whatever the focus window left unhandled, after which
            // nothing here touches the message again.
            if (TWindowManager* manager = TWindowManager::GetInstance())
                manager->OnScriptMessage(std::move(message), nullptr);
            return;
        }
        if (!w->mParent)
            return;
        w = w->mParent;
    }
}

// ---------------------------------------------------------------------------------------------
// Events

namespace
{

// Only these types take part in the behind-the-pointer search in PassOn.
bool IsMouseType(int32_t type)
{
    return type == TEvent::kLeftDown || type == TEvent::kMouseExtended || type == TEvent::kLeftUp ||
           type == TEvent::kMouseMoved || type == TEvent::kMouseRouted;
}

}  // namespace

// Returns false when no manager exists, which lets the event continue to the parent.
bool TWindow::OnMouseHover(const TPoint& point)
{
    TWindowManager* manager = TWindowManager::GetInstance();
    return manager ? manager->OnMouseHover(this, point) : false;
}

// The return value says whether the type is known at all. The handled result goes out through the
// pointer, and unknown types leave it false.
bool TWindow::DispatchToHandler(const TEvent& e, const TPoint& p, bool* handled)
{
    switch (e.mType)
    {
    case TEvent::kLeftDown: *handled = OnMouseDown(p); return true;
    case TEvent::kMouseExtended: *handled = OnExtendedMouseEvent(p, e.mParam); return true;
    case TEvent::kLeftUp: *handled = OnMouseUp(p); return true;
    case TEvent::kMouseMoved: *handled = OnMouseMove(p); return true;
    case TEvent::kMouseRouted: *handled = OnMouseHover(p); return true;
    case TEvent::kKeyDown: *handled = OnKeyDown(char(e.mParam & 0xFF), e.mModifiers); return true;
    case TEvent::kKeyUp: *handled = OnKeyUp(char(e.mParam & 0xFF)); return true;
    case TEvent::kCharacter:
        // The swallowed character still counts as handled, so it goes no further up the tree.
        if (gIgnoreNextChar)
        {
            gIgnoreNextChar = false;
            *handled = true;
        }
        else
        {
            *handled = OnChar(char(e.mParam & 0xFF));
        }
        return true;
    case TEvent::kUnicodeCharacter:
        if (gIgnoreNextChar)
        {
            gIgnoreNextChar = false;
            *handled = true;
        }
        else
        {
            const uint32_t code = uint32_t(e.mParam);
            // Code points beyond Unicode or in the surrogate range have no UTF-8 form.
            str text = (code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) ? str::from_utf32(code) : str();
            *handled = OnUTF8Char(text);
            // When the encoded text is a single unit long, the low byte is also offered to the
            // plain OnChar handler.
            if (!*handled && text.length() == 1)
                *handled = OnChar(char(e.mParam & 0xFF));
        }
        return true;
    default: *handled = false; return false;
    }
}

// Runs this window's handler first. It then may give focus and, if nothing handled the event,
// hands it on to a sibling behind or to the parent.
bool TWindow::HandleEvent(const TEvent* event, bool focusGiven)
{
    if (!event)
        return false;
    const TEvent& e = *event;
    const TPoint p(e.mX, e.mY);
    bool handled = false;
    DispatchToHandler(e, p, &handled);

    // Focus goes to the nearest window, from this one upward, that has kTakesFocus. focusGiven is
    // then set, so windows that see the event later never move focus again.
    if (e.mType == TEvent::kLeftDown && !focusGiven)
    {
        for (TWindow* w = this; w; w = w->mParent)
        {
            if (w->mFlags & kTakesFocus)
            {
                if (TWindowManager* manager = TWindowManager::GetInstance())
                {
                    TWindow* previous = manager->GetFocus();
                    manager->SetFocus(w);
                    w->OnSetFocus(previous);
                }
                break;
            }
        }
        focusGiven = true;
    }
    if (handled)
        return true;

    // A modal layer ends propagation. Unhandled key-downs and mouse-ups there become kPressAnyKey
    // messages, unless the platform reports an overlay mouse, in which case nothing is posted.
    if (mFlags & kModal)
    {
        if (windowplatform::GetOverlayMouse() != 0)
            return false;
        TWindowManager* manager = TWindowManager::GetInstance();
        if (manager && e.mType == TEvent::kLeftUp)
            manager->PostWindowMessage(std::make_unique<TMessage>(TMessage::kPressAnyKey, str("mouse:up")));
        else if (manager && e.mType == TEvent::kKeyDown)
            manager->PostWindowMessage(
                std::make_unique<TMessage>(TMessage::kPressAnyKey, str("raw:") + char(e.mParam & 0xFF)));
        return false;
    }
    // The point passed on stays in this window's coordinates. PassOn converts it.
    return PassOn(e, p, focusGiven);
}

// Key events go straight to the parent with their coordinates unchanged. Mouse events are
// converted into the parent's space and offered first to the next sibling behind this window under
// the point.
bool TWindow::PassOn(const TEvent& e, const TPoint& local, bool focusGiven)
{
    TWindow* parent = mParent;
    if (!parent)
        return false;
    TEvent moved = e;
    // Only mouse events look for a sibling behind under their point. Key records carry the
    // pointer's position too, but a key the focus window declines belongs to its ancestors, not
    // to whatever window happens to lie under the pointer.
    if (!IsMouseType(e.mType))
        return parent->HandleEvent(&moved, focusGiven);

    TPoint p = local;
    ClientToParent(&p);
    moved.mX = p.x;
    moved.mY = p.y;
    const auto& siblings = parent->mChildren;
    // Siblings after this one in the list lie behind it, because adoption pushes to the front.
    auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self != siblings.end())
    {
        TWindow* below = parent->NextChildWindowFromPoint(p, std::next(self));
        if (below != parent)
        {
            TPoint inSibling(p.x - below->mRect.left, p.y - below->mRect.top);
            TPoint deepest;
            // A negative depth descends without limit and so never yields null. The event goes to
            // the deepest visible window under the point, in that window's coordinates.
            TWindow* target = below->ChildWindowFromPoint(inSibling, -1, &deepest);
            moved.mX = deepest.x;
            moved.mY = deepest.y;
            return target->HandleEvent(&moved, focusGiven);
        }
    }
    return parent->HandleEvent(&moved, focusGiven);
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool TWindow::DoDraw(EDrawMode mode)
{
    // A hidden window draws nothing, and neither do its children.
    if (!(mFlags & kShown))
        return false;
    // Cache mode draws only cacheable windows whose parent was itself drawn to the cache, marking
    // them on the way. Live mode then skips those marked windows so they are not drawn twice.
    if (mode == kDrawCache)
    {
        if (!(mFlags & kCacheable) || !mParent || !(mParent->mFlags & kDrawnToCache))
            return false;
        mFlags |= kDrawnToCache;
    }
    else if (mode == kDrawLive && (mFlags & kDrawnToCache))
    {
        return false;
    }
    TRenderer* renderer = TRenderer::GetInstance();

    TRect screen;
    GetWindowRect(&screen);
    // The drawable area is the current clip intersected with the window's screen rect, with
    // negative left and top floored at zero. For example, clip (0,0,800,600) and screen
    // (-20,10,100,50) give (0,10,100,50).
    const TURect clip = renderer->GetClippingRectangle();
    const int64_t left = std::max<int64_t>(clip.x1, std::max<int32_t>(screen.left, 0));
    const int64_t top = std::max<int64_t>(clip.y1, std::max<int32_t>(screen.top, 0));
    const int64_t right = std::min<int64_t>(clip.x2, screen.right);
    const int64_t bottom = std::min<int64_t>(clip.y2, screen.bottom);
    // A window that is shown but fully clipped still reports true, with nothing drawn.
    if (right <= left || bottom <= top)
        return true;

    // Windows whose screen right edge is zero are drawn without a viewport of their own. The pops
    // below mirror the pushes in reverse order.
    const bool viewport = screen.right != 0;
    if (viewport)
        renderer->PushViewport(screen);
    renderer->PushClippingRectangle(TURect(uint32_t(left), uint32_t(top), uint32_t(right), uint32_t(bottom)));

    Draw();
    // Back to front, so that the front child ends on top. Modal layers are drawn by the
    // manager, not by their parent layer.
    std::vector<TWindow*> order(mChildren.rbegin(), mChildren.rend());
    // A reversed copy is walked, so a Draw that removes or deletes children cannot invalidate the
    // loop. Entries gone by their turn are skipped.
    for (TWindow* child : order)
    {
        if (!IsLive(child) || child->mParent != this || (child->mFlags & kModal))
            continue;
        child->DoDraw(mode);
    }
    PostDraw();

    renderer->PopClippingRectangle();
    if (viewport)
        renderer->PopViewport();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Animation

TWindowAnim* TWindow::GetWindowAnim()
{
    // The task is created once and reused.
    if (mAnim)
        return mAnim;
    mAnim = new TWindowAnim(this);
    TModalWindow* modal =
        IsKindOf(TModalWindow::ClassId()) ? static_cast<TModalWindow*>(this) : FindParentModal();
    // Inside a modal layer that has a task list, the layer takes the task and drives it with its
    // own clock, and the window no longer owns it. Otherwise the window deletes it itself in
    // StopWindowAnimation.
    if (modal && modal->GetTaskList())
    {
        modal->AdoptTask(mAnim);
        mAnim->SetClock(&modal->GetClock());
        mAnimOwned = false;
    }
    else
    {
        mAnimOwned = true;
    }
    return mAnim;
}

void TWindow::StartWindowAnimation(unsigned ms, bool repeat, bool fromNow, bool catchUp)
{
    GetWindowAnim()->SetDelay(ms, repeat, fromNow, catchUp);
}

void TWindow::StopWindowAnimation()
{
    if (!mAnim)
        return;
    // mAnim is cleared first so the task's destructor, which checks the window's mAnim, leaves
    // this window's fields alone.
    TWindowAnim* anim = mAnim;
    mAnim = nullptr;
    anim->ClearWindow();
    // A task owned by a layer is only detached here. The layer's list ends it at its next run once
    // it has no window.
    if (mAnimOwned)
        delete anim;
    mAnimOwned = false;
}

// ---------------------------------------------------------------------------------------------
// Initialisation from a style

namespace
{

int TruncateStyleNumber(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

// Saturates a 64-bit value into the int32 range.
int32_t Clamp32(int64_t v)
{
    return int32_t(std::max<int64_t>(std::numeric_limits<int32_t>::min(),
                                     std::min<int64_t>(std::numeric_limits<int32_t>::max(), v)));
}

// Resolves a position against the parent's extent for sizes that are plain pixel counts.
int64_t ResolvePlainPosition(int64_t p, int64_t s, int64_t extent, bool aligned)
{
    // Three ranges of p are handled apart. At or below 40000, a negative p counts back from the
    // far edge unless alignment is given. For example, p = -30 with extent 200 gives 170.
    if (p > 106666)
        return extent + p - TWindow::kMax;
    if (p > 40000)
        return extent / 2 - s / 2 + p - TWindow::kCenter;
    if (!aligned && p < 0)
        return extent + p;
    return p;
}

// Fixes one (position, size) pair of a style against the parent's extent. Arithmetic runs in
// 64 bits so that hostile style numbers cannot overflow.
void FixPair(int64_t* pp, int64_t* ps, int64_t extent, bool centre, bool far, bool aligned, bool hasParent)
{
    // The pair is written back only through done, so every exit leaves both values consistent with
    // each other.
    int64_t p = *pp, s = *ps;
    auto done = [&]()
    {
        *pp = p;
        *ps = s;
    };
    // Outside the middle range the alignment bits shift p by the size: centre subtracts half and
    // far subtracts all of it. A zero size leaves the pair as given and skips all parent-relative
    // work. For example, centre with p 100 and s 40 gives p 80.
    if (p < 40000 || p > 106666)
    {
        if (centre)
        {
            if (s == 0)
                return done();
            p -= s / 2;
        }
        else if (far)
        {
            if (s == 0)
                return done();
            p -= s;
        }
    }
    // Without a parent there is no extent to resolve against, so only the alignment shift applies.
    if (!hasParent)
        return done();
    // A plain size keeps its value and only the position is resolved. For example, p 80 with s 40
    // stays at 80.
    if (s >= 0 && s <= 80000)
    {
        p = ResolvePlainPosition(p, s, extent, aligned);
        return done();
    }
    // A negative size in this range is made positive, and the window is placed to end at the
    // resolved position. For example, p 150 and s -50 with extent 400 give s 50 and p 100.
    if (s >= -80000 && s < 0)
    {
        s = -s;
        p = ResolvePlainPosition(p, s, extent, aligned) - s;
        return done();
    }
    // Sizes beyond the plain range in either direction first wrap a negative unaligned position
    // from the far edge. When the result is at most 40000 the pair is finished at once; otherwise
    // the block below resolves it against the extent.
    if (s < -80000)
    {
        s = -s;
        if (p < 0 && !aligned)
            p = extent + p;
        if (p <= 40000)
        {
            s = p;
            p = TWindow::kMax - p;
            return done();
        }
    }
    else
    {  // s > 80000
        if (p < 0 && !aligned)
            p = extent + p;
        if (p <= 40000)
        {
            s = extent + s - p - TWindow::kMax;
            return done();
        }
    }
    // Here p is reduced to an offset and then doubled or dropped to zero, with the size adjusted
    // to match.
    p = p <= 106666 ? p - TWindow::kCenter : extent + p - TWindow::kMax;
    if (p < 0)
    {
        s = extent + s + 2 * p - TWindow::kMax;
        p = 0;
    }
    else
    {
        s = extent + s - 2 * p - TWindow::kMax;
        p = 2 * p;
    }
    done();
}

}  // namespace

// The name is set before the geometry, which uses the parent's size. So the window needs a parent
// before this call for relative values to resolve.
void TWindow::Init(TWindowStyle& style)
{
    mName = style.GetString(str("name"), str());
    ApplyStyleGeometry(style);
}

// Geometry is applied again after the children exist, so a fitted size is already in place.
void TWindow::PostChildrenInit(TWindowStyle& style)
{
    if (style.GetBool(str("fit"), false))
        FitToChildren();
    ApplyStyleGeometry(style);
}

// Missing "w" and "h" default to the current size. Each axis is resolved by FixPair, and only
// fields still zero in the window's rect take the results.
void TWindow::ApplyStyleGeometry(TWindowStyle& style)
{
    int64_t x = TruncateStyleNumber(style.GetNumber(str("x"), 0));
    int64_t y = TruncateStyleNumber(style.GetNumber(str("y"), 0));
    int64_t w = TruncateStyleNumber(style.GetNumber(str("w"), GetWindowWidth()));
    int64_t h = TruncateStyleNumber(style.GetNumber(str("h"), GetWindowHeight()));
    // An align of -1, which is also the default, means no alignment. Any other value is read as
    // bits: 1 and 2 select the centre and far shift for x, and 4 and 8 do the same for y.
    const int align = TruncateStyleNumber(style.GetNumber(str("align"), -1));
    const bool aligned = align != -1;
    const int bits = aligned ? align : 0;

    int64_t parentW = 0, parentH = 0;
    if (mParent)
    {
        parentW = mParent->GetWindowWidth();
        parentH = mParent->GetWindowHeight();
        const bool absoluteW = w >= 0 && x >= 0 && x <= 40000 && w <= 80000;
        const bool absoluteH = h >= 0 && y >= 0 && y <= 40000 && h <= 80000;
        // A parent with no extent yet cannot resolve a relative pair, so the whole call is skipped
        // and the rect keeps its current values. The same applies when a relative position comes
        // with a zero size.
        if (parentW == 0 && !absoluteW)
            return;
        if (parentH == 0 && !absoluteH)
            return;
        if ((x < 0 || x > 40000) && w == 0)
            return;
        if ((y < 0 || y > 40000) && h == 0)
            return;
    }
    // The x pair and the y pair are resolved independently, each against its own parent extent.
    FixPair(&x, &w, parentW, bits & 1, bits & 2, aligned, mParent != nullptr);
    FixPair(&y, &h, parentH, bits & 4, bits & 8, aligned, mParent != nullptr);

    // A position or size the window already has stays.
    const int32_t newLeft = mRect.left != 0 ? mRect.left : Clamp32(x);
    const int32_t newTop = mRect.top != 0 ? mRect.top : Clamp32(y);
    SetWindowPos(newLeft, newTop);
    const int64_t newW = GetWindowWidth() != 0 ? GetWindowWidth() : std::max<int64_t>(0, Clamp32(w));
    const int64_t newH = GetWindowHeight() != 0 ? GetWindowHeight() : std::max<int64_t>(0, Clamp32(h));
    SetWindowSize(unsigned(newW), unsigned(newH));
}

// ---------------------------------------------------------------------------------------------
// Spiders

bool ChildrenDelete::Process(TWindow* child)
{
    // The child is orphaned first, so its destructor finds no parent list. With a manager present
    // the deletion is left to SafeDestroyWindow.
    mParent->OrphanChild(child);
    if (mManager)
        mManager->SafeDestroyWindow(child);
    else
        delete child;
    return true;
}

bool GetLargest::Process(TWindow* child)
{
    // Uses each child's rect in this window's coordinates, so offsets count toward the fitted
    // size.
    mWidth = std::max(mWidth, child->GetRect().right);
    mHeight = std::max(mHeight, child->GetRect().bottom);
    return true;
}

bool FindDefault::Process(TWindow* child)
{
    // Records the first visible default button and the first visible cancel button, searching
    // front to back and into children.
    bool searchInto = true;
    if (child->IsKindOf(TButtonBase::ClassId()))
    {
        TButtonBase* button = static_cast<TButtonBase*>(child);
        const unsigned flags = button->GetButtonFlags();
        if (!mDefault && (flags & TButtonBase::kDefaultButton) && button->IsEffectivelyVisible())
            mDefault = button;
        if (!mCancel && (flags & TButtonBase::kCancelButton) && button->IsEffectivelyVisible())
            mCancel = button;
        // Once a default is known, a button's own children are not searched.
        searchInto = mDefault == nullptr;
    }
    if (searchInto && !(mDefault && mCancel))
        child->ForEachChild(this, false);
    // Returning false stops only this level of the walk. Each enclosing level returns false as
    // well once both buttons are found.
    return !(mDefault && mCancel);
}

bool TWindowClearFlags::Process(TWindow* child)
{
    // SetFlags keeps the low byte, so a mask can only clear bits in the high byte.
    child->SetFlags(child->GetFlags() & mMask);
    if (mRecursive)
        child->ForEachChild(this, false);
    return true;
}

bool TModalPoppedSpider::Process(TWindow* child)
{
    // Children are told before their parent, so each window is notified after its whole subtree.
    child->ForEachChild(this, false);
    child->OnParentModalPopped();
    return true;
}
