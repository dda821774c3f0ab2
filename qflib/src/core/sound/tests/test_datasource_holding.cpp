// How sound data is held: sounds of the same bytes share one decoded block (never sounds whose
// bytes only hash alike), an Ogg source opens its decoder when it is made and keeps it until it
// is destroyed (in the order of vorbisfile calls the source's contract lists), and damaged files
// fail exactly where a decoder opened over them fails.
#include <algorithm>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include <mutex>

#include "sound/vorbiscalls.h"
#include "soundtestutil.h"

using namespace soundtest;

namespace
{

// Every source decoded one way: a vorbisfile decoder over the bytes, opened up front and kept,
// moved only when a read does not continue where the last one ended; holes are skipped (at most
// 64 in a row) and any other decoding error ends a read.
class UpFrontDecoder
{
public:
    explicit UpFrontDecoder(const std::vector<unsigned char>& bytes) : mBytes(bytes)
    {
        const ov_callbacks callbacks = {ReadBytes, SeekBytes, nullptr, TellBytes};
        if (ov_open_callbacks(this, &mFile, nullptr, 0, callbacks) < 0)
            return;
        vorbis_info* info = ov_info(&mFile, -1);
        const ogg_int64_t frames = ov_pcm_total(&mFile, -1);
        mOpen = true;
        if (!info || info->rate <= 0 || (info->channels != 1 && info->channels != 2) || frames < 0)
            return;  // refused although vorbisfile opened it
        mPlayable = true;
        mChannels = info->channels;
        mRate = static_cast<int>(info->rate);
        mRawLength = static_cast<int64_t>(frames) * mChannels * 2;
        ov_pcm_seek(&mFile, 0);
    }
    ~UpFrontDecoder()
    {
        if (mOpen)
            ov_clear(&mFile);
    }
    UpFrontDecoder(const UpFrontDecoder&) = delete;
    UpFrontDecoder& operator=(const UpFrontDecoder&) = delete;

    bool Playable() const { return mPlayable; }
    int Channels() const { return mChannels; }
    int Rate() const { return mRate; }
    int64_t RawLength() const { return mRawLength; }

    unsigned int Read(unsigned char* out, unsigned int offset, unsigned int length)
    {
        if (!mPlayable)
            return 0;
        if (static_cast<int64_t>(offset) >= mRawLength)
        {
            mPosition = offset;
            return 0;
        }
        if (offset != mPosition)
        {
            mPosition = offset;
            if (ov_pcm_seek(&mFile, offset / (mChannels * 2)) != 0)
            {
                mPosition = 0xFFFFFFFFu;
                return 0;
            }
        }
        const unsigned int done = DecodeVorbisPcm(&mFile, reinterpret_cast<char*>(out), length);
        mPosition += done;
        return done;
    }

    std::vector<unsigned char> ReadAll()
    {
        std::vector<unsigned char> all(static_cast<size_t>(mRawLength));
        all.resize(Read(all.data(), 0, static_cast<unsigned int>(all.size())));
        return all;
    }

private:
    static size_t ReadBytes(void* buffer, size_t size, size_t count, void* self)
    {
        UpFrontDecoder* d = static_cast<UpFrontDecoder*>(self);
        const size_t n = std::min(size * count, d->mBytes.size() - d->mAt);
        if (n != 0)
            std::memcpy(buffer, d->mBytes.data() + d->mAt, n);
        d->mAt += n;
        return n;
    }
    static int SeekBytes(void* self, int64_t offset, int whence)
    {
        UpFrontDecoder* d = static_cast<UpFrontDecoder*>(self);
        int64_t at = whence == SEEK_SET   ? offset
                     : whence == SEEK_CUR ? static_cast<int64_t>(d->mAt) + offset
                                          : static_cast<int64_t>(d->mBytes.size()) + offset;
        d->mAt = static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(at, d->mBytes.size())));
        return 0;
    }
    static long TellBytes(void* self) { return static_cast<long>(static_cast<UpFrontDecoder*>(self)->mAt); }

    std::vector<unsigned char> mBytes;
    size_t mAt = 0;
    OggVorbis_File mFile{};
    bool mOpen = false;
    bool mPlayable = false;
    int mChannels = 0;
    int mRate = 0;
    int64_t mRawLength = 0;
    unsigned int mPosition = 0;
};

// Everything a spooler delivers without looping, buffer after buffer, until it reports the end.
std::vector<unsigned char> SpoolAll(const std::shared_ptr<TSoundDataSource>& source)
{
    TStreamSpooler spooler(source);
    std::vector<unsigned char> all;
    std::vector<unsigned char> buffer(TSoundStreamData::kBufferBytes);
    for (;;)
    {
        unsigned int got = 0;
        const bool more = spooler.StreamToBuffer(static_cast<int>(buffer.size()), buffer.data(), &got, false);
        all.insert(all.end(), buffer.begin(), buffer.begin() + got);
        if (!more)
            return all;
    }
}

bool HoldsDecoder(const std::shared_ptr<TSoundDataSource>& source)
{
    TOggDataSource* ogg = dynamic_cast<TOggDataSource*>(source.get());
    return ogg && ogg->HasDecoder();
}

class HoldingTest : public SoundTest
{
protected:
    void TearDown() override
    {
        SetVorbisCalls(nullptr);
        TSoundDataSourceFactory::SetDecodedBlockHash(nullptr);
        SoundTest::TearDown();
    }
};

// Records the vorbisfile calls of every source (and the decoder's closing of what it reads) and
// hands each on to vorbisfile. Consecutive reads are one entry: how many ov_read calls a read
// takes depends on the packets, not on the source.
class VorbisRecorder
{
public:
    VorbisRecorder()
    {
        sActive = this;
        SetVorbisCalls(&kCalls);
    }
    ~VorbisRecorder()
    {
        SetVorbisCalls(nullptr);
        sActive = nullptr;
    }
    VorbisRecorder(const VorbisRecorder&) = delete;
    VorbisRecorder& operator=(const VorbisRecorder&) = delete;

    // The calls so far, emptied.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<std::string> calls;
        calls.swap(mCalls);
        return calls;
    }

private:
    void Note(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (call == "read" && !mCalls.empty() && mCalls.back() == "read")
            return;
        mCalls.push_back(call);
    }

    static int Open(void* source, OggVorbis_File* decoder, const char* initial, long initialBytes,
                    ov_callbacks callbacks)
    {
        // The decoder closes what it reads through our close, which notes it and hands it on.
        {
            std::lock_guard<std::mutex> lock(sActive->mMutex);
            sActive->mCloses[source] = callbacks.close_func;
        }
        if (callbacks.close_func)
            callbacks.close_func = Close;
        const int result = RealVorbisCalls().open(source, decoder, initial, initialBytes, callbacks);
        sActive->Note(result < 0 ? "open (refused)" : "open");
        return result;
    }
    static int Close(void* source)
    {
        int (*close)(void*) = nullptr;
        {
            std::lock_guard<std::mutex> lock(sActive->mMutex);
            close = sActive->mCloses[source];
            sActive->mCloses.erase(source);
        }
        sActive->Note("close");
        return close ? close(source) : -1;
    }
    static vorbis_info* Info(OggVorbis_File* decoder, int link)
    {
        sActive->Note("info");
        return RealVorbisCalls().info(decoder, link);
    }
    static double TimeTotal(OggVorbis_File* decoder, int link)
    {
        sActive->Note("time total");
        return RealVorbisCalls().timeTotal(decoder, link);
    }
    static ogg_int64_t PcmTotal(OggVorbis_File* decoder, int link)
    {
        sActive->Note("pcm total");
        return RealVorbisCalls().pcmTotal(decoder, link);
    }
    static int PcmSeek(OggVorbis_File* decoder, ogg_int64_t frame)
    {
        sActive->Note("pcm seek " + std::to_string(frame));
        return RealVorbisCalls().pcmSeek(decoder, frame);
    }
    static long Read(OggVorbis_File* decoder, char* buffer, int length, int bigEndian, int wordBytes,
                     int isSigned, int* section)
    {
        sActive->Note("read");
        return RealVorbisCalls().read(decoder, buffer, length, bigEndian, wordBytes, isSigned, section);
    }
    static int Clear(OggVorbis_File* decoder)
    {
        sActive->Note("clear");
        return RealVorbisCalls().clear(decoder);
    }

    static const TVorbisCalls kCalls;
    static VorbisRecorder* sActive;
    std::mutex mMutex;
    std::vector<std::string> mCalls;
    std::map<void*, int (*)(void*)> mCloses;  // each open source's own close
};

const TVorbisCalls VorbisRecorder::kCalls = {Open, Info, TimeTotal, PcmTotal, PcmSeek, Read, Clear};
VorbisRecorder* VorbisRecorder::sActive = nullptr;

const std::vector<std::string> kOpened = {"open", "info", "time total", "pcm total", "pcm seek 0"};

}  // namespace

// The looping effects make one sound per slot, each with a group of its own: one decoded block
// serves them all, and each plays every byte of the file's decode.
TEST_F(HoldingTest, SoundsOfOneFileShareOneDecodedBlock)
{
    const std::vector<unsigned char> hum = AddOgg("hum.ogg", qftest::MakeTone(220, 30000, 1, 22050));
    const std::vector<unsigned char> buzz = AddOgg("buzz.ogg", qftest::MakeTone(660, 20000, 2, 44100));
    AddBytes("humcopy.ogg", hum);  // the same bytes under another name

    struct Case
    {
        const char* name;
        int group;
        const char* sharesWith;  // the name of the case it shares with; null for its own block
    };
    const Case cases[] = {
        {"hum.ogg", 1000, nullptr},       {"hum.ogg", 1001, "hum.ogg"}, {"hum.ogg?group=1002", 0, "hum.ogg"},
        {"humcopy.ogg", 1003, "hum.ogg"}, {"buzz.ogg", 1004, nullptr},  {"buzz", 1005, "buzz.ogg"},
    };
    std::map<std::string, std::shared_ptr<TSoundDataSource>> blocks;
    std::vector<std::shared_ptr<TSound>> sounds;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " group " + std::to_string(c.group));
        std::shared_ptr<TSound> sound = TSound::Get(c.name, true, c.group);
        ASSERT_TRUE(sound && sound->HasSource());
        for (const std::shared_ptr<TSound>& other : sounds)
            EXPECT_NE(other, sound);  // the sounds and their groups stay apart
        const std::shared_ptr<TSoundDataSource>& source = sound->GetData()->mSource;
        ASSERT_NE(dynamic_cast<TMemDataSource*>(source.get()), nullptr);
        // Shares the block of the case it names, and no other.
        const std::string own = c.sharesWith ? c.sharesWith : c.name;
        ASSERT_EQ(blocks.count(own), c.sharesWith ? 1u : 0u);
        for (auto& block : blocks)
        {
            EXPECT_EQ(source == block.second, block.first == own) << block.first;
        }
        blocks[own] = source;
        sounds.push_back(sound);
    }

    UpFrontDecoder humDecode(hum), buzzDecode(buzz);
    const std::vector<unsigned char> humPcm = humDecode.ReadAll(), buzzPcm = buzzDecode.ReadAll();
    ASSERT_EQ(humPcm.size(), 30000u * 2);
    ASSERT_EQ(buzzPcm.size(), 20000u * 4);
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const bool isHum = std::string(cases[i].name).find("hum") == 0;
        EXPECT_TRUE(SpoolAll(sounds[i]->GetData()->mSource) == (isHum ? humPcm : buzzPcm));
    }

    // The block dies with the last sound using it.
    std::weak_ptr<TSoundDataSource> humBlock = blocks["hum.ogg"];
    blocks.clear();
    sounds.erase(sounds.begin(), sounds.begin() + 4);
    EXPECT_TRUE(humBlock.expired());
}

// Sharing never outlives the bytes: a file replaced under its name is decoded afresh, and sounds
// that are not decoded whole (streamed, or long and compressed) keep sources of their own.
TEST_F(HoldingTest, OnlyTheSameBytesDecodedWholeAreShared)
{
    AddOgg("swap.ogg", qftest::MakeTone(300, 20000, 1, 22050));
    std::shared_ptr<TSound> before = TSound::Get("swap.ogg", true, 1);
    const std::vector<unsigned char> replaced = AddOgg("swap.ogg", qftest::MakeTone(900, 21000, 1, 22050));
    std::shared_ptr<TSound> after = TSound::Get("swap.ogg", true, 2);
    ASSERT_TRUE(before->HasSource() && after->HasSource());
    EXPECT_NE(before->GetData()->mSource, after->GetData()->mSource);
    UpFrontDecoder decode(replaced);
    EXPECT_TRUE(SpoolAll(after->GetData()->mSource) == decode.ReadAll());

    AddOgg("long.ogg", qftest::MakeTone(200, 66150, 1, 22050));  // 3 s
    struct Case
    {
        bool inMemory;
        const char* keep;
        bool shared;
    };
    const Case cases[] = {{false, nullptr, false}, {true, nullptr, false}, {true, "1", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.inMemory ? "in memory" : "streamed") +
                     " keep=" + (c.keep ? c.keep : "absent"));
        ClearConfig();
        if (c.keep)
            SetConfig(kKeepOGGUncompressedKey, c.keep);
        std::shared_ptr<TSound> a = TSound::Get("long.ogg", c.inMemory, 1);
        std::shared_ptr<TSound> b = TSound::Get("long.ogg", c.inMemory, 2);
        ASSERT_TRUE(a->HasSource() && b->HasSource());
        EXPECT_EQ(a->GetData()->mSource == b->GetData()->mSource, c.shared);
        EXPECT_EQ(dynamic_cast<TMemDataSource*>(a->GetData()->mSource.get()) != nullptr, c.shared);
    }
}

// Sounds whose compressed bytes differ never share a block, even when their count and hash are
// the same: with a hash that files every sound alike, two tones of one byte count each play
// their own PCM, and the same bytes still share.
TEST_F(HoldingTest, SoundsWhoseBytesOnlyHashAlikeKeepTheirOwnBlocks)
{
    std::vector<unsigned char> low = qftest::EncodeOggVorbis(qftest::MakeTone(300, 20000, 1, 22050));
    std::vector<unsigned char> high = qftest::EncodeOggVorbis(qftest::MakeTone(2500, 20000, 1, 22050));
    ASSERT_FALSE(low.empty() || high.empty());
    // Bytes after the last page are passed over by the decoder: pad the shorter file to the
    // longer one's count, so the two differ only in their bytes.
    std::vector<unsigned char>& shorter = low.size() < high.size() ? low : high;
    const std::vector<unsigned char> unpadded = shorter;
    shorter.resize(std::max(low.size(), high.size()), 0);
    ASSERT_EQ(low.size(), high.size());
    ASSERT_NE(low, high);
    UpFrontDecoder lowDecode(low), highDecode(high), unpaddedDecode(unpadded);
    const std::vector<unsigned char> lowPcm = lowDecode.ReadAll(), highPcm = highDecode.ReadAll();
    ASSERT_EQ(lowPcm.size(), 40000u);
    ASSERT_EQ(highPcm.size(), 40000u);
    ASSERT_NE(lowPcm, highPcm);
    ASSERT_EQ(&shorter == &low ? lowPcm : highPcm, unpaddedDecode.ReadAll());
    AddBytes("low.ogg", low);
    AddBytes("high.ogg", high);
    AddBytes("lowcopy.ogg", low);

    TSoundDataSourceFactory::SetDecodedBlockHash([](const unsigned char*, size_t) { return uint64_t(7); });
    struct Case
    {
        const char* name;
        const std::vector<unsigned char>* pcm;
        const char* sharesWith;
    };
    const Case cases[] = {
        {"low.ogg", &lowPcm, nullptr},
        {"high.ogg", &highPcm, nullptr},
        {"lowcopy.ogg", &lowPcm, "low.ogg"},
        {"high.ogg", &highPcm, "high.ogg"},
    };
    std::map<std::string, std::shared_ptr<TSoundDataSource>> blocks;
    std::vector<std::shared_ptr<TSound>> sounds;
    int group = 2000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::shared_ptr<TSound> sound = TSound::Get(c.name, true, group++);
        ASSERT_TRUE(sound && sound->HasSource());
        sounds.push_back(sound);
        const std::shared_ptr<TSoundDataSource>& source = sound->GetData()->mSource;
        EXPECT_TRUE(SpoolAll(source) == *c.pcm);
        const std::string own = c.sharesWith ? c.sharesWith : c.name;
        for (auto& block : blocks)
        {
            EXPECT_EQ(source == block.second, block.first == own) << block.first;
        }
        blocks[own] = source;
    }
}

// A source delivers exactly what one decoder kept from the start delivers, whatever spoolers
// come and go over it: reads onwards, at arbitrary offsets, backwards, at and past the end, and
// around the loop's wrap.
TEST_F(HoldingTest, ReadsAnywhereDeliverWhatADecoderKeptFromTheStartDelivers)
{
    struct Step
    {
        int frame;   // where to read, in frames; from kEnd on, counted back from the end
        int frames;  // how much; kLetGo makes a spooler over the source and drops it instead
    };
    const int kLetGo = -1;
    const int kEnd = 1 << 30;
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"onwards, let go half way", {{0, 5000}, {5000, 5000}, {0, kLetGo}, {10000, 70000}, {80000, 200000}}},
        {"arbitrary offsets", {{131234, 999}, {0, kLetGo}, {7, 4096}, {94000, 1}, {94001, 30000}}},
        {"backwards", {{180000, 4000}, {1000, 4000}, {0, kLetGo}, {500, 10}, {120000, 3000}, {119999, 3000}}},
        {"around the wrap",
         {{kEnd - 3000, 5000},
          {0, 4000},
          {0, kLetGo},
          {kEnd - 1, 100},
          {0, 100},
          {kEnd - 2500, 2500},
          {0, 9000}}},
        {"at and past the end", {{kEnd, 10}, {kEnd - 1, 1}, {0, kLetGo}, {250000, 10}, {123, 4567}}},
        {"nothing asked",
         {{777, 0}, {0, kLetGo}, {777, 0}, {777, 1000}, {0, kLetGo}, {0, kLetGo}, {1777, 10}}},
    };
    // Long enough for the audio to take several pages, so that seeks cross pages.
    const std::vector<unsigned char> mono = AddOgg("mono.ogg", qftest::MakeTone(440, 200000, 1, 22050));
    const std::vector<unsigned char> stereo = AddOgg("stereo.ogg", qftest::MakeTone(700, 200000, 2, 44100));
    for (const char* name : {"mono.ogg", "stereo.ogg"})
    {
        for (bool streaming : {true, false})
        {
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(name) + (streaming ? " streamed, " : " compressed, ") + c.what);
                UpFrontDecoder reference(name == std::string("mono.ogg") ? mono : stereo);
                ASSERT_TRUE(reference.Playable());
                std::shared_ptr<TOggDataSource> source = std::make_shared<TOggDataSource>();
                ASSERT_TRUE(source->InitFromFile(name, streaming));
                ASSERT_EQ(source->GetRawLength(), reference.RawLength());
                const int frameBytes = reference.Channels() * 2;
                const int frames = static_cast<int>(reference.RawLength() / frameBytes);
                EXPECT_TRUE(source->HasDecoder());
                for (size_t i = 0; i < c.steps.size(); ++i)
                {
                    const Step& step = c.steps[i];
                    if (step.frames == kLetGo)
                    {
                        std::unique_ptr<TStreamSpooler> spooler(new TStreamSpooler(source));
                        spooler.reset();
                        EXPECT_TRUE(source->HasDecoder());
                        continue;
                    }
                    const int frame = step.frame >= kEnd / 2 ? frames - (kEnd - step.frame) : step.frame;
                    const unsigned int offset = static_cast<unsigned int>(frame * frameBytes);
                    const unsigned int length = static_cast<unsigned int>(step.frames * frameBytes);
                    std::vector<unsigned char> got(length + 8, 0xEE), expected(length + 8, 0xEE);
                    const unsigned int n = source->Read(got.data(), offset, length);
                    const unsigned int m = reference.Read(expected.data(), offset, length);
                    ASSERT_EQ(n, m) << "step " << i;
                    ASSERT_TRUE(got == expected) << "step " << i;
                }
                EXPECT_TRUE(source->HasDecoder());
            }
        }
    }
}

// A looping spooler carries on across the wrap, and a new spooler over the same source (and the
// same decoder) starts the sound again: the PCM is the sound over and over.
TEST_F(HoldingTest, LoopingAcrossTheWrapAndANewDecoderRepeatsTheSound)
{
    const std::vector<unsigned char> bytes = AddOgg("loop.ogg", qftest::MakeTone(330, 30000, 1, 22050));
    UpFrontDecoder reference(bytes);
    const std::vector<unsigned char> once = reference.ReadAll();
    ASSERT_EQ(once.size(), 60000u);
    for (bool streaming : {true, false})
    {
        SCOPED_TRACE(streaming ? "streamed" : "compressed");
        std::shared_ptr<TOggDataSource> source = std::make_shared<TOggDataSource>();
        ASSERT_TRUE(source->InitFromFile("loop.ogg", streaming));
        std::vector<unsigned char> played;
        std::vector<unsigned char> buffer(TSoundStreamData::kBufferBytes);
        for (int spooler = 0; spooler < 2; ++spooler)
        {
            TStreamSpooler reader(source);
            for (int i = 0; i < 3; ++i)
            {
                unsigned int got = 0;
                ASSERT_TRUE(
                    reader.StreamToBuffer(static_cast<int>(buffer.size()), buffer.data(), &got, true));
                ASSERT_EQ(got, buffer.size());
                played.insert(played.end(), buffer.begin(), buffer.end());
            }
            // The next spooler starts again from the start: line the expectation up with it.
            const size_t start = played.size() - 3 * buffer.size();
            for (size_t k = 0; k < 3 * buffer.size(); ++k)
                ASSERT_EQ(played[start + k], once[k % once.size()]) << "spooler " << spooler << " byte " << k;
        }
        EXPECT_TRUE(source->HasDecoder());
    }
}

// Damaged, truncated and missing files: the source opens exactly when a decoder over the same
// bytes opens (with the same format and length, and the same debug line when it does not), and
// a file that opens but breaks later delivers exactly what that decoder delivers, played once
// and again.
TEST_F(HoldingTest, DamagedFilesFailWhereADecoderOpenedOverThemFails)
{
    // Long enough for the audio to take several pages.
    const std::vector<unsigned char> good = qftest::EncodeOggVorbis(qftest::MakeTone(500, 400000, 1, 22050));
    ASSERT_GT(good.size(), 4000u);
    auto cut = [&](size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + n); };
    // Where the pages begin.
    std::vector<size_t> pages;
    for (size_t i = 0; i + 4 <= good.size(); ++i)
        if (std::memcmp(&good[i], "OggS", 4) == 0)
            pages.push_back(i);
    ASSERT_GT(pages.size(), 6u);
    const size_t middle = pages[pages.size() / 2];
    std::vector<unsigned char> pageRemoved(good.begin(), good.begin() + middle);
    pageRemoved.insert(pageRemoved.end(), good.begin() + pages[pages.size() / 2 + 1], good.end());
    auto flip = [&](size_t at)
    {
        std::vector<unsigned char> bytes = good;
        bytes[at] ^= 0x5A;
        return bytes;
    };
    struct Case
    {
        const char* what;
        bool present;
        std::vector<unsigned char> bytes;
    };
    const std::vector<Case> cases = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"not Ogg", true, qftest::RandomBytes(3000, 11)},
        {"cut in the first page", true, cut(20)},
        {"cut in the headers", true, cut(200)},
        {"cut mid audio", true, cut(good.size() * 2 / 3)},
        {"cut at a page boundary", true, cut(middle)},
        {"a middle page missing", true, pageRemoved},
        {"a middle page damaged", true, flip(middle + 40)},
        {"cut one byte short", true, cut(good.size() - 1)},
        {"header byte damaged", true, flip(60)},
        {"audio byte damaged", true, flip(good.size() / 2)},
        {"last page damaged", true, flip(good.size() - 10)},
        {"three channels", true, qftest::EncodeOggVorbis(qftest::MakeTone(440, 10000, 3, 44100))},
        {"whole", true, good},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "case" + std::to_string(index++) + ".ogg";
        if (c.present)
            AddBytes(name, c.bytes);
        for (bool streaming : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (streaming ? ", streamed" : ", in memory"));
            UpFrontDecoder reference(c.bytes);
            ClearConfig();
            SetConfig(kKeepOGGUncompressedKey, "0");
            const size_t linesBefore = DebugLines().size();
            std::shared_ptr<TOggDataSource> source = std::make_shared<TOggDataSource>();
            const bool opened = source->InitFromFile(name.c_str(), streaming);
            EXPECT_EQ(opened, c.present && reference.Playable());
            EXPECT_EQ(DebugLines().size() - linesBefore, c.present && !reference.Playable() ? 1u : 0u);
            EXPECT_EQ(static_cast<bool>(TSoundDataSourceFactory::Create(name.c_str(), streaming)), opened);
            if (!opened)
            {
                EXPECT_EQ(source->GetRawLength(), 0);
                unsigned char buffer[64];
                EXPECT_EQ(source->Read(buffer, 0, sizeof buffer), 0u);
                continue;
            }
            EXPECT_TRUE(source->HasDecoder());
            ASSERT_EQ(source->GetRawLength(), reference.RawLength());
            EXPECT_EQ(source->GetChannels(), reference.Channels());
            EXPECT_EQ(source->GetBitRate(), reference.Rate());
            for (int play = 0; play < 2; ++play)
            {
                unsigned int position = 0;
                for (int chunk = 0; chunk < 200; ++chunk)
                {
                    std::vector<unsigned char> got(16384, 0xEE), expected(16384, 0xEE);
                    const unsigned int n = source->Read(got.data(), position, 16384);
                    const unsigned int m = reference.Read(expected.data(), position, 16384);
                    ASSERT_EQ(n, m) << "play " << play << " chunk " << chunk;
                    ASSERT_TRUE(got == expected) << "play " << play << " chunk " << chunk;
                    if (n == 0)
                        break;
                    position += n;
                }
                EXPECT_TRUE(source->HasDecoder());
            }
        }
    }
}

// An Ogg source opens its decoder when it is made, in the order of its contract (open, the
// format, the length in seconds and in frames, the seek to the start), keeps it while spoolers
// come and go, and clears it (which closes the file or frees the compressed bytes) only when it
// is destroyed.
TEST_F(HoldingTest, DecoderOpensAtLoadAndLivesUntilTheSourceDies)
{
    AddOgg("song.ogg", qftest::MakeTone(250, kRate * 3, 2, kRate));  // 3 s: streamed or compressed
    using Calls = std::vector<std::string>;
    for (bool streaming : {true, false})
    {
        SCOPED_TRACE(streaming ? "streamed" : "compressed");
        VorbisRecorder recorder;
        std::shared_ptr<TOggDataSource> source = std::make_shared<TOggDataSource>();
        ASSERT_TRUE(source->InitFromFile("song.ogg", streaming));
        EXPECT_EQ(recorder.Take(), kOpened);
        EXPECT_TRUE(source->HasDecoder());
        std::vector<unsigned char> buffer(4096);
        unsigned int got = 0;
        {
            TStreamSpooler first(source);
            EXPECT_EQ(recorder.Take(), Calls());
            first.StreamToBuffer(static_cast<int>(buffer.size()), buffer.data(), &got, false);
            first.StreamToBuffer(static_cast<int>(buffer.size()), buffer.data(), &got, false);
        }
        // The decoder already stands at the start: no seek.
        EXPECT_EQ(recorder.Take(), Calls({"read"}));
        EXPECT_TRUE(source->HasDecoder());
        {
            TStreamSpooler second(source);
            second.StreamToBuffer(static_cast<int>(buffer.size()), buffer.data(), &got, true);
        }
        EXPECT_EQ(recorder.Take(), Calls({"pcm seek 0", "read"}));
        EXPECT_TRUE(source->HasDecoder());
        source.reset();
        EXPECT_EQ(recorder.Take(), Calls({"clear", "close"}));
    }

    // Through sounds: played as a loop and killed, played again to its end, then dropped. The
    // decoder opened at the load serves every play; only the sound's end clears it.
    MakeLoopbackManager();
    for (bool inMemory : {false, true})
    {
        SCOPED_TRACE(inMemory ? "compressed sound" : "streamed sound");
        VorbisRecorder recorder;
        std::shared_ptr<TSound> sound = TSound::Get("song.ogg", inMemory, 0);
        ASSERT_TRUE(sound->HasSource());
        std::weak_ptr<TSoundDataSource> source = sound->GetData()->mSource;
        ASSERT_NE(dynamic_cast<TOggDataSource*>(source.lock().get()), nullptr);
        EXPECT_EQ(recorder.Take(), kOpened);
        std::shared_ptr<TSoundInstance> loop = sound->Play(true);
        ASSERT_TRUE(loop);
        EXPECT_GT(Peak(RenderWithPasses(4096)), 0.05f);
        loop->Kill();
        loop.reset();
        Passes();
        EXPECT_EQ(mManager->GetStreamCount(), 0u);
        EXPECT_TRUE(HoldsDecoder(source.lock()));

        std::shared_ptr<TSoundInstance> once = sound->Play(false);
        ASSERT_TRUE(once);
        once.reset();
        RenderWithPasses(kRate * 3 + 2 * 16384);
        EXPECT_EQ(mManager->GetStreamCount(), 0u);
        EXPECT_TRUE(HoldsDecoder(source.lock()));
        // Between the load and now: reads, and the seek back to the start of the second play.
        EXPECT_EQ(recorder.Take(), Calls({"read", "pcm seek 0", "read"}));
        sound.reset();
        EXPECT_TRUE(source.expired());
        EXPECT_EQ(recorder.Take(), Calls({"clear", "close"}));
    }
}

// Files the source refuses: the decoder that refused closes nothing (the source closes what it
// opened itself), and one that opened but holds a sound that cannot be played is cleared, which
// closes it.
TEST_F(HoldingTest, RefusedFilesCloseWhatTheyOpenedOnce)
{
    using Calls = std::vector<std::string>;
    AddBytes("noise.ogg", qftest::RandomBytes(3000, 5));
    AddBytes("three.ogg", qftest::EncodeOggVorbis(qftest::MakeTone(440, 10000, 3, 44100)));
    struct Case
    {
        const char* name;
        Calls calls;
    };
    const Case cases[] = {
        {"noise.ogg", {"open (refused)"}},
        {"three.ogg", {"open", "info", "time total", "pcm total", "clear", "close"}},
        {"missing.ogg", {}},
    };
    for (const Case& c : cases)
    {
        for (bool streaming : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (streaming ? ", streamed" : ", in memory"));
            VorbisRecorder recorder;
            const size_t linesBefore = DebugLines().size();
            std::shared_ptr<TOggDataSource> source = std::make_shared<TOggDataSource>();
            EXPECT_FALSE(source->InitFromFile(c.name, streaming));
            EXPECT_FALSE(source->HasDecoder());
            EXPECT_EQ(DebugLines().size() - linesBefore, c.calls.empty() ? 0u : 1u);
            source.reset();
            EXPECT_EQ(recorder.Take(), c.calls);
        }
    }
}

// The slots of looping effects, as the game makes them (one sound per slot and group): short
// ones share a decoded block, long ones each keep the decoder they opened at the load. Played together,
// killed and started again in turn, whatever still plays keeps sounding across its loop's wrap.
TEST_F(HoldingTest, LoopSlotsOfOneFileKeepSounding)
{
    AddOgg("buzzloop.ogg", qftest::MakeTone(600, kRate / 2, 1, 22050));     // 1 s
    AddOgg("humloop.ogg", qftest::MakeTone(150, kRate * 3 / 2, 1, 22050));  // 3 s
    MakeLoopbackManager();
    std::vector<std::shared_ptr<TSound>> slots;
    for (int group = 1000; group < 1007; ++group)
        slots.push_back(TSound::Get(group < 1004 ? "buzzloop.ogg" : "humloop.ogg", true, group));
    for (int i = 1; i < 4; ++i)
        ASSERT_EQ(slots[i]->GetData()->mSource, slots[0]->GetData()->mSource);
    for (int i = 5; i < 7; ++i)
        ASSERT_NE(slots[i]->GetData()->mSource, slots[4]->GetData()->mSource);

    // Every chunk of every stage is heard; the stage names what plays.
    auto heard = [&](const char* stage, int seconds)
    {
        for (int chunk = 0; chunk < seconds * kRate / 4096; ++chunk)
        {
            EXPECT_GT(Peak(RenderWithPasses(4096)), 0.05f) << stage << ", chunk " << chunk;
        }
    };
    std::vector<std::shared_ptr<TSoundInstance>> playing;
    for (const std::shared_ptr<TSound>& slot : slots)
        playing.push_back(slot->Play(true));
    heard("all seven", 4);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(HoldsDecoder(slots[i]->GetData()->mSource), i >= 4) << "slot " << i;

    // Slots stop and start in turn; at each stage what is left is heard. Alone, each slot shows
    // that its own sound goes on (the others cannot cover for it).
    auto kill = [&](std::initializer_list<int> which)
    {
        for (int i : which)
        {
            playing[i]->Kill();
            playing[i].reset();
        }
    };
    kill({0, 1, 2, 4, 5});
    heard("the last of each file", 2);
    kill({3});
    heard("the last long slot alone", 4);
    kill({6});
    for (int i = 4; i < 7; ++i)
        EXPECT_TRUE(HoldsDecoder(slots[i]->GetData()->mSource)) << "slot " << i;
    playing[4] = slots[4]->Play(true);
    heard("a long slot started again alone", 4);
    kill({4});
    playing[0] = slots[0]->Play(true);
    heard("a short slot started again alone", 2);
    EXPECT_EQ(mManager->GetStreamCount(), 1u);
}
