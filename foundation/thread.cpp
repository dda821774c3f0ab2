// TMutex and TThread.
#include "foundation/thread.h"

#include <cstdint>
#include <system_error>

// The name is the object's address printed as eight hex digits; on 64-bit platforms the cast keeps
// only the low 32 bits, so two mutexes may share a name.
TMutex::TMutex()
    : mName(str::getFormatted("ZestKitMutex.%08x",
                              static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this))))
{
}

TMutex::~TMutex() = default;

bool TMutex::Lock(int /*timeout*/)
{
    mMutex.lock();
    return true;
}

void TMutex::Unlock()
{
    mMutex.unlock();
}

TThread::TThread() : mQuit(std::make_shared<std::atomic<bool>>(false))
{
}

TThread::~TThread()
{
    Stop();
}

bool TThread::StartTask()
{
    if (mThread.joinable())
        return false;
    std::shared_ptr<std::atomic<bool>> quit = mQuit;
    try
    {
        // If std::thread cannot start it throws std::system_error; mThread is then left unchanged
        // and not joinable, so StartTask may be called again.
        mThread = std::thread([this, quit]() { Task(quit.get()); });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

void TThread::Stop()
{
    if (!mThread.joinable())
        return;
    // The flag must be set before the join, or a Task that loops until the flag is set would never
    // return and join would block forever.
    mQuit->store(true);
    mThread.join();
    mQuit->store(false);
}
