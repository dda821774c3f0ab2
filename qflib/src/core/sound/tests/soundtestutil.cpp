/*
 * Test support for the sound code. Configuration lookups go to an in-process map, debug lines are
 * captured, and byte buffers are registered as memory files. A sound manager is built either over
 * an OpenAL Soft loopback device that the test renders on demand, or over the default device with
 * its own thread. SetUp installs the reader and sink before a test makes a manager. TearDown drops
 * the manager first, then unhooks the sink, reader, memory files and device opener.
 */
#include "soundtestutil.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "foundation/confighook.h"
#include "foundation/debug.h"
#include "foundation/file.h"
#include "sound/soundmutex.h"

namespace soundtest
{

namespace
{

// No sound card is needed: the default device is OpenAL Soft's null output unless the
// environment already names a driver. Set before the library reads its configuration.
const bool gNullDriver = []
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

// Set by OpenLoopbackDevice when a manager opens its device; while it is null, Render returns
// silence.
ALCdevice* gLoopback = nullptr;
std::mutex gConfigMutex;
std::map<std::string, std::string> gConfig;

// A key that is not set returns a default-constructed str.
str ReadConfig(const char* key)
{
    std::lock_guard<std::mutex> lock(gConfigMutex);
    auto it = gConfig.find(key);
    return it == gConfig.end() ? str() : str(it->second.c_str());
}

}  // namespace

void OpenLoopbackDevice()
{
    gLoopback = alcLoopbackOpenDeviceSOFT(nullptr);
    // Leaving gLoopback null here makes the assertion in MakeLoopbackManager fail the test.
    if (!gLoopback)
        return;
    // The attribute list ends with zero; kRate is the frame rate the tests use when turning
    // seconds into frames.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kRate,
                                 0};
    ALCcontext* context = alcCreateContext(gLoopback, attributes);
    if (context)
        alcMakeContextCurrent(context);
}

std::vector<float> Render(int frames)
{
    // Two interleaved floats per stereo frame, so 4096 frames give 8192 samples, all zero unless
    // rendering runs.
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    // Held while mixing so that rendering never overlaps work the manager does under the same
    // mutex.
    TSoundLock lock(SoundManagerMutex::mMutex);
    if (gLoopback && alcGetCurrentContext())
        alcRenderSamplesSOFT(gLoopback, out.data(), frames);
    return out;
}

float Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

void SetConfig(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(gConfigMutex);
    gConfig[key] = value;
}

void ClearConfig()
{
    std::lock_guard<std::mutex> lock(gConfigMutex);
    gConfig.clear();
}

void SoundTest::SetUp()
{
    TOggDataSource::Register();
    // Cleared before the reader is installed, so no value from an earlier test is seen.
    ClearConfig();
    qfSetConfigReader(&ReadConfig);
    qfSetDbgSink(
        [this](const char* line)
        {
            // The sink may be called from the manager's thread, so appends and reads of mLines
            // share this mutex.
            std::lock_guard<std::mutex> lock(mLinesMutex);
            mLines.push_back(line);
        });
}

void SoundTest::TearDown()
{
    // Reset while the reader, sink and memory files are still installed, so the manager's teardown
    // can still use them.
    mManager.reset();
    qfSetDbgSink(TDbgSink());
    qfSetConfigReader(nullptr);
    for (auto& file : mFiles)
        TFile::AddMemoryFile(file.first.c_str(), nullptr, 0);
    TSoundManager::SetDeviceOpener(nullptr);
    gLoopback = nullptr;
}

const std::vector<unsigned char>& SoundTest::AddOgg(const std::string& name, const qftest::Pcm& pcm)
{
    AddBytes(name, qftest::EncodeOggVorbis(pcm));
    // A reference into mFiles, so a later AddBytes under the same name replaces what it refers to.
    return mFiles[name];
}

void SoundTest::AddBytes(const std::string& name, const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char>& stored = mFiles[name];
    stored = bytes;
    if (stored.empty())
        stored.push_back(0);  // a memory file needs an address
    // The original size is passed, so empty input registers a zero-length file backed by the one
    // placeholder byte.
    TFile::AddMemoryFile(name.c_str(), stored.data(), static_cast<unsigned int>(bytes.size()));
}

void SoundTest::MakeLoopbackManager()
{
    TSoundManager::SetDeviceOpener(&OpenLoopbackDevice);
    mManager.reset(new TSoundManager);
    // ASSERT_NE only leaves this helper, skipping Init; the calling test goes on.
    ASSERT_NE(gLoopback, nullptr) << "the OpenAL loopback device is not available";
    mManager->Init(false);
}

void SoundTest::MakeThreadedManager()
{
    TSoundManager::SetDeviceOpener(nullptr);
    mManager.reset(new TSoundManager);
    mManager->Init(true);
}

void SoundTest::Passes()
{
    mManager->InternalHandleNotifications(false);
    mManager->HandleNotifications();
}

std::vector<float> SoundTest::RenderWithPasses(int frames, int chunk)
{
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames) * 2);
    // The last chunk is shortened: 5000 frames in chunks of 512 render nine of 512 and one of 392,
    // with passes after each.
    for (int done = 0; done < frames; done += chunk)
    {
        std::vector<float> part = Render(std::min(chunk, frames - done));
        out.insert(out.end(), part.begin(), part.end());
        Passes();
    }
    return out;
}

std::vector<std::string> SoundTest::DebugLines()
{
    std::lock_guard<std::mutex> lock(mLinesMutex);
    return mLines;
}

bool SoundTest::HasDebugLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mLinesMutex);
    for (const std::string& l : mLines)
        if (l == line)
            return true;
    return false;
}

void RecordingCallBack::OnComplete(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound> next)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.emplace_back(instance.get(), next.get());
    }
    // Notified after the lock is released, so the woken waiter can take the mutex at once.
    mArrived.notify_all();
}

bool RecordingCallBack::WaitForCount(int n)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The predicate also covers completions that arrived before the wait began, and spurious
    // wakeups.
    return mArrived.wait_for(lock, std::chrono::minutes(1),
                             [&] { return static_cast<int>(mCalls.size()) >= n; });
}

int RecordingCallBack::Count()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mCalls.size());
}

std::vector<std::pair<TSoundInstance*, TSound*>> RecordingCallBack::Calls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Raw pointers only: the recorded instances and sounds are not kept alive.
    return mCalls;
}

}  // namespace soundtest

// Under ThreadSanitizer: OpenAL Soft is not instrumented and hands data between its own threads
// through atomics that the sanitizer cannot see, so the copies it makes inside the library look
// like races. Ignore accesses made from within the library; everything of ours stays checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libopenal.so.1\n";
}
