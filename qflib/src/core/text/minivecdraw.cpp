// TQfMiniVecDraw: the vector-shape rasteriser.
#include "text/minivecdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/corecontext.h"
#include "foundation/singletons.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace
{

// Bumped whenever shape programs are freed; each rasteriser drops its cache on a mismatch.
unsigned gShapeGeneration = 1;
// Set by SetInvalidateScreenHook and called at the end of every Stop; while it is null, Stop calls
// nothing.
void (*gInvalidateScreen)() = nullptr;

// Quarter rows beyond this distance from the shape's origin are dropped, as columns beyond the
// coverage rows are clamped: a shape reaches at most 1600 pixels up or down. Huge coordinates,
// scales or outline widths therefore cost a bounded scan.
const int kRowLimit = 4 * 1600;
// Above this many cached spans (8 bytes each) the whole cache is dropped; output is unchanged.
const size_t kMaxCachedSpans = size_t(1) << 21;
// Like the span limit, going over this entry count makes Draw drop the whole cache before it
// records a new shape.
const size_t kMaxCachedShapes = size_t(1) << 17;
// AddCoverage adds this to a quarter-pixel position, so pixel -1600 lands on coverage column 0;
// HLineBatchFlush subtracts 1600 from each column to undo it. Example: quarter position 0 becomes
// 6400, column 1600, and is emitted as pixel 0.
const int kFirstColumnQ = 4 * 1600;  // quarter-pixel bias of column 0

// Little-endian signed 16-bit value from two program bytes; for example, the bytes 0xFF 0xFF read
// as -1.
int ReadI16(const unsigned char* p)
{
    return static_cast<int16_t>(uint16_t(p[0] | p[1] << 8));
}

// Rounds to whole quarter pixels, halves away from zero, within a safe integer range.
int RoundQ(float x)
{
    // The negated test also catches NaN, which goes to the low bound; clamping both ends keeps
    // lround within int.
    if (!(x > -1.0e6f))
        return -1000000;
    if (x > 1.0e6f)
        return 1000000;
    return static_cast<int>(std::lround(x));
}

// Turns a quarter row into its pixel row; for example, quarter row -5 gives -2 and 7 gives 1,
// where plain division would give -1 for the first.
int FloorDiv4(int v)
{
    return v >> 2;
}  // arithmetic shift: floor for negatives too

}  // namespace

// A cached span list is reused only when every field matches: shape pointer, quarter phase,
// italic, scales, both outline widths and rotation. Origin and colours are not part of the key, so
// cached spans are placed anew and coloured from the ramps in use at emit time.
bool TQfMiniVecDraw::TKey::operator==(const TKey& o) const
{
    return shape == o.shape && phaseX == o.phaseX && phaseY == o.phaseY && italic == o.italic &&
           scaleX == o.scaleX && scaleY == o.scaleY && outline0 == o.outline0 && outline1 == o.outline1 &&
           cosine == o.cosine && sine == o.sine;
}

TQfMiniVecDraw::TQfMiniVecDraw()
{
    // The touched range is set empty (min past the end, max -1), which HLineBatchFlush reads as
    // nothing to flush in that plane.
    memset(mCoverage, 0, sizeof mCoverage);
    for (int p = 0; p < 4; ++p)
    {
        mTouchedMin[p] = kColumns;
        mTouchedMax[p] = -1;
    }
    // -1 marks an empty bucket chain in the span cache.
    std::fill(std::begin(mBuckets), std::end(mBuckets), -1);
    // Taking the current generation means the first Draw does not clear an already empty cache.
    mGeneration = gShapeGeneration;
    // Slots 255 and 254 (planes 0 and 1, the outlines) start black; slots 2 and 1 start white.
    SetColor(255, TColor(0, 0, 0, 1), 1.0f);
    SetColor(254, TColor(0, 0, 0, 1), 1.0f);
    SetColor(2, TColor(1, 1, 1, 1), 1.0f);
    SetColor(1, TColor(1, 1, 1, 1), 1.0f);
}

TQfMiniVecDraw::~TQfMiniVecDraw()
{
    // Releases a texture lock left by Start without a Stop; spans still in the batch are not
    // flushed here.
    if (mTarget)
        mTarget->Unlock();
}

TQfMiniVecDraw* TQfMiniVecDraw::GetInstance()
{
    return qfHeldSlot(&TCoreContext::rasteriser, "TQfMiniVecDraw").Get();
}

void TQfMiniVecDraw::CreateInstance()
{
    qfMakeHeld(&TCoreContext::rasteriser, "TQfMiniVecDraw",
               []
               {
                   TQfMiniVecDraw* made = new TQfMiniVecDraw();
                   // Calibrate runs before the instance is handed out, so mOffset is set before
                   // any line is sent.
                   made->Calibrate();
                   return made;
               });
}

void TQfMiniVecDraw::DeleteInstance()
{
    qfDeleteHeld(&TCoreContext::rasteriser, "TQfMiniVecDraw");
}

void TQfMiniVecDraw::SetInvalidateScreenHook(void (*hook)())
{
    gInvalidateScreen = hook;
}

void TQfMiniVecDraw::ForgetShapes()
{
    // Only the counter moves; each rasteriser compares it at its next Draw or DrawBar and clears
    // its cache then, so an entry keyed by a freed shape's address cannot match a new program at
    // that address.
    ++gShapeGeneration;
}

unsigned TQfMiniVecDraw::ShapeGeneration()
{
    return gShapeGeneration;
}

void TQfMiniVecDraw::SendCaptured(const TScreenCapture& capture)
{
    TRenderer* renderer = TRenderer::GetInstance();
    // A captured screen run had cleared the texture in Start, so replay does the same first.
    if (capture.screenRun)
        renderer->SetTexture(nullptr);
    size_t first = 0;
    unsigned long long id = capture.firstId;
    // Each count is one batch as Flush sent it, replayed in the same order from the stored spans.
    for (unsigned count : capture.calls)
    {
        // A batch holds at most kBatch spans, as the flush that sent it did.
        SendLines(capture.spans.data() + first, int(count), capture.offset, id);
        // A nonzero first id gives each replayed batch its own kept id, one apart; zero leaves
        // every batch unkept.
        if (id != 0)
            ++id;
        first += count;
    }
}

// Only slots the capture saw set are saved. Each plane's ramp is copied once, on the first saved
// slot of that plane, because SetColor rebuilds the ramp of the slot's plane and the ramp holds
// that plane's latest colour.
void TQfMiniVecDraw::SaveStyle(const TScreenCapture& capture, TStyle* out) const
{
    out->scaleX = mScaleX;
    out->scaleY = mScaleY;
    out->cosine = mCos;
    out->sine = mSin;
    out->outline[0] = mOutlineWidth[0];
    out->outline[1] = mOutlineWidth[1];
    out->italic = mItalic;
    out->replace = mReplace;
    out->accumulate = mAccumulate;
    out->originX = mOriginX;
    out->originY = mOriginY;
    out->fracX = mFracX;
    out->fracY = mFracY;
    out->slots.clear();
    std::fill(std::begin(out->planeSet), std::end(out->planeSet), false);
    for (uint8_t slot : capture.slotsSet)
    {
        out->slots.emplace_back(slot, mSlots[slot]);
        const int plane = PlaneOf(slot);
        if (!out->planeSet[plane])
        {
            out->planeSet[plane] = true;
            std::memcpy(out->ramp[plane], mRamp[plane], sizeof mRamp[plane]);
        }
    }
}

// The inverse of SaveStyle; slots and planes not marked in the style keep their present values.
void TQfMiniVecDraw::RestoreStyle(const TStyle& style)
{
    mScaleX = style.scaleX;
    mScaleY = style.scaleY;
    mCos = style.cosine;
    mSin = style.sine;
    mOutlineWidth[0] = style.outline[0];
    mOutlineWidth[1] = style.outline[1];
    mItalic = style.italic;
    mReplace = style.replace;
    mAccumulate = style.accumulate;
    mOriginX = style.originX;
    mOriginY = style.originY;
    mFracX = style.fracX;
    mFracY = style.fracY;
    for (const auto& slot : style.slots)
        mSlots[slot.first] = slot.second;
    for (int plane = 0; plane < 4; ++plane)
        if (style.planeSet[plane])
            std::memcpy(mRamp[plane], style.ramp[plane], sizeof mRamp[plane]);
}

void TQfMiniVecDraw::Calibrate()
{
    // SendLines adds this to every vertex, so each line runs through pixel centres.
    mOffset = 0.5f;
}

// Planes are drawn 0 to 3 in HLineBatchFlush: slot 255 (outline 0) first, slot 254 (outline 1)
// next, fills and shape colours in plane 2, slot 1 last. Slot 0 falls in plane 2 but ScanConvert
// never emits it.
int TQfMiniVecDraw::PlaneOf(int slot)
{
    if (slot == 255)
        return 0;
    if (slot == 254)
        return 1;
    if (slot == 1)
        return 3;
    return 2;
}

// Ramp entry k stands for k + 1 samples of the 16 in a pixel. Below 16 the alpha grows with
// coverage; from 16 on it stays at about the colour's alpha. Example with alpha 255: entry 0 gets
// 15, entry 15 gets 255.
void TQfMiniVecDraw::RebuildRamp(int plane, TColor32 colour)
{
    const unsigned a = colour.Alpha();
    for (int i = 0; i < 32; ++i)
    {
        TColor32 c = colour;
        c.SetAlpha(static_cast<unsigned char>(i < 16 ? (16u * (i + 1) * a) >> 8 : (255u * a) >> 8));
        mRamp[plane][i] = c;
    }
}

void TQfMiniVecDraw::SetColor(int slot, const TColor& colour, float alpha)
{
    // The slot wraps into 0 to 255. While capturing, each slot is recorded once, so SaveStyle
    // saves it.
    slot &= 255;
    if (mCapture && std::find(mCapture->slotsSet.begin(), mCapture->slotsSet.end(), uint8_t(slot)) ==
                        mCapture->slotsSet.end())
        mCapture->slotsSet.push_back(uint8_t(slot));
    const TColor32 c(TColor(colour.r, colour.g, colour.b, colour.a * alpha));
    // Spans already in the batch keep the colour Emit resolved; only later spans see the new ramp.
    mSlots[slot] = c;
    RebuildRamp(PlaneOf(slot), c);
}

void TQfMiniVecDraw::ClearCache()
{
    // Entries index the span store and buckets index entries, so all three are reset together.
    mEntries.clear();
    mSpanStore.clear();
    std::fill(std::begin(mBuckets), std::end(mBuckets), -1);
    mGeneration = gShapeGeneration;
}

// ---------------------------------------------------------------------------------------------
// Runs of draws.

bool TQfMiniVecDraw::Start(float x, float y, std::shared_ptr<TTexture> target)
{
    // A different target, or a caller's buffer, ends the current one.
    if (target != mTarget || (!mTarget && (mPixels || mDiscard)))
        Stop();
    x = std::max(-1.0e7f, std::min(1.0e7f, x));
    y = std::max(-1.0e7f, std::min(1.0e7f, y));
    // Truncation toward zero. Example: x = -2.3 gives origin -2 and, below, a quarter remainder of
    // -9 % 4 = -1, which Draw adds to its quarter-pixel x.
    mOriginX = static_cast<int>(x);
    mOriginY = static_cast<int>(y);
    // The quarter-pixel remainder keeps its sign, like the integer part's truncation.
    mFracX = static_cast<int>(4 * x) % 4;
    mFracY = static_cast<int>(4 * y) % 4;
    // A null target means the screen: batches go to the renderer as lines.
    if (!target)
    {
        TRenderer::GetInstance()->SetTexture(nullptr);
        if (mCapture)
            mCapture->screenRun = true;
        return true;
    }
    // With the same target already locked, Start did not Stop, so drawing continues on the held
    // lock.
    if (!mTarget)
    {
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        // A locked texture also sets mPixels, so Flush writes its spans through
        // FlushToPixelBuffer.
        if (target->Lock(&pixels, &pitch))
        {
            mTarget = target;
            mPixels = pixels;
            mPitch = pitch;
            mTargetWidth = target->GetWidth();
            mTargetHeight = target->GetHeight();
        }
        else
            mDiscard = true;  // meant for a texture that has no pixels: not for the screen
    }
    return true;
}

bool TQfMiniVecDraw::StartBuffer(float x, float y, TColor32* pixels, unsigned width, unsigned height,
                                 unsigned pitch)
{
    // Stop flushes and releases whatever was in use; Start then sets origin and fraction. It also
    // clears the renderer's texture and marks a capture as a screen run.
    Stop();
    Start(x, y, nullptr);
    mPixels = pixels;
    // Capping the width at the pitch keeps a span from running into the next row; null pixels give
    // a zero-sized buffer, so every span is clipped away.
    mTargetWidth = pixels ? std::min(width, pitch) : 0;
    mTargetHeight = pixels ? height : 0;
    mPitch = pitch;
    return true;
}

void TQfMiniVecDraw::Stop()
{
    // Pending spans must reach the target before its lock is released.
    Flush();
    if (mTarget)
    {
        mTarget->Unlock();
        mTarget.reset();
    }
    mPixels = nullptr;
    mDiscard = false;
    mTargetWidth = mTargetHeight = mPitch = 0;
    if (gInvalidateScreen)
        gInvalidateScreen();
}

void TQfMiniVecDraw::Emit(int x1, int x2, int y, int ramp, int plane)
{
    // A full batch is sent before the new span is added, so a batch never holds more than kBatch
    // spans.
    if (mBatchCount == kBatch)
        Flush();
    TOut& o = mBatch[mBatchCount++];
    o.x1 = x1;
    o.x2 = x2;
    o.y = y;
    // The masks keep both indices inside the ramp table; the colour is fixed now, not at flush
    // time.
    o.colour = mRamp[plane & 3][ramp & 31];
}

void TQfMiniVecDraw::Flush()
{
    if (mBatchCount == 0)
        return;
    // Three destinations: a pixel buffer, the screen (also captured when a capture is active), or
    // nothing while discarding.
    if (mPixels)
        FlushToPixelBuffer();
    else if (!mTarget && !mDiscard)
    {
        if (mCapture)
        {
            mCapture->spans.insert(mCapture->spans.end(), mBatch, mBatch + mBatchCount);
            mCapture->calls.push_back(unsigned(mBatchCount));
            mCapture->offset = mOffset;
        }
        SendLines(mBatch, mBatchCount, mOffset, 0);
    }
    mBatchCount = 0;
}

void TQfMiniVecDraw::SendLines(const TOut* spans, int count, float offset, unsigned long long kept)
{
    // A kept batch the renderer already has in this place (a frame repeating the last) is not
    // built again.
    if (kept != 0 && TRenderer::GetInstance()->DrawKeptAgain(TRenderer::kLines, TVertexSet::kTransformed,
                                                             unsigned(2 * count), kept))
        return;
    for (int i = 0; i < count; ++i)
    {
        const TOut& o = spans[i];
        for (int k = 0; k < 2; ++k)
        {
            TTransformedLitVert& v = mVerts[2 * i + k];
            v.pos = TVec3(float(k ? o.x2 : o.x1) + offset, float(o.y) + offset, 0.1f);
            v.rhw = 0.5f;
            v.color = o.colour;
            v.specular = TColor32(0, 0, 0, 255);
            v.u = v.v = 0;
        }
    }
    TVertexSet set(mVerts, unsigned(2 * count));
    set.SetKeptId(kept);
    TRenderer::GetInstance()->DrawVertices(TRenderer::kLines, set);
}

// Spans are clipped to rows [0, height) and columns [0, width); x2 is exclusive.
void TQfMiniVecDraw::FlushToPixelBuffer()
{
    for (int i = 0; i < mBatchCount; ++i)
    {
        const TOut& o = mBatch[i];
        if (o.y < 0 || unsigned(o.y) >= mTargetHeight)
            continue;
        const int x1 = std::max(o.x1, 0);
        const int x2 = std::min(o.x2, int(mTargetWidth));
        if (x1 >= x2)
            continue;
        const TColor32 src = o.colour;
        const unsigned a = src.Alpha();
        // The pitch counts pixels, not bytes.
        TColor32* row = mPixels + size_t(o.y) * mPitch;
        if (mAccumulate)
        {
            // A span without alpha adds nothing (and would divide 0 by 0 over a clear pixel).
            if (a == 0)
                continue;
            for (int x = x1; x < x2; ++x)
            {
                const TColor32 d = row[x];
                // The colours are weighted by alpha. Over a clear pixel (alpha 0) the result is
                // the source colour with alpha a; the alpha sum, at most 510, is clamped to 255.
                const unsigned ad = d.Alpha(), sum = ad + a;
                row[x] = TColor32(static_cast<unsigned char>((d.Red() * ad + src.Red() * a) / sum),
                                  static_cast<unsigned char>((d.Green() * ad + src.Green() * a) / sum),
                                  static_cast<unsigned char>((d.Blue() * ad + src.Blue() * a) / sum),
                                  static_cast<unsigned char>(std::min(255u, sum)));
            }
        }
        else if (mReplace)
        {
            for (int x = x1; x < x2; ++x)
                row[x] = src;
        }
        else if (a == 255)
        {
            // Opaque: the source colour, the destination's alpha kept.
            const uint32_t rgb = src.Word() & 0x00FFFFFFu;
            for (int x = x1; x < x2; ++x)
                row[x] = TColor32((row[x].Word() & 0xFF000000u) | rgb);
        }
        else
        {
            for (int x = x1; x < x2; ++x)
            {
                const TColor32 d = row[x];
                // Blending keeps the destination alpha. Example: a = 128, destination red 0,
                // source red 255 gives 255 * 128 / 255 = 128.
                row[x] = TColor32(static_cast<unsigned char>((d.Red() * (255 - a) + src.Red() * a) / 255),
                                  static_cast<unsigned char>((d.Green() * (255 - a) + src.Green() * a) / 255),
                                  static_cast<unsigned char>((d.Blue() * (255 - a) + src.Blue() * a) / 255),
                                  d.Alpha());
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing a shape.

void TQfMiniVecDraw::Draw(const unsigned char* shape, int x, int y, size_t limit)
{
    // A null shape or zero limit draws nothing and creates no cache entry.
    if (!shape || limit == 0)
        return;
    // The generation is checked before lookup, so an entry from before ForgetShapes is never
    // matched.
    if (mGeneration != gShapeGeneration)
        ClearCache();
    // x and y are quarter pixels. Example: x = 9 with fraction -1 gives 8, pixel 2, phase 0; x =
    // -3 gives pixel -1, phase 1.
    x += mFracX;
    y += mFracY;
    const int pixelX = x >> 2, pixelY = y >> 2;
    const int phaseX = x & 3, phaseY = y & 3;

    TKey key;
    key.shape = shape;
    key.phaseX = static_cast<uint8_t>(phaseX);
    key.phaseY = static_cast<uint8_t>(phaseY);
    key.italic = mItalic;
    key.scaleX = mScaleX;
    key.scaleY = mScaleY;
    key.outline0 = mOutlineWidth[0];
    key.outline1 = mOutlineWidth[1];
    key.cosine = mCos;
    key.sine = mSin;
    // Buckets are chosen by the shape's address; chains link through TEntry::next.
    const int bucket = static_cast<int>(reinterpret_cast<uintptr_t>(shape) % kBuckets);
    for (int e = mBuckets[bucket]; e >= 0; e = mEntries[e].next)
    {
        if (!(mEntries[e].key == key))
            continue;
        // Cached spans are relative to the shape's pixel, so origin and pixel are added on every
        // hit.
        const int ox = pixelX + mOriginX, oy = pixelY + mOriginY;
        // Each entry's spans end at a sentinel with ramp 255; real ramp indices never exceed 31.
        for (size_t s = mEntries[e].spanStart; mSpanStore[s].ramp != 255; ++s)
        {
            const TSpan& sp = mSpanStore[s];
            Emit(sp.x1 + ox, sp.x2 + ox, sp.y + oy, sp.ramp, sp.plane);
        }
        return;
    }

    // Clearing happens before the new entry takes its index and span start, so these stay valid.
    if (mSpanStore.size() > kMaxCachedSpans || mEntries.size() > kMaxCachedShapes)
        ClearCache();
    TEntry entry;
    entry.key = key;
    entry.next = mBuckets[bucket];
    entry.spanStart = mSpanStore.size();
    mEntries.push_back(entry);
    mBuckets[bucket] = static_cast<int>(mEntries.size() - 1);

    // While recording, HLineBatchFlush stores each span as well as emitting it, so a first draw is
    // both drawn and cached. A shape that yields no edges caches only the sentinel.
    mRecording = true;
    Convert(shape, limit, phaseX, phaseY);
    ScanConvert(pixelX + mOriginX, pixelY + mOriginY);
    mRecording = false;
    TSpan end{0, 0, 0, 255, 0};
    mSpanStore.push_back(end);
    ++mConversions;
}

void TQfMiniVecDraw::Convert(const unsigned char* p, size_t limit, int phaseX, int phaseY)
{
    mEdges.clear();
    // Layers 0 and 1 belong to the two outlines, so fill layers start at 2.
    mLayer = mMaxLayer = 2;
    mFill0 = mFill1 = 0;
    mPhaseX = phaseX;
    mPhaseY = phaseY;
    // Slot 0 means no fill; its colour is reset to transparent.
    mSlots[0] = TColor32(0u);
    int base = 0, counter = 0;
    float penX = 0, penY = 0;
    size_t left = limit;
    // Every operand read is checked against the bytes left, so a truncated program stops rather
    // than reading past the limit.
    auto need = [&left](size_t n) { return left >= n; };
    while (need(1))
    {
        const int op = *p++;
        --left;
        if (op == 1)
        {
            // Layers are bounded: further layers share the last one.
            mLayer = std::min(mLayer + 1, 255);
            mMaxLayer = std::max(mMaxLayer, mLayer);
            mFill0 = mFill1 = 0;
            // Colour references after this point count from the colours defined since this layer
            // began.
            base = counter;
        }
        else if (op == 2 || op == 3)
        {
            if (!need(1))
                break;
            const int c = *p++;
            --left;
            // A nonzero reference c picks the c-th colour defined since the last layer op.
            // Example: with the counter at 3 when op 1 came, c = 1 selects slot 4. Zero clears the
            // fill.
            const int slot = c ? (base + c) & 255 : 0;
            (op == 2 ? mFill0 : mFill1) = slot;
        }
        else if (op == 4 || op == 5)
        {
            if (!need(4))
                break;
            const float x = float(ReadI16(p)), y = float(ReadI16(p + 2));
            p += 4;
            left -= 4;
            // Op 4 only moves the pen; op 5 draws a segment from the pen as well.
            if (op == 5)
                Segment(penX, penY, x, y);
            penX = x;
            penY = y;
        }
        else if (op == 6)
        {
            if (!need(8))
                break;
            const float cx = float(ReadI16(p)), cy = float(ReadI16(p + 2));
            const float x = float(ReadI16(p + 4)), y = float(ReadI16(p + 6));
            p += 8;
            left -= 8;
            // Three chords, at t = 1/3, 2/3 and 1.
            const float x0 = penX, y0 = penY;
            for (int i = 1; i <= 3; ++i)
            {
                const float t = i / 3.0f, u = 1 - t;
                // The last chord ends exactly on the end point, so the next segment starts where
                // the curve ends. At t = 1/3 the weights are 4/9, 4/9 and 1/9.
                const float nx = i == 3 ? x : u * u * x0 + 2 * u * t * cx + t * t * x;
                const float ny = i == 3 ? y : u * u * y0 + 2 * u * t * cy + t * t * y;
                Segment(penX, penY, nx, ny);
                penX = nx;
                penY = ny;
            }
        }
        else if (op == 7)
        {
            if (!need(3))
                break;
            // The counter stops at 255, so any further colours all go to slot 255.
            if (counter < 255)
                ++counter;
            if (mCapture)
                mCapture->shapeColours = true;
            SetColor(counter, TColor(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f), 1.0f);
            p += 3;
            left -= 3;
        }
        else
            break;  // 8 ends the shape; 0 and unknown bytes are treated the same
    }
}

void TQfMiniVecDraw::Segment(float x1, float y1, float x2, float y2)
{
    for (int k = 0; k < 2; ++k)
        if (mOutlineWidth[k] != 0)
            SetEdgeOutline(x1, y1, x2, y2, k);
    // Outline edges come first for each nonzero width. The fill edge uses fill 0 when it is set,
    // otherwise fill 1, on the current layer.
    SetEdge(x1, y1, x2, y2, mFill0 ? mFill0 : mFill1, mLayer);
}

void TQfMiniVecDraw::SetEdge(float x1, float y1, float x2, float y2, int colour, int layer)
{
    // Order of steps: slant, then scale, then rotation. The results are quarter pixels, to which
    // the phase is added. Example: y = -30 moves x by +10 before scaling.
    if (mItalic)
    {
        // A slant of one third, in program units before scaling.
        x1 -= y1 / 3;
        x2 -= y2 / 3;
    }
    x1 *= mScaleX;
    x2 *= mScaleX;
    y1 *= mScaleY;
    y2 *= mScaleY;
    if (mSin != 0)
    {
        const float rx1 = x1 * mCos - y1 * mSin, ry1 = x1 * mSin + y1 * mCos;
        const float rx2 = x2 * mCos - y2 * mSin, ry2 = x2 * mSin + y2 * mCos;
        x1 = rx1;
        y1 = ry1;
        x2 = rx2;
        y2 = ry2;
    }
    AddScaledEdge(x1 + mPhaseX, y1 + mPhaseY, x2 + mPhaseX, y2 + mPhaseY, colour, layer);
}

void TQfMiniVecDraw::SetEdgeOutline(float x1, float y1, float x2, float y2, int k)
{
    // w is in quarter pixels. Dividing by the scales below pre-compensates, so after SetEdge
    // scales the corners their offsets come out as w quarter pixels.
    const float w = 4 * mOutlineWidth[k];
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment has no direction and a zero scale would divide by zero, so neither
    // gets an outline.
    if (!(len > 0) || mScaleX == 0 || mScaleY == 0)
        return;
    const float ux = dx / len, uy = dy / len;
    const float a = w * ux / mScaleX, b = w * uy / mScaleY;
    // The segment widened by w on both sides, with pointed ends reaching w beyond each end.
    const float cx[6] = {x1 + b, x1 - a, x1 - b, x2 - b, x2 + a, x2 + b};
    const float cy[6] = {y1 - a, y1 - b, y1 + a, y2 + a, y2 + b, y2 - a};
    for (int i = 0; i < 6; ++i)
    {
        const int j = (i + 1) % 6;
        // Colour 1 on layer k; AddScaledEdge turns that into a winding direction for ScanConvert.
        SetEdge(cx[i], cy[i], cx[j], cy[j], 1, k);
    }
}

void TQfMiniVecDraw::AddScaledEdge(float x1, float y1, float x2, float y2, int colour, int layer)
{
    // NaN or infinite coordinates would poison the row arithmetic, so such edges are dropped.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    bool swapped = false;
    if (y1 > y2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
        swapped = true;
    }
    // Outline edges carry their direction in the colour: winding +1 or -1.
    if (layer < 2 && !swapped)
        colour = 0;
    // Rows whose sample line (row + 1/2) lies in [y1, y2).
    const float lo = std::max(y1, float(-kRowLimit)), hi = std::min(y2, float(kRowLimit));
    // Horizontal edges, and edges wholly outside ±kRowLimit, end here.
    if (!(lo < hi))
        return;
    // Example: y1 = 0.2 and y2 = 2.7 give first 0 and last 3, rows 0 to 2, whose samples 0.5, 1.5
    // and 2.5 all lie in [0.2, 2.7).
    const int first = static_cast<int>(std::ceil(lo - 0.5f));
    const int last = static_cast<int>(std::ceil(hi - 0.5f));
    if (first >= last)
        return;
    TEdge e;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    // y2 > y1 here, so this is the x step per row.
    e.dx = (x2 - x1) / (y2 - y1);
    e.x = x1;
    e.firstRow = first;
    e.lastRow = last;
    e.colour = static_cast<uint8_t>(colour);
    e.layer = static_cast<uint8_t>(layer);
    mEdges.push_back(e);
}

// Adds the samples [l, r) of one quarter row. Both ends use the same column bias, so a crossing
// pair r - l apart covers exactly r - l samples: a shape edge on a pixel boundary leaves the
// next pixel untouched (biasing the right end one sample further would spill a quarter pixel of
// coverage past every right edge). The row sum is then the sample count, and ramp entry k
// stands for k + 1 samples.
void TQfMiniVecDraw::AddCoverage(float xl, float xr, int plane)
{
    // Each end adds a difference split across two columns by its quarter fraction;
    // HLineBatchFlush's running sum then gives the samples per column. Example: l = 1 and r = 6
    // give +3 and +1 at columns 1600 and 1601, and -2 and -2 at 1601 and 1602. The sums are 3 and
    // 2, five in all.
    const int l = RoundQ(xl), r = RoundQ(xr);
    if (r <= l)
        return;
    int* cov = mCoverage[plane];
    const int ends[2] = {l, r};
    for (int k = 0; k < 2; ++k)
    {
        // Positions beyond the range pile onto the edge columns, and p stays at most kColumns - 1.
        const int v = std::max(0, std::min(4 * kColumns - 1, ends[k] + kFirstColumnQ));
        const int p = v >> 2, f = v & 3;
        const int sign = k == 0 ? 1 : -1;
        cov[p] += sign * (4 - f);
        cov[p + 1] += sign * f;
        mTouchedMin[plane] = std::min(mTouchedMin[plane], p);
        mTouchedMax[plane] = std::max(mTouchedMax[plane], p + 1);
    }
}

// Works in quarter rows. Edges sorted by first row (ties by index) enter an active list. On each
// row they are sorted by x and walked left to right, colouring the gaps between them. Every fourth
// row, HLineBatchFlush turns the gathered coverage into spans.
void TQfMiniVecDraw::ScanConvert(int pixelX, int pixelY)
{
    const int n = static_cast<int>(mEdges.size());
    if (n == 0)
        return;
    mOrder.resize(n);
    for (int i = 0; i < n; ++i)
        mOrder[i] = i;
    std::sort(mOrder.begin(), mOrder.end(),
              [this](int a, int b) {
                  return mEdges[a].firstRow < mEdges[b].firstRow ||
                         (mEdges[a].firstRow == mEdges[b].firstRow && a < b);
              });
    int lastRow = mEdges[0].lastRow;
    for (const TEdge& e : mEdges)
        lastRow = std::max(lastRow, e.lastRow);

    uint8_t layerColour[256];
    mActive.clear();
    int next = 0;
    int row = mEdges[mOrder[0]].firstRow;
    int pixelRow = FloorDiv4(row);
    while (row < lastRow)
    {
        // Also reached after a jump, so the skipped pixel row is flushed first.
        if (FloorDiv4(row) != pixelRow)
        {
            HLineBatchFlush(pixelRow, pixelX, pixelY);
            pixelRow = FloorDiv4(row);
        }
        // Drop the edges that ended, take in the ones that start here.
        size_t kept = 0;
        for (size_t i = 0; i < mActive.size(); ++i)
            if (mEdges[mActive[i]].lastRow > row)
                mActive[kept++] = mActive[i];
        mActive.resize(kept);
        while (next < n && mEdges[mOrder[next]].firstRow <= row)
            mActive.push_back(mOrder[next++]);
        if (mActive.empty())
        {
            if (next >= n)
                break;
            // Nothing on the rows in between: jump to the next edge's first row.
            row = mEdges[mOrder[next]].firstRow;
            continue;
        }
        const float sampleY = row + 0.5f;
        for (int idx : mActive)
        {
            TEdge& e = mEdges[idx];
            // x is computed from y1 each row instead of stepped, so rounding does not build up.
            e.x = e.x1 + (sampleY - e.y1) * e.dx;
        }
        // Insertion sort: the order changes little from row to row.
        for (size_t i = 1; i < mActive.size(); ++i)
        {
            const int v = mActive[i];
            size_t j = i;
            while (j > 0 && mEdges[mActive[j - 1]].x > mEdges[v].x)
            {
                mActive[j] = mActive[j - 1];
                --j;
            }
            mActive[j] = v;
        }

        // Each quarter row starts with every layer empty.
        memset(layerColour, 0, size_t(mMaxLayer) + 1);
        int winding[2] = {0, 0};
        int visible = 0;
        float prevX = 0;
        for (int idx : mActive)
        {
            const TEdge& e = mEdges[idx];
            // The gap since the previous edge gets the colour visible before this edge.
            if (visible && e.x > prevX)
                AddCoverage(prevX, e.x, PlaneOf(visible));
            if (e.layer < 2)
                winding[e.layer] += e.colour == 1 ? 1 : -1;
            else if (layerColour[e.layer] == e.colour)
                layerColour[e.layer] = 0;
            else
                layerColour[e.layer] = e.colour;
            // The highest layer with a colour shows.
            visible = 0;
            for (int l = mMaxLayer; l >= 2; --l)
                if (layerColour[l])
                {
                    visible = layerColour[l];
                    break;
                }
            // Fills hide outlines, and outline 1 (slot 254) hides outline 0 (slot 255).
            if (!visible && winding[1])
                visible = 254;
            if (!visible && winding[0])
                visible = 255;
            prevX = e.x;
        }
        ++row;
    }
    HLineBatchFlush(pixelRow, pixelX, pixelY);
}

// The running sum per column counts samples, up to 16 for a pixel covered once in a plane;
// overlaps can exceed this, so sums are capped at 32. Runs of equal counts become spans with ramp
// index count - 1.
void TQfMiniVecDraw::HLineBatchFlush(int row, int pixelX, int pixelY)
{
    // Planes in order, so outlines lie beneath fills and the text colour on top.
    for (int plane = 0; plane < 4; ++plane)
    {
        if (mTouchedMax[plane] < 0)
            continue;
        int* cov = mCoverage[plane];
        const int lo = mTouchedMin[plane], hi = std::min(mTouchedMax[plane], kColumns);
        int sum = 0, runStart = lo, runValue = 0;
        // One column past the last touched one closes the final run.
        for (int c = lo; c <= hi + 1; ++c)
        {
            int v = 0;
            if (c <= hi)
            {
                sum += cov[c];
                // Columns are zeroed as they are read, so the array is empty for the next pixel
                // row.
                cov[c] = 0;
                // A negative sum counts as no coverage.
                v = sum > 0 ? std::min(sum, 32) : 0;
            }
            if (v == runValue)
                continue;
            if (runValue > 0)
            {
                const int x1 = runStart - 1600, x2 = c - 1600;
                // Recorded spans stay relative to the shape's pixel, as Draw's cache hit adds the
                // origin back.
                if (mRecording)
                    mSpanStore.push_back(
                        TSpan{int16_t(x1), int16_t(x2), int16_t(row), uint8_t(runValue - 1), uint8_t(plane)});
                Emit(x1 + pixelX, x2 + pixelX, row + pixelY, runValue - 1, plane);
            }
            runStart = c;
            runValue = v;
        }
        mTouchedMin[plane] = kColumns;
        mTouchedMax[plane] = -1;
    }
}

// A filled rectangle in quarter pixels from the origin, rotated by the current cosine and sine but
// not scaled or slanted. It is drawn with slot 1 on layer 2 (plane 3) and never cached, as
// mRecording stays false.
void TQfMiniVecDraw::DrawBar(float x1, float y1, float x2, float y2)
{
    if (mGeneration != gShapeGeneration)
        ClearCache();
    mEdges.clear();
    // Only layer 2 is used, so ScanConvert need not scan layers left from the last shape.
    mMaxLayer = 2;
    mPhaseX = mFracX;
    mPhaseY = mFracY;
    const float xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
    float rx[4], ry[4];
    for (int i = 0; i < 4; ++i)
    {
        rx[i] = xs[i] * mCos - ys[i] * mSin;
        ry[i] = xs[i] * mSin + ys[i] * mCos;
    }
    for (int i = 0; i < 4; ++i)
    {
        const int j = (i + 1) % 4;
        AddScaledEdge(rx[i] + mPhaseX, ry[i] + mPhaseY, rx[j] + mPhaseX, ry[j] + mPhaseY, 1, 2);
    }
    ScanConvert(mOriginX, mOriginY);
}
