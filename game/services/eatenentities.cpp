// Eaten totals: per-level tallies, per-profile lifetime totals, the gallery copy and their file.
#include "services/eatenentities.h"

#include <climits>

#include "services/levelprogress.h"
#include "services/profilerecords.h"
#include "services/profiles.h"
#include "services/saves.h"
#include "services/xmlfile.h"
#include "wgui_animation.h"
#include "wgui_imagemap.h"
#include "wgui_xmldocument.h"

namespace Game
{

namespace
{

// Counts never go below 0 nor past INT_MAX, whatever a file says or how much is added.
int saturatedAdd(int a, int b)
{
    // Widening to long long lets the sum be taken before any overflow can happen: INT_MAX + 1
    // gives 2147483648, which is clamped back to INT_MAX, and a count of 3 plus -5 gives -2, which
    // is clamped to 0.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < 0)
        return 0;
    return static_cast<int>(sum);
}

}  // namespace

// ---- EntityKind ----

KindLook EntityKind::look() const
{
    KindLook l;
    // Every tint keeps its default of 1, so only the name comes from the kind.
    l.displayName = getKindName();
    return l;
}

void EntityKind::needImages(int width)
{
    // The image map wins. The animation is asked only when the kind has no map, and a kind with
    // neither is left as it is.
    if (WGUI::ImageMap* map = getKindImageMap())
        map->setNeeded(width);
    else if (WGUI::AnimationDef* def = getKindAnimationDef())
        def->setNeededImages(width);
}

// ---- EatenEntities ----

EatenEntities::~EatenEntities()
{
    // The entries are owned raw pointers, and clear deletes each of them.
    clear();
}

void EatenEntities::clear()
{
    // After deleting, the vector is emptied so that a later addEntity never meets a freed pointer.
    for (EntityNum* e : entries)
        delete e;
    entries.clear();
}

void EatenEntities::addEntity(EntityKind* def, WGUI::Sprite* sprite)
{
    // This is a linear search on the kind pointer, so two distinct kind objects that share a name
    // get separate entries; push_back keeps the order of first appearance.
    for (EntityNum* e : entries)
    {
        if (e->entityDef == def)
        {
            e->count = saturatedAdd(e->count, 1);
            return;
        }
    }
    // The picture is captured only at a kind's first appearance; later sprites of the same kind
    // never change it.
    EntityNum* e = new EntityNum();
    e->entityDef = def;
    e->count = 1;
    // An entity without a sprite (its kind has no picture at all) gets an entry without one.
    if (sprite)
        sprite->getImageMapAndCell(e->imageMap, e->cell, e->flipX, e->flipY);
    entries.push_back(e);
}

EntityNum* EatenEntities::getEntityNumByIndex(int i)
{
    // Casting the size to int before comparing keeps a negative i from turning into a huge
    // unsigned index.
    if (i < 0 || i >= static_cast<int>(entries.size()))
        return nullptr;
    return entries[static_cast<size_t>(i)];
}

// ---- TotalEntitiesEatenProfile ----

TotalEntitiesEatenProfile::TotalEntitiesEatenProfile(EntityKinds* defs, const str& name)
    : name(name), defs(defs)
{
    // Without defs the profile has no entries, so getEntityNum returns null for every name and
    // nothing can be counted or read into it.
    if (!defs)
        return;
    std::vector<EntityKind*> kinds;
    defs->getKinds(kinds);
    for (EntityKind* kind : kinds)
    {
        // Only edible kinds get an entry; for the others, addEntities and readProfile find null
        // and ignore them.
        if (!kind || !kind->isEdibleByGoo())
            continue;
        EntityNum* e = new EntityNum();
        e->entityDef = kind;
        // This uses the same precedence as needImages: the map first, then the animation's first
        // frame. flipX and flipY stay false.
        if (WGUI::ImageMap* map = kind->getKindImageMap())
        {
            e->imageMap = map;
            e->cell = kind->getKindCell();
        }
        else if (WGUI::AnimationDef* anim = kind->getKindAnimationDef())
        {
            e->imageMap = anim->getFirstFrameImageMap();
            e->cell = anim->getFirstFrameCellNum();
        }
        // A kind with neither keeps no picture (null map, cell -1).
        EntityNum*& slot = counts[kind->getKindName()];
        delete slot;
        slot = e;
    }
}

TotalEntitiesEatenProfile::~TotalEntitiesEatenProfile()
{
    // Every EntityNum in counts is owned here.
    for (auto& entry : counts)
        delete entry.second;
}

EntityNum* TotalEntitiesEatenProfile::getEntityNum(const str& kindName)
{
    auto it = counts.find(kindName);
    return it == counts.end() ? nullptr : it->second;
}

std::vector<EntityNum*> TotalEntitiesEatenProfile::getEntityNums() const
{
    std::vector<EntityNum*> out;
    out.reserve(counts.size());
    for (const auto& entry : counts)
        out.push_back(entry.second);
    return out;
}

int TotalEntitiesEatenProfile::getTotal() const
{
    int total = 0;
    // Saturation stops wrapping: two counts of INT_MAX sum to INT_MAX.
    for (const auto& entry : counts)
        total = saturatedAdd(total, entry.second->count);
    return total;
}

// ---- TotalEntitiesEaten ----

TotalEntitiesEaten::TotalEntitiesEaten(EntityKinds* defs)
    : defs(defs), gallery(new TotalEntitiesEatenProfile(defs))
{
    // This runs in the body, after every member (fileName, gallery) is built. readXML needs
    // getFilePath and ends in setActiveProfile, which copies into the gallery.
    readXML();
}

TotalEntitiesEaten::~TotalEntitiesEaten()
{
    clear();
    // clear leaves the gallery alone, so it is deleted separately.
    delete gallery;
}

void TotalEntitiesEaten::clear()
{
    for (TotalEntitiesEatenProfile* p : profiles)
        delete p;
    profiles.clear();
    // The old index would point into freed profiles.
    activeIndex = -1;
}

str TotalEntitiesEaten::getFilePath() const
{
    return services::preferencesPath(fileName);
}

void TotalEntitiesEaten::readProfile(WGUI::XmlElement& element, TotalEntitiesEatenProfile* profile)
{
    str name = profile->getName();
    // The current name is kept unless the query returns 0.
    if (element.queryStringAttribute("name", name) == 0)
        profile->setName(name);
    // Iteration state lives on the element: resetting before the loop starts at the first child,
    // and resetting after leaves the element ready for another pass.
    element.resetIterateChildren();
    for (WGUI::XmlElement entry = element.iterateChildren("eatenentity"); entry.isValid();
         entry = element.iterateChildren("eatenentity"))
    {
        str kind = "";
        if (entry.queryStringAttribute("name", kind) != 0)
            continue;
        EntityNum* e = profile->getEntityNum(kind);
        if (!e)
            continue;  // a kind the current definitions do not list
        int num = 0;
        entry.queryIntAttribute("num", num);
        // A negative num is stored as 0. Kinds absent from the file keep the 0 their constructor
        // gave them.
        e->count = num < 0 ? 0 : num;
    }
    element.resetIterateChildren();
}

void TotalEntitiesEaten::readXML()
{
    bool converted = false;
    {
        // The braces end the file object's life before the conversion's save rewrites the same
        // path.
        services::XmlFile file(getFilePath(), services::XmlFile::kSavedState, "eatenentities");
        WGUI::XmlElement root = file.getRoot();
        if (root.isValid())
        {
            // The form is tested before clear. A missing or unreadable root leaves the profiles
            // already in memory untouched.
            const bool olderForm = services::hasChild(root, "eatenentity");
            clear();
            if (olderForm)
            {
                TotalEntitiesEatenProfile* profile = new TotalEntitiesEatenProfile(defs);
                profiles.push_back(profile);
                readProfile(root, profile);
                // The name is set after readProfile, so any name attribute on the root gives way
                // to the one Profiles claims.
                profile->setName(Profiles::instance()->claimForOlderFormFile());
                converted = true;
            }
            else
            {
                for (WGUI::XmlElement child = root.iterateChildren("profile"); child.isValid();
                     child = root.iterateChildren("profile"))
                {
                    // Each "profile" child becomes a profile in file order. Duplicate names are
                    // all kept, and setActiveProfile picks the first.
                    TotalEntitiesEatenProfile* profile = new TotalEntitiesEatenProfile(defs);
                    profiles.push_back(profile);
                    readProfile(child, profile);
                }
            }
        }
    }
    // This runs even without a valid file, so afterwards there is always an active profile, made
    // by addProfile when missing.
    setActiveProfile();
    if (converted)
    {
        // The conversion chose the active profile: the level progress, read before, must not
        // stay on the one active until now (its wins would go to one player while the menu
        // greets another).
        LevelProgress::instance()->setActiveProfile();
        services::saveProfileFiles(nullptr, this, Profiles::instance());
    }
}

TSaveResult TotalEntitiesEaten::writeXML()
{
    WGUI::XmlDocument doc(false);
    WGUI::XmlElement root("eatenentities");
    for (TotalEntitiesEatenProfile* profile : profiles)
    {
        // Unnamed profiles are left out of the file.
        if (profile->getName().empty())
            continue;
        WGUI::XmlElement profileElement("profile");
        profileElement.setAttribute("name", profile->getName());
        for (const auto& entry : profile->getCounts())
        {
            WGUI::XmlElement e("eatenentity");
            e.setAttribute("name", entry.first);
            e.setAttribute("num", entry.second->count);
            profileElement.insertEndChild(e);
        }
        root.insertEndChild(profileElement);
    }
    doc.setRoot(root);
    return services::saveStateFile(doc, getFilePath());
}

void TotalEntitiesEaten::addProfile(const str& name)
{
    // No duplicate check is made; the new profile gets every edible kind at count 0.
    profiles.push_back(new TotalEntitiesEatenProfile(defs, name));
}

void TotalEntitiesEaten::removeProfile(const str& name)
{
    ProfileRecords::remove(profiles, activeIndex, name);
}

void TotalEntitiesEaten::changePlayerName(const str& oldName, const str& newName)
{
    ProfileRecords::rename(profiles, oldName, newName);
}

void TotalEntitiesEaten::setActiveProfile()
{
    const str active = Profiles::instance()->getActiveProfile();
    activeIndex = ProfileRecords::indexOf(profiles, active);
    if (activeIndex < 0)
    {
        addProfile(active);
        // The new profile was appended, so its index is the last one.
        activeIndex = static_cast<int>(profiles.size()) - 1;
    }
    copyActiveToGallery();
}

void TotalEntitiesEaten::copyActiveToGallery()
{
    TotalEntitiesEatenProfile* active = getActiveProfile();
    // With no active profile, the gallery keeps its previous name and counts.
    if (!active)
        return;
    gallery->setName(active->getName());
    // Both profiles are built from the same defs, so their names normally line up one to one.
    for (const auto& entry : gallery->getCounts())
    {
        // Entries the active profile lacks keep their count.
        if (EntityNum* source = active->getEntityNum(entry.first))
            entry.second->count = source->count;
    }
}

void TotalEntitiesEaten::addEntities(EntityKind* def, int n)
{
    TotalEntitiesEatenProfile* active = getActiveProfile();
    // A kind without an entry in the active profile is silently ignored.
    if (!active || !def)
        return;
    if (EntityNum* e = active->getEntityNum(def->getKindName()))
        e->count = saturatedAdd(e->count, n);
}

void TotalEntitiesEaten::addEatenEntities(EatenEntities* eaten)
{
    if (!eaten)
        return;
    for (int i = 0; i < eaten->getSize(); ++i)
    {
        EntityNum* e = eaten->getEntityNumByIndex(i);
        // Indices stay inside [0, size), so e is never null here; each level count is added once,
        // saturated.
        addEntities(e->entityDef, e->count);
    }
}

int TotalEntitiesEaten::getTotalEntitiesEaten()
{
    TotalEntitiesEatenProfile* active = getActiveProfile();
    // The total is 0 when there is no active profile.
    return active ? active->getTotal() : 0;
}

TotalEntitiesEatenProfile* TotalEntitiesEaten::getActiveProfile()
{
    // activeIndex -1 falls outside the bounds check and yields null.
    return getProfile(activeIndex);
}

TotalEntitiesEatenProfile* TotalEntitiesEaten::getProfile(int i)
{
    if (i < 0 || i >= static_cast<int>(profiles.size()))
        return nullptr;
    return profiles[static_cast<size_t>(i)];
}

}  // namespace Game
