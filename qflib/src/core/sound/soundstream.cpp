// TSoundStream and TStreamSpooler: queued OpenAL buffers filled from a data source.
#include "sound/soundstream.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include <AL/al.h>

#include "foundation/debug.h"
#include "sound/sound.h"
#include "sound/soundinstance.h"
#include "sound/soundmanager.h"
#include "sound/soundmutex.h"

TSoundStreamData::TGainObserver TSoundStreamData::sGainObserver = nullptr;

namespace
{

// Every refill of every stream copies its PCM through this one block, under the manager lock.
alignas(16) unsigned char sOpenALBuffer[TSoundStreamData::kBufferBytes];

// An error check: a pending OpenAL error writes its line to the standard error, every time;
// true when there was one.
bool CheckALError()
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    std::fprintf(stderr, "An OpenAL error was raised : 0x%08x\n", static_cast<unsigned int>(error));
    return true;
}

}  // namespace

// ---- TStreamSpooler ----

TStreamSpooler::TStreamSpooler(std::shared_ptr<TSoundDataSource> source)
    : mSource(std::move(source)), mPosition(0)
{
}

TStreamSpooler::~TStreamSpooler()
{
}

bool TStreamSpooler::StreamToBuffer(int length, void* buffer, unsigned int* got, bool loop)
{
    if (length > 0)
        std::memset(buffer, 0, static_cast<size_t>(length));
    *got = 0;
    if (!mSource || length <= 0)
        return true;

    const int64_t raw = mSource->GetRawLength();
    const bool rawFits = raw >= 0 && raw <= 0xFFFFFFFFll;
    unsigned int want = static_cast<unsigned int>(length);
    unsigned int gotSinceWrap = 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    for (;;)
    {
        bool atEnd = false;
        unsigned int count = want;
        if (rawFits && static_cast<int64_t>(mPosition) + want > raw)
        {
            // A position at or past the end reads nothing.
            count = static_cast<int64_t>(mPosition) < raw ? static_cast<unsigned int>(raw - mPosition) : 0;
            atEnd = true;
        }
        unsigned int read = 0;
        if (count > 0)
        {
            read = mSource->Read(out + *got, mPosition, count);
            if (read > count)
                read = count;
        }
        if (read < count)
            atEnd = true;
        mPosition += read;
        *got += read;
        want -= read;
        gotSinceWrap += read;

        if (atEnd)
        {
            if (!loop)
                return false;
            // A looping source that gave nothing since the last wrap has nothing to give: stop
            // here instead of spinning (the refill then sees no bytes and ends the stream).
            if (gotSinceWrap == 0 && mPosition == 0)
                return true;
            if (gotSinceWrap == 0)
            {
                mPosition = 0;
                continue;  // one more try from the start
            }
            mPosition = 0;
            gotSinceWrap = 0;
        }
        if (want == 0)
            return true;
    }
}

void TStreamSpooler::SetPosition(float seconds)
{
    if (!mSource)
        return;
    const int channels = mSource->GetChannels();
    const int frames = static_cast<int>(static_cast<double>(mSource->GetBitRate()) * seconds);
    mPosition =
        frames > 0 ? static_cast<unsigned int>(frames) * static_cast<unsigned int>(channels) * 2u : 0u;
}

float TStreamSpooler::GetLength()
{
    return mSource ? static_cast<float>(mSource->GetSeconds()) : 0.0f;
}

void TStreamSpooler::Destroy()
{
    delete this;
}

void TStreamSpooler::Reset()
{
    SetPosition(0.0f);
}

// ---- TSoundStreamData ----

TSoundStreamData::TSoundStreamData()
    : mLoop(false), mPlaying(false), mComplete(false), mExhausted(false), mPaused(false),
      mSpooler(nullptr), mBufferFree{1, 1}, mBuffers{kNoName, kNoName}, mSource(kNoName), mQueuedBeforeFill(0)
{
}

TSoundStreamData::~TSoundStreamData()
{
    Destroy();
}

bool TSoundStreamData::Init(int, int, int, float, TStreamSpooler* spooler, bool loop)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    mLoop = loop;
    mSpooler = spooler;
    alGenBuffers(2, mBuffers);
    // The check writes whatever error is pending, one an earlier call left included; only
    // buffers that were not made fail the stream.
    if (CheckALError() && !(alIsBuffer(mBuffers[0]) && alIsBuffer(mBuffers[1])))
    {
        mBuffers[0] = mBuffers[1] = kNoName;
        return false;
    }
    if (!GenerateSource())
    {
        alDeleteBuffers(2, mBuffers);
        CheckALError();
        mBuffers[0] = mBuffers[1] = kNoName;
        return false;
    }
    return true;
}

// Every sound plays unpositioned, at the listener. A source that cannot be made (all of them
// taken) fails the stream.
bool TSoundStreamData::GenerateSource()
{
    alGenSources(1, &mSource);
    if (CheckALError())
    {
        mSource = kNoName;
        return false;
    }
    alSource3f(mSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(mSource, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(mSource, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    alSourcef(mSource, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(mSource, AL_SOURCE_RELATIVE, AL_TRUE);
    return true;
}

void TSoundStreamData::SetStreamSpooler(TStreamSpooler* spooler)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    mComplete = false;
    mExhausted = false;
    mSpooler = spooler;
    if (mSpooler)
        mSpooler->Reset();
}

void TSoundStreamData::Play(bool)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    mComplete = false;
    if (mSpooler)
        mSpooler->Reset();
    StreamHelper();
    alSourcePlay(mSource);
    mPlaying = true;
    mPaused = false;
}

bool TSoundStreamData::StreamHelper()
{
    return Refill(-1);
}

// Takes back up to maxUnqueue processed buffers (all of them when negative), oldest first, and
// fills every free buffer. Remembers how many buffers stayed queued before the fill. A stream
// whose set-up failed still makes its calls (they fail, and the check writes its line).
bool TSoundStreamData::Refill(int maxUnqueue)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    if (mSource != kNoName)
    {
        ALint processed = 0;
        alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
        if (maxUnqueue >= 0 && processed > maxUnqueue)
            processed = maxUnqueue;
        for (; processed > 0; --processed)
        {
            ALuint name = 0;
            alSourceUnqueueBuffers(mSource, 1, &name);
            mBufferFree[name == mBuffers[0] ? 0 : 1] = 1;
        }
    }
    mQueuedBeforeFill = (mBufferFree[0] ? 0 : 1) + (mBufferFree[1] ? 0 : 1);

    if (!mBufferFree[0] && !mBufferFree[1])
    {
        mComplete = false;
        return true;
    }

    for (int i = 0; i < 2; ++i)
    {
        if (!mBufferFree[i])
            continue;
        unsigned int got = 0;
        int channels = 1;
        if (mSpooler && mSpooler->GetSource())
        {
            channels = mSpooler->GetSource()->GetChannels();
            mSpooler->StreamToBuffer(kBufferBytes, sOpenALBuffer, &got, mLoop);
        }
        if (got == 0)
        {
            mExhausted = true;
            break;
        }
        alBufferData(mBuffers[i], channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, sOpenALBuffer,
                     static_cast<ALsizei>(got), mSpooler->GetSource()->GetBitRate());
        alSourceQueueBuffers(mSource, 1, &mBuffers[i]);
        CheckALError();
        mBufferFree[i] = 0;
    }
    mComplete = mBufferFree[0] && mBufferFree[1];
    return !mComplete;
}

bool TSoundStreamData::Stream()
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    if (!mPlaying || mPaused)
        return true;
    ALint before = AL_PLAYING;
    alGetSourcei(mSource, AL_SOURCE_STATE, &before);
    bool result = StreamHelper();
    if (mPlaying && !mPaused && !mComplete)
    {
        // A source that ran dry while data was left (a late refill) starts again.
        ALint state = before;
        if (before == AL_PLAYING)
        {
            alGetSourcei(mSource, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED && mQueuedBeforeFill > 0)
            {
                // It ran dry while the refill was at work: the buffers it had not yet played
                // then have played too, and still sit at the head of its queue. Starting it
                // as it is would play them again: take exactly those back and refill first.
                // (A stopped source counts every queued buffer as processed, the ones just
                // queued included, so the count is limited to the old ones.)
                result = Refill(mQueuedBeforeFill);
            }
        }
        // A source that was already stopped before the refill got all of its buffers back
        // in it and now holds only new data.
        if (state != AL_PLAYING && !mComplete)
            alSourcePlay(mSource);
    }
    return result;
}

void TSoundStreamData::Pause()
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    if (mPaused)
        return;
    alSourcePause(mSource);
    CheckALError();
    mPaused = true;
}

void TSoundStreamData::Resume()
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    if (!mPaused)
        return;
    alSourcePlay(mSource);
    CheckALError();
    mPaused = false;
}

void TSoundStreamData::SetVolume(float gain)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    alSourcef(mSource, AL_GAIN, gain);
    CheckALError();
    if (sGainObserver)
        sGainObserver(mSource, gain);
}

void TSoundStreamData::Destroy()
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    if (mSource != kNoName)
    {
        mBufferFree[0] = mBufferFree[1] = 1;
        alSourceStop(mSource);
        CheckALError();
        alDeleteSources(1, &mSource);  // lets go of the buffers still queued on it
        CheckALError();
        mSource = kNoName;
    }
    if (mBuffers[0] != kNoName)
    {
        alDeleteBuffers(2, mBuffers);
        CheckALError();
        mBuffers[0] = mBuffers[1] = kNoName;
    }
    mPlaying = false;
    mPaused = false;
}

// ---- TSoundStream ----

TSoundStream::TSoundStream(TSoundManager* manager, TStreamSpooler* spooler, bool loop, int type,
                           std::shared_ptr<TStreamNotify> notify)
    : mManager(manager), mSpooler(spooler), mNotify(notify), mData(new TSoundStreamData), mType(type),
      mLoop(loop), mSystemPaused(false), mNoticeGiven(false), mReportingChainStep(false)
{
}

TSoundStream::~TSoundStream()
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    mSpooler.reset();
    mNextSpooler.reset();
    // A chain step whose notice the main thread's pass has not given yet is reported first.
    ReportChainStep();
    if (std::shared_ptr<TStreamNotify> notify = mNotify.lock())
        notify->StreamFinished(this);
    if (std::shared_ptr<TSoundInstance> instance = mInstance.lock())
    {
        if (instance->mStream == this)
            instance->mStream = nullptr;
    }
    mData.reset();
}

bool TSoundStream::Init(int rate, int channels, int bits, float seconds)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    if (!mManager || !mManager->IsInitialised())
        return false;
    if (!mData->Init(rate, channels, bits, seconds, mSpooler.get(), mLoop))
        return false;
    mManager->RegisterStream(this);
    return true;
}

void TSoundStream::Play(bool unused)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    float gain = mManager ? mManager->GetVolume(mType) : 1.0f;
    SetVolume(gain);
    mData->Play(unused);
    if (mManager && !mManager->IsAppActive())
    {
        mSystemPaused = true;
        mData->Pause();
    }
}

void TSoundStream::SystemPause(bool pause)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    if (mSystemPaused == pause)
        return;
    mSystemPaused = pause;
    if (pause)
        mData->Pause();
    else
        mData->Resume();
}

void TSoundStream::SetVolume(float gain)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    if (!(gain >= 0.0f))
        gain = 0.0f;  // also catches NaN
    if (gain > 1.0f)
        gain = 1.0f;
    mData->SetVolume(gain);
}

bool TSoundStream::StreamComplete()
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    return mData->IsComplete();
}

bool TSoundStream::Stream(bool)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    bool result = mData->Stream();
    if (mData->IsExhausted() && mNextSpooler)
    {
        AdvanceStream();
        result = mData->Stream();
    }
    return result;
}

void TSoundStream::AdvanceStream()
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    mSpooler = std::move(mNextSpooler);
    mData->SetStreamSpooler(mSpooler.get());
    mFinishedNotify = mNotify;
    if (std::shared_ptr<TSoundInstance> instance = mInstance.lock())
    {
        instance->mSound = instance->mNextSound;
        instance->mNextSound.reset();
        instance->mStream = this;
        // The chained sound now plays the instance: its Kill reaches it from here on.
        if (std::shared_ptr<TSound> sound = instance->mSound.lock())
            sound->GetData()->mInstances.insert(instance);
    }
    mNotify = mNextNotify;
    mNextNotify.reset();
    mNoticeGiven = false;
    // The step is told on the main thread, by its next pass.
    if (mManager)
        mManager->MainPassWork();
}

bool TSoundStream::SetNextStreamInfo(std::shared_ptr<TStreamNotify> notify, TStreamSpooler* spooler)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    mNextNotify = notify;
    mNextSpooler.reset(spooler);  // a spooler already pending is destroyed
    return true;
}

void TSoundStream::Kill(bool delayed)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    mData->Pause();
    mNextSpooler.reset();
    mNextNotify.reset();
    // The registry may hold the last reference: keep this stream alive until the call is over.
    std::shared_ptr<TSoundStream> self = weak_from_this().lock();
    if (!self || !mManager)
        return;
    if (delayed)
        mManager->StopStreamDelayed(self);
    else
        mManager->StopStream(self);
}

void TSoundStream::SetInstance(const std::shared_ptr<TSoundInstance>& instance)
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    mInstance = instance;
}

void TSoundStream::ReportChainStep()
{
    TSoundLock lock(SoundManagerMutex::mMutex);
    std::shared_ptr<TStreamNotify> finished = mFinishedNotify.lock();
    mFinishedNotify.reset();
    if (!finished)
        return;
    mReportingChainStep = true;
    finished->StreamFinished(this);
    mReportingChainStep = false;
}
