// "soundeffects.xml" read (no sound files exist: every variant is silent), then every effect
// and loop played and stopped.
#include <cstddef>
#include <cstdint>

#include "foundation/file.h"
#include "services/soundeffects.h"
#include "services/soundhelper.h"
#include "servicesfuzz.h"

using namespace Game;

namespace
{

// Counts the stop notifications a loop sends to its holder; nothing checks the count.
class Holder : public LoopSoundHolder
{
public:
    void loopSoundStopped(SoundEffectLoop*) override { ++stops; }
    int stops = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    servicesfuzz::StartUp();
    servicesfuzz::WriteUserFile("soundeffects.xml", data, size);
    // The system is deleted before the helper and made after it, so each input rebuilds both in
    // the same order as start-up.
    SoundEffectSystem::deleteInstance();
    TSoundHelper::deleteInstance();
    TSoundHelper::createInstance();
    SoundEffectSystem* s = SoundEffectSystem::createInstance();
    s->clear();
    s->readFile("user:soundeffects.xml");
    // The holder is declared before any loop plays and lives past stopLoopSounds, so notifications
    // sent while loops stop still reach a live object.
    Holder holder;
    for (const char* name : {"", "a", "pop", "sound", "hum"})
    {
        // Only names the input declares give an effect or loop; a null result is skipped.
        if (SoundEffect* e = s->getSoundEffect(name))
        {
            e->play(1.0f, 0);
            e->stopAllSamples();
        }
        if (SoundEffectLoop* l = s->getSoundEffectLoop(name))
        {
            // The slot returned by the first play is handed back to a second play at volume 0,
            // which drives the path for a loop that is already running.
            const int slot = l->play(1.0f, 0, -1, &holder);
            l->play(0.0f, 0, slot, &holder);
        }
    }
    // Loops stop before the system is deleted, and the helper goes last, the reverse of the
    // creation order.
    s->stopLoopSounds();
    SoundEffectSystem::deleteInstance();
    TSoundHelper::deleteInstance();
    return 0;
}
