// The OpenGL display handler's frame recorder and batcher, which make no OpenGL call: a screen
// frame is recorded call by call and, when it ends, compared with the previous frame to find the
// rectangles where the two differ; only there is it drawn again, the scene framebuffer keeping
// the rest. The batcher picks the recorded calls that can be drawn as one and joins their
// primitives. The handler replays the calls; everything here is plain arithmetic on the records.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/rect.h"
#include "render/vertexset.h"

class TGLTextureData;
class TTexture;

// A viewport: the corner and the size, in target pixels.
struct TGLViewport
{
    int x, y, width, height;
};

// One recorded drawing call of a screen frame with the state it was made in.
struct TRecordedDraw
{
    bool fill = false;  // an untextured fill, else vertices
    int drawType = 0, format = 0;
    size_t firstVert = 0;  // the vertices: in the recorder's store of the frame
    unsigned vertCount = 0;
    unsigned long long kept = 0;  // the vertex set's kept id (TVertexSet::SetKeptId), or 0
    int fillRect[4] = {0, 0, 0, 0};
    float color[4] = {0, 0, 0, 0};
    std::shared_ptr<TTexture> texture;  // kept alive until drawn; dropped afterwards
    const TGLTextureData* surface = nullptr;
    unsigned textureObject = 0;
    unsigned long long stamp = 0;
    int blendMode = 0, filterMode = 0, wrapU = 0, wrapV = 0, cullMode = 1;
    TGLViewport viewport{0, 0, 0, 0};
    TRect clip;
    TRect bounds;  // screen pixels the call can touch, once boundsKnown
    bool boundsKnown = false;

    // Whether o, whose vertices lie in otherVerts, is the same call (these in ownVerts).
    bool SameAs(const TRecordedDraw& o, const TTransformedLitVert* ownVerts,
                const TTransformedLitVert* otherVerts) const;
};

class TGLFrameRecorder
{
public:
    // Begins recording a frame on a display of that rectangle (at 0, 0). While every call of
    // the frame so far equals the previous frame's call in the same place, the calls are
    // counted instead of stored: a frame equal to the last stores and compares nothing more.
    void Start(const TRect& display);
    // Records a call that has its state (verts: its vertices, null for a fill).
    void Record(TRecordedDraw& d, const TTransformedLitVert* verts);
    // Whether the previous frame's call in the place of the next one had these kept vertices;
    // false when the frame no longer repeats the previous one.
    bool PreviousKept(unsigned long long kept) const
    {
        return mMatching && mMatched < mPrevious.size() && mPrevious[mMatched].kept == kept;
    }
    // Counts d (state taken, vertices not given) as drawn when it equals the previous frame's
    // call in its place by its kept id; false records nothing.
    bool KeptAgain(TRecordedDraw& d);
    // The frame stops being compared (its calls so far are stored) and the next one is drawn
    // whole: the handler draws what was recorded at once and then calls ClearFrame.
    void StopComparing();
    void ClearFrame();
    // The next frame is drawn whole, whatever it repeats.
    void Invalidate() { mPreviousValid = false; }

    // Ends the frame. False when it repeats the previous one call for call: there is nothing to
    // draw and the previous frame stays the one the next is compared with. Otherwise the
    // rectangles to draw it in are in boxes (at most four, disjoint; the whole display when
    // there was no previous frame to compare with), and once it is drawn in them EndFrame
    // makes it the previous frame.
    bool Resolve(std::vector<TRect>* boxes);
    void EndFrame();

    // The recorded frame and the store of its vertices.
    std::vector<TRecordedDraw>& Frame() { return mFrame; }
    TTransformedLitVert* FrameVerts() { return mFrameVerts.data(); }
    // Works out where a call of the frame can draw, the first time that is asked: a frame that
    // repeats the previous one never needs it.
    void EnsureBounds(TRecordedDraw& d) const { EnsureBounds(d, mFrameVerts.data()); }

    // Adds a rectangle to a set of disjoint ones, merging it with those it overlaps.
    static void AddBox(std::vector<TRect>* boxes, TRect r);
    // Past four rectangles, the one around them all.
    static void CollapseBoxes(std::vector<TRect>* boxes);

private:
    // Stores the calls matched so far as the frame's first ones and stops matching.
    void StoreMatched();
    void EnsureBounds(TRecordedDraw& d, const TTransformedLitVert* store) const;
    TRect BoundsOf(const TRecordedDraw& d, const TTransformedLitVert* store) const;

    TRect mDisplay;
    bool mPreviousValid = false;  // mPrevious holds the whole previous frame
    bool mMatching = false;
    size_t mMatched = 0;
    std::vector<TRecordedDraw> mFrame, mPrevious;
    // Room for recorded vertices that is not filled in when it grows: Record copies every
    // vertex it adds over it at once (a vector's resize would first set each one to zero, a
    // twentieth of a paused frame's time).
    template <class T>
    struct TUnfilledAllocator : std::allocator<T>
    {
        template <class U>
        struct rebind
        {
            using other = TUnfilledAllocator<U>;
        };
        TUnfilledAllocator() = default;
        template <class U>
        TUnfilledAllocator(const TUnfilledAllocator<U>&) noexcept
        {
        }
        template <class U>
        void construct(U*) noexcept
        {
        }
        template <class U, class... A>
        void construct(U* p, A&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
        }
    };
    using TVertexStore = std::vector<TTransformedLitVert, TUnfilledAllocator<TTransformedLitVert>>;
    // The vertices of the calls of mFrame and mPrevious, one store a frame, so that recording
    // a call allocates nothing once the stores have grown to a frame's size.
    TVertexStore mFrameVerts, mPreviousVerts;
};

// The batcher. Calls that can be drawn together: points (1), separate lines (2) and triangles
// (4: lists, strips and fans), in the formats drawn with a 2-D projection; 0 for any other call.
// Line strips are not joined: each would need its own start.
int GLBatchKind(const TRecordedDraw& d);
bool GLSameViewportAndClip(const TRecordedDraw& a, const TRecordedDraw& b);
// The last of the calls from draws[first] on that are drawn together with it inside the box:
// those that follow in the same state, passing over any that cannot reach the box (it changes
// nothing there). first itself when batching is off or the call cannot be batched.
size_t GLLastOfBatch(const std::vector<TRecordedDraw>& draws, size_t first, const TRect& box, bool batching);
// Appends the primitives of one call as a list of its batch's kind: points and lines as they
// are, strips and fans as the triangles OpenGL makes of them, each with its corners in the order
// OpenGL takes them (every other strip triangle has its first two swapped, so all keep the
// strip's winding).
void GLAppendPrimitives(int drawType, const TTransformedLitVert* v, unsigned n,
                        std::vector<TTransformedLitVert>* out);
