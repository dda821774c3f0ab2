// The entity kinds of "entitydefs.xml": their reading, shapes, reactions and pictures.
#include "entitydef.h"

#include <cmath>

#include "entity.h"
#include "foundation/debug.h"
#include "services/collisionshapes.h"
#include "services/soundeffects.h"
#include "wgui_animation.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_numbers.h"
#include "wgui_paths.h"
#include "wgui_xmldocument.h"

namespace Game
{

namespace
{

// Shared by every definition; createNewEntity reads it on each call, so it must be installed
// before kinds 1 to 4 are made if their special classes are to appear.
EntityDef::CustomEntityFactory gCustomFactory = nullptr;

SoundEffect* findSound(const str& name)
{
    return SoundEffectSystem::instance()->getSoundEffect(name);
}

SoundEffectLoop* findLoop(const str& name)
{
    return SoundEffectSystem::instance()->getSoundEffectLoop(name);
}

// A def number that must stay a positive finite value (sizes and turning divide by it).
void readPositive(WGUI::XmlElement& e, const char* attr, const str& defName, double& out)
{
    double v = out;
    // A missing or unparsable attribute keeps the default without a note.
    if (e.queryDoubleAttribute(attr, v) != 0)
        return;
    // Zero, negatives, NaN and infinities are refused and reported, and out keeps its value.
    if (std::isfinite(v) && v > 0)
    {
        out = v;
        return;
    }
    WriteDbg("entitydefs: %s of \"%s\" must be a positive number; kept %g", attr, defName.c_str(), out);
}

// A finite def number; NaN and infinities keep the default.
void readFinite(WGUI::XmlElement& e, const char* attr, const str& defName, double& out)
{
    double v = out;
    if (e.queryDoubleAttribute(attr, v) != 0)
        return;
    if (std::isfinite(v))
    {
        out = v;
        return;
    }
    WriteDbg("entitydefs: %s of \"%s\" is not a finite number; kept %g", attr, defName.c_str(), out);
}

}  // namespace

EntityDef::~EntityDef()
{
    // The definition owns its intersection shapes and reactions and frees them here.
    for (WGUI::Shape* s : intersectionShapes)
        delete s;
    for (Reaction* r : reactions)
        delete r;
}

void EntityDef::setCustomEntityFactory(CustomEntityFactory f)
{
    gCustomFactory = f;
}

EntityDef::CustomEntityFactory EntityDef::getCustomEntityFactory()
{
    return gCustomFactory;
}

Entity* EntityDef::createNewEntity(WGUI::Window* window)
{
    // Code 0 is the plain class, and codes outside 0..4 give null. Codes 1 to 4 go through the
    // installed factory and fall back to a plain Entity, so with no factory a police car kind (3)
    // is still made.
    if (customType == kCustomEntity)
        return new Entity(this, window);
    if (customType < kCustomEntity || customType > kCustomSoil)
        return nullptr;
    if (gCustomFactory)
    {
        if (Entity* e = gCustomFactory(this, window))
            return e;
    }
    // Without the special classes the kind still lives as a plain entity.
    return new Entity(this, window);
}

void EntityDef::setNeededImages(int width)
{
    if (imageMap)
    {
        // The cell is selected before its width is read.
        imageMap->setCell(imageMapCell);
        const int cellWidth = imageMap->getCellWidth();
        if (cellWidth > 0)
        {
            // Scales the map's full width by the ratio of drawn width to cell width. Example:
            // drawn 64 with cells 32 wide on a map 256 wide gives 512. A cell width of zero skips
            // the map.
            const double want =
                static_cast<double>(width) / cellWidth * static_cast<double>(imageMap->getWidth());
            // Round, kept within int range (an absurd width must not overflow the conversion).
            double rounded = std::floor(want + 0.5);
            if (!std::isfinite(rounded))
                rounded = 0;
            WGUI::boundDouble(rounded, -2147483647.0, 2147483647.0);
            imageMap->setNeeded(static_cast<int>(rounded));
        }
    }
    // Each animation that is present is asked for the same drawn width; missing ones are skipped.
    for (WGUI::AnimationDef* a : {animationDef, moveSlowAnimation, moveFastAnimation, attackAnimation})
        if (a)
            a->setNeededImages(width);
}

KindLook EntityDef::look() const
{
    // The colours are narrowed from double to float.
    KindLook l;
    l.displayName = displayName;
    l.r = static_cast<float>(r);
    l.g = static_cast<float>(g);
    l.b = static_cast<float>(b);
    l.a = static_cast<float>(a);
    l.effectR = static_cast<float>(effectR);
    l.effectG = static_cast<float>(effectG);
    l.effectB = static_cast<float>(effectB);
    l.effectA = static_cast<float>(effectA);
    return l;
}

void EntityDef::determineCustomType()
{
    // Only these names set a code; any other name keeps customType as it was (0 for a new
    // definition), and the readers below never change it.
    if (name == "energy1" || name == "energy2")
        customType = kCustomEnergy;
    else if (name == "galaxygroup" || name == "galaxycluster" || name == "supercluster")
        customType = kCustomGalaxyGroup;
    else if (name == "policecar")
        customType = kCustomPoliceCar;
    else if (name == "clay")
        customType = kCustomSoil;
}

void EntityDef::readAttributes(WGUI::XmlElement& e)
{
    // Each string attribute replaces its pointer only when present, so missing ones keep the
    // member defaults. Lookups go by name in the image map, animation and sound tables.
    str s;
    if (e.queryStringAttribute("imagemap", s) == 0)
        imageMap = WGUI::ImageMaps::get(s);
    e.queryIntAttribute("imagemapcell", imageMapCell);
    if (e.queryStringAttribute("animationdef", s) == 0)
        animationDef = WGUI::AnimationDefs::get(s);
    if (e.queryStringAttribute("moveslowanimation", s) == 0)
        moveSlowAnimation = WGUI::AnimationDefs::get(s);
    if (e.queryStringAttribute("movefastanimation", s) == 0)
        moveFastAnimation = WGUI::AnimationDefs::get(s);
    if (e.queryStringAttribute("attackanimation", s) == 0)
        attackAnimation = WGUI::AnimationDefs::get(s);
    if (e.queryStringAttribute("eatensound", s) == 0)
        eatenSound = findSound(s);
    if (e.queryStringAttribute("attacksound", s) == 0)
        attackSound = findSound(s);
    if (e.queryStringAttribute("damagesound", s) == 0)
        damageSound = findSound(s);
    if (e.queryStringAttribute("loopsound", s) == 0)
        loopSound = findLoop(s);
    if (e.queryStringAttribute("firstloopsound", s) == 0)
        firstLoopSound = findLoop(s);
    e.queryBoolAttribute("groweat", growEat);
    e.queryBoolAttribute("wobble", wobble);
    // Both must be positive; other attributes read plainly keep whatever the query leaves.
    readPositive(e, "aspectratio", name, aspectRatio);
    readPositive(e, "areacoverage", name, areaCoverage);
    double life = lifeLength;
    if (e.queryDoubleAttribute("lifelength", life) == 0)
    {
        // NaN becomes 0 while infinities are kept. hasLifeLength is set whenever the attribute
        // reads, even as 0.
        lifeLength = std::isnan(life) ? 0.0 : life;
        hasLifeLength = true;
    }
    e.queryBoolAttribute("directedtravel", directedTravel);
    e.queryBoolAttribute("newtontravel", newtonTravel);
    e.queryBoolAttribute("movetoturn", moveToTurn);
    e.queryBoolAttribute("matchangletovel", matchAngleToVel);
    if (e.queryStringAttribute("reactshape", s) == 0)
    {
        // Any other word leaves reactShape unchanged; 1 makes correctIntersection push out along a
        // rectangle side instead of between centres.
        if (s == "circle")
            reactShape = 0;
        else if (s == "rect")
            reactShape = 1;
    }
    e.queryBoolAttribute("drawfloat", drawFloat);
    readPositive(e, "turnradius", name, turnRadius);
    readFinite(e, "movetoturnextra", name, moveToTurnExtra);
    readFinite(e, "maxangularvel", name, maxAngularVel);
    e.queryBoolAttribute("smoothturn", smoothTurn);
    e.queryBoolAttribute("normaldeathexplosion", normalDeathExplosion);
    // Colour channels only need to be finite; no range is enforced here.
    readFinite(e, "r", name, r);
    readFinite(e, "g", name, g);
    readFinite(e, "b", name, b);
    readFinite(e, "a", name, a);
    readFinite(e, "effectr", name, effectR);
    readFinite(e, "effectg", name, effectG);
    readFinite(e, "effectb", name, effectB);
    readFinite(e, "effecta", name, effectA);
    e.queryBoolAttribute("gooreactiononly", gooReactionOnly);
}

void EntityDef::readChildren(WGUI::XmlElement& e)
{
    // Children are read in file order. Elements other than intersection shapes and reactions are
    // ignored, as are unknown shape kinds.
    e.resetIterateChildren();
    for (WGUI::XmlElement child = e.iterateChildren(); child.isValid(); child = e.iterateChildren())
    {
        const str childName = child.getName();
        if (childName == "intersectionshapes")
        {
            child.resetIterateChildren();
            for (WGUI::XmlElement sh = child.iterateChildren(); sh.isValid(); sh = child.iterateChildren())
            {
                const str kind = sh.getName();
                if (kind == "circle")
                {
                    // Each shape kind fills its missing attributes with its own defaults.
                    double x = 0, y = 0, rad = 0.5;
                    sh.queryDoubleAttribute("posx", x);
                    sh.queryDoubleAttribute("posy", y);
                    sh.queryDoubleAttribute("radius", rad);
                    intersectionShapes.push_back(new WGUI::Circle(WGUI::Vector2d(x, y), rad));
                }
                else if (kind == "aarect")
                {
                    double x = 1.0, y = 1.0, x1 = -0.5, y1 = -0.5, x2 = 0.5, y2 = 0.5;
                    sh.queryDoubleAttribute("posx", x);
                    sh.queryDoubleAttribute("posy", y);
                    sh.queryDoubleAttribute("x1", x1);
                    sh.queryDoubleAttribute("y1", y1);
                    sh.queryDoubleAttribute("x2", x2);
                    sh.queryDoubleAttribute("y2", y2);
                    intersectionShapes.push_back(new WGUI::AARect(WGUI::Vector2d(x, y), x1, y1, x2, y2));
                }
                else if (kind == "rotrect")
                {
                    double x = 0, y = 0, w = 1.0, h = 1.0, ang = 0;
                    sh.queryDoubleAttribute("posx", x);
                    sh.queryDoubleAttribute("posy", y);
                    sh.queryDoubleAttribute("width", w);
                    sh.queryDoubleAttribute("height", h);
                    sh.queryDoubleAttribute("angle", ang);
                    intersectionShapes.push_back(new WGUI::RotRect(WGUI::Vector2d(x, y), w, h, ang));
                }
            }
        }
        else if (childName == "reaction")
        {
            // Reactions are appended in file order, which getCollisionEffect relies on. Their
            // targets are still names here; readRoot resolves them once every definition exists.
            Reaction* r = new Reaction();
            r->readXML(child);
            reactions.push_back(r);
        }
    }
}

EntityDefs::EntityDefs() : EntityDefs(true)
{
}

EntityDefs::EntityDefs(bool readDefaultFile)
{
    // false leaves the table empty for a caller that calls readXML or readRoot itself.
    if (readDefaultFile)
        readXML("entitydefs.xml");
}

EntityDefs::~EntityDefs()
{
    for (auto& kv : defs)
        delete kv.second;
}

bool EntityDefs::readXML(const str& fileName)
{
    // The previous document is dropped before loading, even when this load fails; the definitions
    // table is untouched either way.
    document.reset();
    auto doc =
        std::make_unique<WGUI::XmlDocument>(WGUI::Pathnames::instance()->getGraphics() + fileName, false);
    if (!doc->isLoadOkay())
    {
        WriteDbg("entitydefs: cannot read %s", fileName.c_str());
        return false;
    }
    WGUI::XmlElement root = doc->getRoot();
    if (!root.isValid())
        return false;
    // The document is kept only after a valid root is found.
    document = std::move(doc);
    readRoot(root);
    return true;
}

void EntityDefs::readRoot(WGUI::XmlElement root)
{
    if (!root.isValid())
        return;
    root.resetIterateChildren();
    for (WGUI::XmlElement e = root.iterateChildren("entitydef"); e.isValid();
         e = root.iterateChildren("entitydef"))
    {
        str name;
        // An <entitydef> without a name is skipped; children with other element names are never
        // visited.
        if (e.queryStringAttribute("name", name) != 0)
            continue;
        auto def = std::make_unique<EntityDef>();
        def->name = name;
        // The custom type and display name come from the name alone.
        def->determineCustomType();
        def->displayName = WGUI::StringTable::instance()->getString(name, "", "", "", "", "");
        def->readAttributes(e);
        // Chosen after readAttributes, because it depends on both normaldeathexplosion and
        // eatensound: the shared "explosion" sound or the eaten sound.
        def->deathSound = def->normalDeathExplosion ? findSound("explosion") : def->eatenSound;
        def->readChildren(e);
        // With a repeated name, the later definition takes the slot and the earlier one moves to
        // replaced.
        EntityDef*& slot = defs[name];
        if (slot)
            replaced.emplace_back(slot);  // nothing refers to it; freed with the table
        slot = def.release();
    }

    // Targets resolve only now, so a rule may name a later definition.
    for (auto& kv : defs)
        for (Reaction* r : kv.second->reactions)
            r->setEntityDefFromString(this);
    // The goo meets these kinds with something other than eating, even when they are smaller:
    // they can never be eaten.
    EntityDef* goo = getEntityDef("greygoo");
    // Example: a greygoo reaction targeting rock with condition smaller and effect bounce marks
    // rock inedible; the same rule with effect eat leaves it edible. Untargeted reactions mark
    // nothing, and without a greygoo definition no flag changes.
    if (goo)
    {
        for (Reaction* r : goo->reactions)
        {
            if (!r->target)
                continue;
            const bool smallOrAll = r->condition == kConditionAll || r->condition == kConditionSmaller ||
                                    r->condition == kConditionSmallerEqual;
            if (smallOrAll && r->effect != kEffectEat)
                r->target->edible = false;
        }
    }
}

EntityDef* EntityDefs::getEntityDef(const str& name) const
{
    auto it = defs.find(name);
    // Null for a name that is not in the table.
    return it == defs.end() ? nullptr : it->second;
}

void EntityDefs::getKinds(std::vector<EntityKind*>& out) const
{
    // out is cleared first, so it holds only this table's definitions, in key order.
    out.clear();
    for (const auto& kv : defs)
        out.push_back(kv.second);
}

}  // namespace Game
