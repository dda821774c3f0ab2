// The real backend on a real X server with no window manager (Xvfb started by the test; the
// tests fail when it cannot be started: tools/install-deps.sh installs it). Nobody carries a full-screen request out there: the game must
// notice, stay in its window, draw for the window's real size and map the pointer by it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/platformdata.h"
#include "glpin.h"
#include "render/gl/gldisplayhandler.h"
#include "render/renderer.h"
#include "render/renderhost.h"
#include "scratchdir.h"
#include "sdlbackend.h"
#include "testcore.h"

// Xlib last: its macros clash with names of ours.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

namespace
{

std::string FindXvfb()
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    {
        std::string path = std::string(dir) + "/Xvfb";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::string();
}

// An Xvfb of its own on a free display number; stopped (by its process id) at the end.
class OwnXServer
{
public:
    bool Start(std::string* why)
    {
        const std::string xvfb = FindXvfb();
        if (xvfb.empty())
        {
            *why = "Xvfb is not installed";
            return false;
        }
        for (int n = 180 + getpid() % 200; n < 600; ++n)
        {
            if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
                continue;
            mName = ":" + std::to_string(n);
            int ready = -1;
            if (!SpawnServer(xvfb, &ready))
                break;
            // Xvfb writes its display number to the descriptor once it takes connections; the
            // pipe ends empty when it dies first (for example on a taken number). The time-out
            // only turns a hung server into a failure.
            const bool up = WaitForLine(ready, 20000);
            close(ready);
            if (up)
            {
                if (Display* d = XOpenDisplay(mName.c_str()))
                {
                    XCloseDisplay(d);
                    return true;
                }
            }
            Stop();
        }
        *why = "no Xvfb could be started";
        return false;
    }
    void Stop()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = 0;
    }
    ~OwnXServer() { Stop(); }
    const std::string& Name() const { return mName; }

private:
    // The server must not outlive the test program (a crash or a sanitizer abort skips the
    // destructor) and must not hold the program's output: a runner that reads that output waits
    // for every writer to close it.
    bool SpawnServer(const std::string& xvfb, int* ready)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child < 0)
        {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (child == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            const int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0)
            {
                dup2(devNull, 0);
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            // The write end without close-on-exec, under a number of its own above the standard ones.
            const int readyFd = fcntl(fds[1], F_DUPFD, 3);
            if (readyFd < 0)
                _exit(127);
            const std::string readyArg = std::to_string(readyFd);
            // No reset when the last client leaves: the readiness check's connection closing would
            // otherwise send the server through a reset just as the test connects.
            execl(xvfb.c_str(), xvfb.c_str(), mName.c_str(), "-displayfd", readyArg.c_str(), "-noreset",
                  "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        mPid = child;
        *ready = fds[0];
        return true;
    }

    // True once a whole line arrives; false at the end of the pipe or after timeoutMs.
    static bool WaitForLine(int fd, int timeoutMs)
    {
        std::string got;
        for (;;)
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return false;
            char c = 0;
            const ssize_t n = read(fd, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            if (c == '\n')
                return !got.empty();
            got += c;
        }
    }

    pid_t mPid = 0;
    std::string mName;
};

// Points SDL's X11 video at the given server for one test and puts the environment back after.
class TSdlOnServer
{
public:
    explicit TSdlOnServer(const OwnXServer& server)
        : mDriver(Saved("SDL_VIDEODRIVER")), mDisplay(Saved("DISPLAY"))
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", server.Name().c_str(), 1);
    }
    ~TSdlOnServer()
    {
        Restore("SDL_VIDEODRIVER", mDriver);
        Restore("DISPLAY", mDisplay);
    }

private:
    static std::pair<bool, std::string> Saved(const char* name)
    {
        const char* value = getenv(name);
        return {value != nullptr, value ? value : ""};
    }
    static void Restore(const char* name, const std::pair<bool, std::string>& saved)
    {
        if (saved.first)
            setenv(name, saved.second.c_str(), 1);
        else
            unsetenv(name);
    }

    std::pair<bool, std::string> mDriver, mDisplay;
};

struct Seen
{
    bool fullscreen = true;
    unsigned drawableW = 0, drawableH = 0;
    int xWindowW = 0, xWindowH = 0;  // what the X server says, asked on a connection of our own
    int viewport[4] = {0, 0, 0, 0};
    std::vector<std::pair<int, int>> pointer;  // display positions of the moves we made
};
Seen gSeen;
std::string gDisplayName;

// Moves the real pointer to window pixel (x, y) and collects where the game is told it is: the
// last move reported before the queue falls quiet.
void MovePointer(TPlatform* p, Display* d, Window w, int x, int y)
{
    XWarpPointer(d, None, w, 0, 0, 0, 0, x, y);
    XSync(d, False);
    std::pair<int, int> last(-1, -1);
    int quiet = 0;
    for (int i = 0; i < 5000 && quiet < 300; ++i)
    {
        TEvent e;
        p->GetEvent(&e);
        if (e.mType == TEvent::kMouseMoved)
        {
            last = {e.mX, e.mY};
            quiet = 0;
        }
        else if (last.first >= 0)
        {
            ++quiet;
        }
    }
    gSeen.pointer.push_back(last);
}

void FirstStartMain(TPlatform* p, const char*)
{
    // The game's first start: 800 x 600, full screen.
    p->SetDisplay(800, 600, true);
    gSeen.fullscreen = p->IsFullscreen();
    p->GetData()->GetBackend()->GetDrawableSize(&gSeen.drawableW, &gSeen.drawableH);
    p->GetData()->GetViewport(&gSeen.viewport[0], &gSeen.viewport[1], &gSeen.viewport[2], &gSeen.viewport[3]);

    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* own = XOpenDisplay(gDisplayName.c_str());
    if (window && own && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    {
        XWindowAttributes a;
        if (XGetWindowAttributes(own, info.info.x11.window, &a))
        {
            gSeen.xWindowW = a.width;
            gSeen.xWindowH = a.height;
        }
        // Where the Options button and the corners are: the game must hear the same spots.
        MovePointer(p, own, info.info.x11.window, 400, 300);
        MovePointer(p, own, info.info.x11.window, 5, 5);
        MovePointer(p, own, info.info.x11.window, 790, 590);
    }
    if (own)
        XCloseDisplay(own);
    p->Exit(0);
    for (int i = 0; i < 100; ++i)
    {
        TEvent e;
        p->GetEvent(&e);
        if (e.mType == TEvent::kQuit)
            break;
    }
}

TEST(SdlNoWindowManagerTest, RefusedFullScreenStaysAWindowDrawnAndPointedAtItsRealSize)
{
    OwnXServer server;
    std::string why;
    if (!server.Start(&why))
        GTEST_FAIL() << why;
    gDisplayName = server.Name();

    const TSdlOnServer onServer(server);
    PinGlDriverLibraries();
    TScratchDir scratch("qfxvfb");
    const std::string root = scratch.Path();
    std::filesystem::create_directories(root + "/assets");
    setenv("ZESTKIT_RESOURCES_DIR", root.c_str(), 1);
    setenv("ZESTKIT_USER_DIR", (root + "/user").c_str(), 1);
    setenv("ZESTKIT_COMMON_DIR", (root + "/common").c_str(), 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

    char a0[] = "game";
    char* argv[] = {a0, nullptr};
    SetPlatformBackendFactory(CreateSdlBackend);
    EXPECT_EQ(QuillfireExec(1, argv, &FirstStartMain, false), 0);

    EXPECT_EQ(chdir(cwd), 0);
    unsetenv("ZESTKIT_RESOURCES_DIR");
    unsetenv("ZESTKIT_USER_DIR");
    unsetenv("ZESTKIT_COMMON_DIR");

    // No window manager: full screen was not granted, and the game knows it.
    EXPECT_FALSE(gSeen.fullscreen);
    EXPECT_EQ(gSeen.xWindowW, 800);
    EXPECT_EQ(gSeen.xWindowH, 600);
    // The picture is drawn for the window the X server really has, all of it.
    EXPECT_EQ(gSeen.drawableW, 800u);
    EXPECT_EQ(gSeen.drawableH, 600u);
    EXPECT_EQ((std::vector<int>(gSeen.viewport, gSeen.viewport + 4)), (std::vector<int>{0, 0, 800, 600}));
    // Pointer positions reach the game where the picture shows them.
    const std::vector<std::pair<int, int>> want = {{400, 300}, {5, 5}, {790, 590}};
    EXPECT_EQ(gSeen.pointer, want);
}

// The window-manager check that spares a start without one the wait for full screen: none on a
// bare X server; one as soon as the root window carries the announcement a window manager makes.
TEST(SdlNoWindowManagerTest, WindowManagerIsSeenOnlyWhenOneAnnouncesItself)
{
    OwnXServer server;
    std::string why;
    if (!server.Start(&why))
        GTEST_FAIL() << why;
    const TSdlOnServer onServer(server);

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("check", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_EQ(QueryX11WindowManager(window), 0);
    EXPECT_EQ(QueryX11WindowManager(nullptr), -1);

    Display* own = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(own, nullptr);
    const Window root = DefaultRootWindow(own);
    const Window announcer = XCreateSimpleWindow(own, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom check = XInternAtom(own, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom windowType = XInternAtom(own, "WINDOW", False);
    XChangeProperty(own, root, check, windowType, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&announcer), 1);
    XSync(own, False);
    EXPECT_EQ(QueryX11WindowManager(window), 1);
    XCloseDisplay(own);

    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The icon the game gives its window is what the X server holds for the window: the desktop's
// title bars and task switchers read it from there (width, height, then one ARGB word a pixel).
TEST(SdlNoWindowManagerTest, WindowIconReachesTheXServer)
{
    OwnXServer server;
    std::string why;
    if (!server.Start(&why))
        GTEST_SKIP() << why;
    const TSdlOnServer onServer(server);
    PinGlDriverLibraries();

    SdlBackend backend;
    std::string error;
    ASSERT_TRUE(backend.CreateWindow("icon", 64, 48, &error)) << error;
    const std::vector<uint32_t> icon = {0xFF102030u, 0x80405060u, 0x00000000u,
                                        0xFFFFFFFFu, 0x7F0A0B0Cu, 0xC0D0E0F0u};
    backend.SetWindowIcon(icon.data(), 3, 2);

    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* own = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(own, nullptr);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(own, info.info.x11.window, XInternAtom(own, "_NET_WM_ICON", False),
                                          0, 1024, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    std::vector<uint32_t> seen;
    if (status == Success && data && format == 32)
    {
        // Xlib hands 32-bit items back as longs.
        const long* items = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            seen.push_back(static_cast<uint32_t>(items[i]));
    }
    if (data)
        XFree(data);
    XCloseDisplay(own);
    std::vector<uint32_t> want = {3, 2};
    want.insert(want.end(), icon.begin(), icon.end());
    EXPECT_EQ(seen, want);
}

}  // namespace

namespace
{

// The window's pixels as the X server shows them, 0xRRGGBB, row 0 on top.
std::vector<uint32_t> WindowPixels(Display* display, unsigned long window, int width, int height)
{
    std::vector<uint32_t> out;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return out;
}

// The render host the program installs, cut down to the backend's swap, back buffer and drawable
// size.
class TBackendHost : public TRenderHost
{
public:
    explicit TBackendHost(SdlBackend* backend) : mBackend(backend) {}
    void SwapBuffers() override
    {
        ++mSwaps;
        mBackend->SwapBuffers();
    }
    bool KeepsBackBuffer() override { return mBackend->KeepsBackBuffer(); }
    bool GetDrawableSize(int* width, int* height) override
    {
        unsigned w = 0, h = 0;
        mBackend->GetDrawableSize(&w, &h);
        *width = int(w);
        *height = int(h);
        return w && h;
    }
    int mSwaps = 0;

private:
    SdlBackend* mBackend;
};

// One frame of the display handler: the given fills (left, top, right, bottom, 0xRRGGBB), in
// order. The context is made current first, as the platform does before every frame.
struct TFill
{
    int left, top, right, bottom;
    uint32_t rgb;
};
void DrawFrame(SdlBackend& backend, TGLDisplayHandler& handler, const std::vector<TFill>& fills)
{
    backend.MakeCurrent();
    ASSERT_TRUE(handler.BeginDraw(false));
    handler.Begin2d();
    for (const TFill& f : fills)
        handler.FillRect(f.left, f.top, f.right, f.bottom,
                         TColor(((f.rgb >> 16) & 0xFF) / 255.0f, ((f.rgb >> 8) & 0xFF) / 255.0f,
                                (f.rgb & 0xFF) / 255.0f, 1),
                         nullptr);
    handler.End2d();
    handler.EndDraw(true);
    handler.PostEndDraw(true);
    glFinish();
}

// An OpenGL display handler owned by a renderer in a framework core of its own, as in the program:
// the handler asks its renderer, as it draws, whether it is in 2-D, and hands it the finished
// frame for a capture. The test drives the handler itself.
class TRendererOnGL
{
public:
    TRendererOnGL() { TRenderer::CreateInstance(std::make_unique<TGLDisplayHandler>()); }
    ~TRendererOnGL() { TRenderer::ShutDown(); }
    TGLDisplayHandler& Handler()
    {
        return *static_cast<TGLDisplayHandler*>(TRenderer::GetInstance()->GetDisplayHandler());
    }

private:
    qftest::TTestCore mCore;
};

// A display handler drawing width x height, the whole of it open to drawing.
void SetDisplayOf(TGLDisplayHandler& handler, int width, int height)
{
    handler.SetDisplay(width, height, false, false, false, false);
    handler.SetClipRectangle(TURect(0, 0, width, height));
}

// Pixels of a shown picture (0xRRGGBB, row 0 on top) that are not what the fills paint.
int WrongPixels(const std::vector<uint32_t>& shown, int width, int height, const std::vector<TFill>& fills)
{
    if (shown.size() != size_t(width) * size_t(height))
        return width * height;
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint32_t want = 0;
            for (const TFill& f : fills)
                if (x >= f.left && x < f.right && y >= f.top && y < f.bottom)
                    want = f.rgb;
            wrong += shown[size_t(y * width + x)] != want;
        }
    return wrong;
}

// What the X server shows in the backend's current window, read through a connection of the
// test's own once every request of the window's connection has been carried out.
class TServerView
{
public:
    explicit TServerView(const OwnXServer& server) : mOwn(XOpenDisplay(server.Name().c_str()))
    {
        SDL_VERSION(&mInfo.version);
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        mKnown = mOwn && window && SDL_GetWindowWMInfo(window, &mInfo);
    }
    ~TServerView()
    {
        if (mOwn)
            XCloseDisplay(mOwn);
    }
    TServerView(const TServerView&) = delete;
    TServerView& operator=(const TServerView&) = delete;

    bool Known() const { return mKnown; }
    Display* Own() const { return mOwn; }
    unsigned long Window() const { return mInfo.info.x11.window; }
    // The window's top-left width x height pixels, 0xRRGGBB, row 0 on top.
    std::vector<uint32_t> Shown(int width, int height)
    {
        XSync(mInfo.info.x11.display, False);
        return WindowPixels(mOwn, Window(), width, height);
    }

private:
    Display* mOwn;
    SDL_SysWMinfo mInfo{};
    bool mKnown = false;
};

}  // namespace

// The display handler on this server shows every frame by a swap, changed or not: a picture the
// window lost without a word from the window system (painted over here from the X server's side)
// comes back whole with the next frame, even one that changed nothing. The software driver's
// swap copies the back buffer into the window and keeps it, so only the redrawn parts of the
// scene go into it after the first frame; the window shows every frame whole all the same. A
// window larger than the display shows the scene scaled; back at the display size, unscaled.
TEST(SdlNoWindowManagerTest, EveryFrameIsSwappedWholeIntoTheWindow)
{
    OwnXServer server;
    std::string why;
    if (!server.Start(&why))
        GTEST_FAIL() << why;
    const TSdlOnServer onServer(server);
    PinGlDriverLibraries();

    const int kW = 256, kH = 96;
    SdlBackend backend;
    std::string error;
    ASSERT_TRUE(backend.CreateWindow("swaps", kW, kH, &error)) << error;
    backend.ShowWindow();
    EXPECT_TRUE(backend.KeepsBackBuffer()) << "a software driver's swap on X keeps the back buffer";
    TServerView view(server);
    ASSERT_TRUE(view.Known());
    auto shownNow = [&](int w, int h) { return view.Shown(w, h); };
    // Paints the window green from the X server's side, as a window system that lost the
    // picture leaves it.
    auto spoil = [&]()
    {
        GC gc = XCreateGC(view.Own(), view.Window(), 0, nullptr);
        XSetForeground(view.Own(), gc, 0x00FF00);
        XFillRectangle(view.Own(), view.Window(), gc, 0, 0, kW * 2, kH * 2);
        XFreeGC(view.Own(), gc);
        XSync(view.Own(), False);
    };

    TBackendHost host(&backend);
    SetRenderHost(&host);
    {
        TRendererOnGL owner;
        TGLDisplayHandler& handler = owner.Handler();
        SetDisplayOf(handler, kW, kH);
        const std::vector<TFill> red = {{0, 0, kW, kH, 0xFF0000}};
        const std::vector<TFill> redBlue = {{0, 0, kW, kH, 0xFF0000}, {8, 4, 24, 12, 0x0000FF}};
        struct Step
        {
            const char* what;
            const std::vector<TFill>* fills;
            bool spoilFirst;
        };
        const Step steps[] = {
            {"first frame", &red, false},
            {"a changed rectangle", &redBlue, true},
            {"the same frame again", &redBlue, true},
            {"and again, the window untouched", &redBlue, false},
        };
        int swaps = 0;
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            if (step.spoilFirst)
                spoil();
            DrawFrame(backend, handler, *step.fills);
            EXPECT_EQ(host.mSwaps, ++swaps);
            EXPECT_EQ(WrongPixels(shownNow(kW, kH), kW, kH, *step.fills), 0);
        }

        // Twice the display size: the scene is scaled into the back buffer and swapped.
        backend.SetWindowSize(kW * 2, kH * 2);
        DrawFrame(backend, handler, redBlue);
        EXPECT_EQ(host.mSwaps, ++swaps);
        // The linear filter of a 2x scale blends only along the edges between colours: inside
        // the blue rectangle, doubled, the window is blue, and red away from it.
        std::vector<uint32_t> shown = shownNow(kW * 2, kH * 2);
        ASSERT_EQ(shown.size(), size_t(kW * kH * 4));
        EXPECT_EQ(shown[size_t((8 * 2 + 4) * kW * 2 + 20 * 2)], 0x0000FFu);
        EXPECT_EQ(shown[size_t((30 * 2) * kW * 2 + 40 * 2)], 0xFF0000u);

        // Back at the display size, unscaled again.
        backend.SetWindowSize(kW, kH);
        spoil();
        DrawFrame(backend, handler, redBlue);
        EXPECT_EQ(host.mSwaps, ++swaps);
        EXPECT_EQ(WrongPixels(shownNow(kW, kH), kW, kH, redBlue), 0);
    }
    SetRenderHost(nullptr);
}

namespace
{

// Stands in for a driver that shows frames through three buffers taking turns, as a Vulkan
// swapchain does under a GL-on-Vulkan driver: after a swap the back buffer is the one shown
// three swaps before, still holding that frame (black while fewer than three were shown).
std::vector<std::vector<GLubyte>> gShownBuffers;
void SwapThroughThreeBuffers(SDL_Window* window)
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    GLint readFramebuffer = 0, drawFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    std::vector<GLubyte> frame(size_t(w) * size_t(h) * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    SDL_GL_SwapWindow(window);
    gShownBuffers.push_back(frame);
    std::vector<GLubyte> next(frame.size(), 0);
    if (gShownBuffers.size() >= 3 && gShownBuffers[gShownBuffers.size() - 3].size() == next.size())
        next = gShownBuffers[gShownBuffers.size() - 3];
    for (GLenum capability : {GL_SCISSOR_TEST, GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_ALPHA_TEST,
                              GL_STENCIL_TEST, GL_LIGHTING, GL_FOG})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDrawBuffer(GL_BACK);
    glWindowPos2i(0, 0);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    glPopClientAttrib();
    glPopAttrib();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
}

int gSwaps = 0;
void CountedSwap(SDL_Window* window)
{
    ++gSwaps;
    SDL_GL_SwapWindow(window);
}
void CountedTurns(SDL_Window* window)
{
    ++gSwaps;
    SwapThroughThreeBuffers(window);
}

TSwapReport gReport;
TSwapReport ReportAsSet()
{
    return gReport;
}
std::vector<unsigned> gAges;  // the ages to tell, one per frame
size_t gAgesTold = 0;
unsigned NextAge()
{
    return gAgesTold < gAges.size() ? gAges[gAgesTold++] : 0;
}

// The driver's name as a GL-on-Vulkan driver over the software Vulkan device gives it; Mesa's
// software driver takes it (force_gl_renderer) for the contexts made while it is set.
class TRendererNamed
{
public:
    explicit TRendererNamed(const char* name) { setenv("force_gl_renderer", name, 1); }
    ~TRendererNamed() { unsetenv("force_gl_renderer"); }
};

// The backend's swaps on the test's own X server, SDL pointed at it; the real swap comes back
// at the end.
class SdlSwapOnXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(mServer.Start(&why)) << why;
        mOnServer = std::make_unique<TSdlOnServer>(mServer);
        PinGlDriverLibraries();
    }
    void TearDown() override
    {
        SdlBackend::SetSwapDriver(nullptr);
        mOnServer.reset();
    }
    OwnXServer mServer;
    std::unique_ptr<TSdlOnServer> mOnServer;
};

}  // namespace

// A driver that names itself after the software rasteriser it runs on but shows frames through
// buffers taking turns: the back buffer after a swap holds an older frame. The check at start-up
// sees that, so every frame goes whole into the back buffer, and the window shows each frame
// exactly, whether it changed much, a little or not at all.
TEST_F(SdlSwapOnXTest, AWindowWhoseSwapsHandBackOlderFramesIsGivenWholeFrames)
{
    const TRendererNamed zinkLike("zink (llvmpipe (LLVM 15.0.6, 256 bits))");
    const TSwapDriver turns = {&QueryGlxSwapReport, &QueryGlxBackBufferAge, &SwapThroughThreeBuffers};
    SdlBackend::SetSwapDriver(&turns);
    gShownBuffers.clear();

    const int kW = 256, kH = 96;
    {
        SdlBackend backend;
        std::string error;
        ASSERT_TRUE(backend.CreateWindow("turns", kW, kH, &error)) << error;
        backend.ShowWindow();
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(std::string(renderer).compare(0, 15, "zink (llvmpipe "), 0) << renderer;
        EXPECT_FALSE(backend.KeepsBackBuffer());
        TServerView view(mServer);
        ASSERT_TRUE(view.Known());

        TBackendHost host(&backend);
        SetRenderHost(&host);
        {
            TRendererOnGL owner;
            TGLDisplayHandler& handler = owner.Handler();
            SetDisplayOf(handler, kW, kH);
            const std::vector<TFill> red = {{0, 0, kW, kH, 0xFF0000}};
            const std::vector<TFill> blueBox = {{0, 0, kW, kH, 0xFF0000}, {8, 4, 24, 12, 0x0000FF}};
            const std::vector<TFill> greenBox = {{0, 0, kW, kH, 0xFF0000}, {200, 50, 240, 90, 0x00FF00}};
            const std::vector<TFill>* frames[] = {&red,      &blueBox,  &blueBox, &blueBox,
                                                  &greenBox, &greenBox, &red};
            int n = 0;
            for (const std::vector<TFill>* fills : frames)
            {
                DrawFrame(backend, handler, *fills);
                EXPECT_EQ(WrongPixels(view.Shown(kW, kH), kW, kH, *fills), 0) << "frame " << n;
                ++n;
            }
            EXPECT_EQ(host.mSwaps, n);
        }
        SetRenderHost(nullptr);
    }
}

// Whether the back buffer holds the last frame shown: the driver's word where it gives one (its
// swap method, or the buffer's age before each frame), otherwise what a few swaps of the
// window, before it is shown, make of it.
TEST_F(SdlSwapOnXTest, TheDriversWordOrACheckOnTheWindowSaysWhetherTheBackBufferIsKept)
{
    struct Case
    {
        const char* what;
        TSwapReport report;
        void (*swap)(SDL_Window*);
        std::vector<unsigned> ages;  // told before each frame
        int checkSwaps;              // made by the window's check
        std::vector<bool> kept;      // the answer before each frame
    };
    // The driver's swap method (copy: kept; exchange: another buffer), the age it tells, or
    // nothing, over a swap that keeps the back buffer or one that hands back older frames.
    using R = TSwapReport;
    const Case cases[] = {
        {"copy", {R::kKept, false}, &CountedSwap, {}, 0, {true, true}},
        {"exchange", {R::kNotKept, false}, &CountedSwap, {}, 0, {false, false}},
        {"ages", {R::kUnsaid, true}, &CountedSwap, {0, 1, 2, 3, 1}, 0, {false, true, false, false, true}},
        {"nothing said, buffer kept", {R::kUnsaid, false}, &CountedSwap, {}, 3, {true, true}},
        {"nothing said, older frames", {R::kUnsaid, false}, &CountedTurns, {}, 3, {false, false}},
    };
    for (const Case& c : cases)
    {
        gReport = c.report;
        gAges = c.ages;
        gAgesTold = 0;
        gSwaps = 0;
        gShownBuffers.clear();
        const TSwapDriver driver = {&ReportAsSet, &NextAge, c.swap};
        SdlBackend::SetSwapDriver(&driver);
        {
            SdlBackend backend;
            std::string error;
            ASSERT_TRUE(backend.CreateWindow("kept", 64, 32, &error)) << error;
            EXPECT_EQ(gSwaps, c.checkSwaps) << c.what;
            std::vector<bool> answers;
            for (size_t frame = 0; frame < c.kept.size(); ++frame)
            {
                answers.push_back(backend.KeepsBackBuffer());
                backend.SwapBuffers();
            }
            EXPECT_EQ(answers, c.kept) << c.what;
        }
    }
}

namespace
{

// Where the backend is when its X server ends under it.
enum class ELostWhile
{
    kWaiting,         // waiting for events (the pump's every step)
    kSwapping,        // showing frames
    kMakingTheWindow  // the video started, the window not made yet
};

// Runs in a death test's own process: a server of its own ended under a backend, which must
// run the platform's handler (where one is set) and end the program with its status, whatever
// it was doing.
void LoseTheServer(ELostWhile doing, bool handler)
{
    OwnXServer server;
    std::string why;
    if (!server.Start(&why))
    {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::exit(100);
    }
    const TSdlOnServer onServer(server);
    PinGlDriverLibraries();
    SdlBackend backend;
    if (handler)
        backend.SetDisplayLostHandler(
            [](const char* display)
            { std::fprintf(stderr, "the platform's handler ran for %s\n", display); });
    std::string error;
    if (doing != ELostWhile::kMakingTheWindow && !backend.CreateWindow("lost", 64, 32, &error))
    {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        std::exit(101);
    }
    server.Stop();
    if (doing == ELostWhile::kMakingTheWindow)
        backend.CreateWindow("lost", 64, 32, &error);
    for (int i = 0; i < 200; ++i)
    {
        if (doing == ELostWhile::kSwapping)
        {
            glClear(GL_COLOR_BUFFER_BIT);
            backend.SwapBuffers();
        }
        // A frame's swap may go unanswered; the wait that follows it asks the server.
        TNativeEvent event;
        backend.WaitEvent(&event, 5);
    }
    std::fprintf(stderr, "the backend came back from a lost server\n");
    std::exit(0);
}

// A window of the backend's, shown on a server of the test's own with no window-system error
// left from before, and what X knows of it.
class TWindowOnOwnServer
{
public:
    // Fails the test where the server, the window or its X side cannot be had.
    void Open(const char* title)
    {
        std::string why;
        if (!mServer.Start(&why))
            GTEST_FAIL() << why;
        mOnServer = std::make_unique<TSdlOnServer>(mServer);
        PinGlDriverLibraries();
        TakeWindowSystemError();
        mBackend = std::make_unique<SdlBackend>();
        std::string error;
        ASSERT_TRUE(mBackend->CreateWindow(title, 64, 32, &error)) << error;
        mBackend->ShowWindow();
        SDL_VERSION(&mInfo.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &mInfo));
        ASSERT_EQ(mInfo.subsystem, SDL_SYSWM_X11);
    }
    const OwnXServer& Server() const { return mServer; }
    SdlBackend& Backend() { return *mBackend; }
    const SDL_SysWMinfo& Info() const { return mInfo; }
    // Whether the backend asks for the quit within 200 waits of 5 ms (each after a frame drawn
    // and swapped, when drawing).
    bool AsksForTheQuit(bool drawing)
    {
        for (int i = 0; i < 200; ++i)
        {
            if (drawing)
            {
                glClear(GL_COLOR_BUFFER_BIT);
                mBackend->SwapBuffers();
            }
            TNativeEvent event;
            if (mBackend->WaitEvent(&event, 5) == TBackend::kWaitEvent &&
                event.mKind == TNativeEvent::kQuitRequested)
                return true;
        }
        return false;
    }

private:
    OwnXServer mServer;
    std::unique_ptr<TSdlOnServer> mOnServer;
    std::unique_ptr<SdlBackend> mBackend;
    SDL_SysWMinfo mInfo{};
};

}  // namespace

// The X server ending under the game (the player logs out with it open, the server restarts)
// ends the program with its own status once the platform's handler (the game's quit saves, the
// sound, the line that tells them) has run with the display's name, never through Xlib's exit
// (whose exit handlers abort), wherever it is noticed. Without a handler a line of the
// backend's own tells the loss.
TEST(SdlServerLostTest, TheProgramEndsWithItsStatusAfterThePlatformsHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* what;
        ELostWhile doing;
        bool handler;
        const char* told;
    } cases[] = {
        {"waiting for events", ELostWhile::kWaiting, true, "the platform's handler ran for :[0-9]+\n"},
        {"swapping frames", ELostWhile::kSwapping, true, "the platform's handler ran for :[0-9]+\n"},
        {"before the window is made", ELostWhile::kMakingTheWindow, true,
         "the platform's handler ran for :[0-9]+\n"},
        {"without a handler", ELostWhile::kWaiting, false,
         "The connection to the display :[0-9]+ was lost: the game ends\\.\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(LoseTheServer(c.doing, c.handler), ::testing::ExitedWithCode(kDisplayLostExitStatus),
                    c.told);
    }
}

// The game's window destroyed by another program: the requests the server then refuses end the
// game through the orderly quit (a close request), not through Xlib's exit.
TEST(SdlServerLostTest, AWindowDestroyedByAnotherProgramAsksForTheQuit)
{
    TWindowOnOwnServer window;
    ASSERT_NO_FATAL_FAILURE(window.Open("destroyed"));
    Display* other = XOpenDisplay(window.Server().Name().c_str());
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, window.Info().info.x11.window);
    XSync(other, False);
    XCloseDisplay(other);

    EXPECT_TRUE(window.AsksForTheQuit(true));
}

namespace
{

// A request of the game's own connection that the server refuses.
enum class ERefusal
{
    kNoSuchWindow,     // a window never made: BadWindow
    kValueOutOfRange,  // a property changed in a mode that does not exist: BadValue
    kNoSuchAtom,       // a property named by an atom that does not exist: BadAtom
};

// Runs in a death test's own process: the backend's window shown on a server of its own, then
// the refused request (the window stays), then the waits of a game's loop. 0 when the backend
// asks for the quit, 1 when it does not; the servers and the backend go before it returns.
int RefuseARequest(ERefusal refusal)
{
    TWindowOnOwnServer window;
    window.Open("refused");
    if (::testing::Test::HasFailure())
        return 2;
    TNativeEvent event;
    while (window.Backend().WaitEvent(&event, 5) == TBackend::kWaitEvent)
    {
        if (event.mKind == TNativeEvent::kQuitRequested)
            return 3;
    }
    Display* own = window.Info().info.x11.display;
    const Window shown = window.Info().info.x11.window;
    const unsigned char byte = 0;
    switch (refusal)
    {
    case ERefusal::kNoSuchWindow: XMapWindow(own, XAllocID(own)); break;
    case ERefusal::kValueOutOfRange:
        XChangeProperty(own, shown, XA_WM_NAME, XA_STRING, 8, 99, &byte, 1);
        break;
    case ERefusal::kNoSuchAtom: XDeleteProperty(own, shown, static_cast<Atom>(0x1fffffff)); break;
    }
    XSync(own, False);
    return window.AsksForTheQuit(false) ? 0 : 1;
}

}  // namespace

// Any other request the server refuses that neither SDL nor the GL driver waits for ends the game
// the same way, a real failure as much as a window gone: a window never made, a value out of its
// range or an atom that does not exist, on the game's own connection while its window stays. The
// backend asks for the quit, and one line on the standard error names the error and the request.
TEST(SdlServerLostTest, ARequestRefusedForAnyOtherReasonAsksForTheQuitToo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* what;
        ERefusal refusal;
        int error;
        int request;
    } cases[] = {
        {"a window never made", ERefusal::kNoSuchWindow, BadWindow, X_MapWindow},
        {"a value out of its range", ERefusal::kValueOutOfRange, BadValue, X_ChangeProperty},
        {"an atom that does not exist", ERefusal::kNoSuchAtom, BadAtom, X_DeleteProperty},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(std::exit(RefuseARequest(c.refusal)), ::testing::ExitedWithCode(0),
                    "The window system refused a request \\(error " + std::to_string(c.error) + ", request " +
                        std::to_string(c.request) + "\\): the game quits\\.\n");
    }
}
