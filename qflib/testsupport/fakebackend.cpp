/*
 * Stands in for the platform's backend in tests, with no window system behind it. Each call that
 * matters appends one text line to mCalls, while the settable fields decide what queries return.
 * The clock moves only through AdvanceMs, SleepMs and waits that time out. WaitEvent hands out
 * scripted errors first, then queued events; when neither is queued it runs the timed actions that
 * fall due within its time-out. Tests call SetNextFakeBackend before the platform starts, so that
 * MakeFakePlatformBackend hands the platform their instance, and LastFakeBackend then finds it.
 */
#include "fakebackend.h"

#include <cstdio>

namespace
{
// The scripted backend waiting for the next factory call; it is handed out once, then empty again.
std::unique_ptr<FakeBackend> gNext;
// Not owned: the platform object owns it. The destructor clears it so a deleted backend is never
// returned.
FakeBackend* gLast = nullptr;
}  // namespace

FakeBackend::FakeBackend() = default;

FakeBackend::~FakeBackend()
{
    // Recorded before anything else, so a test can check that the platform deleted its backend
    // even after the object is gone.
    DestroyedLog().push_back("FakeBackend destroyed");
    if (gLast == this)
        gLast = nullptr;
}

std::vector<std::string>& FakeBackend::DestroyedLog()
{
    // A function-local static shared by all instances, so it outlives each backend it records.
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string> FakeBackend::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& c : mCalls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

void FakeBackend::During(uint64_t afterMs, std::function<void()> action)
{
    // The due time is absolute on the fake clock. For example, with the clock at 1000000,
    // During(5, a) is due at 1000005.
    TTimedAction timed{mNowMs + afterMs, std::move(action)};
    auto at = mDuring.begin();
    // Stops after every entry due at the same time or earlier, so actions due at the same moment
    // run in the order they were added.
    while (at != mDuring.end() && at->at <= timed.at)
        ++at;
    mDuring.insert(at, std::move(timed));
}

void FakeBackend::SleepMs(unsigned ms)
{
    Record("SleepMs " + std::to_string(ms));
    mNowMs += ms;
}

TBackend::EWaitResult FakeBackend::WaitEvent(TNativeEvent* out, unsigned timeoutMs)
{
    mLastWaitTimeout = timeoutMs;
    // Scripted errors come before queued events and timed actions, one per wait.
    if (mErrorsPending > 0)
    {
        mErrorsPending--;
        return kWaitError;
    }
    if (mEvents.empty())
    {
        // Example: the clock at 1000000 with a 50 ms time-out gives an end of 1000050. An action
        // due at 1000020 runs with the clock moved to 1000020, and one due at 1000060 stays
        // queued.
        const uint64_t end = mNowMs + timeoutMs;
        // Another thread's doings within the wait; a wake they ask for ends it there.
        while (mWakesPending.load() == 0 && !mDuring.empty() && mDuring.front().at <= end)
        {
            TTimedAction next = std::move(mDuring.front());
            mDuring.erase(mDuring.begin());
            // An action already overdue runs without moving the clock back.
            if (next.at > mNowMs)
                mNowMs = next.at;
            next.action();
        }
        // A wake, asked for by an action or earlier, ends the wait with the clock left where the
        // last action put it, not at the end of the time-out.
        if (mWakesPending.load() > 0)
        {
            --mWakesPending;
            Record("WaitEvent woken");
            return kWaitTimeout;
        }
        if (mWaitAdvancesClock)
            mNowMs = end;
        return kWaitTimeout;
    }
    *out = mEvents.front();
    mEvents.pop_front();
    return kWaitEvent;
}

void FakeBackend::GetMouse(int32_t* x, int32_t* y)
{
    if (x)
        *x = mMouseX;
    if (y)
        *y = mMouseY;
}

bool FakeBackend::CreateWindow(const char* title, unsigned width, unsigned height, std::string* error)
{
    // Recorded even when creation is scripted to fail, so a test still sees the attempt.
    Record("CreateWindow " + std::to_string(width) + "x" + std::to_string(height));
    if (mFailCreateWindow)
    {
        if (error)
            *error = "scripted failure";
        return false;
    }
    mHasWindow = true;
    mTitle = title ? title : "";
    mWidth = width;
    mHeight = height;
    return true;
}

void FakeBackend::SetWindowTitle(const char* utf8)
{
    mTitle = utf8 ? utf8 : "";
    Record("SetWindowTitle " + mTitle);
}

void FakeBackend::SetWindowIcon(const uint32_t* pixels, unsigned width, unsigned height)
{
    // The product is taken in size_t so that width times height does not wrap in unsigned
    // arithmetic; pixels must hold that many values.
    mIcon.assign(pixels, pixels + size_t(width) * height);
    mIconWidth = width;
    mIconHeight = height;
    Record("SetWindowIcon " + std::to_string(width) + "x" + std::to_string(height));
}

void FakeBackend::SetWindowSize(unsigned width, unsigned height)
{
    mWidth = width;
    mHeight = height;
    Record("SetWindowSize " + std::to_string(width) + "x" + std::to_string(height));
}

bool FakeBackend::SetFullscreen(bool fullscreen)
{
    // Recorded even when refused; a refusal leaves mFullscreen unchanged.
    Record(std::string("SetFullscreen ") + (fullscreen ? "1" : "0"));
    if (mRefuseFullscreen)
        return false;
    mFullscreen = fullscreen;
    return true;
}

void FakeBackend::SetSwapInterval(int interval)
{
    Record("SetSwapInterval " + std::to_string(interval));
}

void FakeBackend::GetDesktopSize(unsigned* width, unsigned* height)
{
    if (width)
        *width = mDesktopWidth;
    if (height)
        *height = mDesktopHeight;
}

void FakeBackend::GetDrawableSize(unsigned* width, unsigned* height)
{
    // In full screen the drawable takes the desktop's size rather than the window's.
    if (width)
        *width = mFullscreen ? mDesktopWidth : mWidth;
    if (height)
        *height = mFullscreen ? mDesktopHeight : mHeight;
}

void FakeBackend::ShowSystemCursor(bool show)
{
    mSystemCursorVisible = show;
    Record(std::string("ShowSystemCursor ") + (show ? "1" : "0"));
}

void FakeBackend::WarpMouse(int32_t x, int32_t y)
{
    mMouseX = x;
    mMouseY = y;
    Record("WarpMouse " + std::to_string(x) + "," + std::to_string(y));
}

void FakeBackend::SetRelativeMouse(bool relative)
{
    mRelative = relative;
    Record(std::string("SetRelativeMouse ") + (relative ? "1" : "0"));
}

void FakeBackend::GetFolders(const std::string& applicationFolder, const std::string& publisherFolder,
                             std::string* userDir, std::string* commonDir, std::string* desktopDir)
{
    mLastApplicationFolder = applicationFolder;
    mLastPublisherFolder = publisherFolder;
    Record("GetFolders " + applicationFolder + " " + publisherFolder);
    *userDir = mUserDir;
    *commonDir = mCommonDir;
    *desktopDir = mDesktopDir;
}

bool FakeBackend::SetClipboardText(const std::string& utf8)
{
    // Not recorded in mCalls; GetClipboardText returns the stored text.
    mClipboard = utf8;
    return true;
}

bool FakeBackend::OpenURL(const char* url)
{
    Record(std::string("OpenURL ") + (url ? url : ""));
    return true;
}

void SetNextFakeBackend(std::unique_ptr<FakeBackend> backend)
{
    gNext = std::move(backend);
    // Registers the factory on each call, so tests need not do it themselves.
    SetPlatformBackendFactory(MakeFakePlatformBackend);
}

FakeBackend* LastFakeBackend()
{
    return gLast;
}

std::unique_ptr<TBackend> MakeFakePlatformBackend()
{
    // Without a scripted backend, each call makes a fresh default one.
    std::unique_ptr<FakeBackend> backend = gNext ? std::move(gNext) : std::make_unique<FakeBackend>();
    gLast = backend.get();
    return backend;
}
