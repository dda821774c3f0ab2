// The one place that talks to Xlib and GLX (their macros clash with names of ours, so they stay
// apart).
#include <SDL.h>
#include <SDL_syswm.h>

#include "sdlbackend.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>

namespace
{
// The X display and window behind an SDL window; false for a window of another video driver.
bool X11InfoOf(SDL_Window* window, SDL_SysWMinfo* info)
{
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}
}  // namespace
#endif

#if defined(SDL_VIDEO_DRIVER_X11)
namespace
{
XIOErrorHandler gPreviousIOErrorHandler = nullptr;
XErrorHandler gPreviousErrorHandler = nullptr;
bool gHandlersInstalled = false;

// A request the server refused that nobody was waiting for (SDL and the GL driver catch the
// ones they expect with handlers of their own): the window destroyed by another program, for
// one. Xlib's own handler would end the program from here; the game quits in order instead.
// Only numbers are read: no Xlib call may be made from here.
int OnRefusedRequest(Display*, XErrorEvent* error)
{
    ReportWindowSystemError(error ? error->error_code : 0, error ? error->request_code : 0);
    return 0;
}

// Xlib calls this when a connection breaks, from inside the call that found it broken, and
// ends the program when it returns; DisplayLost never returns. DisplayString only reads the
// display's record.
int OnConnectionLost(Display* display)
{
    SdlBackend::DisplayLost(display ? DisplayString(display) : nullptr);
}
}  // namespace
#endif

void InstallWindowSystemHandlers()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (gHandlersInstalled)
        return;
    // Each handler serves every connection of the process, SDL's included (SDL loads the same
    // Xlib).
    gPreviousIOErrorHandler = XSetIOErrorHandler(&OnConnectionLost);
    gPreviousErrorHandler = XSetErrorHandler(&OnRefusedRequest);
    gHandlersInstalled = true;
#endif
}

void RemoveWindowSystemHandlers()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!gHandlersInstalled)
        return;
    // The handler of refused requests only while it is still ours: SDL puts back the one it
    // found when its video stops.
    const XErrorHandler current = XSetErrorHandler(gPreviousErrorHandler);
    if (current != &OnRefusedRequest)
        XSetErrorHandler(current);
    XSetIOErrorHandler(gPreviousIOErrorHandler);
    gPreviousErrorHandler = nullptr;
    gPreviousIOErrorHandler = nullptr;
    gHandlersInstalled = false;
#endif
}

bool QueryX11WindowSize(SDL_Window* window, int* width, int* height)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, &info))
        return false;
    XWindowAttributes attributes;
    XSync(info.info.x11.display, False);
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

int QueryX11WindowManager(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11InfoOf(window, &info))
        return -1;
    Display* display = info.info.x11.display;
    // A window manager that follows the desktop conventions (and only such a one carries out a
    // full-screen request) announces itself with this property on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return 0;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes))
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, attributes.root, check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    if (status != Success)
        return -1;
    return type != None && count > 0 ? 1 : 0;
#else
    (void)window;
    return -1;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>

namespace
{
// Whether a space-separated extension list names the extension.
bool HasExtension(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}
}  // namespace
#endif

TSwapReport QueryGlxSwapReport()
{
    TSwapReport report;
#if defined(SDL_VIDEO_DRIVER_X11)
    // Only a current GLX context has anything to say (SDL may have made an EGL one).
    GLXContext context = glXGetCurrentContext();
    Display* display = glXGetCurrentDisplay();
    if (!context || !display || !glXGetCurrentDrawable())
        return report;
    int screen = 0, id = 0;
    if (glXQueryContext(display, context, GLX_SCREEN, &screen) != Success)
        return report;
    const char* extensions = glXQueryExtensionsString(display, screen);
    report.reportsAge = HasExtension(extensions, "GLX_EXT_buffer_age");
    if (!HasExtension(extensions, "GLX_OML_swap_method") ||
        glXQueryContext(display, context, GLX_FBCONFIG_ID, &id) != Success)
        return report;
    // With GLX_FBCONFIG_ID named, every other attribute is ignored: the context's own config.
    const int wanted[] = {GLX_FBCONFIG_ID, id, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, wanted, &count);
    int method = 0;
    if (configs && count > 0 &&
        glXGetFBConfigAttrib(display, configs[0], GLX_SWAP_METHOD_OML, &method) == Success)
    {
        // Copy: the back buffer stays as it was. Exchange: it becomes the frame shown before.
        // Undefined says nothing.
        if (method == GLX_SWAP_COPY_OML)
            report.kept = TSwapReport::kKept;
        else if (method == GLX_SWAP_EXCHANGE_OML)
            report.kept = TSwapReport::kNotKept;
    }
    if (configs)
        XFree(configs);
#endif
    return report;
}

unsigned QueryGlxBackBufferAge()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable)
        return 0;
    unsigned age = 0;
    glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
    return age;
#else
    return 0;
#endif
}
