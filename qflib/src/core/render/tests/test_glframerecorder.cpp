// The OpenGL handler's frame recorder and batcher on their own, without an OpenGL context: where
// a frame differs from the previous one, and how recorded calls are joined into one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/gl/glframerecorder.h"

namespace
{

const TRect kDisplay(0, 0, 640, 480);

// A recorded call: a fill of a rectangle in a colour, or triangles (a list, format 1) whose
// corners span a rectangle; all in the whole display's viewport and clip.
struct Call
{
    bool fill;
    TRect rect;
    float red = 1;
    unsigned long long kept = 0;
};

Call Fill(int l, int t, int r, int b, float red = 1)
{
    return Call{true, TRect(l, t, r, b), red};
}

Call Triangles(int l, int t, int r, int b, unsigned long long kept = 0)
{
    return Call{false, TRect(l, t, r, b), 1, kept};
}

// Builds the recorded form of a Call in the whole display's viewport and clip. A fill carries its
// rectangle and colour, and its bounds are set to the rectangle cut to the clip. Triangles get
// three corners (left-top, right-top, left-bottom) written into verts, which span the rectangle;
// their bounds are left unknown. The caller must keep verts alive until Record has read it.
TRecordedDraw Recorded(const Call& c, std::vector<TTransformedLitVert>* verts)
{
    TRecordedDraw d;
    d.viewport = TGLViewport{0, 0, kDisplay.right, kDisplay.bottom};
    d.clip = kDisplay;
    d.kept = c.kept;
    if (c.fill)
    {
        d.fill = true;
        d.fillRect[0] = c.rect.left;
        d.fillRect[1] = c.rect.top;
        d.fillRect[2] = c.rect.right;
        d.fillRect[3] = c.rect.bottom;
        d.color[0] = c.red;
        // Cutting to the clip is what limits a fill reaching past the display: 630,470,700,500
        // becomes 630,470,640,480.
        d.bounds = TRect::Intersect(c.rect, d.clip);
        d.boundsKnown = true;
        return d;
    }
    d.drawType = 4;
    d.format = 1;
    verts->assign(3, TTransformedLitVert());
    (*verts)[0].pos = TVec3(float(c.rect.left), float(c.rect.top), 0);
    (*verts)[1].pos = TVec3(float(c.rect.right), float(c.rect.top), 0);
    (*verts)[2].pos = TVec3(float(c.rect.left), float(c.rect.bottom), 0);
    d.vertCount = 3;
    return d;
}

// Records a frame; the rectangles to draw it in, or "repeats" when it repeats the previous one.
// The frame then becomes the previous one.
std::string RecordFrame(TGLFrameRecorder& recorder, const std::vector<Call>& calls)
{
    recorder.Start(kDisplay);
    for (const Call& c : calls)
    {
        std::vector<TTransformedLitVert> verts;
        TRecordedDraw d = Recorded(c, &verts);
        // Only triangle calls with a nonzero kept id may skip Record. They skip it only when
        // PreviousKept accepts the id at this point in the frame and KeptAgain accepts the draw.
        // Because of short-circuiting, KeptAgain is asked only after PreviousKept has returned
        // true.
        if (c.kept && !c.fill && recorder.PreviousKept(c.kept) && recorder.KeptAgain(d))
            continue;
        recorder.Record(d, c.fill ? nullptr : verts.data());
    }
    std::vector<TRect> boxes;
    // A false Resolve returns "repeats" before EndFrame is reached, so EndFrame runs only for
    // frames that produced boxes.
    if (!recorder.Resolve(&boxes))
        return "repeats";
    recorder.EndFrame();
    std::string out;
    for (const TRect& b : boxes)
        out += (out.empty() ? "" : " ") + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
               std::to_string(b.right) + "," + std::to_string(b.bottom);
    return out;
}

TEST(GLFrameRecorder, ResolvesWhereTheFrameDiffersFromThePrevious)
{
    // The base frame is a black full-display fill, a 10×10 fill at 10,10, and triangles spanning
    // 100..110 by 50..60. In the expected boxes, moved triangles grow by two on each side:
    // 200..210 becomes 198..212. Fills 10..20 and 15..25 overlap and come out as the single box
    // 10,10,25,25.
    const std::vector<Call> base = {Fill(0, 0, 640, 480, 0), Fill(10, 10, 20, 20),
                                    Triangles(100, 50, 110, 60)};
    struct Case
    {
        const char* what;
        std::vector<Call> next;
        const char* boxes;
    } cases[] = {
        {"an equal frame", base, "repeats"},
        {"a fill moved: its new and its old place",
         {Fill(0, 0, 640, 480, 0), Fill(30, 30, 40, 40), Triangles(100, 50, 110, 60)},
         "30,30,40,40 10,10,20,20"},
        {"a fill in another colour",
         {Fill(0, 0, 640, 480, 0), Fill(10, 10, 20, 20, 0.5f), Triangles(100, 50, 110, 60)},
         "10,10,20,20"},
        {"triangles moved: two pixels of margin around each place",
         {Fill(0, 0, 640, 480, 0), Fill(10, 10, 20, 20), Triangles(200, 50, 210, 60)},
         "198,48,212,62 98,48,112,62"},
        {"a call added at the end",
         {Fill(0, 0, 640, 480, 0), Fill(10, 10, 20, 20), Triangles(100, 50, 110, 60), Fill(5, 400, 9, 410)},
         "5,400,9,410"},
        {"a call dropped from the middle",
         {Fill(0, 0, 640, 480, 0), Triangles(100, 50, 110, 60)},
         "10,10,20,20"},
        {"overlapping changes merge",
         {Fill(0, 0, 640, 480, 0), Fill(15, 15, 25, 25), Triangles(100, 50, 110, 60)},
         "10,10,25,25"},
        {"cut to the display",
         {Fill(0, 0, 640, 480, 0), Fill(630, 470, 700, 500), Triangles(100, 50, 110, 60)},
         "630,470,640,480 10,10,20,20"},
    };
    // Each case gets a fresh recorder, so it is compared with the base frame alone. The base
    // frame, having nothing before it, comes out as the whole display.
    for (const Case& c : cases)
    {
        TGLFrameRecorder recorder;
        EXPECT_EQ(RecordFrame(recorder, base), "0,0,640,480") << "the first frame is drawn whole";
        EXPECT_EQ(RecordFrame(recorder, c.next), c.boxes) << c.what;
    }
}

TEST(GLFrameRecorder, MoreThanFourChangesCollapseIntoOneAndAnInvalidatedFrameIsDrawnWhole)
{
    TGLFrameRecorder recorder;
    std::vector<Call> frame;
    // Six 10×10 fills at x = 0, 100, …, 500, all on rows 10..20.
    for (int i = 0; i < 6; i++)
        frame.push_back(Fill(100 * i, 10, 100 * i + 10, 20));
    RecordFrame(recorder, frame);
    std::vector<Call> changed = frame;
    for (int i = 0; i < 5; i++)
        changed[size_t(i)].red = 0.5f;
    // Five changed fills give one box spanning them, from x 0 to 4·100 + 10 = 410.
    EXPECT_EQ(RecordFrame(recorder, changed), "0,10,410,20");
    // Against the previous frame, in which five fills were already 0.5, only the first fill now
    // differs, so a single box remains.
    changed[0].red = 0.25f;
    EXPECT_EQ(RecordFrame(recorder, changed), "0,10,10,20") << "four or fewer stay apart";
    // After Invalidate the next frame is drawn whole even though it equals the previous one; the
    // frame after that repeats.
    recorder.Invalidate();
    EXPECT_EQ(RecordFrame(recorder, changed), "0,0,640,480");
    EXPECT_EQ(RecordFrame(recorder, changed), "repeats");
}

TEST(GLFrameRecorder, KeptVerticesRepeatWithoutBeingGivenAgain)
{
    TGLFrameRecorder recorder;
    // The triangles carry kept id 7. The following identical frame repeats without its vertices
    // being recorded.
    RecordFrame(recorder, {Fill(0, 0, 640, 480, 0), Triangles(100, 50, 110, 60, 7)});
    EXPECT_EQ(RecordFrame(recorder, {Fill(0, 0, 640, 480, 0), Triangles(100, 50, 110, 60, 7)}), "repeats");
    // Another kept id is compared by its vertices: the same ones repeat, and the new id is kept.
    EXPECT_EQ(RecordFrame(recorder, {Fill(0, 0, 640, 480, 0), Triangles(100, 50, 110, 60, 8)}), "repeats");
    // Start is called directly so PreviousKept can be probed call by call within an open frame.
    recorder.Start(kDisplay);
    EXPECT_FALSE(recorder.PreviousKept(8)) << "the fill comes first";
    std::vector<TTransformedLitVert> verts;
    TRecordedDraw fill = Recorded(Fill(0, 0, 640, 480, 0), &verts);
    // Once the fill is recorded, the probe stands at the previous frame's triangles, whose kept id
    // is now 8 rather than 7.
    recorder.Record(fill, nullptr);
    EXPECT_FALSE(recorder.PreviousKept(7));
    EXPECT_TRUE(recorder.PreviousKept(8));
}

// Concatenates the integer x of each vertex. Since the test sets each input's x to its index, the
// result names the emitted input vertices in order.
std::string Corners(const std::vector<TTransformedLitVert>& verts)
{
    std::string out;
    for (const TTransformedLitVert& v : verts)
        out += std::to_string(int(v.pos.x));
    return out;
}

// With five strip vertices, the expected triangles are 0,1,2 then 2,1,3 then 2,3,4. With a fan
// they are 0,1,2 then 0,2,3 then 0,3,4. Seven list corners give six, and two corners give nothing
// for either a strip or a fan.
TEST(GLBatcher, StripsAndFansBecomeListsKeepingTheirWinding)
{
    struct Case
    {
        int drawType;
        unsigned count;
        const char* corners;
    } cases[] = {
        {0, 3, "012"},       {1, 3, "012"}, {2, 5, "0123"},  // lines in pairs
        {4, 7, "012345"},                                    // whole triangles only
        {5, 5, "012213234"},                                 // every other one swapped
        {6, 5, "012023034"}, {5, 2, ""},    {6, 2, ""},
    };
    for (const Case& c : cases)
    {
        std::vector<TTransformedLitVert> in(c.count);
        for (unsigned i = 0; i < c.count; i++)
            in[i].pos.x = float(i);
        std::vector<TTransformedLitVert> out;
        GLAppendPrimitives(c.drawType, in.data(), c.count, &out);
        EXPECT_EQ(Corners(out), c.corners) << "type " << c.drawType << ", " << c.count << " corners";
    }
}

TEST(GLBatcher, CallsInTheSameStateAreDrawnTogether)
{
    // Makes a draw in the full viewport and clip with known bounds and no vertices; only the draw
    // type, blend mode and bounds vary.
    auto call = [](int drawType, int blend, TRect bounds)
    {
        TRecordedDraw d;
        d.drawType = drawType;
        d.format = 1;
        d.blendMode = blend;
        d.viewport = TGLViewport{0, 0, 640, 480};
        d.clip = kDisplay;
        d.bounds = bounds;
        d.boundsKnown = true;
        return d;
    };
    // near lies inside the box 0,0,100,100; far lies wholly outside it.
    const TRect near(0, 0, 50, 50), far(500, 400, 600, 450);
    std::vector<TRecordedDraw> draws = {call(4, 0, near), call(5, 0, near), call(6, 0, far),
                                        call(6, 0, near), call(4, 1, near), call(3, 1, near)};
    const TRect box(0, 0, 100, 100);
    // Starting at draw 0, draw 1 joins and draw 2, being far, is passed over. Draw 3 joins, and
    // draw 4's other blend mode stops the batch, so the last index is 3.
    EXPECT_EQ(GLLastOfBatch(draws, 0, box, true), 3u)
        << "strips and fans join lists; one off the box is passed over";
    EXPECT_EQ(GLLastOfBatch(draws, 0, box, false), 0u) << "batching off";
    EXPECT_EQ(GLLastOfBatch(draws, 4, box, true), 4u)
        << "another blend mode starts anew; a line strip never joins";
    EXPECT_EQ(GLLastOfBatch(draws, 5, box, true), 5u);
    // Draw 5, which ended as a batch of its own above, has kind 0.
    EXPECT_EQ(GLBatchKind(draws[5]), 0);
    // Narrowing draw 1's clip stops the batch right after draw 0.
    draws[1].clip = TRect(0, 0, 320, 240);
    EXPECT_EQ(GLLastOfBatch(draws, 0, box, true), 0u) << "another clip";
}

}  // namespace
