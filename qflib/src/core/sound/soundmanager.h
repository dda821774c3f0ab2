// The sound hub: OpenAL device and context, master and per-type volumes, the registry of
// playing streams, delayed stops, and the sound thread that keeps every stream's queue filled.
//
// The platform facade creates one manager, calls Init, and calls HandleNotifications from its
// event pump whenever the event queue is empty (the main thread's notification pass).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/clock.h"
#include "foundation/thread.h"
#include "sound/soundmutex.h"
#include "sound/soundstream.h"

class TSoundManager;

class SoundThread : public TThread
{
public:
    explicit SoundThread(TSoundManager* manager);
    ~SoundThread() override;

protected:
    // One pass, then a sleep of kPassSleep, until quit. It never waits on anything but the
    // sleep: a sound started, resumed or chained is taken up by the next pass.
    void Task(std::atomic<bool>* quit) override;

private:
    TSoundManager* mManager;
};

class TSoundManagerData
{
public:
    TSoundManagerData();   // opens OpenAL through the device opener
    ~TSoundManagerData();  // releases every stream, destroys the context, closes the device

    std::vector<std::shared_ptr<TSoundStream>> mStreams;  // the registry
    float mMasterVolume;
    std::map<int, float> mTypeVolumes;
    std::vector<std::shared_ptr<TSoundStream>> mDelayedStops;
    SoundThread* mThread;  // owned
};

class TSoundManager
{
public:
    TSoundManager();
    virtual ~TSoundManager();
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    // Starts the sound thread (unless startThread is false: then the owner drives
    // InternalHandleNotifications itself). True; a second call does nothing.
    bool Init(bool startThread = true);

    // Master volume x the type's volume (the master alone for a type without a volume; -1 reads
    // the master volume). The setters do not clamp; the stream gains are clamped to 0..1.
    float GetVolume(int type);
    void SetVolume(float volume);
    void SetTypeVolume(int type, float volume);
    void UpdateAllVolumes();
    void SetStreamVolume(std::shared_ptr<TSoundStream> stream);

    void RegisterStream(TSoundStream* stream);
    void StopStream(std::shared_ptr<TSoundStream> stream);
    void StopStreamDelayed(std::shared_ptr<TSoundStream> stream);  // caller holds the lock

    // Pauses every stream while the application is inactive and resumes them afterwards.
    void AppActivate(bool active);

    // The sound thread's pass: refills every stream and reports ended ones.
    void InternalHandleNotifications(bool unused);
    // The main thread's pass: destroys delayed-stopped streams and reports chain steps.
    void HandleNotifications();

    // Whether the main thread's pass has work waiting (set by the work, cleared by the pass).
    bool NotificationsPending() const { return mNotificationsPending.load(); }
    // Notes work for the main thread's pass: a stream stopped with a delay, a chain step to
    // report. The first work after a pass calls the waker, on the thread that made the work.
    // Called with the sound lock held.
    void MainPassWork();
    // What ends the main thread's wait for events (the platform hands its own in); none: work
    // waits for the pump's next pass as it comes.
    void SetNotificationWaker(std::function<void()> waker);

    // The sound thread's sleep after every pass.
    static const std::chrono::microseconds kPassSleep;
    // How the sound thread sleeps (std::this_thread::sleep_for when none is set). Tests set one
    // that records the sleeps or holds the thread between passes. Set it before Init starts the
    // thread.
    using TPassSleep = std::function<void(std::chrono::microseconds)>;
    void SetPassSleep(TPassSleep sleep);
    // The sound thread's sleep between two passes.
    void SleepBetweenPasses();

    bool IsInitialised() const { return mInitialised.load(); }
    bool IsShuttingDown() const { return mShuttingDown.load(); }
    bool IsAppActive() const { return mAppActive.load(); }

    // Counts for diagnostics and tests.
    size_t GetStreamCount();
    size_t GetDelayedStopCount();
    // Waits until the registry holds exactly `count` streams (every change to it is told), or
    // until the guard runs out; whether the count was reached.
    bool WaitForStreamCount(size_t count, std::chrono::milliseconds guard);
    // The passes made so far (InternalHandleNotifications, by the sound thread or its owner). A
    // pass holds the sound lock throughout: read under that lock, the next pass to end begins
    // after the lock is let go.
    uint64_t GetPassCount();
    // Waits until `count` passes have been made (every pass is told), or until the guard runs
    // out; whether they were.
    bool WaitForPassCount(uint64_t count, std::chrono::milliseconds guard);

    // The manager the sound code plays through: the one most recently constructed and still
    // alive, or null. Each one hands itself to the framework core's context (app/corecontext.h),
    // which must be current, and takes itself out as it goes.
    static TSoundManager* GetInstance();

    // Opens the OpenAL device and makes a context current (the default opens the default
    // device). Tests install one that opens a loopback device. Set before constructing.
    typedef void (*TDeviceOpener)();
    static void SetDeviceOpener(TDeviceOpener opener);
    static void OpenDefaultDevice();

private:
    void StreamsChanged();  // called under the sound lock after each change to the registry
    void PassMade();        // called under the sound lock at the end of each pass

    TSoundManagerData* mData;
    // What the test waiters are told: the registry's size and the passes made.
    std::mutex mCountMutex;
    std::condition_variable mCountChanged;
    size_t mCountTold = 0;  // the registry's size as last told
    uint64_t mPassesTold = 0;
    TClock mClock;
    std::atomic<bool> mInitialised;
    std::atomic<bool> mShuttingDown;
    std::atomic<bool> mAppActive;

    TPassSleep mPassSleep;  // empty: the real sleep
    std::atomic<bool> mNotificationsPending{false};
    std::function<void()> mWaker;  // under the sound lock
};
