// "eatenentities.xml" (either form) read against a small set of kinds, a level's tally added,
// and the file written back; the second round trip must not change it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "services/eatenentities.h"
#include "services/profiles.h"
#include "servicesfuzz.h"

using namespace Game;

namespace
{

// A fixed kind with a name and an edibility flag. It has no image map or animation, and its cell
// is 0.
class Kind : public EntityKind
{
public:
    Kind(const char* name, bool edible) : name(name), edible(edible) {}
    str getKindName() const override { return name; }
    bool isEdibleByGoo() const override { return edible; }
    WGUI::ImageMap* getKindImageMap() const override { return nullptr; }
    int getKindCell() const override { return 0; }
    WGUI::AnimationDef* getKindAnimationDef() const override { return nullptr; }
    str name;
    bool edible;
};

// Owns three kinds: ant and bee are edible, car is not. getKinds appends raw pointers to them to
// out, without clearing it.
class Kinds : public EntityKinds
{
public:
    Kinds()
    {
        kinds.emplace_back(new Kind("ant", true));
        kinds.emplace_back(new Kind("bee", true));
        kinds.emplace_back(new Kind("car", false));
    }
    void getKinds(std::vector<EntityKind*>& out) const override
    {
        for (const auto& k : kinds)
            out.push_back(k.get());
    }
    std::vector<std::unique_ptr<Kind>> kinds;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the kinds and the pointers handed out stay valid for the whole run.
    static Kinds kinds;
    servicesfuzz::StartUp();
    // profiles.xml is removed and Profiles is recreated below, so this input starts without a
    // profile left by an earlier input.
    servicesfuzz::RemoveUserFile("profiles.xml");
    servicesfuzz::WriteUserFile("eatenentities.xml", data, size);
    Profiles::deleteInstance();
    Profiles::createInstance();
    std::string once;
    {
        TotalEntitiesEaten totals(&kinds);
        EatenEntities level;
        // One edible and one inedible kind are added to the level's tally.
        level.addEntity(kinds.kinds[0].get(), nullptr);
        level.addEntity(kinds.kinds[2].get(), nullptr);
        totals.addEatenEntities(&level);
        if (totals.getTotalEntitiesEaten() < 0)
            __builtin_trap();
        totals.copyActiveToGallery();
        totals.writeXML();
        Profiles::instance()->writeXML();
        once = servicesfuzz::ReadUserFile("eatenentities.xml");
    }
    // The second round starts from fresh profiles, reads what the first round wrote and writes it
    // back with nothing added. The file must come out identical.
    Profiles::deleteInstance();
    Profiles::createInstance();
    {
        TotalEntitiesEaten again(&kinds);
        again.writeXML();
    }
    servicesfuzz::ExpectSame(once, servicesfuzz::ReadUserFile("eatenentities.xml"), "eatenentities.xml");
    Profiles::deleteInstance();
    return 0;
}
