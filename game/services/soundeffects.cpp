// The sound-effect system: named effects with sample variants and looping slots.
#include "services/soundeffects.h"

#include <cmath>

#include "foundation/debug.h"
#include "foundation/singletons.h"
#include "services/gamecontext.h"
#include "services/options.h"
#include "services/soundhelper.h"
#include "services/xmlfile.h"
#include "sound/sound.h"
#include "sound/soundinstance.h"
#include "wgui_numbers.h"
#include "wgui_paths.h"
#include "wgui_random.h"

namespace Game
{

namespace
{

// Sounds folder + file + ".ogg", decoded into memory where the sound layer allows it, under a
// volume type of its own.
std::shared_ptr<TSound> loadEffectSound(const str& file, int type)
{
    const str path = WGUI::Pathnames::instance()->getSound() + file + ".ogg";
    return TSound::Get(path, true, type);
}

bool soundHasSource(const std::shared_ptr<TSound>& sound)
{
    // A null sound, which means the load failed, and a sound without a source both count as having
    // nothing to play.
    return sound && sound->HasSource();
}

void killInstance(std::shared_ptr<TSoundInstance>& instance)
{
    if (instance)
        instance->Kill();
    // The handle is dropped even when it was already empty, so the variable always reads as empty
    // afterwards.
    instance.reset();
}

}  // namespace

// ---- SoundSample ----

SoundSample::SoundSample(const str& file, float baseVolume)
    : type(TSoundHelper::instance()->getSoundEffectGroupID()), baseVolume(baseVolume)
{
    sound = loadEffectSound(file, type);
    const float length = soundHasSource(sound) ? sound->GetSoundLength() : 0.0f;
    // A NaN, infinite, zero or negative length gives the timer a length of 0.
    setTimerLength(std::isfinite(length) && length > 0 ? length : 0.0);
}

SoundSample::~SoundSample()
{
    stopTimer();
    killInstance(instance);
}

bool SoundSample::hasSound() const
{
    return soundHasSource(sound);
}

void SoundSample::play(float v, float p)
{
    // Restarting a busy variant first kills its instance and stops its timer, so one variant never
    // runs two instances.
    if (playing)
        stop();
    // Volume and pan are stored even when nothing plays, because SoundEffect::play compares the
    // stored volumes when it picks a variant to give way.
    volume = v;
    pan = p;
    // A variant whose file did not load plays nothing.
    if (!soundHasSource(sound))
        return;
    // The variant's own type volume is the product, set before Play: for example global 0.8 ×
    // volume 0.5 × base 0.5 gives 0.2. Other variants keep their own volumes.
    TSoundHelper::setTypeVolume(type, SoundEffectSystem::currentGlobalVolume() * volume * baseVolume);
    instance = sound->Play(false);
    // When Play gives no instance, the sample stays not playing and its timer is left stopped.
    if (!instance)
        return;
    playing = true;
    // The timer is reset before it starts, so "playing" lasts one sample length from now.
    resetTimer();
    startTimer();
}

void SoundSample::stop()
{
    if (instance)
        instance->Kill();
    playing = false;
    stopTimer();
    instance.reset();
}

void SoundSample::onComplete()
{
    // The timer ran out, so the instance is released without Kill, unlike stop().
    playing = false;
    instance.reset();
}

// ---- SoundEffect ----

SoundEffect::~SoundEffect()
{
    for (SoundSample* s : samples)
        delete s;
}

SoundSample* SoundEffect::getSample(int i) const
{
    // An out-of-range index gives null instead of reading past the vector.
    if (i < 0 || i >= static_cast<int>(samples.size()))
        return nullptr;
    return samples[static_cast<size_t>(i)];
}

void SoundEffect::addSample(const str& file, float baseVolume)
{
    samples.push_back(new SoundSample(file, baseVolume));
}

void SoundEffect::play(float volume, float pan)
{
    // The negated comparison also rejects a NaN volume.
    if (!(volume >= 0.05f))
        return;
    const int n = static_cast<int>(samples.size());
    if (n == 0)
        return;
    // The scan begins at a random variant and wraps with % n, so each variant is tried once. For
    // example, n = 3 and start 2 tries 2, 0, 1.
    const int start = WGUI::randomInt(0, n);
    for (int k = 0; k < n; ++k)
    {
        SoundSample* s = samples[static_cast<size_t>((start + k) % n)];
        if (!s->isPlaying())
        {
            s->play(volume, pan);
            return;
        }
    }
    // All busy: the quietest (the first of equals) gives way to a louder sound.
    SoundSample* quietest = samples[0];
    for (SoundSample* s : samples)
        if (s->getVolume() < quietest->getVolume())
            quietest = s;
    // Strictly louder only, so a sound of equal volume does not cut off a busy variant.
    if (volume > quietest->getVolume())
        quietest->play(volume, pan);
}

bool SoundEffect::isPlaying() const
{
    for (SoundSample* s : samples)
        if (s->isPlaying())
            return true;
    return false;
}

void SoundEffect::stopAllSamples()
{
    for (SoundSample* s : samples)
        s->stop();
}

// ---- SoundSampleLoop ----

SoundSampleLoop::SoundSampleLoop(SoundEffectLoop* owner, const str& file, float baseVolume)
    : type(TSoundHelper::instance()->getSoundEffectGroupID()), owner(owner), baseVolume(baseVolume)
{
    sound = loadEffectSound(file, type);
}

SoundSampleLoop::~SoundSampleLoop()
{
    // The holder is not told here: slots go away with the whole system at shut-down, after
    // every entity.
    killInstance(instance);
}

void SoundSampleLoop::setVolume(float v)
{
    // The value is clamped in place before it is stored.
    WGUI::boundFloat(v, 0.0f, 1.0f);
    volume = v;
    // The type volume is set at once, so a change to a running loop is heard immediately; the
    // global volume is read each time.
    TSoundHelper::setTypeVolume(type, volume * baseVolume * SoundEffectSystem::currentGlobalVolume());
}

void SoundSampleLoop::setPan(float p)
{
    WGUI::boundFloat(p, -1.0f, 1.0f);
    pan = p;
}

bool SoundSampleLoop::play(float v, float p, LoopSoundHolder* h)
{
    // Without a source, the holder, volume and running instance are all left as they were.
    if (!soundHasSource(sound))
        return false;
    holder = h;
    setVolume(v);
    setPan(p);
    // The slot's earlier instance is killed before the new loop starts, so a slot never runs two
    // loops; its earlier holder is not told.
    killInstance(instance);
    instance = sound->Play(true);
    playing = instance != nullptr;
    if (!playing)
        holder = nullptr;
    return playing;
}

void SoundSampleLoop::stop()
{
    if (LoopSoundHolder* h = holder)
    {
        // Forget the holder first: it may ask about the loop while it is being told.
        holder = nullptr;
        h->loopSoundStopped(owner);
    }
    killInstance(instance);
    playing = false;
}

// ---- SoundEffectLoop ----

SoundEffectLoop::SoundEffectLoop(const str& file, int num, float baseVolume)
{
    if (num > kMaxSlots)
    {
        WriteDbg("looping sound %s: %d slots asked, %d made", file.c_str(), num, kMaxSlots);
        // A num of 0 or below makes no slots, and play on such a loop then always returns -1.
        num = kMaxSlots;
    }
    for (int i = 0; i < num; ++i)
        addSample(file, baseVolume);
}

SoundEffectLoop::~SoundEffectLoop()
{
    for (SoundSampleLoop* s : slots)
        delete s;
}

void SoundEffectLoop::addSample(const str& file, float baseVolume)
{
    slots.push_back(new SoundSampleLoop(this, file, baseVolume));
}

SoundSampleLoop* SoundEffectLoop::getSlot(int i) const
{
    if (i < 0 || i >= static_cast<int>(slots.size()))
        return nullptr;
    return slots[static_cast<size_t>(i)];
}

int SoundEffectLoop::play(float volume, float pan, int slot, LoopSoundHolder* holder)
{
    // Full pan halves audibility: volume 0.4 gives 0.4 at pan 0 and 0.2 at pan ±1. Below 0.1, or
    // NaN, counts as too quiet.
    const float audibility = volume * (2.0f - std::fabs(pan)) / 2.0f;
    SoundSampleLoop* given = getSlot(slot);
    if (!(audibility >= 0.1f))
    {
        // Too quiet: the caller's slot is released (whoever holds it now is told).
        if (given)
            given->stop();
        return -1;
    }
    // The slot is kept only while the same holder still owns it; if another holder took it, a new
    // slot is sought.
    if (given && given->isPlaying() && given->getHolder() == holder)
    {
        given->setVolume(volume);
        given->setPan(pan);
        return slot;
    }
    for (size_t i = 0; i < slots.size(); ++i)
    {
        // The first free slot is used, and a failed play there returns -1 without trying later
        // slots.
        if (!slots[i]->isPlaying())
            return slots[i]->play(volume, pan, holder) ? static_cast<int>(i) : -1;
    }
    // All taken: the least audible slot (the first of equals) goes to a louder holder, without
    // telling the one that had it.
    int least = -1;
    float leastAudibility = 0;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        // The same audibility formula as above, applied to each slot's stored volume and pan.
        const float a = (2.0f - std::fabs(slots[i]->getPan())) / 2.0f * slots[i]->getVolume();
        if (least < 0 || a < leastAudibility)
        {
            least = static_cast<int>(i);
            leastAudibility = a;
        }
    }
    // least stays -1 only when there are no slots; the comparison is strict, so equal audibility
    // does not displace a holder.
    if (least >= 0 && audibility > leastAudibility)
        return slots[static_cast<size_t>(least)]->play(volume, pan, holder) ? least : -1;
    return -1;
}

void SoundEffectLoop::stop(int slot)
{
    // A slot of -1 or any other out-of-range index does nothing.
    if (SoundSampleLoop* s = getSlot(slot))
        s->stop();
}

void SoundEffectLoop::stopAllSamples()
{
    for (SoundSampleLoop* s : slots)
        s->stop();
}

// ---- SoundEffectSystem ----

SoundEffectSystem::SoundEffectSystem()
{
}

SoundEffectSystem::~SoundEffectSystem()
{
    // Deleting the loops deletes their slots, whose destructors do not tell holders.
    clear();
}

QF_HELD_SINGLETON_FORWARDS(SoundEffectSystem, GameContext, soundEffects)

double SoundEffectSystem::currentGlobalVolume()
{
    // The volume is read through instance(), so the system must have been built.
    return instance()->globalVolume;
}

void SoundEffectSystem::setSoundEffectVolumeFromOptions()
{
    globalVolume = Options::instance()->getSoundEffectVolume();
}

void SoundEffectSystem::stopLoopSounds()
{
    // Each slot's stop tells its holder, so entities ask for a slot again next time.
    for (auto& entry : loops)
        entry.second->stopAllSamples();
}

SoundEffect* SoundEffectSystem::getSoundEffect(const str& name) const
{
    auto it = effects.find(name);
    return it == effects.end() ? nullptr : it->second;
}

SoundEffectLoop* SoundEffectSystem::getSoundEffectLoop(const str& name) const
{
    auto it = loops.find(name);
    return it == loops.end() ? nullptr : it->second;
}

void SoundEffectSystem::clear()
{
    for (auto& entry : effects)
        delete entry.second;
    // The maps are emptied after deletion, so getSoundEffect and getSoundEffectLoop return null
    // until the next readFile.
    effects.clear();
    for (auto& entry : loops)
        delete entry.second;
    loops.clear();
}

void SoundEffectSystem::readFile(const str& path)
{
    services::XmlFile file(path);
    WGUI::XmlElement root = file.getRoot();
    // A missing or unreadable file leaves the current definitions in place.
    if (!root.isValid())
        return;
    for (WGUI::XmlElement child = root.iterateChildren(); child.isValid(); child = root.iterateChildren())
    {
        const str element = child.getName();
        if (element == "sound")
        {
            str name = "";
            // A sound element without a readable name is skipped along with its samples.
            if (child.queryStringAttribute("name", name) != 0)
                continue;
            // An effect whose samples all lack a filename is still stored, and its play then does
            // nothing because n is 0.
            SoundEffect* effect = new SoundEffect();
            for (WGUI::XmlElement sample = child.iterateChildren("sample"); sample.isValid();
                 sample = child.iterateChildren("sample"))
            {
                str fileName = "";
                if (sample.queryStringAttribute("filename", fileName) != 0)
                    continue;
                float volume = 1.0f;
                sample.queryFloatAttribute("volume", volume);
                effect->addSample(fileName, volume);
            }
            // operator[] inserts null for a new name, so the delete frees only an earlier
            // definition of that name.
            SoundEffect*& slot = effects[name];
            delete slot;
            slot = effect;
        }
        else if (element == "loopsound")
        {
            str name = "", fileName = "";
            if (child.queryStringAttribute("name", name) != 0 ||
                child.queryStringAttribute("filename", fileName) != 0)
                continue;
            int num = 1;
            float volume = 1.0f;
            // Without a num attribute, one slot is made.
            child.queryIntAttribute("num", num);
            child.queryFloatAttribute("volume", volume);
            SoundEffectLoop* loop = new SoundEffectLoop(fileName, num, volume);
            SoundEffectLoop*& slot = loops[name];
            delete slot;
            slot = loop;
        }
    }
}

}  // namespace Game
