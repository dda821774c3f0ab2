// The library's fonts and its access to the string table. A Font measures one line at a time
// with its styled-text block and draws lines from blocks of the same file and size kept per line
// (text may carry markup); Fonts holds the single font of the game, "arial.mvec" from the fonts
// folder at 17 pixels.
#pragma once

#include <functional>
#include <vector>

#include "foundation/color.h"
#include "foundation/singletons.h"
#include "foundation/str.h"

class TTextGraphic;

namespace WGUI
{

class Font
{
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Makes the text block for that font file (the file name is kept as given).
    void loadZestkitFont(str filename);
    void setHeightPix(int h);
    int getHeightPix() const { return heightPix; }
    str getFontName() const { return fontName; }
    void setColour(double r, double g, double b, double a);
    // Kept rounded to whole pixels and returned; drawing does not use it.
    void setKerning(float k);
    float getKerning() const { return static_cast<float>(kerning); }

    // The width of a line of markup.
    int getStringWidth(str s);
    // The height of the markup laid out in lines no wider than width.
    int getWrappedHeight(str s, int width);

    // Plain text (PlainTextMarkup): text drawn as the characters it holds, never as markup.
    // Its width; the length in bytes of its longest prefix of whole characters that is no wider
    // than room (the same prefix as dropping the last character until the rest fits, found in
    // one layout; 0 when not even the empty text fits); and the width of every prefix of whole
    // characters, shortest first, from one layout (visit gets the prefix's length in bytes and
    // its width; returning false ends the walk).
    int getPlainStringWidth(const str& s);
    unsigned longestPlainPrefixWithin(const str& s, int room);
    void forEachPlainPrefixWidth(const str& s, const std::function<bool(unsigned, int)>& visit);
    void drawPlainStringFromLeft(const str& s, int x, int y);

    // Text in a box, the one rule every widget follows: a line that fits the room between x1
    // and x2 is drawn at its size; a wider one is drawn smaller, just as wide as the room, and
    // never cut. The line keeps its vertical middle. align: kFromLeft (from x1), kFromRight (up
    // to x2) or kCentred. A room of 0 or less sets no limit.
    enum
    {
        kFromLeft = 0,
        kFromRight = 1,
        kCentred = 4
    };
    void drawStringInBox(str s, int x1, int x2, int y, int align);
    // The scale drawStringInBox uses for a line textWidth wide in a room that wide (1 when it
    // fits), and the width it then takes.
    static double fitScale(int textWidth, int room);
    static int fittedWidth(int textWidth, int room);

    void drawStringFromLeft(str s, int x, int y);
    void drawStringCentered(str s, int x1, int x2, int y);
    void drawStringFromRight(str s, int x, int y);

    TTextGraphic* getTextGraphic() const { return text; }

    // Lines are drawn from text blocks kept per line and colour (the last kBlocksKept drawn),
    // so that labels and buttons sharing the font do not lay their lines out again at every
    // frame, and each block can send its last drawing again. On by default; off draws every
    // line through the one block (for tests that compare the two).
    static void setBlockReuse(bool on);

private:
    // The widths of the prefixes of whole characters of plain text, from one layout that ends
    // once no longer prefix can be within limit.
    void walkPlainPrefixes(const str& s, int limit, const std::function<bool(unsigned, int)>& visit);
    // The markup of plain text, from the last ones made (a box draws the same text every frame).
    str plainMarkup(const str& s);
    // The block that draws s in the current colour and size.
    TTextGraphic* blockFor(str s);
    void dropBlocks();

    TTextGraphic* text = nullptr;
    TColor colour{1, 1, 1, 1};  // what setColour gave, as the block holds it
    static constexpr size_t kBlocksKept = 32;
    std::vector<TTextGraphic*> blocks;
    size_t nextBlock = 0;
    int heightPix = 10;
    str fontName;
    int kerning = 0;
    // The last few values found for their texts, the oldest replaced first.
    template <class Value, size_t kKept>
    class Recent
    {
    public:
        const Value* find(const str& key) const
        {
            for (const Entry& e : entries)
                if (e.key == key)
                    return &e.value;
            return nullptr;
        }
        void keep(const str& key, const Value& value)
        {
            if (entries.size() < kKept)
            {
                entries.push_back(Entry{key, value});
                return;
            }
            next %= kKept;
            entries[next++] = Entry{key, value};
        }
        void clear()
        {
            entries.clear();
            next = 0;
        }

    private:
        struct Entry
        {
            str key;
            Value value;
        };
        std::vector<Entry> entries;
        size_t next = 0;
    };
    // The widths of the last lines measured at the current file and size (labels measure their
    // text every frame); emptied when either changes.
    Recent<int, 32> measured;
    // The markup of the last plain texts.
    Recent<str, 8> plain;
};

class Fonts
{
public:
    QF_HELD_SINGLETON(Fonts);
    // The font of that index; the library holds one font, and any other index gives it.
    static Font* getFont(int index);

private:
    Fonts();
    ~Fonts();
    std::vector<Font*> fonts;
};

class StringTable
{
public:
    QF_HELD_SINGLETON(StringTable);
    // The text of key in the platform's string table with up to five arguments; the key itself
    // when there is no platform (tools and tests).
    str getString(str key, str a1 = str(), str a2 = str(), str a3 = str(), str a4 = str(), str a5 = str());

private:
    StringTable() = default;
};

}  // namespace WGUI
