// The sound layer's hooks into the platform.
#include "sound/soundhooks.h"

#include "app/seams.h"
#include "sound/sounddatasource.h"
#include "sound/soundmanager.h"

namespace
{

// Adapts the platform's sound hooks to the TSoundManager each call is handed; every hook except
// creation forwards to that manager.
class TSoundPlatformHooks : public TSoundHooks
{
public:
    TSoundManager* CreateSoundManager() override { return new TSoundManager; }
    // A null manager is reported as a failed init instead of being dereferenced.
    bool InitSoundManager(TSoundManager* manager) override { return manager && manager->Init(); }
    // Never called with SoundManagerMutex held: the destructor stops the sound thread.
    void DeleteSoundManager(TSoundManager* manager) override { delete manager; }
    void HandleNotifications(TSoundManager* manager) override { manager->HandleNotifications(); }
    bool NotificationsPending(TSoundManager* manager) override { return manager->NotificationsPending(); }
    void SetNotificationWaker(TSoundManager* manager, std::function<void()> waker) override
    {
        // The manager calls this waker from MainPassWork when work first becomes pending, which
        // can happen on the sound thread, so it must be callable from any thread.
        manager->SetNotificationWaker(std::move(waker));
    }
    void AppActivate(TSoundManager* manager, bool active) override { manager->AppActivate(active); }
    void RegisterOggDataSource() override { TOggDataSource::Register(); }
};

}  // namespace

void InstallSoundHooks()
{
    TPlatformHooks::InstallSound(new TSoundPlatformHooks);
}
