// Any byte string as an "animationdefs.xml" (after a fixed image-map declaration that the
// definitions can name): every definition's frame times and needs are computed and it is played
// for a few hundred frames of the frame clock.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recordingcore.h"
#include "testgui.h"
#include "wgui_animation.h"
#include "wgui_imagemap.h"
#include "wgui_timer.h"

// The singletons of the whole run: the framework core as the start-up makes it (a recording
// renderer, then the text layer), made with the run, and the GUI's context; each input runs
// between a start-up and a shut-down of the GUI's singletons, as a run of the program would.
namespace
{
qftest::TRecordingCore gFuzzCore(640, 480);
wguitest::TestGui gFuzzGui;
}  // namespace

namespace
{
const char kMaps[] = "<imagemaps><imagemap name=\"a\" filename=\"a\" width=\"64\" height=\"32\">"
                     "<cellgrid width=\"16\" height=\"16\"/></imagemap>"
                     "<imagemap name=\"b\" filename=\"b\" width=\"0\" height=\"0\"><cell x1=\"0\" y1=\"0\" "
                     "x2=\"0\" y2=\"0\"/></imagemap></imagemaps>";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace WGUI;
    gFuzzGui.startUp();
    ImageMaps::instance()->readText(kMaps, std::strlen(kMaps));
    AnimationDefs* defs = AnimationDefs::instance();
    defs->readText(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : defs->getDefs())
    {
        AnimationDef* def = entry.second;
        if (!def)
            continue;
        for (int i = -1; i <= def->getNumFrames() && i < 64; ++i)
        {
            def->getRealFrameTime(i);
            def->getImageMap(i);
        }
        def->setNeededImages(32);
        def->setNeededImages(0);
        Animation a(nullptr, def);
        for (int step = 0; step < 200; ++step)
        {
            Timer::instance()->update();
            a.update();
            a.getImageMap();
            a.getCellNum();
        }
    }
    AnimationDefs::get("walk");
    gFuzzGui.shutDown();
    return 0;
}
