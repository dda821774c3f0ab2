// TGLFrameRecorder and the batcher: the recorded screen frame, its comparison with the previous
// one, and the calls drawn together.
#include "render/gl/glframerecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

bool TRecordedDraw::SameAs(const TRecordedDraw& o, const TTransformedLitVert* ownVerts,
                           const TTransformedLitVert* otherVerts) const
{
    if (fill != o.fill || drawType != o.drawType || format != o.format || surface != o.surface ||
        textureObject != o.textureObject || stamp != o.stamp || blendMode != o.blendMode ||
        filterMode != o.filterMode || wrapU != o.wrapU || wrapV != o.wrapV || cullMode != o.cullMode)
        return false;
    if (!GLSameViewportAndClip(*this, o))
        return false;
    if (fill)
        return std::equal(fillRect, fillRect + 4, o.fillRect) && std::equal(color, color + 4, o.color);
    if (vertCount != o.vertCount)
        return false;
    // The same kept vertices: equal without reading them.
    if (kept != 0 && kept == o.kept)
        return true;
    return vertCount == 0 || std::memcmp(ownVerts + firstVert, otherVerts + o.firstVert,
                                         vertCount * sizeof(TTransformedLitVert)) == 0;
}

// ---------------------------------------------------------------------------------------------
// Recording. Everything outside the rectangles where a frame differs from the previous one would
// be drawn by the same calls in the same order as last time.

void TGLFrameRecorder::Start(const TRect& display)
{
    mDisplay = display;
    mFrame.clear();
    mFrameVerts.clear();
    mMatching = mPreviousValid;
    mMatched = 0;
}

void TGLFrameRecorder::Record(TRecordedDraw& d, const TTransformedLitVert* verts)
{
    if (d.boundsKnown)
        d.bounds = TRect::Intersect(d.bounds, mDisplay);
    if (mMatching)
    {
        // Compared at once with the previous frame's call in the same place, while its
        // vertices are at hand; an equal call is not stored again.
        d.firstVert = 0;
        if (mMatched < mPrevious.size() && d.SameAs(mPrevious[mMatched], verts, mPreviousVerts.data()))
        {
            mPrevious[mMatched].texture = std::move(d.texture);  // kept alive as the call's own
            // Equal vertices sent under another kept id (a text captured again the same): the
            // next frame finds the new id and does not read them again.
            mPrevious[mMatched].kept = d.kept;
            ++mMatched;
            return;
        }
        StoreMatched();
    }
    if (!d.fill)
    {
        d.firstVert = mFrameVerts.size();
        // Copied as bytes: the vertex has a constructor, which makes a range insert copy it one
        // by one, and every call of every frame comes through here.
        static_assert(std::is_trivially_copyable<TTransformedLitVert>::value, "vertices are copied as bytes");
        mFrameVerts.resize(d.firstVert + d.vertCount);
        std::memcpy(mFrameVerts.data() + d.firstVert, verts, d.vertCount * sizeof(TTransformedLitVert));
    }
    mFrame.push_back(std::move(d));
}

bool TGLFrameRecorder::KeptAgain(TRecordedDraw& d)
{
    if (!PreviousKept(d.kept) || d.kept == 0)
        return false;
    // Equal by the kept id: the vertices are not read.
    if (!d.SameAs(mPrevious[mMatched], nullptr, nullptr))
        return false;
    mPrevious[mMatched].texture = std::move(d.texture);  // kept alive as the call's own
    ++mMatched;
    return true;
}

void TGLFrameRecorder::StoreMatched()
{
    mMatching = false;
    // The previous frame's vertices were stored in the order of its calls from the start of
    // the store, so the matched calls' vertices are the store's first ones, at the same places.
    size_t end = 0;
    for (size_t i = 0; i < mMatched; ++i)
        if (!mPrevious[i].fill)
            end = std::max(end, mPrevious[i].firstVert + mPrevious[i].vertCount);
    mFrame.assign(mPrevious.begin(), mPrevious.begin() + static_cast<long>(mMatched));
    mFrameVerts.resize(end);
    if (end)
        std::memcpy(mFrameVerts.data(), mPreviousVerts.data(), end * sizeof(TTransformedLitVert));
    mMatched = 0;
}

void TGLFrameRecorder::StopComparing()
{
    if (mMatching)
        StoreMatched();
    mPreviousValid = false;
}

void TGLFrameRecorder::ClearFrame()
{
    mFrame.clear();
    mFrameVerts.clear();
}

void TGLFrameRecorder::EnsureBounds(TRecordedDraw& d, const TTransformedLitVert* store) const
{
    if (d.boundsKnown)
        return;
    d.bounds = TRect::Intersect(BoundsOf(d, store), mDisplay);
    d.boundsKnown = true;
}

// The viewport and the clip are those the call was recorded with.
TRect TGLFrameRecorder::BoundsOf(const TRecordedDraw& d, const TTransformedLitVert* store) const
{
    const int format = d.format;
    const TGLViewport& viewport = d.viewport;
    const TRect& clipRect = d.clip;
    const TRect& target = mDisplay;
    const TRect port = TRect::Intersect(
        TRect(std::max(viewport.x, 0), std::max(viewport.y, 0),
              static_cast<int32_t>(
                  std::min<int64_t>(static_cast<int64_t>(viewport.x) + viewport.width, target.right)),
              static_cast<int32_t>(
                  std::min<int64_t>(static_cast<int64_t>(viewport.y) + viewport.height, target.bottom))),
        target);
    const TRect scissor = TRect::Intersect(clipRect, target);
    // Where the call may draw at most: the viewport inside the scissor box.
    const TRect reach =
        format == 3 ? TRect::Intersect(TRect::Intersect(clipRect, TRect(viewport.x, viewport.y,
                                                                        viewport.x + viewport.width,
                                                                        viewport.y + viewport.height)),
                                       target)
                    : TRect::Intersect(port, scissor);
    if (reach.IsEmpty() || (format != 1 && format != 2 && format != 3))
        return reach;
    // From vertex coordinates to screen pixels, as the projection of the format maps them.
    double scaleX = 1, scaleY = 1, fromX = 0, fromY = 0, toX = 0, toY = 0;
    if (format != 3)
    {
        const TRect visible = format == 1 ? TRect::Intersect(port, scissor) : port;
        if (visible.IsEmpty())
            return TRect();
        fromX = std::max(0, -viewport.x);
        fromY = std::max(0, -viewport.y);
        toX = port.left;
        toY = port.top;
        scaleX = static_cast<double>(port.right - port.left) / (visible.right - visible.left);
        scaleY = static_cast<double>(port.bottom - port.top) / (visible.bottom - visible.top);
    }
    const TTransformedLitVert* v = store + d.firstVert;
    const size_t count = d.vertCount;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (size_t i = 0; i < count; ++i)
    {
        const double x = v[i].pos.x, y = v[i].pos.y;
        if (!std::isfinite(x) || !std::isfinite(y))
            return reach;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    const double left = toX + (x0 - fromX) * scaleX, right = toX + (x1 - fromX) * scaleX;
    const double top = toY + (y0 - fromY) * scaleY, bottom = toY + (y1 - fromY) * scaleY;
    // Two pixels of margin for rounding, line widths and point sizes.
    const double kLimit = 1 << 24;
    auto clampEdge = [&](double e) { return static_cast<int32_t>(std::max(-kLimit, std::min(kLimit, e))); };
    return TRect::Intersect(TRect(clampEdge(std::floor(left) - 2), clampEdge(std::floor(top) - 2),
                                  clampEdge(std::ceil(right) + 2), clampEdge(std::ceil(bottom) + 2)),
                            reach);
}

// ---------------------------------------------------------------------------------------------
// Resolving: where the frame differs from the previous one.

bool TGLFrameRecorder::Resolve(std::vector<TRect>* boxes)
{
    boxes->clear();
    if (mMatching && mMatched == mPrevious.size())
    {
        // Every call equal to the previous frame's, in the same order: nothing to draw, and
        // the previous frame stays the one the next is compared with.
        mMatching = false;
        mMatched = 0;
        for (TRecordedDraw& d : mPrevious)
            d.texture.reset();
        return false;
    }
    if (mMatching)
        StoreMatched();
    if (!mPreviousValid)
    {
        boxes->push_back(mDisplay);
        return true;
    }
    // The calls that differ lie between the common beginning and the common end of the two
    // frames; each old and new one marks its own rectangle.
    const size_t n = mFrame.size(), m = mPrevious.size();
    size_t head = 0;
    const TTransformedLitVert* now = mFrameVerts.data();
    const TTransformedLitVert* before = mPreviousVerts.data();
    while (head < n && head < m && mFrame[head].SameAs(mPrevious[head], now, before))
        ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head &&
           mFrame[n - 1 - tail].SameAs(mPrevious[m - 1 - tail], now, before))
        ++tail;
    for (size_t i = head; i < n - tail; ++i)
    {
        EnsureBounds(mFrame[i], now);
        AddBox(boxes, mFrame[i].bounds);
    }
    for (size_t i = head; i < m - tail; ++i)
    {
        EnsureBounds(mPrevious[i], before);
        AddBox(boxes, mPrevious[i].bounds);
    }
    CollapseBoxes(boxes);
    return true;
}

void TGLFrameRecorder::EndFrame()
{
    // The textures were kept alive for the drawing only; the next frame compares by stamp.
    for (TRecordedDraw& d : mFrame)
        d.texture.reset();
    mPrevious.swap(mFrame);
    mPreviousVerts.swap(mFrameVerts);
    mFrame.clear();
    mFrameVerts.clear();
    mPreviousValid = true;
}

void TGLFrameRecorder::AddBox(std::vector<TRect>* boxes, TRect r)
{
    if (r.IsEmpty())
        return;
    // Merge with every overlapping rectangle until none overlaps.
    for (bool merged = true; merged;)
    {
        merged = false;
        for (size_t i = 0; i < boxes->size(); ++i)
        {
            const TRect& b = (*boxes)[i];
            if (r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom)
            {
                r = TRect(std::min(r.left, b.left), std::min(r.top, b.top), std::max(r.right, b.right),
                          std::max(r.bottom, b.bottom));
                boxes->erase(boxes->begin() + static_cast<long>(i));
                merged = true;
                break;
            }
        }
    }
    boxes->push_back(r);
}

void TGLFrameRecorder::CollapseBoxes(std::vector<TRect>* boxes)
{
    // Each rectangle draws the whole frame once more: past a few, one rectangle around them all
    // costs less.
    const size_t kMaxBoxes = 4;
    if (boxes->size() > kMaxBoxes)
    {
        TRect all = (*boxes)[0];
        for (const TRect& b : *boxes)
            all = TRect(std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                        std::max(all.bottom, b.bottom));
        boxes->assign(1, all);
    }
}

// ---------------------------------------------------------------------------------------------
// The batcher

namespace
{

bool SameBatchState(const TRecordedDraw& a, const TRecordedDraw& b)
{
    return GLBatchKind(a) == GLBatchKind(b) && a.format == b.format &&
           (a.texture != nullptr) == (b.texture != nullptr) && a.surface == b.surface &&
           a.textureObject == b.textureObject && a.blendMode == b.blendMode && a.filterMode == b.filterMode &&
           a.wrapU == b.wrapU && a.wrapV == b.wrapV && a.cullMode == b.cullMode &&
           GLSameViewportAndClip(a, b);
}

}  // namespace

bool GLSameViewportAndClip(const TRecordedDraw& a, const TRecordedDraw& b)
{
    return a.viewport.x == b.viewport.x && a.viewport.y == b.viewport.y &&
           a.viewport.width == b.viewport.width && a.viewport.height == b.viewport.height &&
           a.clip.left == b.clip.left && a.clip.top == b.clip.top && a.clip.right == b.clip.right &&
           a.clip.bottom == b.clip.bottom;
}

int GLBatchKind(const TRecordedDraw& d)
{
    if (d.fill || (d.format != 1 && d.format != 2))
        return 0;
    if (d.drawType == 0 || d.drawType == 1)
        return 1;
    if (d.drawType == 2)
        return 2;
    if (d.drawType >= 4 && d.drawType <= 6)
        return 4;
    return 0;
}

size_t GLLastOfBatch(const std::vector<TRecordedDraw>& draws, size_t first, const TRect& box, bool batching)
{
    const TRecordedDraw& d = draws[first];
    if (!batching || GLBatchKind(d) == 0)
        return first;
    size_t last = first;
    for (size_t j = first + 1; j < draws.size(); ++j)
    {
        const TRecordedDraw& next = draws[j];
        if (TRect::Intersect(next.bounds, box).IsEmpty())
            continue;
        if (!SameBatchState(d, next))
            break;
        last = j;
    }
    return last;
}

void GLAppendPrimitives(int drawType, const TTransformedLitVert* v, unsigned n,
                        std::vector<TTransformedLitVert>* out)
{
    if (drawType <= 1)
    {
        out->insert(out->end(), v, v + n);
    }
    else if (drawType == 2)
    {
        out->insert(out->end(), v, v + (n - n % 2));
    }
    else if (n < 3)
    {
        return;
    }
    else if (drawType == 4)
    {
        out->insert(out->end(), v, v + (n - n % 3));
    }
    else if (drawType == 5)
    {
        for (unsigned i = 0; i + 2 < n; ++i)
        {
            const bool odd = (i & 1) != 0;
            out->push_back(v[odd ? i + 1 : i]);
            out->push_back(v[odd ? i : i + 1]);
            out->push_back(v[i + 2]);
        }
    }
    else
    {
        for (unsigned i = 1; i + 1 < n; ++i)
        {
            out->push_back(v[0]);
            out->push_back(v[i]);
            out->push_back(v[i + 1]);
        }
    }
}
