// The menu music loop (IntroLoop) and the level-music jukebox (MusicSystem).
#include "services/music.h"

#include "foundation/singletons.h"
#include "services/gamecontext.h"
#include "services/options.h"
#include "services/soundeffects.h"
#include "services/soundhelper.h"
#include "sound/sound.h"
#include "sound/soundmutex.h"
#include "wgui_numbers.h"
#include "wgui_paths.h"
#include "wgui_random.h"

namespace Game
{

namespace
{

std::shared_ptr<TSound> loadStreamedSound(const str& file, int type)
{
    // File names are relative to the sound folder.
    return TSound::Get(WGUI::Pathnames::instance()->getSound() + file, false, type);
}

void killInstance(std::shared_ptr<TSoundInstance>& instance)
{
    // The instance is killed before the pointer is dropped, so the sound stops rather than just
    // losing its handle.
    if (instance)
        instance->Kill();
    instance.reset();
}

double clamp01(double v)
{
    // Limits v in place to 0..1 and returns it.
    WGUI::boundDouble(v, 0.0, 1.0);
    return v;
}

}  // namespace

// ---- IntroLoop ----

IntroLoop::IntroLoop() : type(TSoundHelper::instance()->getMusicGroupID())
{
    musicVolume = Options::instance()->getMusicVolume();
    sound = loadStreamedSound("alwaysloop.ogg", type);
}

IntroLoop::~IntroLoop()
{
    killInstance(soundInstance);
}

QF_HELD_SINGLETON_FORWARDS(IntroLoop, GameContext, introLoop)

void IntroLoop::setSDKSoundVolume(double v)
{
    // v is a fade factor scaled by the options' music volume. For example, 0.5 with a volume of
    // 0.8 sets 0.4 for the whole music type.
    TSoundHelper::setTypeVolume(type, clamp01(v * musicVolume));
}

void IntroLoop::setMusicVolumeFromOptions()
{
    musicVolume = Options::instance()->getMusicVolume();
    setSDKSoundVolume(1.0);
}

void IntroLoop::play()
{
    // Any running fade is cancelled at full volume.
    fadingIn = false;
    fadingOut = false;
    setSDKSoundVolume(1.0);
    // A loop already playing is not restarted.
    if (!playing && sound)
    {
        soundInstance = sound->Play(true);
        playing = soundInstance != nullptr;
    }
}

void IntroLoop::playFade(double seconds)
{
    // The negated test also sends NaN and zero to the immediate path.
    if (!(seconds > 0))
    {
        play();
        return;
    }
    fadingIn = true;
    fadingOut = false;
    fadeTime = seconds;
    fadeElapsed = 0;
    // Starts silent, and update raises the volume over the fade.
    setSDKSoundVolume(0.0);
    // A loop still held (for instance inside a fade-out) is ended first, so that no instance
    // is left playing out of reach; the loop then starts again from its beginning.
    killInstance(soundInstance);
    playing = false;
    if (sound)
    {
        soundInstance = sound->Play(true);
        playing = soundInstance != nullptr;
    }
}

void IntroLoop::stop()
{
    fadingOut = false;
    fadingIn = false;
    killInstance(soundInstance);
    playing = false;
}

// Only arms the fade; update lowers the volume and stops at the end.
void IntroLoop::stopFade(double seconds)
{
    if (!(seconds > 0))
    {
        stop();
        return;
    }
    fadingOut = true;
    fadingIn = false;
    fadeTime = seconds;
    fadeElapsed = 0;
}

void IntroLoop::update(double dt)
{
    // A fade-out takes precedence over a fade-in. For example, with fadeTime 2, after 0.5 s the
    // factor is 0.75, and at 2 s the loop stops.
    if (fadingOut)
    {
        fadeElapsed += dt;
        setSDKSoundVolume(clamp01(1.0 - fadeElapsed / fadeTime));
        if (fadeElapsed >= fadeTime)
            stop();
    }
    else if (fadingIn)
    {
        fadeElapsed += dt;
        setSDKSoundVolume(clamp01(fadeElapsed / fadeTime));
        if (fadeElapsed >= fadeTime)
            fadingIn = false;
    }
}

// ---- SongStreamFile ----

SongStreamFile::SongStreamFile(const str& fileName) : type(TSoundHelper::instance()->getMusicGroupID())
{
    sound = loadStreamedSound(fileName, type);
}

// ---- MusicSystem ----

MusicSystem::MusicSystem()
{
    // Song indices follow this list: 0 is a.ogg, 1 is c.ogg, 2 is b.ogg.
    static const char* const kSongFiles[kNumSongs] = {"a.ogg", "c.ogg", "b.ogg"};
    for (const char* file : kSongFiles)
        songs.push_back(new SongStreamFile(file));
    // The jukebox starts as the song indices 0..kNumSongs-1 in order.
    for (int i = 0; i < kNumSongs; ++i)
        jukebox.push_back(i);
    musicVolume = Options::instance()->getMusicVolume();
}

MusicSystem::~MusicSystem()
{
    {
        // No completion may reach this object once its members start to go away.
        TSoundLock lock(SoundManagerMutex::mMutex);
        // With the sound lock held, OnComplete cannot add to finished while the instance and queue
        // are torn down.
        Detach();
        killInstance(soundInstance);
        finished.clear();
    }
    for (SongStreamFile* s : songs)
        delete s;
}

QF_HELD_SINGLETON_FORWARDS(MusicSystem, GameContext, music)

int MusicSystem::getSongType(int song) const
{
    // -1 marks a song outside the list, including currentSong before anything plays.
    if (song < 0 || song >= static_cast<int>(songs.size()))
        return -1;
    return songs[static_cast<size_t>(song)]->type;
}

int MusicSystem::getSongJukeNum(int song) const
{
    for (size_t i = 0; i < jukebox.size(); ++i)
        if (jukebox[i] == song)
            return static_cast<int>(i);
    return -1;
}

void MusicSystem::setSDKSoundVolume(double v)
{
    // The volume goes to the current song's type, and with no valid song nothing is set.
    const int type = getSongType(currentSong);
    if (type >= 0)
        TSoundHelper::setTypeVolume(type, clamp01(v * musicVolume));
}

void MusicSystem::setMusicVolumeFromOptions()
{
    musicVolume = Options::instance()->getMusicVolume();
    setSDKSoundVolume(1.0);
}

void MusicSystem::playSong(int song, bool loop)
{
    if (song < 0 || song >= static_cast<int>(songs.size()))
        return;
    // Asking for the song already playing does not restart it.
    if (song == currentSong && playing)
        return;
    currentSong = song;
    // The last matching jukebox slot wins, and -1 means the song is not in the jukebox.
    jukeboxPosition = -1;
    for (size_t i = 0; i < jukebox.size(); ++i)
        if (jukebox[i] == song)
            jukeboxPosition = static_cast<int>(i);
    setSDKSoundVolume(1.0);
    // The song held so far is ended before the next starts, so none plays on out of reach.
    killInstance(soundInstance);
    playing = false;
    if (std::shared_ptr<TSound> sound = songs[static_cast<size_t>(song)]->sound)
    {
        soundInstance = sound->Play(loop);
        if (soundInstance)
        {
            // This object receives the instance's completion through OnComplete.
            soundInstance->SetCompleteAction(this, std::shared_ptr<TSound>());
            playing = true;
        }
    }
    // A direct play cancels any fade and any queued next song.
    fadeTime = 0;
    fadeElapsed = 0;
    nextSong = -1;
}

// The fade length is ignored, and the song starts at once.
void MusicSystem::playSongFade(int song, double, bool loop)
{
    playSong(song, loop);
}

void MusicSystem::stop()
{
    killInstance(soundInstance);
    playing = false;
}

void MusicSystem::stop(double seconds)
{
    if (!(seconds > 0))
    {
        stop();
        return;
    }
    fadeTime = seconds;
    fadeElapsed = 0;
    // Clearing nextSong means nothing follows once this fade ends.
    nextSong = -1;
}

void MusicSystem::OnComplete(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound>)
{
    // Runs with the sound lock held, possibly on the sound thread: record only.
    TSoundLock lock(SoundManagerMutex::mMutex);
    // Instances are only queued here; takeFinished handles them on the caller's thread.
    if (instance)
        finished.push_back(instance);
}

void MusicSystem::takeFinished()
{
    std::vector<std::shared_ptr<TSoundInstance>> ended;
    {
        TSoundLock lock(SoundManagerMutex::mMutex);
        // Swapping under the lock keeps the locked section short, and the processing below runs
        // unlocked.
        ended.swap(finished);
    }
    for (const auto& instance : ended)
    {
        // Only the current instance's completion clears playing. Completions of instances already
        // replaced are ignored.
        if (currentSong >= 0 && soundInstance && instance == soundInstance)
        {
            soundInstance.reset();
            playing = false;
        }
    }
}

void MusicSystem::update(double dt)
{
    // Completions are taken first, so the jukebox below sees a finished song as not playing.
    takeFinished();
    if (fadeTime > 0)
    {
        fadeElapsed += dt;
        setSDKSoundVolume(clamp01(1.0 - fadeElapsed / fadeTime));
        if (fadeElapsed >= fadeTime)
        {
            stop();
            fadeTime = 0;
            fadeElapsed = 0;
            // nextSong is read and cleared before playSong, which clears it too.
            const int next = nextSong;
            nextSong = -1;
            if (next >= 0)
                playSong(next, nextSongLoops);
        }
    }
    if (jukeboxOn)
        updateJukebox();
}

void MusicSystem::updateJukebox()
{
    const int n = static_cast<int>(jukebox.size());
    if (n == 0)
        return;
    // Remembers where the jukebox last was, for use when currentSong is -1.
    if (currentSong >= 0 && jukeboxPosition >= 0)
        lastPosition = jukeboxPosition;

    // With no current song, a pick is made. For example, with n 3 and lastPosition 1, a step of 1
    // or 2 gives slot 2 or 0. With n 1, the step is 1 and the slot is 0.
    if (currentSong == -1)
    {
        int song;
        if (playOnlySong >= 0)
            song = playOnlySong;
        else if (lastPosition >= 0)
            song = jukebox[static_cast<size_t>((lastPosition + WGUI::randomInt(1, n > 1 ? n : 2)) % n)];
        else
            song = jukebox[static_cast<size_t>(WGUI::randomInt(0, n))];
        playSong(song, false);
    }
    else if (playing && jukeboxPosition == -1 && !(fadeTime > 0))
    {
        const int song =
            playOnlySong >= 0 ? playOnlySong : jukebox[static_cast<size_t>(WGUI::randomInt(0, n))];
        playSongFade(song, 0.3, false);
    }
    else if (!playing)
    {
        int song;
        // A single-song jukebox repeats that song.
        if (n == 1)
            song = jukebox[0];
        else if (playOnlySong >= 0)
            song = playOnlySong;
        else
        {
            // A current song outside the jukebox counts as slot 0.
            const int position = jukeboxPosition == -1 ? 0 : jukeboxPosition;
            // A step of 1 .. n-1 never lands on the song just played.
            song = jukebox[static_cast<size_t>((position + WGUI::randomInt(1, n)) % n)];
        }
        playSong(song, false);
    }
}

namespace services
{

namespace
{
void takeMusicVolumeFromOptions()
{
    // Both players reread the volume and apply it at full factor.
    MusicSystem::instance()->setMusicVolumeFromOptions();
    IntroLoop::instance()->setMusicVolumeFromOptions();
}
}  // namespace

void setMusicVolume(double volume)
{
    // The volume is stored in the options first, and the players then read it back.
    Options::instance()->setMusicVolume(volume);
    takeMusicVolumeFromOptions();
}

void takeVolumesFromOptions()
{
    takeMusicVolumeFromOptions();
    // Sound effects take their volume from the options alongside music.
    SoundEffectSystem::instance()->setSoundEffectVolumeFromOptions();
}

}  // namespace services

}  // namespace Game
