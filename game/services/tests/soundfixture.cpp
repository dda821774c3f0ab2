/*
 * Adds sound to the services fixture: SetUp registers the Ogg data source and makes a sound
 * manager initialised with false. Generated or arbitrary bytes become memory files under
 * "sounds/", and mFiles keeps those bytes alive at fixed addresses for as long as the file layer
 * may read them. TearDown shuts the singletons down, then the manager, then unregisters the memory
 * files before freeing their bytes.
 */
#include "soundfixture.h"

#include "foundation/file.h"
#include "sound/oggfixture.h"
#include "sound/sounddatasource.h"

namespace Game::servicestest
{

void SoundServicesTest::SetUp()
{
    ServicesTest::SetUp();
    TOggDataSource::Register();
    mManager.reset(new TSoundManager);
    mManager->Init(false);
}

void SoundServicesTest::TearDown()
{
    // Singletons holding sounds and instances go before the manager and the cache.
    ShutDown();
    mManager.reset();
    // Each name is registered again with no data before mFiles frees the bytes it pointed at.
    for (auto& file : mFiles)
        TFile::AddMemoryFile(file.first.c_str(), nullptr, 0);
    mFiles.clear();
    ServicesTest::TearDown();
}

void SoundServicesTest::AddBytes(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::string key = "sounds/" + name;
    std::vector<unsigned char>& stored = mFiles[key];
    stored = bytes;
    // The size is taken before the padding byte below, so an empty file registers as zero bytes at
    // a non-null address.
    const unsigned int size = static_cast<unsigned int>(stored.size());
    if (stored.empty())
        stored.push_back(0);  // a memory file needs an address
    TFile::AddMemoryFile(key.c_str(), stored.data(), size);
}

void SoundServicesTest::AddSound(const std::string& name, double seconds)
{
    // The tone is mono at 22050 Hz: for example 0.5 seconds gives 11025 frames of a 330 Hz tone.
    const size_t frames = static_cast<size_t>(seconds * 22050);
    AddBytes(name, qftest::EncodeOggVorbis(qftest::MakeTone(330, frames, 1, 22050)));
}

void SoundServicesTest::AddText(const std::string& name, const std::string& text)
{
    AddBytes(name, std::vector<unsigned char>(text.begin(), text.end()));
}

}  // namespace Game::servicestest
