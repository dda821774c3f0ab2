// The eaten display: the panel that slides in with what the goo has just eaten.
#include "eatendisplay.h"

#include <algorithm>

#include "entity.h"
#include "entitydef.h"
#include "foundation/color.h"
#include "foundation/rect.h"
#include "gamewindow.h"
#include "guicells.h"
#include "services/navigation.h"
#include "text/textgraphic.h"
#include "wgui_angles.h"
#include "wgui_animation.h"
#include "wgui_colour.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_numbers.h"
#include "wgui_timer.h"
#include "wgui_transition.h"

namespace Game
{

// The panel is placed 10 pixels in from the bottom-left corner, in pixel rather than virtual
// coordinates, and starts hidden. When the window has no font, the text graphic gets an empty font
// name and a 10-pixel height.
EatenDisplay::EatenDisplay(GameWindow* game) : game(game)
{
    setName("eatendisplay");
    setMouseMoveToTop(false);
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixAlPos(10, 10);
    setAlign(kAlignLeft, kAlignBottom);
    setGraphic(WGUI::ImageMaps::get("gui"), GuiCells::kEatenFrame);
    setOpacitySelf(1.0);
    setVisible(false);
    WGUI::Font* f = getFont();
    text = TTextGraphic::Create(str(""), 98, 32, 5, f ? f->getFontName().c_str() : "",
                                f ? static_cast<unsigned>(f->getHeightPix()) : 10u, TColor(0, 0, 0, 1));
}

EatenDisplay::~EatenDisplay()
{
    // Releases the text graphic created in the constructor.
    TTextGraphic::Destroy(text);
}

// A null entity changes nothing. Otherwise the timer restarts, so the panel stays kShowTime after
// the latest meal. The picture, colours and name are copied, so no pointer to the eaten entity is
// kept.
void EatenDisplay::setEatenEntity(Entity* e)
{
    if (!e)
        return;
    timeShown = 0;
    imageMap = nullptr;
    cell = -1;
    flipX = flipY = false;
    if (WGUI::Sprite* s = e->getSprite())
        s->getImageMapAndCell(imageMap, cell, flipX, flipY);
    if (EntityDef* d = e->getEntityDef())
    {
        colR = static_cast<float>(d->r);
        colG = static_cast<float>(d->g);
        colB = static_cast<float>(d->b);
        colA = static_cast<float>(d->a);
        effR = static_cast<float>(d->effectR);
        effG = static_cast<float>(d->effectG);
        effB = static_cast<float>(d->effectB);
        effA = static_cast<float>(d->effectA);
        if (text)
            text->SetText(d->displayName);
    }

    // Hidden and idle: it slides in. Sliding out: a slide-in is chained after the slide-out.
    // Sliding in, or already shown: only the timer reset above takes effect.
    WGUI::Transition* t = getTransition();
    if (!t)
    {
        if (!isVisible())
            slideIn();
    }
    else if (t->isOut())
    {
        // Back in as soon as the slide-out ends.
        t->setNextTransition(makeInTransition());
        t->setNextWindow(this);
    }
}

std::unique_ptr<WGUI::Transition> EatenDisplay::makeInTransition()
{
    // The slide-in mirrors slideOut's parameters, with in-kinds instead of out-kinds.
    return makeTransition(WGUI::Transition::kSlideIn, WGUI::Transition::kOpacityIn, 270, 0.2);
}

void EatenDisplay::slideIn()
{
    setTransition(makeInTransition());
}

void EatenDisplay::slideOut()
{
    setTransition(makeTransition(WGUI::Transition::kSlideOut, WGUI::Transition::kOpacityOut, 270, 0.2));
}

void EatenDisplay::updateSelf()
{
    WGUI::Graphic::updateSelf();
    // While the game is paused, the timer and the spin stand still.
    if (game && game->isPaused())
        return;
    const double dt = WGUI::Timer::instance()->getDeltaT();
    timeShown += dt;
    // Slides out only when visible and no transition runs, so a slide-out starts once.
    if (timeShown > kShowTime && !getTransition() && isVisible())
        slideOut();
    // Turns 30 degrees per second, with the angle kept in 0..360.
    spinAngle -= 30.0 * dt;
    WGUI::set0To360(spinAngle);
}

// Keeps the hue and clamps saturation and value. Example: pure red (1, 0, 0) becomes s 0.3 and v
// 1, giving (1, 0.7, 0.7). Black becomes a 0.7 grey.
void EatenDisplay::tintFor(double r, double g, double b, double& outR, double& outG, double& outB)
{
    double h, s, v;
    WGUI::RGBToHSV(r, g, b, h, s, v);
    WGUI::boundDouble(s, 0.0, 0.3);
    WGUI::boundDouble(v, 0.7, 1.0);
    WGUI::HSVToRGB(h, s, v, outR, outG, outB);
}

// Scales the larger side to MAX_DISP_SIZE. Example: a 170 x 85 cell gives 0.5. Zero sizes give 1.
double EatenDisplay::pictureScale(int w, int h)
{
    const int m = std::max(w, h);
    return m > 0 ? static_cast<double>(MAX_DISP_SIZE) / m : 1.0;
}

void EatenDisplay::draw()
{
    double r, g, b;
    tintFor(effR, effG, effB, r, g, b);
    setColour(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
    WGUI::Graphic::draw();

    const int left = getLeft(), right = getRight(), top = getTop(), bottom = getBottom();
    if (text)
    {
        // The text takes the panel's current opacity, so it fades with the slide transitions.
        text->SetColor(TColor(0, 0, 0, static_cast<float>(getOpacity())));
        // The name is drawn 95 pixels below the panel's top, with a wide rectangle so it is not
        // clipped.
        text->Draw(TRect(left + 2, top + 95, left + 10000, top + 10000), 1.0f, -2, 1.0f, nullptr);
    }

    if (imageMap)
    {
        // The cell is selected before its size is read and before the blit.
        imageMap->setCell(cell);
        const int w = imageMap->getCellWidth();
        const int h = imageMap->getCellHeight();
        const double scale = pictureScale(w, h);
        imageMap->setNormalBlending();
        imageMap->setBlitColour(colR, colG, colB, colA);
        // The picture is centred on the panel, 14 pixels above the middle, turning with spinAngle
        // and fading with the panel.
        imageMap->blitAlphaRectFxMip((left + right) / 2 - w / 2, (top + bottom) / 2 - h / 2 - 14,
                                     static_cast<float>(spinAngle), static_cast<float>(scale),
                                     static_cast<float>(getOpacity()), flipX, flipY);
    }
}

}  // namespace Game
