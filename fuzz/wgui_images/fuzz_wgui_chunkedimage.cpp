// Any byte string read both as a chunked-image description and as a text-overlay description,
// then drawn, without pictures, on a recording renderer (nothing reaches a screen).
#include <cstddef>
#include <cstdint>

#include "recordingcore.h"
#include "testgui.h"
#include "wgui_chunkedimage.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"

// The singletons of the whole run: the framework core as the start-up makes it (a recording
// renderer, then the text layer), made with the run, and the GUI's context; each input runs
// between a start-up and a shut-down of the GUI's singletons, as a run of the program would.
namespace
{
qftest::TRecordingCore gFuzzCore(640, 480);
wguitest::TestGui gFuzzGui;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace WGUI;
    gFuzzGui.startUp();
    const char* text = reinterpret_cast<const char*>(data);
    {
        qftest::TRecordingCore::TFrame frame(gFuzzCore);
        ChunkedImage* image = ChunkedImage::fromText(text, size);
        image->blitAlphaRectFx(3, 4, 0.5f);
        for (int i = 0; i < image->getNumImageMaps(); ++i)
            image->getDstPoints(i);
        delete image;

        TextOverlay* overlay = TextOverlay::fromText(text, size);
        overlay->draw(10, 20, 0.75);
        delete overlay;
    }
    gFuzzGui.shutDown();
    return 0;
}
