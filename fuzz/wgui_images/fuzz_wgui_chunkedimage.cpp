// Any byte string read both as a chunked-image description and as a text-overlay description,
// then drawn (without pictures or a display, so nothing reaches a screen).
#include <cstddef>
#include <cstdint>

#include "testgui.h"
#include "wgui_chunkedimage.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"

// The GUI's context of the whole run; each input runs between a start-up and a shut-down of its
// singletons, as a run of the program would.
namespace
{
wguitest::TestGui gFuzzGui;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace WGUI;
    gFuzzGui.startUp();
    const char* text = reinterpret_cast<const char*>(data);
    ChunkedImage* image = ChunkedImage::fromText(text, size);
    image->blitAlphaRectFx(3, 4, 0.5f);
    for (int i = 0; i < image->getNumImageMaps(); ++i)
        image->getDstPoints(i);
    delete image;

    TextOverlay* overlay = TextOverlay::fromText(text, size);
    overlay->draw(10, 20, 0.75);
    delete overlay;
    gFuzzGui.shutDown();
    return 0;
}
