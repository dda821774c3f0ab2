// The sound manager: volume table, one thread however often Init is called, delayed stops,
// application activation, and completion reported by the sound thread.
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include "sound/soundstream.h"
#include "soundtestutil.h"

using namespace soundtest;

namespace
{

int ThreadCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}

// Stands in for the sound thread's sleep: records every sleep asked for, with the passes made
// before it, and holds the thread there until the test lets it make its next pass (or opens the
// gate for good). A guard of a minute turns a thread that never comes back into a failure.
class PassGate
{
public:
    struct Sleep
    {
        std::chrono::microseconds length;
        uint64_t passesBefore;
    };

    explicit PassGate(TSoundManager* manager) : mManager(manager) {}

    void Hold(std::chrono::microseconds length)
    {
        const uint64_t passes = mManager->GetPassCount();
        std::unique_lock<std::mutex> lock(mMutex);
        mSleeps.push_back({length, passes});
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mOpen || mSteps > 0; });
        if (mSteps > 0)
            --mSteps;
    }

    // Whether the thread has asked for its n-th sleep.
    bool WaitForSleeps(size_t n)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::minutes(1), [&] { return mSleeps.size() >= n; });
    }

    // Lets the held thread make one pass; returns once it is held again.
    bool Step()
    {
        size_t n;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            n = mSleeps.size();
            ++mSteps;
        }
        mChanged.notify_all();
        return WaitForSleeps(n + 1);
    }

    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mOpen = true;
        }
        mChanged.notify_all();
    }

    std::vector<Sleep> Sleeps()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSleeps;
    }

private:
    TSoundManager* mManager;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Sleep> mSleeps;
    int mSteps = 0;
    bool mOpen = false;
};

class ManagerTest : public SoundTest
{
protected:
    void TearDown() override
    {
        if (mGate)
            mGate->Open();
        SoundTest::TearDown();
    }

    // A manager over the loopback device whose sound thread sleeps through a gate; returns
    // once the thread has made its first pass and is held in its first sleep.
    void MakeGatedLoopbackManager()
    {
        if (mGate)
            mGate->Open();
        mManager.reset();
        TSoundManager::SetDeviceOpener(&OpenLoopbackDevice);
        mManager.reset(new TSoundManager);
        mGate = std::make_shared<PassGate>(mManager.get());
        std::shared_ptr<PassGate> gate = mGate;
        mManager->SetPassSleep([gate](std::chrono::microseconds length) { gate->Hold(length); });
        mManager->Init(true);
        EXPECT_TRUE(mGate->WaitForSleeps(1));
    }

    // Every sleep so far was the thread's 200 microseconds, after one more pass than the last.
    void ExpectOnePassBeforeEachSleep()
    {
        const std::vector<PassGate::Sleep> sleeps = mGate->Sleeps();
        for (size_t i = 0; i < sleeps.size(); ++i)
        {
            EXPECT_EQ(sleeps[i].length.count(), 200) << "sleep " << i;
            EXPECT_EQ(sleeps[i].passesBefore, i + 1) << "sleep " << i;
        }
    }

    std::shared_ptr<PassGate> mGate;
};

ALint SourceState(const std::shared_ptr<TSoundInstance>& instance)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    ALint state = 0;
    if (instance->mStream)
        alGetSourcei(instance->mStream->GetData()->GetSourceName(), AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

TEST_F(ManagerTest, VolumeTable)
{
    MakeLoopbackManager();
    EXPECT_FLOAT_EQ(mManager->GetVolume(5), 1.0f);
    EXPECT_FLOAT_EQ(mManager->GetVolume(-1), 1.0f);
    mManager->SetTypeVolume(5, 0.5f);
    mManager->SetVolume(0.8f);
    EXPECT_FLOAT_EQ(mManager->GetVolume(5), 0.4f);
    EXPECT_FLOAT_EQ(mManager->GetVolume(6), 0.8f);
    EXPECT_FLOAT_EQ(mManager->GetVolume(-1), 0.8f);
    mManager->SetTypeVolume(5, 1.5f);  // stored as given
    EXPECT_FLOAT_EQ(mManager->GetVolume(5), 1.2f);
}

TEST_F(ManagerTest, InitTwiceStartsOneThread)
{
    TSoundManager::SetDeviceOpener(&OpenLoopbackDevice);
    mManager.reset(new TSoundManager);
    const int afterOpen = ThreadCount();
    EXPECT_TRUE(mManager->Init());
    EXPECT_TRUE(mManager->Init());
    EXPECT_TRUE(mManager->IsInitialised());
    EXPECT_EQ(ThreadCount(), afterOpen + 1);
    mManager.reset();  // stops and joins it
}

TEST_F(ManagerTest, AppActivatePausesOnceAndResumesWithVolumes)
{
    MakeLoopbackManager();
    AddOgg("hum.ogg", qftest::MakeTone(220, 44100 * 3, 1, kRate));
    std::shared_ptr<TSound> sound = TSound::Get("hum.ogg", false, 3);
    std::shared_ptr<TSoundInstance> a = sound->Play(true);
    std::shared_ptr<TSoundInstance> b = sound->Play(true);
    EXPECT_EQ(SourceState(a), AL_PLAYING);

    mManager->AppActivate(false);
    mManager->AppActivate(false);
    EXPECT_EQ(SourceState(a), AL_PAUSED);
    EXPECT_EQ(SourceState(b), AL_PAUSED);
    EXPECT_LT(Peak(RenderWithPasses(2048)), 1e-6f);

    // A sound started while inactive is paused at once.
    std::shared_ptr<TSoundInstance> c = sound->Play(false);
    EXPECT_EQ(SourceState(c), AL_PAUSED);

    mManager->SetTypeVolume(3, 0.2f);
    mManager->AppActivate(true);
    for (auto& instance : {a, b, c})
    {
        EXPECT_EQ(SourceState(instance), AL_PLAYING);
        TSoundLock lock(SoundManagerMutex::mMutex);
        ALfloat gain = 0;
        alGetSourcef(instance->mStream->GetData()->GetSourceName(), AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, 0.2f);
    }
    EXPECT_GT(Peak(RenderWithPasses(4096)), 0.01f);
}

namespace
{

// A device opener that finds no device: no context is made current.
void OpenNoDevice()
{
}

}  // namespace

// Without an OpenAL device the manager still starts; every stream fails at buffer generation
// with the OpenAL error line and is never registered, and the sound gives an instance that plays
// nothing and can still be killed.
TEST_F(ManagerTest, WithoutADeviceStreamsFailAndNothingIsRegistered)
{
    AddOgg("tick.ogg", qftest::MakeTone(440, 2205, 1, kRate));
    TSoundManager::SetDeviceOpener(&OpenNoDevice);
    mManager.reset(new TSoundManager);
    EXPECT_TRUE(mManager->Init(false));
    std::shared_ptr<TSound> sound = TSound::Get("tick.ogg", true, 0);
    ASSERT_TRUE(sound);

    ::testing::internal::CaptureStderr();
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    Passes();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("An OpenAL error was raised : 0x"), std::string::npos) << errors;

    ASSERT_TRUE(instance);
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(mManager->GetStreamCount(), 0u);
    EXPECT_TRUE(sound->GetData()->mInstances.empty());
    instance->Kill();
    EXPECT_EQ(mManager->GetStreamCount(), 0u);
}

// Without a device nothing is said when the manager opens, and every OpenAL check that fails
// writes its line, however often the same failure comes: each play fails its checks afresh (its
// buffers first), so kPlays plays write kPlays times the lines of one. Nothing is written when
// the manager goes.
TEST_F(ManagerTest, WithoutADeviceEveryFailedCheckWritesItsLine)
{
    AddOgg("tick.ogg", qftest::MakeTone(440, 2205, 1, kRate));
    TSoundManager::SetDeviceOpener(&OpenNoDevice);
    ::testing::internal::CaptureStderr();
    mManager.reset(new TSoundManager);
    EXPECT_TRUE(mManager->Init(false));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::shared_ptr<TSound> sound = TSound::Get("tick.ogg", true, 0);
    ASSERT_TRUE(sound);

    // The lines of one play, with and without looping, up to its kill.
    auto play = [&](bool loop)
    {
        ::testing::internal::CaptureStderr();
        std::shared_ptr<TSoundInstance> instance = sound->Play(loop);
        EXPECT_TRUE(instance && !instance->IsPlaying());
        Passes();
        if (instance)
            instance->Kill();
        return ::testing::internal::GetCapturedStderr();
    };
    const std::string line = "An OpenAL error was raised : 0x0000a004\n";
    for (bool loop : {false, true})
    {
        const std::string one = play(loop);
        ASSERT_GE(one.size(), line.size());
        EXPECT_EQ(one.compare(0, line.size(), line), 0) << one;  // the buffers' check comes first
        for (size_t at = 0; at < one.size(); at += line.size())
            EXPECT_EQ(one.compare(at, line.size(), line), 0) << one;
        const int kPlays = 7;
        std::string all;
        for (int i = 0; i < kPlays; ++i)
            all += play(loop);
        EXPECT_EQ(all.size(), one.size() * kPlays) << "loop " << loop;
    }
    EXPECT_EQ(mManager->GetStreamCount(), 0u);

    ::testing::internal::CaptureStderr();
    mManager.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

namespace
{

// What one play says on the standard error, as a list of lines: the OpenAL error lines the code
// writes, with marks of its own in between: "gain G" after every gain written to a source, and
// "read O+N" for every read of the sound's data (offset and bytes). The marks go to the same
// standard error, so the list shows which check wrote each error line.
void MarkGain(unsigned int, float gain)
{
    std::fprintf(stderr, "gain %g\n", gain);
}

// 16-bit mono PCM at 22,050 Hz, as many bytes as the sound's name says ("100000.pcm"), marking
// every read.
class MarkedPcm : public TSoundDataSource
{
public:
    explicit MarkedPcm(unsigned int size) : mSize(size) {}
    unsigned int Read(void* buffer, unsigned int offset, unsigned int length) override
    {
        std::fprintf(stderr, "read %u+%u\n", offset, length);
        const unsigned int n = offset >= mSize ? 0 : std::min(length, mSize - offset);
        unsigned char* out = static_cast<unsigned char*>(buffer);
        for (unsigned int i = 0; i < n; ++i)
            out[i] = static_cast<unsigned char>((offset + i) % 2 ? 0x30 : 0x00);  // every sample 0x3000: loud
        return n;
    }
    int64_t GetRawLength() override { return mSize; }
    int GetBitRate() override { return 22050; }
    int GetChannels() override { return 1; }
    double GetSeconds() override { return mSize / (2.0 * 22050); }

private:
    unsigned int mSize;
};

class MarkedPcmBuilder : public TSoundDataSourceBuilder
{
public:
    std::shared_ptr<TSoundDataSource> Create(str name, bool) override
    {
        return std::make_shared<MarkedPcm>(static_cast<unsigned int>(name.to_int()));
    }
};
MarkedPcmBuilder gMarkedPcmBuilder;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    if (from < text.size())
        lines.push_back(text.substr(from));
    return lines;
}

const std::string kNoContextLine = "An OpenAL error was raised : 0x0000a004";  // AL_INVALID_OPERATION
const std::string kNoNameLine = "An OpenAL error was raised : 0x0000a001";     // AL_INVALID_NAME
const std::string kNoRoomLine = "An OpenAL error was raised : 0x0000a005";     // AL_OUT_OF_MEMORY

class MarkedPlayTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        TSoundDataSourceFactory::Register("pcm", &gMarkedPcmBuilder);
        TSoundStreamData::sGainObserver = &MarkGain;
    }
    void TearDown() override
    {
        mSounds.clear();
        TSoundStreamData::sGainObserver = nullptr;
        ManagerTest::TearDown();
    }

    // The lines one play of the named sound writes, up to its kill (or up to the play, when
    // the instance is kept). The sound stays loaded until the test ends.
    std::vector<std::string> PlayLines(const std::string& name, bool loop,
                                       std::shared_ptr<TSoundInstance>* kept = nullptr)
    {
        std::shared_ptr<TSound>& sound = mSounds[name];
        if (!sound)
            sound = TSound::Get(name.c_str(), true, 0);
        EXPECT_TRUE(sound);
        if (!sound)
            return {};
        ::testing::internal::CaptureStderr();
        std::shared_ptr<TSoundInstance> instance = sound->Play(loop);
        Passes();
        if (kept)
            *kept = instance;
        else if (instance)
            instance->Kill();
        return Lines(::testing::internal::GetCapturedStderr());
    }

    std::map<std::string, std::shared_ptr<TSound>> mSounds;
};

}  // namespace

// Without a device a play makes every OpenAL call and check of its way, and each check that
// fails writes its line: the buffers' (the stream then stays unregistered), the gain's, one for
// each buffer queued (after the read that filled it), and the pause's when the game is in the
// background. Nothing more: the start of the source has no check, and the stream that dies
// after the play has nothing to delete. A second play writes the same lines again.
TEST_F(MarkedPlayTest, WithoutADeviceAPlayWritesTheLineOfEachOfItsChecksInOrder)
{
    TSoundManager::SetDeviceOpener(&OpenNoDevice);
    mManager.reset(new TSoundManager);
    ASSERT_TRUE(mManager->Init(false));
    const std::string E = kNoContextLine;
    struct Case
    {
        const char* what;
        const char* name;
        bool loop;
        bool active;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"two buffers' worth",
         "100000.pcm",
         false,
         true,
         {E, E, "gain 1", "read 0+65536", E, "read 65536+34464", E}},
        {"one buffer's worth", "1000.pcm", false, true, {E, E, "gain 1", "read 0+1000", E}},
        {"looping",
         "40000.pcm",
         true,
         true,
         {E, E, "gain 1", "read 0+40000", "read 0+25536", E, "read 25536+14464", "read 0+40000",
          "read 0+11072", E}},
        {"no data at all", "0.pcm", false, true, {E, E, "gain 1"}},
        {"in the background",
         "100000.pcm",
         false,
         false,
         {E, E, "gain 1", "read 0+65536", E, "read 65536+34464", E, E}},
    };
    for (const Case& c : cases)
    {
        mManager->AppActivate(c.active);
        EXPECT_EQ(PlayLines(c.name, c.loop), c.lines) << c.what;
        EXPECT_EQ(PlayLines(c.name, c.loop), c.lines) << c.what << ", played again";
        EXPECT_EQ(mManager->GetStreamCount(), 0u) << c.what;
    }
    mManager->AppActivate(true);
}

namespace
{

// A device opener that leaves an OpenAL error pending behind the device it opens.
void OpenLoopbackDeviceLeavingAnError()
{
    OpenLoopbackDevice();
    alSourcePlay(0xFFFFFFFFu);  // no such source
}

}  // namespace

// An OpenAL error left pending is written by the next check, whoever left it, and fails no
// sound that could be made: the set-up's own error is cleared without a line; one left by any
// other call is written by the next play's first check (its buffers'), and that play sounds. A
// play that found no source left fails (its source's check, its gain's and its buffer's write
// their lines) and leaves the start of its missing source pending: the next play, once sources
// are free again, writes that line and sounds.
TEST_F(MarkedPlayTest, AnErrorLeftPendingIsWrittenByTheNextCheckAndFailsNoSound)
{
    TSoundManager::SetDeviceOpener(&OpenLoopbackDeviceLeavingAnError);
    ::testing::internal::CaptureStderr();
    mManager.reset(new TSoundManager);
    ASSERT_TRUE(mManager->Init(false));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the set-up's error is cleared silently";

    // Plays the sound and checks that it sounds; returns its lines.
    auto sounding = [&](const char* what)
    {
        std::shared_ptr<TSoundInstance> instance;
        const size_t before = mManager->GetStreamCount();
        const std::vector<std::string> lines = PlayLines("4410.pcm", false, &instance);
        EXPECT_TRUE(instance && instance->IsPlaying()) << what;
        EXPECT_EQ(mManager->GetStreamCount(), before + 1) << what;
        ::testing::internal::CaptureStderr();  // the reads of the refills
        EXPECT_GT(Peak(RenderWithPasses(2048)), 0.01f) << what;
        ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        if (instance)
            instance->Kill();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << what << ": its stream goes without a line";
        return lines;
    };
    const std::vector<std::string> clean = {"gain 1", "read 0+4410"};
    EXPECT_EQ(sounding("after the set-up"), clean);

    {
        TSoundLock lock(SoundManagerMutex::mMutex);
        alSourcePlay(0xFFFFFFFFu);
    }
    std::vector<std::string> stale = clean;
    stale.insert(stale.begin(), kNoNameLine);
    EXPECT_EQ(sounding("after an error left by another call"), stale);
    EXPECT_EQ(sounding("once the error was written"), clean);

    // Every source taken.
    std::vector<ALuint> taken;
    {
        TSoundLock lock(SoundManagerMutex::mMutex);
        for (int i = 0; i < 100000; ++i)
        {
            ALuint name = 0;
            alGenSources(1, &name);
            if (alGetError() != AL_NO_ERROR)
                break;
            taken.push_back(name);
        }
    }
    ASSERT_FALSE(taken.empty());
    std::shared_ptr<TSoundInstance> instance;
    EXPECT_EQ(PlayLines("4410.pcm", false, &instance),
              (std::vector<std::string>{kNoRoomLine, kNoNameLine, "gain 1", "read 0+4410", kNoNameLine}));
    EXPECT_TRUE(instance && !instance->IsPlaying());
    EXPECT_EQ(mManager->GetStreamCount(), 0u);
    {
        TSoundLock lock(SoundManagerMutex::mMutex);
        alDeleteSources(static_cast<ALsizei>(taken.size()), taken.data());  // the failed play's error stays
        EXPECT_FALSE(alIsSource(taken.back()));
    }
    EXPECT_EQ(sounding("once sources are free again"), stale);
    EXPECT_EQ(sounding("and then"), clean);
}

// Work for the main thread's pass (a chain step to report, a stream to release there) marks
// the pass as pending and calls the platform's waker once, from whichever thread made the
// work; more work before the pass wakes nobody again, and the pass takes all of it.
TEST_F(ManagerTest, WorkForTheMainThreadsPassWakesItOnce)
{
    MakeLoopbackManager();
    std::atomic<int> wakes{0};
    mManager->SetNotificationWaker([&] { ++wakes; });
    AddOgg("first.ogg", qftest::MakeTone(441, 2000, 1, kRate));  // streamed: ends in one buffer
    AddOgg("then.ogg", qftest::MakeTone(661, 2000, 1, kRate));
    AddOgg("blip.ogg", qftest::MakeTone(880, 2000, 1, kRate));
    std::shared_ptr<TSound> first = TSound::Get("first.ogg", false, 0);
    std::shared_ptr<TSound> then = TSound::Get("then.ogg", false, 0);
    std::shared_ptr<TSound> blip = TSound::Get("blip.ogg", true, 0);
    RecordingCallBack callback;

    // Sound-thread passes until the pass has work; how many it took (0: none came).
    auto soundPassesUntilWork = [&]
    {
        for (int pass = 1; pass <= 50; ++pass)
        {
            Render(512);
            mManager->InternalHandleNotifications(true);
            if (mManager->NotificationsPending())
                return pass;
        }
        return 0;
    };
    EXPECT_FALSE(mManager->NotificationsPending());

    // A chain step, made by the sound thread's pass, told by the main thread's.
    std::shared_ptr<TSoundInstance> chained = first->Play(false);
    ASSERT_TRUE(chained);
    chained->SetCompleteAction(&callback, then);
    EXPECT_GT(soundPassesUntilWork(), 0) << "the chain step";
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_EQ(callback.Count(), 0);
    mManager->InternalHandleNotifications(true);
    EXPECT_EQ(wakes.load(), 1) << "still pending: nobody is woken twice";
    mManager->HandleNotifications();
    EXPECT_FALSE(mManager->NotificationsPending());
    EXPECT_EQ(callback.Count(), 1);  // the join

    // A sound nobody holds any more ends: the sound thread leaves its stream to the main thread.
    blip->Play(false);  // the instance is dropped at once
    EXPECT_GT(soundPassesUntilWork(), 0) << "the finished sound";
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_EQ(mManager->GetDelayedStopCount(), 1u);
    mManager->HandleNotifications();
    EXPECT_FALSE(mManager->NotificationsPending());
    EXPECT_EQ(mManager->GetDelayedStopCount(), 0u);

    // A stop with a delay, made on the main thread.
    std::shared_ptr<TSoundInstance> held = blip->Play(true);
    ASSERT_TRUE(held && held->mStream);
    EXPECT_FALSE(mManager->NotificationsPending());
    {
        TSoundLock lock(SoundManagerMutex::mMutex);
        held->mStream->Kill(true);
    }
    EXPECT_TRUE(mManager->NotificationsPending());
    EXPECT_EQ(wakes.load(), 3);
    mManager->HandleNotifications();
    EXPECT_FALSE(mManager->NotificationsPending());
    EXPECT_EQ(mManager->GetDelayedStopCount(), 0u);

    // Nothing for the main thread: passes come and go without a wake.
    Render(512);
    mManager->InternalHandleNotifications(true);
    EXPECT_FALSE(mManager->NotificationsPending());
    EXPECT_EQ(wakes.load(), 3);
    chained->Kill();
}

// With the real sound thread on the null output: sounds held in memory and streamed from the
// file play to their end, each reported exactly once, and their streams are released.
TEST_F(ManagerTest, SoundThreadPlaysToTheEndAndReportsOnce)
{
    MakeThreadedManager();
    AddOgg("blip.ogg", qftest::MakeTone(880, 4410, 1, 44100));  // 0.1 s, decoded in memory
    AddOgg("tune.ogg", qftest::MakeTone(440, 8820, 2, 44100));  // 0.2 s, streamed
    std::shared_ptr<TSound> blip = TSound::Get("blip.ogg", true, 0);
    std::shared_ptr<TSound> tune = TSound::Get("tune.ogg", false, 0);
    RecordingCallBack callback;
    std::shared_ptr<TSoundInstance> one, two;
    {
        TSoundLock lock(SoundManagerMutex::mMutex);  // attach before the thread can end them
        one = blip->Play(false);
        two = tune->Play(false);
        ASSERT_TRUE(one && two);
        one->SetCompleteAction(&callback, std::shared_ptr<TSound>());
        two->SetCompleteAction(&callback, std::shared_ptr<TSound>());
    }
    EXPECT_TRUE(callback.WaitForCount(2));
    one.reset();
    two.reset();
    // Finished streams whose instances are gone leave through the delayed list.
    // The sound thread tells every change of its stream registry; the guard only turns a lost
    // stream into a failure.
    EXPECT_TRUE(mManager->WaitForStreamCount(0, std::chrono::seconds(20)));
    mManager->HandleNotifications();
    // Once both streams have left the sound thread, no completion can follow: each came once.
    EXPECT_EQ(callback.Count(), 2);
}

// The default device's context is made without effect sends (the game uses none), and the
// voices it mixes still number as many as the sources a context offers by default.
TEST_F(ManagerTest, TheDefaultContextHasNoEffectSendsAndTheDefaultSources)
{
    MakeThreadedManager();
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    ALCdevice* device = alcGetContextsDevice(context);
    ALCint sends = -1, mono = 0, stereo = 0;
    alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(mono + stereo, 256);
}

// Play, kill and complete from the main thread while the sound thread refills (also clean when
// the sound tests are built with -fsanitize=thread).
TEST_F(ManagerTest, PlayKillAndCompleteRaceFree)
{
    MakeThreadedManager();
    AddOgg("tick.ogg", qftest::MakeTone(1000, 441, 1, 44100));  // 10 ms
    AddOgg("drone.ogg", qftest::MakeTone(100, 44100, 1, 44100));
    std::shared_ptr<TSound> tick = TSound::Get("tick.ogg", true, 1);
    std::shared_ptr<TSound> drone = TSound::Get("drone.ogg", false, 2);
    RecordingCallBack callback;
    int expected = 0;
    for (int i = 0; i < 60; ++i)
    {
        // Half the drones are killed before the sound thread has seen them, half once it has
        // made a pass over them (queued and started them, perhaps ended the tick); the thread
        // keeps refilling the earlier ones meanwhile.
        const bool killAfterAPass = i % 4 >= 2;
        std::shared_ptr<TSoundInstance> t, d;
        uint64_t passes = 0;
        {
            // Play and attach under the lock, so the sound thread cannot end the short sound
            // before the callback is attached.
            TSoundLock lock(SoundManagerMutex::mMutex);
            t = tick->Play(false);
            t->SetCompleteAction(&callback, std::shared_ptr<TSound>());
            ++expected;
            d = drone->Play(i % 2 == 0);
            d->SetCompleteAction(&callback, std::shared_ptr<TSound>());
            ++expected;
            passes = mManager->GetPassCount();
            if (!killAfterAPass)
                d->Kill();
        }
        mManager->SetTypeVolume(2, (i % 10) / 10.0f);
        if (killAfterAPass)
        {
            // The next pass began after the lock was let go: it saw both streams.
            ASSERT_TRUE(mManager->WaitForPassCount(passes + 1, std::chrono::seconds(20))) << "round " << i;
            d->Kill();
        }
        mManager->HandleNotifications();
    }
    EXPECT_TRUE(callback.WaitForCount(expected));
    tick.reset();
    drone.reset();
    // The sound thread tells every change of its stream registry; the guard only turns a lost
    // stream into a failure.
    EXPECT_TRUE(mManager->WaitForStreamCount(0, std::chrono::seconds(20)));
    mManager->HandleNotifications();
    EXPECT_EQ(callback.Count(), expected);
}

TEST_F(ManagerTest, ShutdownWithPlayingSoundsCallsNoCallback)
{
    MakeThreadedManager();
    AddOgg("long.ogg", qftest::MakeTone(300, 44100 * 3, 1, 44100));
    std::shared_ptr<TSound> sound = TSound::Get("long.ogg", false, 0);
    RecordingCallBack callback;
    std::shared_ptr<TSoundInstance> instance = sound->Play(true);
    instance->SetCompleteAction(&callback, std::shared_ptr<TSound>());
    mManager.reset();
    EXPECT_EQ(callback.Count(), 0);
    EXPECT_FALSE(instance->IsPlaying());
}

// ---- when the sound thread passes --------------------------------------------------------
// The thread polls: a pass, then a sleep of 200 microseconds, whatever the streams are doing.
// The loopback device is the sounds' clock here: rendering n frames is n frames of playing time.

namespace
{

ALint SourceCount(const std::shared_ptr<TSoundInstance>& instance, ALenum what)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    ALint count = -1;
    if (instance->mStream)
        alGetSourcei(instance->mStream->GetData()->GetSourceName(), what, &count);
    return count;
}

}  // namespace

// With nothing registered, with a song playing and with a song paused with the application, the
// thread makes a pass and then sleeps 200 microseconds, over and over; nothing makes it wait
// longer or wake it early.
TEST_F(ManagerTest, TheThreadSleeps200MicrosecondsAfterEveryPass)
{
    EXPECT_EQ(TSoundManager::kPassSleep, std::chrono::microseconds(200));
    enum class Case
    {
        kNothing,
        kPlaying,
        kPaused
    };
    for (Case c : {Case::kNothing, Case::kPlaying, Case::kPaused})
    {
        SCOPED_TRACE(static_cast<int>(c));
        MakeGatedLoopbackManager();
        const std::string name = "tune" + std::to_string(static_cast<int>(c)) + ".ogg";
        AddOgg(name, qftest::MakeTone(440, kRate, 2, kRate));
        std::shared_ptr<TSound> tune = TSound::Get(name.c_str(), false, 0);
        std::shared_ptr<TSoundInstance> instance;
        if (c != Case::kNothing)
        {
            instance = tune->Play(false);
            ASSERT_TRUE(instance);
        }
        if (c == Case::kPaused)
            mManager->AppActivate(false);
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(mGate->Step());
        EXPECT_EQ(mGate->Sleeps().size(), 9u);
        ExpectOnePassBeforeEachSleep();
        if (instance)
            instance->Kill();
    }
}

// The end of a short sound is noticed by the first pass after its last frame has played.
TEST_F(ManagerTest, AShortSoundsEndIsNoticedAtTheFirstPassAfterIt)
{
    MakeGatedLoopbackManager();
    AddOgg("blip.ogg", qftest::MakeTone(880, 2205, 1, kRate));  // 50 ms
    std::shared_ptr<TSound> blip = TSound::Get("blip.ogg", true, 0);
    RecordingCallBack callback;
    std::shared_ptr<TSoundInstance> instance = blip->Play(false);
    ASSERT_TRUE(instance);
    instance->SetCompleteAction(&callback, std::shared_ptr<TSound>());
    ASSERT_TRUE(mGate->Step());
    EXPECT_EQ(callback.Count(), 0);

    Render(2205 - 22);
    ASSERT_TRUE(mGate->Step());
    EXPECT_EQ(callback.Count(), 0);
    Render(22);
    EXPECT_EQ(callback.Count(), 0);
    ASSERT_TRUE(mGate->Step());
    EXPECT_EQ(callback.Count(), 1);
    ASSERT_TRUE(mGate->Step());
    EXPECT_EQ(callback.Count(), 1);
    ExpectOnePassBeforeEachSleep();
}

// A buffer holds 32,768 mono frames: once the first one has played, the next pass unqueues it
// and queues it again refilled.
TEST_F(ManagerTest, APlayedBufferIsRefilledAtTheFirstPassAfterIt)
{
    MakeGatedLoopbackManager();
    const int frames = TSoundStreamData::kBufferBytes / 2;
    AddOgg("long.ogg", qftest::MakeTone(300, 3 * frames, 1, kRate));
    std::shared_ptr<TSound> sound = TSound::Get("long.ogg", false, 0);
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    ASSERT_TRUE(instance);
    EXPECT_EQ(SourceCount(instance, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceCount(instance, AL_BUFFERS_PROCESSED), 0);

    Render(frames + kRate / 100);
    EXPECT_EQ(SourceCount(instance, AL_BUFFERS_PROCESSED), 1);
    ASSERT_TRUE(mGate->Step());
    EXPECT_EQ(SourceCount(instance, AL_BUFFERS_PROCESSED), 0);
    EXPECT_EQ(SourceCount(instance, AL_BUFFERS_QUEUED), 2);
    ExpectOnePassBeforeEachSleep();
    instance->Kill();
}

// The real thread and its real sleep: sounds started while it sleeps are taken up by its next
// passes, play to their end and are reported; shutting down stops it between two passes.
TEST_F(ManagerTest, SoundsStartedWhileTheThreadSleepsPlayToTheirEnd)
{
    MakeThreadedManager();
    AddOgg("tune.ogg", qftest::MakeTone(440, 3 * 16384, 2, kRate));  // three buffers' worth
    std::shared_ptr<TSound> tune = TSound::Get("tune.ogg", false, 0);
    RecordingCallBack callback;
    for (int round = 0; round < 2; ++round)
    {
        std::shared_ptr<TSoundInstance> instance;
        {
            TSoundLock lock(SoundManagerMutex::mMutex);
            instance = tune->Play(false);
            ASSERT_TRUE(instance);
            instance->SetCompleteAction(&callback, std::shared_ptr<TSound>());
        }
        EXPECT_TRUE(callback.WaitForCount(round + 1));
    }
    mManager.reset();
    EXPECT_EQ(callback.Count(), 2);
}
