// Image loaders on fixtures generated at test time: every decoded pixel is compared with what
// the generator put in, plus the square layout, the padding and the failure cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "imagefixtures.h"
#include "render/imagedecode.h"
#include "render/imageloaders.h"

using qftest::TImageFixture;

namespace
{

// Registers fixture bytes as a memory file for the lifetime of the object.
class TMemoryImage
{
public:
    // Keeps its own copy of the bytes, so the pointer handed to the memory file stays valid for as
    // long as this object lives, even after the caller's vector is gone.
    TMemoryImage(const std::string& name, const std::vector<uint8_t>& bytes) : mName(name), mBytes(bytes)
    {
        // An empty vector may return a null data() pointer, so the one-byte mDummy gives a
        // non-null address while the size passed stays zero.
        TFile::AddMemoryFile(mName.c_str(), mBytes.empty() ? mDummy : mBytes.data(),
                             static_cast<unsigned>(mBytes.size()));
    }
    // Runs before mBytes is destroyed, so the name is registered again with a null pointer and
    // zero size while the old bytes still exist.
    ~TMemoryImage() { TFile::AddMemoryFile(mName.c_str(), nullptr, 0); }
    const char* Name() const { return mName.c_str(); }

private:
    std::string mName;
    std::vector<uint8_t> mBytes;
    uint8_t mDummy[1] = {0};
};

// Holds one decoder's outputs. The -1 defaults make any size the loader never wrote fail the
// checks in ExpectPixels. Copying is deleted because the destructor frees pixels, and a copy would
// free the same buffer twice.
struct TDecodeResult
{
    bool ok = false;
    unsigned char* pixels = nullptr;
    int width = -1, height = -1, stride = -1, hasAlpha = -1;
    char kind = 0;
    TDecodeResult() = default;
    TDecodeResult(const TDecodeResult&) = delete;
    ~TDecodeResult()
    {
        // kind picks the matching release function: 'p' for PNG, 'j' for JPEG, and every other
        // value, '2' included, goes to the JPEG 2000 release.
        if (kind == 'p')
            EzPngFreeImage(pixels);
        else if (kind == 'j')
            EzJpegFreeImage(pixels);
        else
            EzJp2FreeImage(pixels);
    }
    // Reads pixel (x, y) as one 32-bit word. stride counts pixels of four bytes each, so with
    // stride 128 the pixel (3, 2) starts at byte (2 * 128 + 3) * 4 = 1036. memcpy avoids relying
    // on the buffer's alignment.
    uint32_t At(int x, int y) const
    {
        uint32_t w;
        std::memcpy(&w, pixels + (static_cast<size_t>(y) * stride + x) * 4, 4);
        return w;
    }
};

// kind is stored before loading so the destructor picks the right release even when the load
// fails. The JPEG loader has no alpha output, so hasAlpha stays -1 for it.
void Decode(char kind, const char* name, TDecodeResult* r)
{
    r->kind = kind;
    if (kind == 'p')
        r->ok = EzPngLoadImage(name, &r->pixels, &r->width, &r->height, &r->stride, &r->hasAlpha);
    else if (kind == 'j')
        r->ok = EzJpegLoadImage(name, &r->pixels, &r->width, &r->height, &r->stride);
    else
        r->ok = EzJp2LoadImage(name, &r->pixels, &r->width, &r->height, &r->stride, &r->hasAlpha);
}

// Returns the largest absolute difference over the four 8-bit channels of two packed pixels. For
// 0xFF102030 and 0xFF0F2032 the channel differences are 0, 1, 0 and 2, so the result is 2.
int ChannelDiff(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(
            worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

// Compares every image pixel; reports the first few mismatches only.
void ExpectPixels(const TImageFixture& f, const TDecodeResult& r)
{
    // The size checks must pass before any pixel is read, since At on a smaller buffer would read
    // past its end. The buffer is a square whose side is the stride.
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.width, f.width);
    ASSERT_EQ(r.height, f.height);
    ASSERT_EQ(r.stride, qftest::SquareSide(f.width, f.height));
    // Stops after five mismatches, so one wrong decode does not add a failure for every pixel.
    int failures = 0;
    for (int y = 0; y < f.height && failures < 5; ++y)
        for (int x = 0; x < f.width && failures < 5; ++x)
        {
            // expected is packed row by row with no padding, width pixels per row. The decoded
            // buffer instead has stride pixels per row.
            const uint32_t want = f.expected[static_cast<size_t>(y) * f.width + x];
            const uint32_t got = r.At(x, y);
            // tolerance lets lossy formats pass. A pixel fails only when some channel is off by
            // more than it.
            if (ChannelDiff(want, got) > f.tolerance)
            {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << std::hex << want
                              << ", decoded " << got;
                ++failures;
            }
        }
}

// ---------------------------------------------------------------------------------------------

TEST(ImageSquareSide, IsThePowerOfTwoCoveringTheLargerSide)
{
    // Each row gives a width, a height and the expected side. The side is the smallest power of
    // two at least as large as the larger side: 100 x 30 gives 128 and 1025 x 10 gives 2048. Sides
    // past 8192 give 0, and so do zero or negative sides.
    struct
    {
        long w, h;
        int side;
    } cases[] = {{100, 30, 128},  {128, 128, 128}, {1, 1, 1}, {30, 100, 128}, {1025, 10, 2048},
                 {8192, 1, 8192}, {8193, 1, 0},    {0, 5, 0}, {5, -1, 0},     {100000, 100000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QfImageSquareSide(c.w, c.h), c.side) << c.w << " x " << c.h;
}

struct TPngCase
{
    int colorType, bitDepth;
    unsigned options;
};

class PngDecoding : public ::testing::TestWithParam<TPngCase>
{
};

TEST_P(PngDecoding, DeliversEveryPixelAsBlueGreenRedAlpha)
{
    const TPngCase c = GetParam();
    // Wide, tall and 1 x 1 images. The first two need padding on one side each; the last fills its
    // square exactly.
    for (auto size : {std::make_pair(100, 30), std::make_pair(30, 100), std::make_pair(1, 1)})
    {
        const TImageFixture f =
            qftest::MakePngFixture(c.colorType, c.bitDepth, size.first, size.second, c.options);
        // Stops this case at once if the generator produced no bytes, since every later check
        // needs a real file.
        ASSERT_FALSE(f.bytes.empty());
        TMemoryImage file("fixture.png", f.bytes);
        TDecodeResult r;
        Decode('p', file.Name(), &r);
        ExpectPixels(f, r);
        // hasAlpha must be exactly 1 or 0, so any other non-zero value fails here.
        EXPECT_EQ(r.hasAlpha, f.hasAlpha ? 1 : 0);
        // Padding outside the image is zero.
        if (r.ok && r.stride > f.width)
        {
            // Only the top-right corner of the square is checked for the padding on the right, and
            // only the bottom-left corner for the padding below.
            EXPECT_EQ(r.At(r.stride - 1, 0), 0u);
        }
        if (r.ok && r.stride > f.height)
        {
            EXPECT_EQ(r.At(0, r.stride - 1), 0u);
        }
    }
}

// Builds 58 cases. For each of the four option values it adds 5 grey depths, 4 palette depths and
// 2 RGB depths. Grey-alpha and RGBA are added at both full depths except with kPngWithTrns. Two
// gamma-one cases come last.
std::vector<TPngCase> AllPngCases()
{
    std::vector<TPngCase> cases;
    const int greyDepths[] = {1, 2, 4, 8, 16};
    const int paletteDepths[] = {1, 2, 4, 8};
    const int fullDepths[] = {8, 16};
    for (unsigned opt : {0u, unsigned(qftest::kPngWithGamma), unsigned(qftest::kPngWithTrns),
                         unsigned(qftest::kPngInterlaced)})
    {
        for (int d : greyDepths)
            cases.push_back({qftest::kPngGrey, d, opt});
        for (int d : paletteDepths)
            cases.push_back({qftest::kPngPalette, d, opt});
        for (int d : fullDepths)
        {
            cases.push_back({qftest::kPngRgb, d, opt});
            // The transparency option is never combined with the two colour types that carry their
            // own alpha channel.
            if (opt != qftest::kPngWithTrns)
            {
                cases.push_back({qftest::kPngGreyAlpha, d, opt});
                cases.push_back({qftest::kPngRgba, d, opt});
            }
        }
    }
    cases.push_back({qftest::kPngRgb, 8, qftest::kPngWithGammaOne});
    cases.push_back({qftest::kPngRgba, 8, qftest::kPngWithGammaOne});
    return cases;
}

std::string PngCaseName(const ::testing::TestParamInfo<TPngCase>& info)
{
    // The array is indexed directly by the colour type value, and slots 1 and 5 are empty strings.
    // The option suffixes tell apart the cases that share a type and depth.
    static const char* const kTypes[] = {"Grey", "", "Rgb", "Palette", "GreyAlpha", "", "Rgba"};
    std::string name = kTypes[info.param.colorType] + std::to_string(info.param.bitDepth);
    if (info.param.options & qftest::kPngWithGamma)
        name += "Gamma";
    if (info.param.options & qftest::kPngWithTrns)
        name += "Trns";
    if (info.param.options & qftest::kPngInterlaced)
        name += "Interlaced";
    if (info.param.options & qftest::kPngWithGammaOne)
        name += "GammaOne";
    return name;
}

// Each case runs under the name PngCaseName builds, such as Palette4Interlaced.
INSTANTIATE_TEST_SUITE_P(AllColourTypes, PngDecoding, ::testing::ValuesIn(AllPngCases()), PngCaseName);

TEST(PngLoader, TransparencyChunkGivesAlphaPixelsButNoAlphaFlag)
{
    // An 8-bit palette image with a transparency chunk. At 16 x 16 it fills its square, so every
    // pixel read below is image, not padding.
    const TImageFixture f = qftest::MakePngFixture(qftest::kPngPalette, 8, 16, 16, qftest::kPngWithTrns);
    TMemoryImage file("trns.png", f.bytes);
    TDecodeResult r;
    Decode('p', file.Name(), &r);
    ASSERT_TRUE(r.ok);
    // The flag stays 0 even though the pixels checked below carry alpha values other than 255.
    EXPECT_EQ(r.hasAlpha, 0);
    bool sawPartialAlpha = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sawPartialAlpha |= (r.At(x, y) >> 24) != 255;
    EXPECT_TRUE(sawPartialAlpha);
}

TEST(PngLoader, FailuresLeaveNoBuffer)
{
    // One valid 40 x 40 RGB file is the source of every damaged variant below.
    const TImageFixture good = qftest::MakePngFixture(qftest::kPngRgb, 8, 40, 40, 0);
    std::vector<uint8_t> badSignature = good.bytes;
    // Changes the second signature byte, so the file no longer starts with the PNG signature.
    badSignature[1] = 'Q';
    std::vector<uint8_t> truncated(good.bytes.begin(),
                                   good.bytes.begin() + static_cast<long>(good.bytes.size() / 2));
    std::vector<uint8_t> corrupt = good.bytes;
    // XORs every seventh byte from offset 60 up to 20 bytes before the end. This damages the chunk
    // data while the first 60 bytes stay as they were.
    for (size_t i = 60; i < corrupt.size() - 20; i += 7)
        corrupt[i] ^= 0x5A;
    struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"badsig.png", badSignature},
                 {"truncated.png", truncated},
                 {"corrupt.png", corrupt},
                 {"empty.png", {}},
                 {"eight.png", std::vector<uint8_t>(good.bytes.begin(), good.bytes.begin() + 8)}};
    for (const auto& c : cases)
    {
        TMemoryImage file(c.name, c.bytes);
        TDecodeResult r;
        Decode('p', file.Name(), &r);
        EXPECT_FALSE(r.ok) << c.name;
        // A failed load must leave the output pointer null, so the caller has nothing to free.
        EXPECT_EQ(r.pixels, nullptr) << c.name;
    }
    TDecodeResult missing;
    // A name never registered as a memory file must fail as well.
    Decode('p', "no such file.png", &missing);
    EXPECT_FALSE(missing.ok);
}

TEST(PngLoader, ReleasesABufferPassedIn)
{
    const TImageFixture f = qftest::MakePngFixture(qftest::kPngGrey, 8, 4, 4, 0);
    TMemoryImage file("passin.png", f.bytes);
    // A live 64-byte block goes in through the output pointer. Only the decoded image is freed
    // afterwards, so the test relies on the loader releasing the block it was given.
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(64));
    int w, h, s, a;
    ASSERT_TRUE(PngLoadImage(file.Name(), &pixels, &w, &h, &s, &a));
    EzPngFreeImage(pixels);  // the earlier block was released by the loader (leak check)
}

// Rewrites the big-endian 32-bit width and height of the IHDR chunk and its CRC.
std::vector<uint8_t> PngWithDeclaredSize(std::vector<uint8_t> bytes, uint32_t width, uint32_t height)
{
    // Writes v as four bytes starting at offset at, most significant byte first.
    auto put = [&](size_t at, uint32_t v)
    {
        bytes[at] = static_cast<uint8_t>(v >> 24);
        bytes[at + 1] = static_cast<uint8_t>(v >> 16);
        bytes[at + 2] = static_cast<uint8_t>(v >> 8);
        bytes[at + 3] = static_cast<uint8_t>(v);
    };
    // After the eight-byte signature come the chunk's four-byte length and four-byte type, so IHDR
    // data starts at offset 16: width at 16 to 19, height at 20 to 23.
    put(16, width);
    put(20, height);
    // CRC-32 over the chunk type and data (bytes 12..28).
    uint32_t crc = 0xFFFFFFFFu;
    // Standard reflected CRC-32 with polynomial 0xEDB88320, one bit at a time. 0u - (crc & 1u) is
    // all ones when the low bit is set and zero otherwise, which decides whether the polynomial is
    // XORed in.
    for (size_t i = 12; i < 29; ++i)
    {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The CRC follows the 13 data bytes, at offset 29. With a correct CRC, a refusal can only come
    // from the declared size.
    put(29, crc ^ 0xFFFFFFFFu);
    return bytes;
}

TEST(PngLoader, RefusesHugeDeclaredSizesBeforeAllocating)
{
    const TImageFixture f = qftest::MakePngFixture(qftest::kPngRgba, 8, 8, 8, 0);
    // 100000 x 100000 is far beyond any buffer. 8193 x 1 is one past the largest side
    // QfImageSquareSide accepts. 0x7FFFFFFF x 2 puts the width at the signed 32-bit limit.
    for (auto size :
         {std::make_pair(100000u, 100000u), std::make_pair(8193u, 1u), std::make_pair(0x7FFFFFFFu, 2u)})
    {
        TMemoryImage file("huge.png", PngWithDeclaredSize(f.bytes, size.first, size.second));
        TDecodeResult r;
        Decode('p', file.Name(), &r);
        EXPECT_FALSE(r.ok) << size.first << " x " << size.second;
    }
}

// ---------------------------------------------------------------------------------------------

TEST(JpegLoader, BaselineProgressiveAndGreyDecodeWithinTolerance)
{
    // Baseline, progressive and greyscale streams at three sizes. JPEG is lossy, so ExpectPixels
    // relies on the fixture's tolerance.
    for (auto kind : {qftest::kJpegBaseline, qftest::kJpegProgressive, qftest::kJpegGrey})
    {
        for (auto size : {std::make_pair(100, 30), std::make_pair(64, 64), std::make_pair(1, 1)})
        {
            const TImageFixture f = qftest::MakeJpegFixture(kind, size.first, size.second);
            TMemoryImage file("fixture.jpg", f.bytes);
            TDecodeResult r;
            Decode('j', file.Name(), &r);
            ExpectPixels(f, r);
            // Padding is zeroed.
            if (r.ok && r.stride > f.width)
            {
                EXPECT_EQ(r.At(r.stride - 1, 0), 0u);
            }
        }
    }
}

TEST(JpegLoader, CmykIsRefused)
{
    const TImageFixture f = qftest::MakeJpegFixture(qftest::kJpegCmyk, 32, 32);
    TMemoryImage file("cmyk.jpg", f.bytes);
    TDecodeResult r;
    Decode('j', file.Name(), &r);
    // CMYK input is refused outright and leaves no buffer behind.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.pixels, nullptr);
}

TEST(JpegLoader, CorruptOrEmptyStreamsFailWithoutEndingTheProcess)
{
    const TImageFixture good = qftest::MakeJpegFixture(qftest::kJpegBaseline, 64, 64);
    std::vector<uint8_t> badMarker = good.bytes;
    // Replaces the first byte, so the stream no longer starts with the start-of-image marker.
    badMarker[0] = 0x00;
    // Only the first 20 bytes, far too few to hold a whole image.
    std::vector<uint8_t> headerOnly(good.bytes.begin(), good.bytes.begin() + 20);
    std::vector<uint8_t> garbage(3000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty.jpg", {}},
                 {"badmarker.jpg", badMarker},
                 {"headeronly.jpg", headerOnly},
                 {"garbage.jpg", garbage}};
    // Each case must come back from the loader as a plain failure. The decoder's error path has to
    // return to the caller rather than end the test process.
    for (const auto& c : cases)
    {
        TMemoryImage file(c.name, c.bytes);
        TDecodeResult r;
        Decode('j', file.Name(), &r);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.pixels, nullptr) << c.name;
    }
    TDecodeResult missing;
    Decode('j', "missing.jpg", &missing);
    EXPECT_FALSE(missing.ok);
}

TEST(JpegLoader, TruncatedStreamKeepsTheRowsDecodedSoFar)
{
    const TImageFixture f = qftest::MakeJpegFixture(qftest::kJpegBaseline, 256, 256);
    // The stream must be long enough that its first half still holds the top rows of the image.
    ASSERT_GT(f.bytes.size(), 6000u);
    const std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.begin() + static_cast<long>(f.bytes.size() / 2));
    TMemoryImage file("cut.jpg", cut);
    TDecodeResult r;
    Decode('j', file.Name(), &r);
    // A cut stream still counts as a success, keeping the rows decoded before the cut.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.width, 256);
    // Samples every seventeenth pixel of the top row, at x = 0, 17, ..., 255, against the fixture
    // within its tolerance.
    for (int x = 0; x < 256; x += 17)
        EXPECT_LE(ChannelDiff(r.At(x, 0), f.expected[static_cast<size_t>(x)]), f.tolerance) << x;
}

// A JPEG decoded only in part (cut short, or with bad data the decoder stepped over) says so in
// one line naming the file; a whole one, and the failures of the loaders (which the texture and
// image-map layers report), write nothing here.
TEST(JpegLoader, APictureDecodedInPartIsNamedInTheLog)
{
    std::vector<std::string> lines;
    // Collects every line passed to the debug sink.
    qfSetDbgSink([&](const char* line) { lines.push_back(line); });
    const TImageFixture f = qftest::MakeJpegFixture(qftest::kJpegBaseline, 256, 256);
    const std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.begin() + static_cast<long>(f.bytes.size() / 2));
    TMemoryImage whole("whole.jpg", f.bytes);
    TMemoryImage part("part.jpg", cut);
    TDecodeResult r;
    Decode('j', whole.Name(), &r);
    EXPECT_TRUE(r.ok);
    // A complete decode writes nothing to the log.
    EXPECT_TRUE(lines.empty());
    TDecodeResult p;
    Decode('j', part.Name(), &p);
    EXPECT_TRUE(p.ok);
    // The sink is reset before the ASSERT below, which could leave the test early while the sink
    // still points at the local vector.
    qfSetDbgSink(TDbgSink());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "The picture part.jpg is damaged: only part of it could be decoded");
}

TEST(JpegLoader, RefusesHugeDeclaredSizesBeforeAllocating)
{
    TImageFixture f = qftest::MakeJpegFixture(qftest::kJpegBaseline, 16, 16);
    // The SOF0 marker holds height then width, big-endian, after its length and precision.
    for (size_t i = 0; i + 9 < f.bytes.size(); ++i)
        if (f.bytes[i] == 0xFF && f.bytes[i + 1] == 0xC0)
        {
            // Height and width both become 0xFFF0, that is 65520, far beyond 8192. The loader must
            // refuse the file from its header alone.
            f.bytes[i + 5] = 0xFF;
            f.bytes[i + 6] = 0xF0;
            f.bytes[i + 7] = 0xFF;
            f.bytes[i + 8] = 0xF0;
            break;
        }
    TMemoryImage file("huge.jpg", f.bytes);
    TDecodeResult r;
    Decode('j', file.Name(), &r);
    EXPECT_FALSE(r.ok);
}

// ---------------------------------------------------------------------------------------------

struct TJp2Case
{
    const char* name;
    qftest::TJp2Options options;
};

class Jp2Decoding : public ::testing::TestWithParam<TJp2Case>
{
};

TEST_P(Jp2Decoding, DeliversEveryPixel)
{
    const TJp2Case c = GetParam();
    // One size with an even width and one with odd sides. Both need padding to the right and
    // below: 100 x 30 sits in 128, 17 x 40 in 64.
    for (auto size : {std::make_pair(100, 30), std::make_pair(17, 40)})
    {
        const TImageFixture f = qftest::MakeJp2Fixture(c.options, size.first, size.second);
        ASSERT_FALSE(f.bytes.empty());
        // The name follows the fixture's form: .jpc for a bare codestream, .jp2 otherwise.
        TMemoryImage file(c.options.codestream ? "fixture.jpc" : "fixture.jp2", f.bytes);
        TDecodeResult r;
        Decode('2', file.Name(), &r);
        ExpectPixels(f, r);
        EXPECT_EQ(r.hasAlpha, f.hasAlpha ? 1 : 0);
        // Padding repeats the edges: each row's last pixel to the right, the last row below.
        if (r.ok)
        {
            // Unlike the PNG and JPEG loaders, which leave zeros, this loader fills the padding
            // from the image's edges. The bottom-right corner of the square must therefore equal
            // the image's own last pixel.
            EXPECT_EQ(r.At(r.stride - 1, 0), r.At(f.width - 1, 0));
            EXPECT_EQ(r.At(3, r.stride - 1), r.At(3, f.height - 1));
            EXPECT_EQ(r.At(r.stride - 1, r.stride - 1), r.At(f.width - 1, f.height - 1));
        }
    }
}

// Sets a component count and bit precision; every other option keeps the default from TJp2Options.
qftest::TJp2Options Jp2(int components, int precision = 8)
{
    qftest::TJp2Options o;
    o.components = components;
    o.precision = precision;
    return o;
}

std::vector<TJp2Case> AllJp2Cases()
{
    // Each case carries its own test name, which the instantiation below uses as is, so the names
    // must stay unique.
    std::vector<TJp2Case> cases = {{"Rgb", Jp2(3)},       {"Rgba", Jp2(4)},         {"Grey", Jp2(1)},
                                   {"GreyAlpha", Jp2(2)}, {"Rgb12Bit", Jp2(3, 12)}, {"Grey16Bit", Jp2(1, 16)},
                                   {"Rgb4Bit", Jp2(3, 4)}};
    qftest::TJp2Options s = Jp2(3);
    s.isSigned = true;
    cases.push_back({"SignedRgb", s});
    qftest::TJp2Options s12 = Jp2(1, 12);
    s12.isSigned = true;
    cases.push_back({"SignedGrey12Bit", s12});
    qftest::TJp2Options sub = Jp2(3);
    // subsampledComponent selects which component index the generator subsamples: here the last of
    // three, below the last of four.
    sub.subsampledComponent = 2;
    cases.push_back({"SubsampledBlue", sub});
    qftest::TJp2Options subAlpha = Jp2(4);
    subAlpha.subsampledComponent = 3;
    cases.push_back({"SubsampledAlpha", subAlpha});
    qftest::TJp2Options raw = Jp2(3);
    raw.codestream = true;
    cases.push_back({"CodestreamRgb", raw});
    qftest::TJp2Options rawAlpha = Jp2(4);
    rawAlpha.codestream = true;
    cases.push_back({"CodestreamRgba", rawAlpha});
    qftest::TJp2Options rawGrey = Jp2(1);
    rawGrey.codestream = true;
    cases.push_back({"CodestreamGrey", rawGrey});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Variants, Jp2Decoding, ::testing::ValuesIn(AllJp2Cases()),
                         [](const ::testing::TestParamInfo<TJp2Case>& info)
                         { return std::string(info.param.name); });

TEST(Jp2Loader, WithoutAlphaComponentEveryPixelIsOpaque)
{
    // 9 x 5 sits in a 16 x 16 square, so the padding is checked along with the image.
    const TImageFixture f = qftest::MakeJp2Fixture(Jp2(3), 9, 5);
    TMemoryImage file("opaque.jp2", f.bytes);
    TDecodeResult r;
    Decode('2', file.Name(), &r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.hasAlpha, 0);
    // Every pixel of the whole square, padding included, must have alpha 255.
    for (int y = 0; y < r.stride; ++y)
        for (int x = 0; x < r.stride; ++x)
            ASSERT_EQ(r.At(x, y) >> 24, 255u);
}

TEST(Jp2Loader, UnrecognisedOrDamagedInputFails)
{
    const TImageFixture f = qftest::MakeJp2Fixture(Jp2(3), 32, 32);
    // The first third of a valid file.
    std::vector<uint8_t> truncated(f.bytes.begin(), f.bytes.begin() + static_cast<long>(f.bytes.size() / 3));
    std::vector<uint8_t> png = qftest::MakePngFixture(qftest::kPngRgb, 8, 4, 4, 0).bytes;
    // The first 12 bytes, the length of the JP2 signature box, with nothing after them.
    std::vector<uint8_t> signatureOnly(f.bytes.begin(), f.bytes.begin() + 12);
    struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty.jp2", {}}, {"png.jp2", png}, {"sig.jp2", signatureOnly}, {"half.jp2", truncated}};
    for (const auto& c : cases)
    {
        TMemoryImage file(c.name, c.bytes);
        TDecodeResult r;
        Decode('2', file.Name(), &r);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.pixels, nullptr) << c.name;
    }
}

TEST(Jp2Loader, RefusesHugeDeclaredSizesBeforeDecoding)
{
    qftest::TJp2Options o = Jp2(1);
    o.codestream = true;
    TImageFixture f = qftest::MakeJp2Fixture(o, 16, 16);
    // SIZ: FF51, Lsiz(2), Rsiz(2), Xsiz(4), Ysiz(4) ...
    ASSERT_EQ(f.bytes[2], 0xFF);
    ASSERT_EQ(f.bytes[3], 0x51);
    // Bytes 8 to 15 hold Xsiz and Ysiz. Each gets 0x00 in its first byte and 0xFF in the other
    // three, so width and height both read 16777215.
    for (int i = 8; i < 16; ++i)
        f.bytes[static_cast<size_t>(i)] = (i % 4 == 0) ? 0x00 : 0xFF;  // 0x00FFFFFF each
    TMemoryImage file("huge.jpc", f.bytes);
    TDecodeResult r;
    Decode('2', file.Name(), &r);
    EXPECT_FALSE(r.ok);
}

}  // namespace
