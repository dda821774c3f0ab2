// ChunkedImage (large pictures in chunks) and TextOverlay (text blocks over a page).
#include "wgui_chunkedimage.h"

#include <cstdint>

#include "foundation/color.h"
#include "foundation/debug.h"
#include "foundation/rect.h"
#include "text/textgraphic.h"
#include "wgui_font.h"
#include "wgui_host.h"
#include "wgui_imagemap.h"
#include "wgui_paths.h"
#include "wgui_window.h"
#include "wgui_xmldocument.h"

namespace WGUI
{

namespace
{
// Overlay text is laid out in its block's rectangle; sizes from the file are kept within this
// so that a corrupt rectangle cannot ask the layout for an absurd box.
const int64_t kMaxBlockSide = 1 << 16;

// Block corners are page pixels; anything beyond this is corrupt data, kept within reach so
// that the drawing arithmetic stays in range.
const int kMaxCoord = 1 << 24;
// Limits a corner to ±2^24 (16777216): 20000000 becomes 16777216 and -20000000 becomes -16777216,
// so the differences and sums taken later stay within int.
int clampCoord(int v)
{
    return v > kMaxCoord ? kMaxCoord : (v < -kMaxCoord ? -kMaxCoord : v);
}

// Positions from files added to screen positions, kept within int.
int addClamped(int a, int b)
{
    // The sum is taken in 64 bits so that it cannot wrap. INT32_MAX plus 5 gives INT32_MAX rather
    // than a negative position.
    const int64_t v = int64_t(a) + b;
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v));
}
}  // namespace

// The file is read from the graphics folder. When the document did not load, read returns at once
// and the image holds no maps, so it draws nothing.
ChunkedImage::ChunkedImage(str filename)
{
    XmlDocument doc(Pathnames::instance()->getGraphics() + filename, false);
    read(doc);
}

// A new image is always returned, and the caller owns it. Text that fails to parse gives an image
// with no maps.
ChunkedImage* ChunkedImage::fromText(const char* text, size_t length)
{
    ChunkedImage* image = new ChunkedImage();
    XmlDocument doc(false);
    if (doc.parseText(text, length))
        image->read(doc);
    return image;
}

// The image owns every map that read made.
ChunkedImage::~ChunkedImage()
{
    for (ImageMap* m : maps)
        delete m;
}

// Fills maps and points in step: points[m] holds the destinations of maps[m], and its entry c is
// drawn with cell c of that map. Every skip below therefore drops a cell and its point together.
void ChunkedImage::read(XmlDocument& doc)
{
    if (!doc.isLoadOkay())
        return;
    XmlElement root = doc.getRoot();
    if (!root.isValid())
        return;
    root.queryIntAttribute("width", width);
    root.queryIntAttribute("height", height);
    for (XmlElement file = root.iterateChildren("file"); file.isValid(); file = root.iterateChildren("file"))
    {
        str name;
        // A non-zero answer means the attribute is missing. The file is then skipped before any
        // map is made for it.
        if (file.queryStringAttribute("name", name) != 0)
        {
            WriteDbg("chunked image: a file without a name is skipped\n");
            continue;
        }
        ImageMap* map = new ImageMap(name);
        ImageMapDstPoints dst;
        // Restarts this element's child walk, so that the chunk loop begins at its first chunk.
        file.resetIterateChildren();
        for (XmlElement chunk = file.iterateChildren("chunk"); chunk.isValid();
             chunk = file.iterateChildren("chunk"))
        {
            int sx1, sy1, sx2, sy2;
            ImageMapDstPoint p;
            // All six attributes are required. A chunk lacking any of them adds neither a cell nor
            // a point, so the cell count and the point count stay equal.
            if (chunk.queryIntAttribute("srcX1", sx1) != 0 || chunk.queryIntAttribute("srcY1", sy1) != 0 ||
                chunk.queryIntAttribute("srcX2", sx2) != 0 || chunk.queryIntAttribute("srcY2", sy2) != 0 ||
                chunk.queryIntAttribute("dstX", p.x) != 0 || chunk.queryIntAttribute("dstY", p.y) != 0)
            {
                WriteDbg("chunked image: %s: a chunk lacking an attribute is skipped\n", name.c_str());
                continue;
            }
            map->addCell(sx1, sy1, sx2, sy2);
            dst.push_back(p);
        }
        // The map is marked as always needed before loadNeeded is asked to load what is needed.
        map->setAlwaysNeeded(true);
        map->loadNeeded();
        // A file with no valid chunk still gets a map and an empty point list; it draws nothing.
        maps.push_back(map);
        points.push_back(dst);
    }
}

// A negative index or one past the end gives nullptr.
ImageMap* ChunkedImage::getImageMap(int i) const
{
    return (i >= 0 && i < static_cast<int>(maps.size())) ? maps[static_cast<size_t>(i)] : nullptr;
}

const ImageMapDstPoints* ChunkedImage::getDstPoints(int i) const
{
    return (i >= 0 && i < static_cast<int>(points.size())) ? &points[static_cast<size_t>(i)] : nullptr;
}

// Each chunk goes to the origin plus its destination. With x=100 and a destination of (256, 0),
// the chunk lands at (356, y).
void ChunkedImage::blitAlphaRectFx(int x, int y, float alpha)
{
    for (size_t m = 0; m < maps.size(); ++m)
    {
        ImageMap* map = maps[m];
        const ImageMapDstPoints& dst = points[m];
        for (size_t c = 0; c < dst.size(); ++c)
        {
            map->setCell(static_cast<int>(c));
            map->blitAlphaRectFx(addClamped(x, dst[c].x), addClamped(y, dst[c].y), 0.0f, 1.0f, alpha, false,
                                 false);
        }
    }
}

// ---------------------------------------------------------------------------------------------

TextOverlayBlock::TextOverlayBlock(str t, str font, int size, int ax1, int ay1, int ax2, int ay2, double ar,
                                   double ag, double ab, double aa, double aangle)
    : x1(clampCoord(ax1)), y1(clampCoord(ay1)), x2(clampCoord(ax2)), y2(clampCoord(ay2)), angle(aangle),
      r(ar), g(ag), b(ab), a(aa)
{
    // Takes the size in 64 bits. With x1=0 and x2=70000 the width is 70000, which exceeds 65536,
    // so it is logged and then limited to 65536.
    int64_t w = int64_t(x2) - x1, h = int64_t(y2) - y1;
    // A reversed rectangle (x2 < x1) is logged as well, and its side becomes 0.
    if (w < 0 || h < 0 || w > kMaxBlockSide || h > kMaxBlockSide)
        WriteDbg("text overlay: block rectangle %d,%d - %d,%d is limited\n", x1, y1, x2, y2);
    w = w < 0 ? 0 : (w > kMaxBlockSide ? kMaxBlockSide : w);
    h = h < 0 ? 0 : (h > kMaxBlockSide ? kMaxBlockSide : h);
    // The text is centred in a w by h box. A size of 0 or less becomes 1. The block may be null,
    // and draw then does nothing.
    text = TTextGraphic::Create(
        t, static_cast<unsigned>(w), static_cast<unsigned>(h),
        TTextGraphic::kCenter | TTextGraphic::kVerticalCenter, font.c_str(),
        static_cast<unsigned>(size > 0 ? size : 1),
        TColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)));
}

TextOverlayBlock::~TextOverlayBlock()
{
    TTextGraphic::Destroy(text);
}

// Turned by 360 - angle degrees about the centre of the block's rectangle.
void TextOverlayBlock::draw(int x, int y, double alpha)
{
    if (!text)
        return;
    // The call's alpha scales the block's own: a=0.5 drawn at alpha 0.5 gives 0.25.
    text->SetColor(TColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                          static_cast<float>(a * alpha)));
    // The pivot is half the rectangle, measured from its top-left. For x1=10 and x2=110, cx is 50;
    // a reversed rectangle gives 0.
    const int64_t cx = (int64_t(x2) - x1) / 2, cy = (int64_t(y2) - y1) / 2;
    text->SetRotation(static_cast<float>(360.0 - angle),
                      static_cast<unsigned>(cx < 0 ? 0 : (cx > kMaxBlockSide ? kMaxBlockSide : cx)),
                      static_cast<unsigned>(cy < 0 ? 0 : (cy > kMaxBlockSide ? kMaxBlockSide : cy)));
    // The block's top-left is the origin plus its corner. The far edges of the rectangle passed to
    // Draw lie 10000 past the origin.
    const int left = addClamped(x, x1), top = addClamped(y, y1);
    text->Draw(TRect(left, top, addClamped(x, 10000), addClamped(y, 10000)), 1.0f, 0, 1.0f, nullptr);
}

TextOverlay::TextOverlay(str filename)
{
    XmlDocument doc(Pathnames::instance()->getGraphics() + filename, false);
    read(doc);
}

// As in ChunkedImage::fromText, a new overlay always comes back, owned by the caller, and it is
// empty when parsing fails.
TextOverlay* TextOverlay::fromText(const char* text, size_t length)
{
    TextOverlay* overlay = new TextOverlay();
    XmlDocument doc(false);
    if (doc.parseText(text, length))
        overlay->read(doc);
    return overlay;
}

TextOverlay::~TextOverlay()
{
    for (TextOverlayBlock* b : blocks)
        delete b;
}

// Blocks draw in the order they were read, each after those before it.
void TextOverlay::draw(int x, int y, double alpha)
{
    for (TextOverlayBlock* b : blocks)
        b->draw(x, y, alpha);
}

TextOverlayBlock* TextOverlay::getBlock(int i) const
{
    return (i >= 0 && i < static_cast<int>(blocks.size())) ? blocks[static_cast<size_t>(i)] : nullptr;
}

void TextOverlay::read(XmlDocument& doc)
{
    if (!doc.isLoadOkay())
        return;
    XmlElement root = doc.getRoot();
    if (!root.isValid())
        return;
    // The font of the host's root window (the library's font when there is no tree).
    Font* font = nullptr;
    // This Window* named root hides the XML element only inside the if statement; the loop below
    // uses the element again.
    if (Window* root = host().getRoot())
        font = root->getFont();
    if (!font)
        font = Fonts::getFont(0);
    // With no font at all, the block gets an empty font name.
    const str fontName = font ? font->getFontName() : str();
    // A missing attribute keeps its default: angle 0, opaque black, and a 0,0,0,0 rectangle, which
    // lays out in a zero-size box.
    for (XmlElement el = root.iterateChildren("block"); el.isValid(); el = root.iterateChildren("block"))
    {
        str id;
        double angle = 0, r = 0, g = 0, b = 0, a = 1.0;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        el.queryStringAttribute("id", id);
        el.queryDoubleAttribute("angle", angle);
        el.queryIntAttribute("x1", x1);
        el.queryIntAttribute("y1", y1);
        el.queryIntAttribute("x2", x2);
        el.queryIntAttribute("y2", y2);
        el.queryDoubleAttribute("r", r);
        el.queryDoubleAttribute("g", g);
        el.queryDoubleAttribute("b", b);
        el.queryDoubleAttribute("a", a);
        // When there is no platform table, the id itself is the text.
        const str text = StringTable::instance()->getString(id);
        // Every block uses size 14, not the font's own height.
        blocks.push_back(new TextOverlayBlock(text, fontName, 14, x1, y1, x2, y2, r, g, b, a, angle));
    }
}

}  // namespace WGUI
