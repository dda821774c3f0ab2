// TText: the static text window.
#include "bridge/textwindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/platform.h"
#include "bridge/buttonwindow.h"
#include "bridge/widgetsupport.h"
#include "foundation/debug.h"
#include "foundation/stringtable.h"
#include "render/renderer.h"
#include "text/textgraphic.h"
#include "window/modalwindow.h"
#include "window/windowmanager.h"
#include "window/windowstyle.h"

namespace
{

// A style number as an integer: NaN 0, out-of-range values clamped.
int64_t StyleInt(double v, int64_t low, int64_t high)
{
    if (std::isnan(v))
        return 0;
    if (v <= double(low))
        return low;
    if (v >= double(high))
        return high;
    // Inside the range the value is truncated toward zero, so 3.9 gives 3 and -3.9 gives -3;
    // infinities meet the clamps above.
    return int64_t(v);
}

bool OnlyDigitsAndPoints(const str& label)
{
    const char* p = label.c_str();
    // An empty label counts as digits only, since strspn returns 0 and its length is 0.
    return std::strspn(p, "0123456789.") == label.length();
}

}  // namespace

// Maps a coordinate code to a position within an extent. Values within 40000 below kMax count from
// the far edge, values within 40000 below kCenter count from the middle, and other negative values
// count from the far edge, so c = -3 in extent 480 gives 477. centre then subtracts half the
// window size, farEdge the whole size, and the result is clamped to plus or minus kCoordLimit
// before narrowing to int.
int ResolveStyleCoordinate(int64_t c, int64_t size, int64_t extent, bool centre, bool farEdge)
{
    int64_t result = c;
    if (c >= TWindow::kMax - 40000)
        result = extent + (c - TWindow::kMax);
    else if (c >= TWindow::kCenter - 40000)
        result = extent / 2 + (c - TWindow::kCenter);
    else if (c < 0)
        result = extent + c;
    if (centre)
        result -= size / 2;
    else if (farEdge)
        result -= size;
    const int64_t limit = TWindow::kCoordLimit;
    return int(std::max(-limit, std::min(limit, result)));
}

TClassId TText::ClassId()
{
    return WindowClassId<TText>();
}

TText::TText() = default;

// The window is unregistered as a mouse listener so the manager, which OnMouseMove may have given
// it to, keeps no pointer to it.
TText::~TText()
{
    if (TWindowManager* manager = TWindowManager::GetInstance())
        manager->RemoveMouseListener(this);
    if (mTextGraphic)
        TTextGraphic::Destroy(mTextGraphic);
    mTextGraphic = nullptr;
}

bool TText::Create(str text, unsigned width, unsigned height, unsigned flags, const char* font, unsigned size,
                   const TColor& colour)
{
    // A zero dimension fails before the existing graphic is touched.
    if (width == 0 || height == 0)
        return false;
    if (mTextGraphic)
        TTextGraphic::Destroy(mTextGraphic);
    // Made empty: SetText below lays the text out (a text edit shows its own text instead).
    mTextGraphic = TTextGraphic::Create(str(""), width, height, flags, font, size, colour);
    SetWindowSize(width, height);
    SetText(text);
    return true;
}

void TText::SetText(str text)
{
    if (!mTextGraphic)
        return;
    const str current = mTextGraphic->GetText();
    // Setting equal text does nothing, and the screen is invalidated only when some text was
    // already shown.
    if (text == current)
        return;
    if (!current.empty())
        widgets::Invalidate();
    mTextGraphic->SetText(text);
}

str TText::GetText() const
{
    return mTextGraphic ? mTextGraphic->GetText() : str("");
}

void TText::Init(TWindowStyle& style)
{
    str fontName("__DEFAULT");
    double size = 16;
    TColor colour(0, 1, 0, 1);
    // Font list slots 1, 2 and 3 give the name, size and colour; any missing slot keeps its
    // default.
    if (std::unique_ptr<TStyleList> font = style.GetList(str("font")))
    {
        fontName = font->GetString(1, fontName);
        size = font->GetNumber(2, size);
        colour = font->GetColor(3, colour);
    }
    unsigned fontSize = unsigned(StyleInt(size, 0, 4096));
    // A size that clamps to 0, such as NaN or a negative value, becomes 12.
    if (fontSize == 0)
        fontSize = 12;

    const str name = style.GetString(str("name"), str(""));
    str label = style.GetString(str("label"), str(""));
    if (!label.empty())
    {
        // Read the switch by setting it and putting it back.
        const bool tableOn = widgets::SwapStringTable(true);
        widgets::SwapStringTable(tableOn);
        // With the string table on, a "#" label is used verbatim without its "#", and labels made
        // only of digits and points are not looked up.
        if (tableOn)
        {
            if (label[0] == '#')
            {
                label = label.substr(1);
            }
            else if (!OnlyDigitsAndPoints(label))
            {
                TPlatform* platform = TPlatform::GetInstance();
                TStringTable* table = platform ? platform->GetStringTable() : nullptr;
                if (table)
                    label = table->GetString(label, str(), str(), str(), str(), str());
            }
        }
    }

    // "flags" falls back to "defflags", which itself defaults to 0.
    const double defFlags = style.GetNumber(str("defflags"), 0);
    const unsigned flags = unsigned(StyleInt(style.GetNumber(str("flags"), defFlags), 0, 0xFFFFFFFFll));
    const int padding = int(StyleInt(style.GetNumber(str("padding"), 0), -4096, 4096));
    const double rotation = style.GetNumber(str("rotation"), 0);
    const int64_t originX = StyleInt(style.GetNumber(str("rotationOriginX"), 0), INT32_MIN, INT32_MAX);
    const int64_t originY = StyleInt(style.GetNumber(str("rotationOriginY"), 0), INT32_MIN, INT32_MAX);
    const int align = int(StyleInt(style.GetNumber(str("rotationAlign"), 0), INT32_MIN, INT32_MAX));

    // Style values are read first. TWindow::Init then sets the size checked below, and a text
    // window with no area is logged and left without a graphic.
    TWindow::Init(style);

    if (GetWindowWidth() <= 0 || GetWindowHeight() <= 0)
    {
        WriteDbg("ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'", name.c_str(),
                 label.c_str());
        return;
    }
    mPadding = padding;
    Create(label, unsigned(GetWindowWidth()), unsigned(GetWindowHeight()), flags, fontName.c_str(), fontSize,
           colour);

    // The rotation origin is resolved against the parent's size: align bits 1 and 2 centre or
    // far-align x, and bits 4 and 8 do the same for y.
    if (rotation != 0 && !std::isnan(rotation))
    {
        const int64_t parentW = GetParent() ? GetParent()->GetWindowWidth() : 0;
        const int64_t parentH = GetParent() ? GetParent()->GetWindowHeight() : 0;
        const int x = ResolveStyleCoordinate(originX, GetWindowWidth(), parentW, align & 1, align & 2);
        const int y = ResolveStyleCoordinate(originY, GetWindowHeight(), parentH, align & 4, align & 8);
        if (mTextGraphic)
            mTextGraphic->SetRotation(float(rotation), unsigned(x), unsigned(y));
    }
}

void TText::Draw()
{
    if (!mTextGraphic)
        return;
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when this call began the 2d pass.
    const bool began = renderer->Begin2d();
    TRect client;
    GetClientRect(&client);
    mTextGraphic->Draw(TVec2(float(client.left), float(client.top)), unsigned(client.Height()), mScale,
                       mPadding, mAlpha, nullptr);
    if (began)
        renderer->End2d();
}

void TText::SetScroll(float position, float)
{
    if (!mTextGraphic)
        return;
    // position is a fraction of the maximum scroll plus mScrollBias; for example, 0.5 with a
    // maximum of 100 and a bias of 0 scrolls to 50.
    mTextGraphic->SetScroll((float(mTextGraphic->GetMaxScroll(mScale, mPadding)) + mScrollBias) * position);
    widgets::Invalidate();
}

bool TText::OnMouseDown(const TPoint& point)
{
    if (!mTextGraphic)
        return false;
    // A press is handled only when it lands on a link, whose name is kept for the release.
    mPressedLink = mTextGraphic->Pick(point, mPadding);
    return !mPressedLink.empty();
}

bool TText::OnMouseUp(const TPoint& point)
{
    if (mPressedLink.empty())
        return false;
    // The pressed link is cleared before acting, so every release ends the press. The command runs
    // only when the release picks the same link, and that link must name a TButton in the parent
    // modal.
    const str link = mPressedLink;
    mPressedLink = str("");
    if (mTextGraphic && mTextGraphic->Pick(point, mPadding) == link)
    {
        TModalWindow* modal = FindParentModal();
        TWindow* target = modal ? modal->GetChildWindow(link, -1) : nullptr;
        if (!target)
            WriteDbg("ERROR: Command window %s not found", link.c_str());
        else if (!target->IsKindOf(TButton::ClassId()))
            WriteDbg("ERROR: Command window %s not a derived class of TButton", link.c_str());
        else
            static_cast<TButton*>(target)->DoCommand();
    }
    return true;
}

bool TText::OnMouseMove(const TPoint& point)
{
    if (!mTextGraphic || !mTextGraphic->Rollover(&point, mPadding))
        return false;
    if (TWindowManager* manager = TWindowManager::GetInstance())
    {
        manager->InvalidateScreen();
        // Registering as a mouse listener lets the window receive OnMouseLeave, which clears the
        // rollover and unregisters it.
        manager->AddMouseListener(this);
    }
    return true;
}

bool TText::OnMouseLeave()
{
    TWindowManager* manager = TWindowManager::GetInstance();
    if (mTextGraphic)
    {
        mTextGraphic->Rollover(nullptr, mPadding);
        if (manager)
            manager->InvalidateScreen();
    }
    if (manager)
        manager->RemoveMouseListener(this);
    return true;
}
