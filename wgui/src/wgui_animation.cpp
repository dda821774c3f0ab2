// Frame animations over image-map cells and "animationdefs.xml".
#include "wgui_animation.h"

#include <cmath>

#include "foundation/debug.h"
#include "foundation/singletons.h"
#include "wgui_context.h"
#include "wgui_imagemap.h"
#include "wgui_numbers.h"
#include "wgui_timer.h"
#include "wgui_window.h"
#include "wgui_xmldocument.h"

namespace WGUI
{

namespace
{
// One update never walks more frames than this; a long frame step catches up on later updates.
const int kMaxFrameSteps = 20;
}  // namespace

AnimationDef::AnimationDef() = default;

AnimationDef::~AnimationDef() = default;

// Stores the weight as given. It becomes a share of the whole only when normalizeTimes runs, which
// readDocument does after the last frame. The map pointer is kept but not owned.
void AnimationDef::addFrame(ImageMap* map, int cell, double time, bool flipx, bool flipy)
{
    AnimationFrame f;
    f.imageMap = map;
    f.cell = cell;
    f.time = time;
    f.flipX = flipx;
    f.flipY = flipy;
    frames.push_back(f);
}

// Weights 1, 1 and 2 sum to 4 and become 0.25, 0.25 and 0.5. An empty list returns first, so the
// equal share below never divides by zero.
void AnimationDef::normalizeTimes()
{
    if (frames.empty())
        return;
    double sum = 0;
    for (const AnimationFrame& f : frames)
        sum += f.time;
    // !(sum > 0) also catches a NaN sum, and an infinite sum would turn every share into 0 or NaN.
    // In either case each of the n frames gets 1/n.
    if (!(sum > 0) || !std::isfinite(sum))
    {
        for (AnimationFrame& f : frames)
            f.time = 1.0 / static_cast<double>(frames.size());
        return;
    }
    for (AnimationFrame& f : frames)
        f.time /= sum;
}

const AnimationFrame* AnimationDef::getFrame(int i) const
{
    if (i < 0 || i >= static_cast<int>(frames.size()))
        return nullptr;
    return &frames[static_cast<size_t>(i)];
}

// Share times total: a share of 0.25 in a 2-second definition lasts 0.5 s. Before normalizeTimes
// runs, this multiplies the raw weight instead.
double AnimationDef::getRealFrameTime(int i) const
{
    const AnimationFrame* f = getFrame(i);
    return f ? totalTime * f->time : 0.0;
}

ImageMap* AnimationDef::getImageMap(int i) const
{
    const AnimationFrame* f = getFrame(i);
    return f ? f->imageMap : nullptr;
}

ImageMap* AnimationDef::getFirstFrameImageMap() const
{
    return getImageMap(0);
}

int AnimationDef::getFirstFrameCellNum() const
{
    const AnimationFrame* f = getFrame(0);
    return f ? f->cell : -1;
}

// Raises each frame map's need to the width in pixels at which its whole picture is drawn when
// one cell (numbered like the first frame's) is size pixels wide.
void AnimationDef::setNeededImages(int size)
{
    const int first = getFirstFrameCellNum();
    for (const AnimationFrame& f : frames)
    {
        ImageMap* map = f.imageMap;
        if (!map)
            continue;
        // This leaves the first frame's cell selected on the map. Sprite::draw selects its own
        // cell before blitting, so that draw is not affected.
        map->setCell(first);
        const int cw = map->getCellWidth();
        // A cell or map width of 0 would divide by zero, so such a map keeps whatever need it had.
        if (cw <= 0 || map->getWidth() <= 0)
            continue;
        map->setNeeded(roundToInt(static_cast<double>(size) / cw * map->getWidth()));
    }
}

// ---------------------------------------------------------------------------------------------

AnimationDefs::~AnimationDefs()
{
    // The registry owns every definition. A pointer from get stays valid until that name is read
    // again or the registry is destroyed.
    for (auto& entry : defs)
        delete entry.second;
}

QF_HELD_SINGLETON_FORWARDS(AnimationDefs, Context, animations)

AnimationDef* AnimationDefs::get(str name)
{
    AnimationDefs* self = instance();
    auto it = self->defs.find(name);
    return it == self->defs.end() ? nullptr : it->second;
}

void AnimationDefs::readFile(str path)
{
    XmlDocument doc(path, false);
    readDocument(doc);
}

void AnimationDefs::readText(const char* text, size_t length)
{
    XmlDocument doc(false);
    if (doc.parseText(text, length))
        readDocument(doc);
}

void AnimationDefs::readDocument(XmlDocument& doc)
{
    if (!doc.isLoadOkay())
        return;
    XmlElement root = doc.getRoot();
    if (!root.isValid())
        return;
    // The loop relies on each call with the same name returning the next such child, and an
    // invalid element after the last one.
    for (XmlElement el = root.iterateChildren("animationdef"); el.isValid();
         el = root.iterateChildren("animationdef"))
    {
        str name;
        // A query returns 0 when the attribute was found. Without a name, nothing is allocated for
        // the element.
        if (el.queryStringAttribute("name", name) != 0)
        {
            WriteDbg("animationdefs: an animationdef without a name is skipped\n");
            continue;
        }
        AnimationDef* def = new AnimationDef();
        str mapName;
        ImageMap* map = nullptr;
        // An absent attribute or an unknown map name leaves map null. Frames without a known map
        // of their own then carry a null map.
        if (el.queryStringAttribute("imagemap", mapName) == 0)
            map = ImageMaps::get(mapName);
        bool looping = false;
        double total = 1.0;
        el.queryBoolAttribute("looping", looping);
        el.queryDoubleAttribute("time", total);
        def->setLooping(looping);
        def->setTime(total);
        el.resetIterateChildren();
        for (XmlElement fr = el.iterateChildren("frame"); fr.isValid(); fr = el.iterateChildren("frame"))
        {
            int cell = 0;
            double weight = 1.0;
            bool fx = false, fy = false;
            fr.queryIntAttribute("cell", cell);
            fr.queryDoubleAttribute("time", weight);
            fr.queryBoolAttribute("flipx", fx);
            fr.queryBoolAttribute("flipy", fy);
            ImageMap* frameMap = map;
            str frameMapName;
            // A frame's own imagemap wins only when it names a known map. An unknown name silently
            // falls back to the definition's map.
            if (fr.queryStringAttribute("imagemap", frameMapName) == 0)
                if (ImageMap* m = ImageMaps::get(frameMapName))
                    frameMap = m;
            // A zero weight gives the frame no time at all, unless every weight is zero, in which
            // case normalizeTimes shares the time equally.
            if (!(weight >= 0) || !std::isfinite(weight))
            {
                WriteDbg("animationdefs: %s: a frame weight that is negative or not a number "
                         "counts as 0\n",
                         name.c_str());
                weight = 0;
            }
            // This is only logged: the frame is still added with that cell.
            if (frameMap && (cell < 0 || cell >= frameMap->getNumCells()))
                WriteDbg("animationdefs: %s: frame cell %d is not in its image map\n", name.c_str(), cell);
            def->addFrame(frameMap, cell, weight, fx, fy);
        }
        // A definition with no frames is still stored. Playing it shows nothing, because
        // Animation's accessors then return a null map.
        if (def->getNumFrames() == 0)
            WriteDbg("animationdefs: %s has no frames\n", name.c_str());
        def->normalizeTimes();
        // A repeated name deletes the earlier definition object, so any Animation or pointer still
        // holding it must be gone before such a read.
        auto it = defs.find(name);
        if (it != defs.end())
        {
            delete it->second;
            it->second = def;
        }
        else
        {
            defs[name] = def;
        }
    }
}

// ---------------------------------------------------------------------------------------------

Animation::Animation(Listener* l, AnimationDef* d) : def(d), listener(l)
{
}

const AnimationFrame* Animation::frame() const
{
    return def ? def->getFrame(currentFrame) : nullptr;
}

ImageMap* Animation::getImageMap() const
{
    const AnimationFrame* f = frame();
    return f ? f->imageMap : nullptr;
}

int Animation::getCellNum() const
{
    const AnimationFrame* f = frame();
    return f ? f->cell : -1;
}

bool Animation::getFlipX() const
{
    const AnimationFrame* f = frame();
    return f && f->flipX;
}

bool Animation::getFlipY() const
{
    const AnimationFrame* f = frame();
    return f && f->flipY;
}

void Animation::setNeededImages(int size)
{
    if (def)
        def->setNeededImages(size);
}

// The listener hears of the end last of all: it may replace or delete this animation (a sprite
// playing the next one), so nothing here touches the animation after the call.
void Animation::update()
{
    // running is never cleared in this file, so a finished non-looping animation still passes
    // through here and keeps its last frame.
    if (!running || !def)
        return;
    time += Timer::instance()->getDeltaT();
    const double total = def->getTime();
    bool finished = false;
    // The wrap subtracts one total per update. With total 1.0 and time 1.3, play restarts at frame
    // 0 with 0.3 s gone. A step longer than two totals leaves time past the end, and it wraps
    // again on the next update.
    if (time >= total)
    {
        if (def->isLooping())
        {
            time -= total;
            currentFrame = 0;
            frameStart = 0;
        }
        else
        {
            // Time is clamped so it never passes the end. done makes finished true on the first
            // such update only, so the listener hears once.
            time = total;
            if (!done)
            {
                done = true;
                finished = true;
            }
        }
    }
    const int last = def->getNumFrames() - 1;
    // With no frames, index 0 is kept and frame() finds nothing there, so the map is null and the
    // cell is -1.
    if (last < 0)
    {
        currentFrame = 0;
    }
    else if (done)
    {
        currentFrame = last;
    }
    else
    {
        // Walks forward while time is past the current frame's end. Take lengths 0.25, 0.25 and
        // 0.5 with time 0.6, starting at frame 0. 0.6 ≥ 0.25 gives frame 1 starting at 0.25, 0.6 ≥
        // 0.5 gives frame 2 at 0.5, and 0.6 < 1.0 stops the walk.
        for (int step = 0; step < kMaxFrameSteps; ++step)
        {
            if (currentFrame < 0)
                currentFrame = 0;
            if (currentFrame > last)
                currentFrame = last;
            const double length = def->getRealFrameTime(currentFrame);
            if (time >= frameStart + length)
            {
                ++currentFrame;
                frameStart += length;
            }
            else
            {
                break;
            }
        }
        // The last increment can leave the index one past the last frame; this puts it back.
        if (currentFrame < 0)
            currentFrame = 0;
        if (currentFrame > last)
            currentFrame = last;
    }
    if (finished && listener)
        listener->animationDone(this);
}

// ---------------------------------------------------------------------------------------------

Sprite::Sprite(Window* w) : window(w)
{
}

Sprite::~Sprite() = default;

void Sprite::setShadow(bool on, int dx, int dy)
{
    shadow = on;
    shadowX = dx;
    shadowY = dy;
}

void Sprite::setBlitColour(float r, float g, float b, float a)
{
    colR = r;
    colG = g;
    colB = b;
    colA = a;
}

void Sprite::playAnimation(AnimationDef* def, Listener* listener)
{
    // The old animation goes before the new one is made.
    animation.reset();
    animation = std::make_unique<Animation>(listener, def);
}

void Sprite::removeCurrentAnimation()
{
    animation.reset();
}

void Sprite::getImageMapAndCell(ImageMap*& map, int& c, bool& flipx, bool& flipy) const
{
    // A playing animation, done or not, takes precedence over the sprite's own map and cell. A
    // done one shows its last frame.
    if (animation)
    {
        map = animation->getImageMap();
        c = animation->getCellNum();
        flipx = animation->getFlipX();
        flipy = animation->getFlipY();
    }
    else
    {
        map = imageMap;
        c = cell;
        flipx = false;
        flipy = false;
    }
}

void Sprite::update()
{
    if (animation)
        animation->update();
}

// Centred on the position: the top-left of the unscaled cell is the screen point less half the
// cell, and the blit scales about the cell's centre.
void Sprite::draw()
{
    ImageMap* map = nullptr;
    int c = -1;
    bool fx = false, fy = false;
    getImageMapAndCell(map, c, fx, fy);
    // Nothing is drawn without a map, so an animation with no frames or a null map hides the
    // sprite.
    if (!map || !window)
        return;
    const double sx = window->spriteToScreenX(pos.getX());
    const double sy = window->spriteToScreenY(pos.getY());
    const double sw = window->spriteToScreenWidth(width);
    // Clip, cell, blending and colour are settings held on the map object. Each is therefore set
    // here before the blits rather than left from an earlier user of the map.
    map->setClip(false, 0, 0, 0, 0);
    map->setCell(c);
    const int cw = map->getCellWidth(), ch = map->getCellHeight();
    if (cw <= 0 || ch <= 0)
        return;
    // Scale is screen width over cell width: a sprite 48 screen pixels wide over a 16-pixel cell
    // draws at 3.
    const float scale = static_cast<float>(sw / cw);
    // These are integer halves: a 15-pixel cell puts the left edge 7 pixels before the point.
    const double left = sx - cw / 2, top = sy - ch / 2;
    if (additive)
        map->setAdditiveBlending();
    else
        map->setNormalBlending();
    auto blit = [&](double x, double y)
    {
        // The float path keeps sub-pixel positions; the other path rounds each coordinate to the
        // nearest pixel.
        if (drawUsingFloat)
            map->blitAlphaRectFxFMip(static_cast<float>(x), static_cast<float>(y), static_cast<float>(angle),
                                     scale, 1.0f, fx, fy);
        else
            map->blitAlphaRectFxMip(roundToInt(x), roundToInt(y), static_cast<float>(angle), scale, 1.0f, fx,
                                    fy);
    };
    if (shadow)
    {
        // The shadow is black at 35% of the sprite's alpha, offset by whole pixels. It is drawn
        // first so the sprite covers it.
        map->setBlitColour(0, 0, 0, colA * 0.35f);
        blit(left + shadowX, top + shadowY);
    }
    // Restores the sprite's own colour, which the shadow pass replaced.
    map->setBlitColour(colR, colG, colB, colA);
    blit(left, top);
}

}  // namespace WGUI
