// The GUI library's singletons in their context, and the debug file's deletion step.
#include "wgui_context.h"

#include "foundation/str.h"
#include "wgui_animation.h"
#include "wgui_font.h"
#include "wgui_host.h"
#include "wgui_imagemap.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_paths.h"
#include "wgui_shapes.h"
#include "wgui_timer.h"

namespace WGUI
{

// The image-map and animation slots each get a loader that runs when the slot is made. Both
// loaders call Pathnames::instance(), so the paths must already exist.
Context::Context()
    : current(this, "GUI context"), pathnames("Pathnames"), strings("StringTable"), fonts("Fonts"),
      shapes("Shapes"), timer("Timer"), eggTimers("EggTimers"), input("Input"),
      imageMaps("ImageMaps",
                [](ImageMaps& maps)
                {
                    maps.readFile(Pathnames::instance()->getGraphics() + "imagemaps.xml");
                    maps.loadUnloadNeeded();
                }),
      animations("AnimationDefs", [](AnimationDefs& defs)
                 { defs.readFile(Pathnames::instance()->getGraphics() + "animationdefs.xml"); }),
      manager("WGUI::Manager")
{
}

Context::~Context()
{
    // The manager is deleted when the context goes; the other slots are left to deleteOwn.
    manager.Delete();
}

Host& host()
{
    // Reports a missing context, and then a context that has no host, before the host is
    // dereferenced.
    Context* c = gCurrentContext<Context>;
    if (!c)
        qfNoContext("WGUI::Host");
    if (!c->host)
        qfSingletonNotMade("WGUI::Host");
    return *c->host;
}

void Context::makeOwn()
{
    // The paths are made first because the image-map and animation loaders read the graphics
    // folder.
    pathnames.Make();
    strings.Make();
    fonts.Make();
    shapes.Make();
    timer.Make();
    eggTimers.Make();
    input.Make();
    imageMaps.Make();
    animations.Make();
}

// With afterTimer set, the timer is left for the caller. The paths go last, after between and the
// debug file.
void Context::deleteOwn(bool afterTimer, const std::function<void()>& between)
{
    if (!afterTimer)
        timer.Delete();
    fonts.Delete();
    imageMaps.Delete();
    animations.Delete();
    eggTimers.Delete();
    strings.Delete();
    shapes.Delete();
    input.Delete();
    if (between)
        between();
    DebugFile::deleteInstance();
    pathnames.Delete();
}

namespace
{
str* gDebugFile = nullptr;
}

void DebugFile::deleteInstance()
{
    qfNoteLifetime("delete", "DebugFile");
    // Deleting nullptr does nothing, and the pointer is reset, so a second call is harmless.
    delete gDebugFile;
    gDebugFile = nullptr;
}

}  // namespace WGUI
