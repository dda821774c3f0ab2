// The library's fonts and its string-table access.
#include "wgui_font.h"

#include <climits>

#include "app/platform.h"
#include "foundation/color.h"
#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/rect.h"
#include "foundation/singletons.h"
#include "foundation/stringtable.h"
#include "text/mvec.h"
#include "text/plaintext.h"
#include "text/textgraphic.h"
#include "wgui_context.h"
#include "wgui_numbers.h"
#include "wgui_paths.h"

namespace WGUI
{

namespace
{
// Lines are laid out in a box far larger than any screen so that nothing wraps.
const int kFreeBox = 10000;

bool gBlockReuse = true;
}  // namespace

Font::Font() = default;

Font::~Font()
{
    dropBlocks();
    TTextGraphic::Destroy(text);
}

void Font::setBlockReuse(bool on)
{
    gBlockReuse = on;
}

void Font::dropBlocks()
{
    for (TTextGraphic* b : blocks)
        TTextGraphic::Destroy(b);
    blocks.clear();
    nextBlock = 0;
}

void Font::loadZestkitFont(str filename)
{
    measured.clear();
    dropBlocks();
    fontName = filename;
    TTextGraphic::Destroy(text);
    colour = TColor(1, 1, 1, 1);
    text = TTextGraphic::Create(str(""), kFreeBox, kFreeBox, 0, filename.c_str(),
                                static_cast<unsigned>(heightPix > 0 ? heightPix : 1), colour);
    // A font file that is there but holds no glyph (emptied, or not a font) draws no text at all.
    if (text && !filename.empty() && TFile::Exists(filename) &&
        TFontData::GetInstance()->GetMvec(filename)->GetGlyphCount() == 0)
        WriteDbg("The font %s holds no glyphs: it is damaged or not a font", filename.c_str());
}

void Font::setHeightPix(int h)
{
    measured.clear();
    heightPix = h;
    if (text && h > 0)
        text->SetSize(static_cast<unsigned>(h));
}

void Font::setColour(double r, double g, double b, double a)
{
    if (!text)
        return;
    colour =
        TColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
    text->SetColor(colour);
}

TTextGraphic* Font::blockFor(str s)
{
    if (!gBlockReuse)
    {
        text->SetText(s);
        return text;
    }
    // A block is laid out from its text, font, size, colour and box alone (made as the main
    // block is, differing only in what it last held), so one that holds the same draws the same.
    const unsigned size = text->GetSize();
    for (TTextGraphic* b : blocks)
        if (b->GetSize() == size && b->GetText() == s && b->GetColor() == colour)
            return b;
    TTextGraphic* b = nullptr;
    if (blocks.size() < kBlocksKept)
    {
        b = TTextGraphic::Create(s, kFreeBox, kFreeBox, 0, fontName.c_str(), size, colour);
        // Made under another text configuration than the main block: not the same drawing.
        if (b->GetSpriteRender() != text->GetSpriteRender())
        {
            TTextGraphic::Destroy(b);
            text->SetText(s);
            return text;
        }
        blocks.push_back(b);
        return b;
    }
    nextBlock %= kBlocksKept;
    b = blocks[nextBlock++];
    b->SetSize(size);
    b->SetColor(colour);
    b->SetText(s);
    return b;
}

void Font::setKerning(float k)
{
    // Whole pixels.
    kerning = roundToInt(k);
}

int Font::getStringWidth(str s)
{
    if (!text)
        return 0;
    if (const int* known = measured.find(s))
        return *known;
    text->SetText(s);
    TRect bounds;
    text->GetTextBounds(&bounds, 1.0f);
    const int width = bounds.right - bounds.left;
    measured.keep(s, width);
    return width;
}

int Font::getWrappedHeight(str s, int width)
{
    if (!text)
        return 0;
    text->SetTextRect(static_cast<unsigned>(width > 0 ? width : 0), kFreeBox);
    text->SetText(s);
    TRect bounds;
    text->GetTextBounds(&bounds, 1.0f);
    text->SetTextRect(kFreeBox, kFreeBox);
    return bounds.Height();
}

str Font::plainMarkup(const str& s)
{
    if (const str* known = plain.find(s))
        return *known;
    const str markup = PlainTextMarkup(s);
    plain.keep(s, markup);
    return markup;
}

int Font::getPlainStringWidth(const str& s)
{
    return getStringWidth(plainMarkup(s));
}

void Font::forEachPlainPrefixWidth(const str& s, const std::function<bool(unsigned, int)>& visit)
{
    walkPlainPrefixes(s, INT_MAX, visit);
}

unsigned Font::longestPlainPrefixWithin(const str& s, int room)
{
    // Only a start of a long text can fit (a name read from a file may be megabytes long): the
    // walk goes over ever longer starts of whole characters, each four times the one before,
    // until it ends inside one (every longer prefix is wider than the room) or takes the whole.
    const char* p = s.c_str();
    const unsigned n = s.length();
    unsigned end = 0;
    for (unsigned want = 256;; want = want > n / 4 ? n : want * 4)
    {
        while (end < n && end < want)
            end += PlainCharLength(p, end, n);
        unsigned longest = 0, reached = 0;
        bool any = false;
        walkPlainPrefixes(end == n ? s : s.substr(0, static_cast<int>(end)), room,
                          [&](unsigned length, int width)
                          {
                              reached = length;
                              if (width <= room)
                              {
                                  longest = length;
                                  any = true;
                              }
                              return true;
                          });
        if (end == n || reached < end)
            return any ? longest : 0;
    }
}

void Font::walkPlainPrefixes(const str& s, int limit, const std::function<bool(unsigned, int)>& visit)
{
    std::vector<TPlainCharEnd> ends;
    const str markup = PlainTextMarkup(s, TPlainControls::kBlanks, &ends);
    // Without a block every text measures 0.
    if (!text)
    {
        if (!visit(0, 0))
            return;
        for (const TPlainCharEnd& e : ends)
            if (!visit(e.text, 0))
                return;
        return;
    }
    // The markup's prefixes that end a character are the text's prefixes of whole characters.
    size_t next = 0;
    text->ForEachPrefixWidth(markup, limit,
                             [&](unsigned length, int width)
                             {
                                 if (length == 0)
                                     return visit(0, width);
                                 if (next < ends.size() && ends[next].markup == length)
                                     return visit(ends[next++].text, width);
                                 return true;
                             });
}

void Font::drawPlainStringFromLeft(const str& s, int x, int y)
{
    drawStringFromLeft(plainMarkup(s), x, y);
}

double Font::fitScale(int textWidth, int room)
{
    if (room <= 0 || textWidth <= room)
        return 1.0;
    return static_cast<double>(room) / textWidth;
}

int Font::fittedWidth(int textWidth, int room)
{
    return (room > 0 && textWidth > room) ? room : textWidth;
}

void Font::drawStringInBox(str s, int x1, int x2, int y, int align)
{
    if (!text || s.empty())
        return;
    const int width = getStringWidth(s);
    const int room = x2 - x1;
    const double scale = fitScale(width, room);
    const double drawn = width * scale;
    double x = x1;
    if (align == kFromRight)
        x = x2 - drawn;
    else if (align == kCentred)
        x = (x1 + x2) / 2.0 - drawn / 2.0;
    // Shrunk about the line's vertical middle.
    const double top = y + heightPix * (1.0 - scale) / 2.0;
    blockFor(s)->Draw(TVec2(static_cast<float>(x), static_cast<float>(top)), kFreeBox,
                      static_cast<float>(scale), 0, 1.0f, nullptr);
}

void Font::drawStringFromLeft(str s, int x, int y)
{
    if (!text)
        return;
    blockFor(s)->Draw(TRect(x, y, x + kFreeBox, y + kFreeBox), 1.0f, 0, 1.0f, nullptr);
}

void Font::drawStringCentered(str s, int x1, int x2, int y)
{
    drawStringFromLeft(s, (x1 + x2) / 2 - getStringWidth(s) / 2, y);
}

void Font::drawStringFromRight(str s, int x, int y)
{
    drawStringFromLeft(s, x - getStringWidth(s), y);
}

// ---------------------------------------------------------------------------------------------

Fonts::Fonts()
{
    Font* font = new Font();
    font->setHeightPix(17);
    font->loadZestkitFont(Pathnames::instance()->getFonts() + "arial.mvec");
    font->setColour(0, 0, 0, 1);
    fonts.push_back(font);
}

Fonts::~Fonts()
{
    for (Font* f : fonts)
        delete f;
}

QF_HELD_SINGLETON_FORWARDS(Fonts, Context, fonts)

Font* Fonts::getFont(int index)
{
    Fonts* self = instance();
    if (index < 0 || index >= static_cast<int>(self->fonts.size()))
        index = 0;
    return self->fonts[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------------------------

QF_HELD_SINGLETON_FORWARDS(StringTable, Context, strings)

str StringTable::getString(str key, str a1, str a2, str a3, str a4, str a5)
{
    TPlatform* platform = TPlatform::GetInstance();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    if (!table)
        return key;
    return table->GetString(key, a1, a2, a3, a4, a5);
}

}  // namespace WGUI
