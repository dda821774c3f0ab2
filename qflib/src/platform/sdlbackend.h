// The desktop backend on SDL2: one window with an OpenGL compatibility context (Mesa), native
// events, the monotonic clock, XDG folders, cursor control, desktop full screen, the clipboard
// and the browser. This folder is the only code that includes SDL headers.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "app/backend.h"

// The factory the program registers (SetPlatformBackendFactory) to run on this backend.
std::unique_ptr<TBackend> CreateSdlBackend();

// SDL video drivers that show nothing on any screen (they draw into memory). The backend takes
// one only when SDL_VIDEODRIVER names it: as SDL's fallback it would hide the game from the player.
bool IsHeadlessVideoDriver(const char* driver);
// Whether SDL_VIDEODRIVER (a comma-separated list) names this driver.
bool IsVideoDriverRequested(const char* driver);
// Shows a message in a box of its own before the program has a window (SDL need not run), and
// returns once the player has closed it. Nothing is shown, and the result is false, when no
// window system answers or a headless driver was asked for.
bool ShowMessageWithoutWindow(const char* title, const char* text);

union SDL_Event;
struct SDL_Window;

// What the driver says of the window's back buffer across a swap.
struct TSwapReport
{
    enum EKept
    {
        kUnsaid,   // nothing: a check on the window decides
        kKept,     // the swap copies it out and leaves it as it was
        kNotKept,  // the swap hands over another buffer
    };
    EKept kept = kUnsaid;
    // The driver tells before each frame how many swaps ago the back buffer was last shown
    // (its age: 1 is the frame just shown, 0 unknown).
    bool reportsAge = false;
};

// The driver's side of the swap, as the backend uses it; tests stand in for a driver.
struct TSwapDriver
{
    TSwapReport (*report)();    // asked once the window's context is current
    unsigned (*bufferAge)();    // asked before each frame where the report says it is told
    void (*swap)(SDL_Window*);  // shows the back buffer
};

class SdlBackend : public TBackend
{
public:
    // How long a full-screen request may take the window manager before it counts as refused.
    static const unsigned kFullscreenWaitMs = 1000;

    SdlBackend();
    ~SdlBackend() override;

    // The window system's connection is gone (displayName: what it was, or null). On the thread
    // that made the backend, the first time: the handler the platform set
    // (TBackend::SetDisplayLostHandler), which tells the loss and what is saved in one line on
    // the standard error (without a handler, a line of its own says the program ends), the
    // standard streams flushed; then, and at
    // once in every other case, the program ends with kDisplayLostExitStatus (_exit: the
    // libraries' exit handlers expect an orderly end). It never returns.
    [[noreturn]] static void DisplayLost(const char* displayName);

    uint64_t MonotonicMs() override;
    void SleepMs(unsigned ms) override;

    EWaitResult WaitEvent(TNativeEvent* out, unsigned timeoutMs) override;
    void WakeWait() override;
    uint32_t GetModifiers() override;
    void GetMouse(int32_t* x, int32_t* y) override;

    bool HasWindow() override { return mWindow != nullptr; }
    bool CreateWindow(const char* title, unsigned width, unsigned height, std::string* error) override;
    void SetWindowTitle(const char* utf8) override;
    void SetWindowIcon(const uint32_t* pixels, unsigned width, unsigned height) override;
    void SetWindowSize(unsigned width, unsigned height) override;
    bool SetFullscreen(bool fullscreen) override;
    void ShowWindow() override;
    void HideWindow() override;
    void RaiseWindow() override;
    void MinimizeWindow() override;
    void MakeCurrent() override;
    void SetSwapInterval(int interval) override;
    void SwapBuffers() override;
    bool KeepsBackBuffer() override;
    void GetDesktopSize(unsigned* width, unsigned* height) override;
    void GetDrawableSize(unsigned* width, unsigned* height) override;

    bool IsSystemCursorVisible() override;
    void ShowSystemCursor(bool show) override;
    bool IsMouseInContent() override;
    void WarpMouse(int32_t x, int32_t y) override;
    void SetRelativeMouse(bool relative) override;

    std::string GetResourcesFolder() override;
    void GetFolders(const std::string& applicationFolder, const std::string& publisherFolder,
                    std::string* userDir, std::string* commonDir, std::string* desktopDir) override;

    bool SetClipboardText(const std::string& utf8) override;
    std::string GetClipboardText() override;
    bool OpenURL(const char* url) override;

    // Window pixels <-> display pixels. Whenever the window's real size differs from the
    // display's (mWidth x mHeight), the display is scaled to fit it with its aspect kept and
    // centred, the same rule the picture follows (LetterboxRect).
    void WindowToDisplay(int32_t wx, int32_t wy, int32_t* x, int32_t* y) const;
    void DisplayToWindow(int32_t x, int32_t y, int32_t* wx, int32_t* wy) const;
    // Where the display sits in a window of another size: its scale and the left and top
    // margins, in window pixels. false when window and display coincide.
    bool Letterbox(double* scale, double* ox, double* oy) const;
    // Reduces one SDL event (and, for key downs and mouse motion, the events that belong to it
    // and wait in SDL's queue) to a native event; false for events of no interest.
    bool Convert(const SDL_Event& event, TNativeEvent* out);

    // Whether the display handler's scene framebuffer (an RGBA colour buffer of the display's
    // size, and a depth buffer once 3-D is drawn) can be made in the current context. Every
    // frame is drawn there, so the window needs no depth buffer of its own; where the scene
    // cannot be made the frames go straight to the window, and CreateWindow then asks for a
    // window with a depth buffer, so 3-D drawing keeps its depth test.
    static bool SceneFramebufferPossible(unsigned width, unsigned height);
    // Replaces that test (tests that check the fallback); null restores it.
    static void SetSceneFramebufferProbe(bool (*probe)(unsigned width, unsigned height));
    // Replaces the driver's side of the swap (tests); null restores the real one (GLX queries,
    // SDL_GL_SwapWindow). Set it before the window is made.
    static void SetSwapDriver(const TSwapDriver* driver);

private:
    // The window and its context, with or without a depth buffer; false with error set.
    bool OpenWindow(const char* title, unsigned width, unsigned height, bool depth, std::string* error);
    void CloseWindow();
    void ReapChildren();
    // Whether the window's back buffer keeps what it held across a swap, as far as the driver's
    // report and, where it says nothing, a check on this window show it (once the window and
    // its context are made).
    bool BackBufferIsKept();
    // The check: a few swaps of the hidden window, each of a colour of its own; after each the
    // back buffer must still hold the colour just shown.
    bool BackBufferSurvivesSwaps();
    // Asks the window system for the window's real size and keeps it (mRealWidth, mRealHeight).
    void RefreshRealSize();
    // True once the window really covers its display; waits up to timeoutMs for the window
    // manager to carry a full-screen request out.
    bool WaitUntilCoveringDisplay(unsigned timeoutMs);

    bool mVideo = false;
    uint32_t mWakeEvent = uint32_t(-1);  // SDL's number for the wake-up event
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;                  // SDL_GLContext
    unsigned mWidth = 0, mHeight = 0;          // the display size the game draws at
    unsigned mRealWidth = 0, mRealHeight = 0;  // the window's real size in pixels
    bool mFullscreen = false;
    bool mRelative = false;
    bool mKeepsBackBuffer = false;    // by the driver's word or the check
    bool mBackBufferAgeTold = false;  // instead, the driver tells the age before each frame
    std::vector<pid_t> mChildren;     // browser processes not reaped yet
};

// The key of an SDL key code: kind and unshifted character (0 when the text decides).
TNativeEvent::EKey MapSdlKey(int32_t sdlKeycode, uint32_t* keyChar);
// TEvent modifier bits from an SDL modifier state (left-hand keys only).
uint32_t MapSdlModifiers(uint32_t sdlModState);
// Starts program with the given arguments, no shell in between. false when it cannot start.
bool SpawnProcess(const std::vector<std::string>& argv, pid_t* pid);
// The window's size as the X server has it; false when the window is not an X window.
bool QueryX11WindowSize(SDL_Window* window, int* width, int* height);
// What the GLX driver says of the current context's back buffer across a swap (its config's
// swap method, GLX_OML_swap_method; whether it tells the buffer's age, GLX_EXT_buffer_age);
// nothing where the current context is not a GLX one.
TSwapReport QueryGlxSwapReport();
// The current drawable's back-buffer age (GLX_EXT_buffer_age); ask only where it is told.
unsigned QueryGlxBackBufferAge();
// Whether a window manager announces itself on the window's X server: 1 yes, 0 none (nobody
// will carry out a full-screen request), -1 not known (not an X window, or the query failed).
int QueryX11WindowManager(SDL_Window* window);
// Set by SIGINT, SIGTERM and SIGHUP until taken; the pump turns it into a close request. The
// signal also asks the file layer to stop (qfRequestStop), which stays set, so a program can
// tell that a quit was asked for before its pump ran. SIGPIPE is caught too and does nothing, so
// a write to a pipe nobody reads fails instead of ending the program. A signal the program was
// started with set to be ignored (nohup's SIGHUP, a background job's SIGINT) is left ignored.
// Installed by the program at the first line of its main for its whole run (what runs before
// main, the loader and the static constructors, has the defaults), and by every SdlBackend
// while it exists; the installs are counted, and the previous handlers come back when the last
// is removed.
bool TakeTerminationSignal();
void InstallTerminationSignals();
void RemoveTerminationSignals();
// While the program waits for something that pumps no events of ours (a message box before the
// game has started), a termination signal ends it at once with this status; -1 goes back to the
// quit request.
void EndOnTerminationSignal(int status);
// Take the place of Xlib's two handlers, each of which otherwise ends the program with exit()
// from inside Xlib, while the video runs: a lost connection goes to SdlBackend::DisplayLost; a
// refused request that nobody expected (the game's window destroyed by another program) is
// reported (ReportWindowSystemError) and the game quits in order. Nothing where the X11 driver
// is not built in.
void InstallWindowSystemHandlers();
void RemoveWindowSystemHandlers();
// Notes a refused request (its error and request codes; the first is written to the standard
// error). Safe from inside Xlib's handler.
void ReportWindowSystemError(int errorCode, int requestCode);
// Whether a refused request was reported since the last call; the pump turns it into a close
// request.
bool TakeWindowSystemError();
