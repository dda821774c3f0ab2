// TSlider: the scroll bar and value slider.
#include "bridge/sliderwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bridge/imagewindow.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertexset.h"
#include "window/message.h"
#include "window/windowmanager.h"
#include "window/windowstyle.h"

namespace
{

// A style number as an int: NaN 0, out-of-range values clamped to the window coordinate range.
int StyleInt(double v)
{
    // Out-of-range values are clamped and the result is truncated toward zero: 3.9 gives 3 and
    // -2.5 gives -2.
    if (std::isnan(v))
        return 0;
    const double limit = double(TWindow::kCoordLimit);
    return int(std::max(-limit, std::min(limit, v)));
}

// A float as a window coordinate: NaN 0, clamped, truncated toward zero.
int ToCoord(float v)
{
    // Works the same as StyleInt, for float inputs.
    if (std::isnan(v))
        return 0;
    const float limit = float(TWindow::kCoordLimit);
    return int(std::max(-limit, std::min(limit, v)));
}

}  // namespace

// Fills six vertices, two triangles, so vertices must hold at least six. extra is added to size.
// When turned, the quad's height lies along x and its width along y, but the texture coordinates
// are not swapped. For example, position (10, 5), size (4, 20) and turned put corner (0, 1) at x
// 30, y 5.
void MakeQuad2d(TTransformedLitVert* vertices, const TVec2& position, const TVec2& size, const TVec2& extra,
                const TVec2& uvDivisor, bool turned, float alpha)
{
    static const int kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    const float w = size.x + extra.x;
    const float h = size.y + extra.y;
    float a = 255.0f * alpha;
    // Alpha is scaled to a byte: 0.5 gives 127, NaN or anything not above 0 gives 0, and anything
    // at or above 1 gives 255.
    const unsigned char alphaByte = !(a > 0) ? 0 : a >= 255.0f ? 255 : static_cast<unsigned char>(a);
    for (int i = 0; i < 6; i++)
    {
        const float cx = float(kCorners[i][0]);
        const float cy = float(kCorners[i][1]);
        TTransformedLitVert& v = vertices[i];
        if (turned)
            v.pos = TVec3(position.x + cy * h, position.y + cx * w, 0.1f);
        else
            v.pos = TVec3(position.x + cx * w, position.y + cy * h, 0.1f);
        v.rhw = 0.5f;
        v.color = TColor32(255, 255, 255, alphaByte);
        v.specular = TColor32(0, 0, 0, 255);
        // Dividing by internal size over texture size keeps sampling inside the used part. An
        // internal width of 128 for a 100-pixel texture gives a divisor of 1.28 and a largest u of
        // 0.78125.
        v.u = cx / uvDivisor.x;
        v.v = cy / uvDivisor.y;
    }
}

TClassId TSlider::ClassId()
{
    return WindowClassId<TSlider>();
}

// The slider owns the thumb until AdoptChild places it in the window tree.
TSlider::TSlider() : mThumb(new TImage(true))
{
}

TImage* TSlider::Thumb() const
{
    // The thumb is a child like any other: a script may destroy it.
    return mThumb && TWindow::IsLive(mThumb) ? mThumb : nullptr;
}

// OnMouseDown and OnMouseMove may have added this as a mouse listener. Once the thumb has been
// adopted, the tree owns it and it is not deleted here.
TSlider::~TSlider()
{
    if (TWindowManager* manager = TWindowManager::GetInstance())
        manager->RemoveMouseListener(this);
    // A thumb that never joined the window tree is still ours.
    if (Thumb() && mThumb->GetParent() == nullptr && !mThumbAdopted)
        delete mThumb;
}

// A slider with no parent sends nothing. The message carries the slider's name.
void TSlider::SendToParent(int type)
{
    if (TWindow* parent = GetParent())
        parent->SendWindowMessage(new TMessage(type, GetName()));
}

void TSlider::SetValue(float value, bool silent)
{
    if (std::isnan(value))
        value = 0;
    // Clamping keeps the value in [0, 1]. For example, 1.7 is stored as 1.
    mValue = std::max(0.0f, std::min(1.0f, value));
    if (Thumb())
        UpdateSliderPos();
    if (!silent)
        SendToParent(TMessage::kSliderValueChanged);
}

void TSlider::UpdateSliderPos()
{
    if (!Thumb())
        return;
    // The thumb travels the free length, which is the slider's length minus the thumb's. Width
    // 200, thumb 20 and value 0.5 put the thumb at 90, and mCrossOffset places it across.
    if (mHorizontal)
        Thumb()->SetWindowPos(ToCoord(float(GetWindowWidth() - Thumb()->GetWindowWidth()) * mValue),
                              mCrossOffset);
    else
        Thumb()->SetWindowPos(mCrossOffset,
                              ToCoord(float(GetWindowHeight() - Thumb()->GetWindowHeight()) * mValue));
}

// Only the cross dimension changes. It becomes the widest scaled rail piece or the thumb's cross
// size plus |mCrossOffset|, whichever is larger. For example, rails 16 wide at scale 1.5 give 24,
// and a thumb 20 high with offset -6 gives 26, so the thickness is 26.
void TSlider::SetSliderSize()
{
    mThickness = 0;
    for (const auto* piece : {&mRailTop, &mRailMid, &mRailBottom})
    {
        if (!*piece)
            continue;
        const float width = float((*piece)->GetWidth()) * mScale;
        if (width > float(mThickness))
            mThickness = ToCoord(width);
    }
    if (Thumb())
    {
        const int cross =
            (mHorizontal ? Thumb()->GetWindowHeight() : Thumb()->GetWindowWidth()) + std::abs(mCrossOffset);
        mThickness = std::max(mThickness, cross);
    }
    if (mHorizontal)
        SetWindowSize(unsigned(std::max(0, GetWindowWidth())), unsigned(std::max(0, mThickness)));
    else
        SetWindowSize(unsigned(std::max(0, mThickness)), unsigned(std::max(0, GetWindowHeight())));
}

void TSlider::SetRailTexture(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> mid,
                             std::shared_ptr<TTexture> bottom)
{
    mRailTop = std::move(top);
    mRailMid = std::move(mid);
    mRailBottom = std::move(bottom);
    SetSliderSize();
}

void TSlider::SetSliderTexture(std::shared_ptr<TTexture> normal, std::shared_ptr<TTexture> rollover)
{
    mThumbTexture = std::move(normal);
    mThumbRolloverTexture = std::move(rollover);
    if (Thumb())
    {
        Thumb()->SetTexture(mThumbTexture, mScale);
        if (!Thumb()->GetParent())
            mThumbAdopted = AdoptChild(Thumb(), true) || mThumbAdopted;
    }
    SetSliderSize();
}

void TSlider::Init(TWindowStyle& style)
{
    // The base Init runs on every call, but the slider's own settings are read only once.
    TWindow::Init(style);
    if (mInitialised)
        return;
    mInitialised = true;

    const int w = StyleInt(style.GetNumber(str("w"), 0));
    const int h = StyleInt(style.GetNumber(str("h"), 0));
    const double hslider = style.GetNumber(str("hslider"), -1);
    // Without "hslider", the shape decides: w 200 and h 16 give horizontal, and equal sides give
    // vertical.
    if (hslider < 0)
        mHorizontal = h < w;
    else
        mHorizontal = style.GetBool(str("hslider"), false);

    const str railTop = style.GetString(str("railtop"), str(""));
    const str railMid = style.GetString(str("railmid"), str(""));
    const str railBottom = style.GetString(str("railbot"), str(""));
    const str thumb = style.GetString(str("sliderimage"), str(""));
    const str thumbRollover = style.GetString(str("sliderrollimage"), str(""));
    const str name = style.GetString(str("name"), str(""));
    const double scale = style.GetNumber(str("scale"), 1.0);
    mCrossOffset = StyleInt(style.GetNumber(str("yoffset"), 0));
    // The value is set silently, so Init sends no kSliderValueChanged.
    SetValue(float(style.GetNumber(str("value"), 0)), true);

    SetName(name);
    // A NaN scale falls back to 1. Empty file names give null textures, which sizing and drawing
    // skip.
    mScale = std::isnan(scale) ? 1.0f : float(scale);
    auto get = [](const str& file)
    { return file.empty() ? std::shared_ptr<TTexture>() : TTexture::Get(file, 0); };
    SetRailTexture(get(railTop), get(railMid), get(railBottom));
    SetSliderTexture(get(thumb), get(thumbRollover));
    UpdateSliderPos();
    // A thumb still without a parent after SetSliderTexture gets a second adoption attempt,
    // followed by a new measurement.
    if (Thumb() && !Thumb()->GetParent())
    {
        mThumbAdopted = AdoptChild(Thumb(), true) || mThumbAdopted;
        SetSliderSize();
    }
}

// Returns the piece's length along the slider, truncated, or 0 for a null piece. That length is
// the next piece's offset in Draw.
int TSlider::BuildTexture(std::shared_ptr<TTexture> piece, int offset, TTransformedLitVert* vertices,
                          bool stretch)
{
    if (!piece)
        return 0;
    const unsigned tw = piece->GetWidth();
    const unsigned th = piece->GetHeight();
    TVec2 size{float(tw), float(th)};
    TVec2 uvDivisor(1, 1);
    unsigned iw = 0, ih = 0;
    piece->GetInternalSize(&iw, &ih);
    if (iw != tw && tw != 0)
        uvDivisor.x = float(iw) / float(tw);
    if (ih != th && th != 0)
        uvDivisor.y = float(ih) / float(th);

    const int crossSize = mHorizontal ? GetWindowHeight() : GetWindowWidth();
    // Integer division centres the piece across the slider: a cross size of 20 and a width of 15
    // give 2.
    const int across = (crossSize - int(tw)) / 2;
    const TVec2 position =
        mHorizontal ? TVec2(float(offset), float(across)) : TVec2(float(across), float(offset));

    if (stretch)
    {
        const int length = mHorizontal ? GetWindowWidth() : GetWindowHeight();
        const int top = mRailTop ? int(mRailTop->GetHeight()) : 0;
        const int bottom = mRailBottom ? int(mRailBottom->GetHeight()) : 0;
        // A slider shorter than its caps leaves nothing to stretch, never a negative piece.
        size.y = float(std::max(0, length - top - bottom));
    }
    MakeQuad2d(vertices, position, size, TVec2(0, 0), uvDivisor, mHorizontal, mAlpha);
    return ToCoord(size.y);
}

// The rail is drawn as its top, middle and bottom pieces laid end to end at 0, a and a+b. The one
// vertex buffer is rebuilt for each piece and drawn at once. End2d runs only if this call's
// Begin2d returned true. The thumb is not drawn here.
void TSlider::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer->Begin2d();
    TTransformedLitVert vertices[6];
    auto draw = [&](const std::shared_ptr<TTexture>& piece)
    {
        if (!piece)
            return;
        renderer->SetTexture(piece);
        renderer->DrawVertices(TRenderer::kTriangles, TVertexSet(vertices, 6));
    };
    const int a = BuildTexture(mRailTop, 0, vertices, false);
    renderer->SetBlendMode(TRenderer::kBlendAlpha);
    renderer->SetCullMode(TRenderer::kCullNone);
    draw(mRailTop);
    const int b = BuildTexture(mRailMid, a, vertices, true);
    draw(mRailMid);
    BuildTexture(mRailBottom, a + b, vertices, false);
    draw(mRailBottom);
    if (began)
        renderer->End2d();
}

bool TSlider::OnThumb(const TPoint& point) const
{
    if (!Thumb())
        return false;
    const TRect& r = Thumb()->GetRect();
    // The test is half-open: right and bottom edges are outside.
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

void TSlider::ShowThumb(bool rollover)
{
    if (Thumb())
        Thumb()->SetTexture(rollover ? mThumbRolloverTexture : mThumbTexture, mScale);
}

// With no thumb, the click is left unhandled. A press on the thumb starts a drag and listens to
// the mouse through the manager. Any other press pages toward the side of the press, and anything
// not before the thumb counts as page down, including presses beside it on the cross axis.
bool TSlider::OnMouseDown(const TPoint& point)
{
    if (!Thumb())
        return false;
    if (OnThumb(point))
    {
        mDragging = 1;
        if (TWindowManager* manager = TWindowManager::GetInstance())
            manager->AddMouseListener(this);
        return true;
    }
    const TRect& r = Thumb()->GetRect();
    const bool before = mHorizontal ? point.x < r.left : point.y < r.top;
    SendToParent(before ? TMessage::kSliderPageUp : TMessage::kSliderPageDown);
    return true;
}

bool TSlider::OnMouseMove(const TPoint& point)
{
    TWindowManager* manager = TWindowManager::GetInstance();
    if (OnThumb(point))
        ShowThumb(true);
    else if (!mDragging)
        ShowThumb(false);

    TRect client;
    GetClientRect(&client);
    const bool inside =
        point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
    if (inside || mDragging)
    {
        if (manager)
            manager->AddMouseListener(this);
    }
    else
    {
        if (manager)
            manager->RemoveMouseListener(this);
        ShowThumb(false);
    }
    if (!mDragging)
        return false;
    // The value is taken over the whole client length: left 0, width 200 and x 50 give 0.25.
    // SetValue clamps a pointer outside the slider, and an empty client rect gives 0.
    float value;
    if (mHorizontal)
        value = client.Width() > 0 ? float(point.x - client.left) / float(client.Width()) : 0.0f;
    else
        value = client.Height() > 0 ? float(point.y - client.top) / float(client.Height()) : 0.0f;
    SetValue(value, false);
    return true;
}

// Only a drag ends here. The thumb keeps its rollover look if the pointer is still on it, and the
// parent gets kSliderMouseUp every time.
bool TSlider::OnMouseUp(const TPoint& point)
{
    if (!mDragging)
        return false;
    mDragging = 0;
    ShowThumb(OnThumb(point));
    TRect client;
    GetClientRect(&client);
    const bool inside =
        point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
    if (!inside)
    {
        if (TWindowManager* manager = TWindowManager::GetInstance())
            manager->RemoveMouseListener(this);
        ShowThumb(false);
    }
    SendToParent(TMessage::kSliderMouseUp);
    return true;
}

bool TSlider::OnMouseLeave()
{
    // While dragging, the listener stays, so a drag goes on outside the slider.
    if (mDragging)
        return true;
    ShowThumb(false);
    if (TWindowManager* manager = TWindowManager::GetInstance())
        manager->RemoveMouseListener(this);
    return true;
}
