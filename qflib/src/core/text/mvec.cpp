// The "MVC4" vector fonts and the font cache.
#include "text/mvec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "app/corecontext.h"
#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/singletons.h"
#include "text/minivecdraw.h"

// Fractions of a line's height given to leading above and below the glyphs; with 0.15 and 0.05 the
// glyphs fill 0.8 of each line, which GetLinePercent returns.
const float gLSTop = 0.15f;
const float gLSBot = 0.05f;

namespace
{

// The header holds "MVC4" and a u16 glyph count at byte 4; each 18-byte record holds a u32 code,
// i16 fields at offsets 4 to 12 (min x, max x, top, bottom, advance) and a u32 shape offset at 14.
const size_t kHeaderSize = 12;
const size_t kRecordSize = 18;

unsigned ReadU16(const unsigned char* p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}
unsigned long ReadU32(const unsigned char* p)
{
    return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 |
           (unsigned long)p[3] << 24;
}
// Reinterprets the u16 as signed, so bytes FF FF read as -1.
int ReadI16(const unsigned char* p)
{
    return static_cast<int16_t>(ReadU16(p));
}

}  // namespace

// Takes ownership of data, freed with delete[] in the destructor; each failed check returns before
// the glyph table is read.
TMvecFont::TMvecFont(unsigned char* data, size_t size) : mData(data), mSize(data ? size : 0)
{
    if (!mData || mSize < kHeaderSize || memcmp(mData, "MVC4", 4) != 0)
        return;
    const unsigned n = ReadU16(mData + 4);
    // A table that runs past the image is no font at all.
    if (kHeaderSize + kRecordSize * size_t(n) > mSize)
        return;
    mCount = static_cast<int>(n);
    // At least one element, so the arrays exist even for an empty table.
    mCodes = new unsigned long[n ? n : 1];
    mScaleY = new float[n ? n : 1];
    for (unsigned i = 0; i < n; ++i)
    {
        // GetGlyphIndex searches these by halving, so the file must list codes in ascending order.
        mCodes[i] = ReadU32(mData + kHeaderSize + kRecordSize * i);
        mScaleY[i] = 1.0f;
    }

    // A font without "W" has ascent 0.
    const int w = GetGlyphIndex('W');
    // With y down, tops above the baseline are negative: a top of -1280 gives an ascent of 10
    // units.
    mAscent = w >= 0 ? -Field16(w, 8) / 128.0f : 0.0f;
    mDescent = 0;
    // Descent is the deepest bottom among ASCII glyphs other than the underscore.
    for (int i = 0; i < mCount; ++i)
        if (mCodes[i] < 128 && mCodes[i] != '_')
            mDescent = std::max(mDescent, Field16(i, 10) / 128.0f);

    // Worked through with ascent 10 and descent 2: s = 0.2, lead = 3, above = 12.25, below = 2.75.
    const float s = gLSTop + gLSBot;
    const float lead = (mAscent + mDescent) * s / (1 - s);
    const float above = mAscent + lead * gLSTop / s;
    const float below = lead * gLSBot / s + mDescent;
    // Without room above or below the baseline no glyph can be fitted: leave them unsqueezed.
    if (above <= 0 || below <= 0)
        return;
    for (int i = 0; i < mCount; ++i)
    {
        // A glyph whose top is -1920 (15 units) gets up = 15 / 12.25, about 1.22, so its mScaleY
        // is about 0.82 and it fits within the room above.
        const float up = (-Field16(i, 8) / 128.0f) / above;
        const float down = (Field16(i, 10) / 128.0f) / below;
        if (up > 1.0f || down > 1.0f)
            mScaleY[i] = 1.0f / std::max(up, down);
    }
}

TMvecFont::~TMvecFont()
{
    // Cached spans are keyed by program address, which a later font may reuse.
    if (mData)
        TQfMiniVecDraw::ForgetShapes();
    delete[] mData;
    delete[] mCodes;
    delete[] mScaleY;
}

int TMvecFont::Field16(int index, int offset) const
{
    return ReadI16(mData + kHeaderSize + kRecordSize * size_t(index) + offset);
}

int TMvecFont::GetGlyphIndex(unsigned long code) const
{
    // Returns -1 when the code is absent or the table is empty (high starts at -1).
    int low = 0, high = mCount - 1;
    while (low <= high)
    {
        const int mid = low + (high - low) / 2;
        if (mCodes[mid] == code)
            return mid;
        if (mCodes[mid] < code)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

const unsigned char* TMvecFont::GetGlyphData(int index) const
{
    if (index < 0 || index >= mCount)
        return nullptr;
    const unsigned long offset = ReadU32(mData + kHeaderSize + kRecordSize * size_t(index) + 14);
    // Only the start is checked against the image; the program itself may run on to the image's
    // end.
    if (offset >= mSize)
        return nullptr;
    return mData + offset;
}

size_t TMvecFont::GetGlyphDataSize(int index) const
{
    const unsigned char* p = GetGlyphData(index);
    // All bytes from the shape's start to the end of the image, which bounds how far its program
    // may be read.
    return p ? size_t(mData + mSize - p) : 0;
}

float TMvecFont::GetGlyphMinX(int index) const
{
    // An index out of range reads as 0 for every metric, and as 1 for the vertical scale.
    return index >= 0 && index < mCount ? Field16(index, 4) / 128.0f : 0.0f;
}
float TMvecFont::GetGlyphMaxX(int index) const
{
    return index >= 0 && index < mCount ? Field16(index, 6) / 128.0f : 0.0f;
}
float TMvecFont::GetGlyphTop(int index) const
{
    return index >= 0 && index < mCount ? Field16(index, 8) / 128.0f : 0.0f;
}
float TMvecFont::GetGlyphBottom(int index) const
{
    return index >= 0 && index < mCount ? Field16(index, 10) / 128.0f : 0.0f;
}
float TMvecFont::GetGlyphAdvance(int index) const
{
    return index >= 0 && index < mCount ? Field16(index, 12) / 128.0f : 0.0f;
}
float TMvecFont::GetGlyphScaleY(int index) const
{
    return index >= 0 && index < mCount ? mScaleY[index] : 1.0f;
}

float TMvecFont::GetLeading(bool top) const
{
    const float s = gLSTop + gLSBot;
    const float lead = (mAscent + mDescent) * s / (1 - s);
    // With ascent 10 and descent 2 this gives 2.25 above and 0.75 below.
    return top ? lead * gLSTop / s : lead * gLSBot / s;
}

float TMvecFont::GetLinePercent()
{
    return 1.0f - gLSTop - gLSBot;
}

// ---------------------------------------------------------------------------------------------

namespace
{

TMvecFont* BuiltInFont()
{
    // Copied into a new[] buffer because TMvecFont frees its data with delete[].
    unsigned char* copy = new unsigned char[kDefaultFontSize];
    memcpy(copy, kDefaultFont, kDefaultFontSize);
    return new TMvecFont(copy, kDefaultFontSize);
}

// Reads a whole file through the file layer; null when it cannot be opened or read.
TMvecFont* LoadFont(const str& name)
{
    TFile file;
    if (!file.Open(name, kFileRead))
        return nullptr;
    // A nonzero result from seeking to the end is treated as failure.
    if (file.Seek(0, kSeekEnd) != 0)
        return nullptr;
    const long size = file.Tell();
    file.Seek(0, kSeekStart);
    if (size < 0)
        return nullptr;
    // One byte for an empty file, so the allocation is never of size zero.
    unsigned char* image = new (std::nothrow) unsigned char[size > 0 ? size_t(size) : 1];
    if (!image)
        return nullptr;
    // got can be smaller than size; the font is built on the bytes actually read, and the checks
    // below report any truncation.
    const unsigned long got = file.Read(image, static_cast<unsigned long>(size));
    file.Close();
    TMvecFont* font = new TMvecFont(image, got);
    // A font cut short: its glyph table, or the shapes it points at, run past the file's end.
    if (got >= 6 && memcmp(image, "MVC4", 4) == 0)
    {
        int lost = 0;
        for (int i = 0; i < font->GetGlyphCount(); ++i)
            lost += font->GetGlyphData(i) ? 0 : 1;
        // A zero count with a nonzero count in the header means the constructor rejected a table
        // that ran past the end.
        if (font->GetGlyphCount() == 0 && (image[4] | image[5]) != 0)
            WriteDbg("The font %s is damaged: its glyph table runs past the end of the file", name.c_str());
        else if (lost > 0)
            WriteDbg("The font %s is damaged: %d of its glyphs lie past the end of the file", name.c_str(),
                     lost);
    }
    // A damaged font is still returned and cached; its unreadable glyphs yield null data.
    return font;
}

}  // namespace

TFontData::TFontData()
{
}

TFontData::~TFontData()
{
    // The cache owns its fonts; a pointer returned by GetMvec stays valid until the cache is
    // destroyed.
    for (auto& entry : mFonts)
        delete entry.second;
}

TMvecFont* TFontData::GetMvec(str name)
{
    // Names are cached along with whatever font they fell back to, so each unknown name gets its
    // own copy of the fallback.
    auto it = mFonts.find(name);
    if (it != mFonts.end())
        return it->second;
    TMvecFont* font = nullptr;
    // "__DEFAULT" skips the file system and uses the built-in font.
    if (name == str("__DEFAULT"))
        font = BuiltInFont();
    else
    {
        font = LoadFont(name);
        if (!font)
            font = LoadFont("fonts/default.mvec");
        if (!font)
            font = BuiltInFont();
    }
    mFonts[name] = font;
    return font;
}

TFontData* TFontData::GetInstance()
{
    return qfHeldSlot(&TCoreContext::fonts, "TFontData").Get();
}

void TFontData::CreateInstance()
{
    qfMakeHeld(&TCoreContext::fonts, "TFontData", [] { return new TFontData(); });
}
