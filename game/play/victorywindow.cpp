// The victory dialog: time or medal, the counted-up total and the tally of kinds eaten.
#include "victorywindow.h"

#include <algorithm>
#include <cmath>

#include "gamewindow.h"
#include "level.h"
#include "services/eatenentities.h"
#include "services/managerservices.h"
#include "services/medaltimes.h"
#include "services/navigation.h"
#include "services/particles.h"
#include "services/soundeffects.h"
#include "wgui_button.h"
#include "wgui_font.h"
#include "wgui_graphic.h"
#include "wgui_groupbox.h"
#include "wgui_imagemap.h"
#include "wgui_label.h"
#include "wgui_manager.h"
#include "wgui_numbers.h"
#include "wgui_numbertext.h"
#include "wgui_random.h"
#include "wgui_timer.h"
#include "wgui_transition.h"

namespace Game
{

namespace
{

// Builds a black, pixel-positioned label anchored at (x, y) from the parent's top-left corner; the
// caller owns it and must still add it with addWindow.
std::unique_ptr<WGUI::Label> makeLabel(int x, int y, str text)
{
    auto l = std::make_unique<WGUI::Label>();
    l->setUseVirtCoordPos(false, false);
    l->setPixAlPos(x, y);
    l->setAlign(WGUI::Window::kAlignLeft, WGUI::Window::kAlignTop);
    l->setText(text);
    l->setColour(0, 0, 0, 1);
    l->setMouseMoveToTop(false);
    return l;
}

str text(const char* key)
{
    return WGUI::StringTable::instance()->getString(key);
}

}  // namespace

// The children are owned by the unique_ptr members. The click sound is looked up here and again on
// activation, because it may be null at construction.
VictoryWindow::VictoryWindow() : WGUI::FancyWindow(true, text("victorywindowtitle"))
{
    setName(screenName(kScreen));
    setAlwaysActive(false);
    setMouseMoveToTop(false);
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixWidth(280);
    setPixHeight(360);
    setAlign(kAlignCenter, kAlignCenter);

    continueButton = std::make_unique<WGUI::TextButton>();
    continueButton->setText(text("continue"));
    continueButton->setTooltip(true, text("victorycontinuetip"));
    continueButton->setUseVirtCoordPos(false, false);
    continueButton->setUseVirtCoordDim(false, false);
    continueButton->setPixAlPos(20, 20);
    continueButton->setPixWidth(100);
    continueButton->setPixHeight(30);
    continueButton->setAlign(kAlignRight, kAlignBottom);
    continueButton->setListener(this);
    addWindow(continueButton.get());

    // Captions sit at x = 40 and their values at x = 135, in two rows 25 pixels apart.
    timeCaption = makeLabel(40, 35, text("timeleft"));
    addWindow(timeCaption.get());
    timeValue = makeLabel(135, 35, str(""));
    addWindow(timeValue.get());
    totalCaption = makeLabel(40, 60, text("totaleaten"));
    addWindow(totalCaption.get());
    totalLabel = makeLabel(135, 60, str("0"));
    addWindow(totalLabel.get());

    medal = std::make_unique<WGUI::Graphic>();
    medal->setUseVirtCoordPos(false, false);
    medal->setPixAlPos(170, 27);
    medal->setAlign(kAlignLeft, kAlignTop);
    medal->setGraphic(WGUI::ImageMaps::get("medal"), 0);
    medal->setMouseMoveToTop(false);
    addWindow(medal.get());

    tallyFrame = std::make_unique<WGUI::GraphicGroupBox>();
    tallyFrame->setUseVirtCoordPos(false, false);
    tallyFrame->setUseVirtCoordDim(false, false);
    tallyFrame->setPixAlPos(0, 80);
    tallyFrame->setPixWidth(220);
    tallyFrame->setPixHeight(220);
    tallyFrame->setAlign(kAlignCenter, kAlignTop);
    tallyFrame->setMouseMoveToTop(false);
    addWindow(tallyFrame.get());

    clickSound = SoundEffectSystem::instance()->getSoundEffect("click");
}

VictoryWindow::~VictoryWindow() = default;

// Untimed modes show the elapsed time and no medal. Timed mode takes the limit and the medal times
// from the medal table entry for the file, otherwise from the GameWindow's level; if neither
// exists, all four stay 0.
void VictoryWindow::setLevelTime(int seconds, str file, LevelMode newMode)
{
    levelFile = file;
    mode = newMode;
    if (mode != LevelMode::kTimed)
    {
        timeCaption->setText(text("timetaken"));
        timeValue->setText(WGUI::intToTime(seconds));
        medal->setGraphic(nullptr, 0);
        return;
    }
    int limit = 0, gold = 0, silver = 0, bronze = 0;
    if (MedalTimesItem* item = MedalTimes::instance()->getMedalTimesItem(file))
    {
        limit = item->timeLimit;
        gold = item->goldTime;
        silver = item->silverTime;
        bronze = item->bronzeTime;
    }
    else if (GameWindow* g = screenOf<GameWindow>())
    {
        // No entry in the table: the level's own times stand in.
        if (Level* l = g->getLevel())
        {
            limit = l->timeLimit;
            gold = l->goldTime;
            silver = l->silverTime;
            bronze = l->bronzeTime;
        }
    }
    timeCaption->setText(text("timeleft"));
    // The time left is clamped at zero: a limit of 120 with 130 seconds taken shows 0:00 rather
    // than a negative time.
    timeValue->setText(WGUI::intToTime(std::max(0, limit - seconds)));
    int type = MedalTimes::kNone;
    // All-zero medal times mean there are none to compare against, so the medal type stays kNone
    // without asking MedalTimes. A type from gold to bronze is used directly as the cell of the
    // "medal" image map.
    if (gold != 0 || silver != 0 || bronze != 0)
        type = MedalTimes::getMedalType(seconds, gold, silver, bronze);
    if (type >= MedalTimes::kGold && type <= MedalTimes::kBronze)
        medal->setGraphic(WGUI::ImageMaps::get("medal"), type);
    else
        medal->setGraphic(nullptr, 0);
}

// Resets all counting state so every showing starts from zero. Counting itself waits for
// transitionFinished(), and setEatenEntities() must be called before then.
void VictoryWindow::messageActivate()
{
    if (!clickSound)
        clickSound = SoundEffectSystem::instance()->getSoundEffect("click");
    counting = false;
    done = false;
    accumulator = 0;
    rate = 1.0;
    kindTimer = 0;
    currentIndex = 0;
    counted = 0;
    burstCount = 0;
    burstKind = nullptr;
    shownTotal = 0;
    totalLabel->setText(WGUI::intToCommaString(shownTotal));
}

void VictoryWindow::transitionFinished(bool isIn)
{
    if (!isIn)
        return;
    // Only the end of the incoming transition starts the count. A missing or empty tally goes
    // straight to done.
    if (eaten && eaten->getSize() > 0)
        counting = true;
    else
        done = true;
}

// Half the kind's count per second, bounded to 30..10000. For example, 10 gives 30 (a third of a
// second), 1000 gives 500 (2 s), and 40000 is capped at 10000 (4 s).
double VictoryWindow::countRate(int count)
{
    double r = count * 0.5;
    WGUI::boundDouble(r, 30.0, 10000.0);
    return r;
}

void VictoryWindow::updateSelf()
{
    WGUI::Manager::instance()->setFillBack();
    WGUI::Window::updateSelf();
    if (!counting || done || !eaten)
        return;
    EntityNum* entry = eaten->getEntityNumByIndex(currentIndex);
    if (!entry)
    {
        counting = false;
        done = true;
        return;
    }
    const double dt = WGUI::Timer::instance()->getDeltaT();
    rate = countRate(entry->count);
    accumulator += dt;
    // Converts accumulated time into whole counts and keeps the fraction. At rate 30 and dt 0.05,
    // the accumulator 0.05 gives n = 1 and leaves 0.05 - 1/30 ≈ 0.0167. The accumulator carries
    // over from one kind to the next.
    int n = static_cast<int>(accumulator * rate);
    accumulator -= n / rate;
    kindTimer += dt;
    // During the first kKindDelay seconds of a kind, the counts computed above are already taken
    // out of the accumulator and then dropped. The delay therefore adds no backlog that would pour
    // out when it ends.
    if (kindTimer <= kKindDelay)
        return;
    // Never counts past what remains of this kind.
    n = std::min(n, entry->count - counted);
    if (n < 0)
        n = 0;
    // Records the batch so that draw() can emit one particle per counted item at this kind's
    // number.
    burstCount = n;
    burstKind = entry->entityDef;
    shownTotal += n;
    totalLabel->setText(WGUI::intToCommaString(shownTotal));
    // Clicks only when the previous click has finished, so fast counting never stacks sounds.
    if (n > 0 && clickSound && !clickSound->isPlaying())
    {
        clickSound->play(1.0f, 0.0f);
        ++clicksPlayed;
    }
    counted += n;
    // A finished kind moves the count to the next index and restarts the appear delay.
    if (counted >= entry->count)
    {
        ++currentIndex;
        counted = 0;
        kindTimer = 0;
    }
    if (currentIndex >= eaten->getSize())
    {
        counting = false;
        done = true;
    }
}

// Tries k = 1, 2, … until the grid holds n kinds or k reaches kMaxGridSide. Columns come from the
// integer cell size, so they can exceed k: n = 5 gives k = 3, s = 66 and 3 columns, while k = 17
// gives s = 11 and 18 columns.
void VictoryWindow::gridFor(int n, int& k, int& s, int& columns)
{
    k = 1;
    for (;; ++k)
    {
        s = kGridSize / k;
        columns = kGridSize / s;
        if (columns * k >= n || k >= kMaxGridSide)
            break;
    }
}

void VictoryWindow::emitBurst(double x, double y)
{
    // One particle per counted item, launched at 150–300 pixels per second at 90° with a random
    // spin. When the pool runs dry, the remaining particles are skipped.
    if (burstCount <= 0)
        return;
    ParticleEngine* pool = guiParticles();
    if (!pool)
        return;
    const KindLook look = burstKind ? burstKind->look() : KindLook();
    for (int i = 0; i < burstCount; ++i)
    {
        Particle* p = pool->popInactive();
        if (!p)
            continue;
        p->cell = 3;
        p->position = WGUI::Vector2d(x, y);
        p->velocity.setPolar(WGUI::randomDouble(150, 300), 90);
        p->angle = static_cast<float>(WGUI::randomDouble(0, 360));
        // Without a kind, the particle's colour fields are left as popInactive returned them.
        if (burstKind)
        {
            p->red = look.effectR;
            p->green = look.effectG;
            p->blue = look.effectB;
            p->alpha = look.effectA;
        }
        p->size = static_cast<float>(WGUI::randomDouble(24, 30));
        p->lifetime = 0.3f;
        pool->pushActive(p);
    }
}

void VictoryWindow::draw()
{
    WGUI::FancyWindow::draw();
    if (!eaten)
        return;
    const int n = eaten->getSize();
    if (n <= 0)
        return;
    // The tally grid is centred horizontally and starts 90 pixels below the window top.
    const int x0 = getLeft() + (getPixWidth() - kGridSize) / 2;
    const int y0 = getTop() + 90;
    int k, s, c;
    gridFor(n, k, s, c);
    WGUI::Font* font = getFont();
    const double opacity = getOpacity();
    for (int i = 0; i < n; ++i)
    {
        // Kinds after the one being counted are not drawn yet. The current kind shows only its
        // counted part and fades in over kKindDelay: 0.1 s into the kind gives f = 0.5.
        if (!done && i > currentIndex)
            break;
        EntityNum* e = eaten->getEntityNumByIndex(i);
        if (!e)
            continue;
        int count = e->count;
        double f = 1.0;
        if (!done && i == currentIndex)
        {
            count = counted;
            f = kindTimer / kKindDelay;
            WGUI::boundDouble(f, 0.0, 1.0);
        }
        // The c > 0 guard puts everything in column 0 and row 0 instead of dividing by zero.
        const int col = c > 0 ? i % c : 0;
        const int row = c > 0 ? i / c : 0;
        const int cx = x0 + col * s + s / 2;
        const int cy = y0 + row * s + s / 2;
        const float alpha = static_cast<float>(opacity * f);
        if (WGUI::ImageMap* map = e->imageMap)
        {
            map->setCell(e->cell);
            const int w = map->getCellWidth();
            const int h = map->getCellHeight();
            const int m = std::max(w, h);
            // Scales the larger side of the picture to 90 % of the cell: with s = 66 that is 59
            // pixels, so a 118-pixel picture gets scale 0.5.
            const float scale = m > 0 ? static_cast<float>(WGUI::roundToInt(0.9 * s)) / m : 1.0f;
            const int px = cx - w / 2;
            const int py = cy - h / 2;
            map->setNormalBlending();
            // A half-transparent black copy is drawn 3 pixels down-right as a shadow, then the
            // picture in the kind's tint on top.
            map->setBlitColour(0, 0, 0, 0.5f);
            map->blitAlphaRectFx(px + 3, py + 3, 0, scale, alpha, e->flipX, e->flipY);
            const KindLook look = e->entityDef ? e->entityDef->look() : KindLook();
            map->setBlitColour(look.r, look.g, look.b, look.a);
            map->blitAlphaRectFx(px, py, 0, scale, alpha, e->flipX, e->flipY);
        }
        if (font)
        {
            const str label = WGUI::intToString(count);
            // The count is right-aligned near the cell's bottom-right corner. Four black copies
            // offset diagonally by one pixel outline the white text.
            const int X = static_cast<int>(cx + 0.45 * s);
            const int Y = static_cast<int>(cy + 0.45 * s) - font->getHeightPix();
            font->setColour(0, 0, 0, alpha);
            font->drawStringFromRight(label, X - 1, Y - 1);
            font->drawStringFromRight(label, X - 1, Y + 1);
            font->drawStringFromRight(label, X + 1, Y - 1);
            font->drawStringFromRight(label, X + 1, Y + 1);
            font->setColour(1, 1, 1, alpha);
            font->drawStringFromRight(label, X, Y);
            // The burst starts at the centre of the kind's number, converted to sprite
            // coordinates. It is cleared afterwards so each batch emits once; without a font no
            // burst is emitted.
            if (burstCount > 0 && burstKind && e->entityDef == burstKind)
            {
                WGUI::Manager* mgr = WGUI::Manager::instance();
                emitBurst(mgr->screenToSpriteX(X - font->getStringWidth(label) / 2.0),
                          mgr->screenToSpriteY(Y + font->getHeightPix() / 2.0));
                burstCount = 0;
                burstKind = nullptr;
            }
        }
    }
}

void VictoryWindow::buttonReleased(WGUI::Button* b)
{
    // Stops the count, fades out, and goes to the endurance menu or the level selection. The
    // Arrival carries this screen, the mode and the level file.
    if (b != continueButton.get())
        return;
    counting = false;
    leaveScreen(this, makeTransition(WGUI::Transition::kOpacityOut, 0, 0, 0.5));

    // The level selection (or endurance menu) takes the new medals and moves on past this level.
    Arrival arrival;
    arrival.from = Screen::kVictory;
    arrival.sender = this;
    arrival.mode = mode;
    arrival.levelFile = levelFile;
    goToScreen(mode == LevelMode::kEndurance ? Screen::kEndurance : Screen::kLevelSelect,
               makeTransition(WGUI::Transition::kOpacityIn, 0, 0, 0.5), arrival);
    // Nothing to save: the play screen saved the win when it happened.
}

}  // namespace Game
