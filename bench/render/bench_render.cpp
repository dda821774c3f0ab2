/*
 * Measures two things: decoding 1024 x 1024 pictures in PNG, baseline and progressive JPEG, and
 * JP2, and submitting a frame of 10,000 sprites to the renderer. Each decode benchmark encodes its
 * picture once, registers the bytes as an in-memory file, then loads and frees that file by name
 * in every iteration. The submission benchmarks build a test core and a renderer over a display
 * handler: a recording one, or OpenGL at 640 x 480. Each iteration draws the same sprite frame,
 * and a sprites-per-second rate is reported. The sprite texture is released before the renderer is
 * shut down.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/file.h"
#include "glcontext.h"
#include "imagefixtures.h"
#include "recordinghandler.h"
#include "render/gl/gldisplayhandler.h"
#include "render/imageloaders.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertexset.h"
#include "sdlbackend.h"
#include "testcore.h"

namespace
{

const int kSide = 1024;
const int kSprites = 10000;

// A photo-like 1024 x 1024 picture: smooth gradients with some texture.
std::vector<uint32_t> Picture()
{
    // One packed 32-bit colour word per pixel, row by row, so pixel (x, y) sits at y * kSide + x.
    std::vector<uint32_t> words(static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // Red and green step once every 4 pixels, so x = 1023 gives 255 and the gradient spans
            // the full byte range across the side.
            const int r = (x / 4) & 0xFF, g = (y / 4) & 0xFF;
            // Blue swings around 127 by at most 120, staying within 7 to 247, so it fits a byte
            // without clamping.
            const int b = static_cast<int>(127 + 120 * std::sin(x * 0.05) * std::cos(y * 0.03));
            words[static_cast<size_t>(y) * kSide + x] = TColor32(r, g, b, 255).Word();
        }
    return words;
}

// Holds the encoded bytes and registers them under a file name, so the decoders read them from
// memory rather than disk.
struct TRegistered
{
    std::vector<uint8_t> bytes;
    explicit TRegistered(const char* name, std::vector<uint8_t> b) : bytes(std::move(b))
    {
        TFile::AddMemoryFile(name, bytes.data(), static_cast<unsigned>(bytes.size()));
    }
};

void BM_DecodePng1024(benchmark::State& state)
{
    // The static makes encoding and registration happen once, on the first run, outside the timed
    // loop, and keeps the bytes alive for later runs.
    static TRegistered file("bench.png", qftest::EncodePngRgba(kSide, kSide, Picture()));
    for (auto _ : state)
    {
        unsigned char* px = nullptr;
        int w, h, s, a;
        if (!EzPngLoadImage("bench.png", &px, &w, &h, &s, &a))
            state.SkipWithError("decode failed");
        EzPngFreeImage(px);
    }
    state.counters["file_bytes"] = static_cast<double>(file.bytes.size());
}
BENCHMARK(BM_DecodePng1024)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg1024(benchmark::State& state)
{
    // Baseline JPEG of the same size; file_bytes reports the encoded size for comparison with the
    // PNG.
    static TRegistered file("bench.jpg", qftest::MakeJpegFixture(qftest::kJpegBaseline, kSide, kSide).bytes);
    for (auto _ : state)
    {
        unsigned char* px = nullptr;
        int w, h, s;
        if (!EzJpegLoadImage("bench.jpg", &px, &w, &h, &s))
            state.SkipWithError("decode failed");
        EzJpegFreeImage(px);
    }
    state.counters["file_bytes"] = static_cast<double>(file.bytes.size());
}
BENCHMARK(BM_DecodeJpeg1024)->Unit(benchmark::kMillisecond);

void BM_DecodeProgressiveJpeg1024(benchmark::State& state)
{
    // Progressive JPEG, which the decoder must assemble over several scans.
    static TRegistered file("benchp.jpg",
                            qftest::MakeJpegFixture(qftest::kJpegProgressive, kSide, kSide).bytes);
    for (auto _ : state)
    {
        unsigned char* px = nullptr;
        int w, h, s;
        if (!EzJpegLoadImage("benchp.jpg", &px, &w, &h, &s))
            state.SkipWithError("decode failed");
        EzJpegFreeImage(px);
    }
}
BENCHMARK(BM_DecodeProgressiveJpeg1024)->Unit(benchmark::kMillisecond);

void BM_DecodeJp2_1024(benchmark::State& state)
{
    static TRegistered file("bench.jp2", qftest::MakeJp2Fixture(qftest::TJp2Options(), kSide, kSide).bytes);
    for (auto _ : state)
    {
        unsigned char* px = nullptr;
        int w, h, s, a;
        if (!EzJp2LoadImage("bench.jp2", &px, &w, &h, &s, &a))
            state.SkipWithError("decode failed");
        EzJp2FreeImage(px);
    }
    state.counters["file_bytes"] = static_cast<double>(file.bytes.size());
}
BENCHMARK(BM_DecodeJp2_1024)->Unit(benchmark::kMillisecond);

// One frame of 10,000 rotated, scaled, translucent sprites.
void SubmitFrame(TRenderer* renderer, const std::shared_ptr<TTexture>& sprite)
{
    renderer->BeginDraw(false);
    renderer->Begin2d();
    // Sprites fill rows of 640 spaced 30 pixels apart, so i = 1300 lands at (20, 60). Scale cycles
    // from 1.0 to 1.4 with i % 5, and the angle grows with i.
    for (int i = 0; i < kSprites; ++i)
        sprite->DrawSprite(static_cast<float>(i % 640), static_cast<float>((i / 640) * 30 % 480), 0.75f,
                           1.0f + (i % 5) * 0.1f, i * 0.01f, 0);
    renderer->End2d();
    renderer->EndDraw(false);
}

void BM_Submit10000SpritesRecording(benchmark::State& state)
{
    qftest::TTestCore core;  // the framework core's context, which holds the renderer
    auto handler = std::make_unique<TRecordingDisplayHandler>();
    TRecordingDisplayHandler* recorder = handler.get();
    // The renderer takes ownership of the handler, so the raw recorder pointer is kept first to
    // reach its call list.
    TRenderer* renderer = TRenderer::CreateInstance(std::move(handler));
    recorder->SetDisplay(640, 480, false, false, false, false);
    renderer->PushClippingRectangle(TURect(0, 0, 640, 480));
    std::shared_ptr<TTexture> sprite = TTexture::Create(32, 32, true);
    // Reserving room and clearing the list each iteration stops the recording from growing across
    // iterations.
    recorder->calls.reserve(kSprites);
    for (auto _ : state)
    {
        recorder->calls.clear();
        SubmitFrame(renderer, sprite);
    }
    // kIsRate divides the total sprite count by the elapsed time, giving sprites per second.
    state.counters["sprites_per_s"] =
        benchmark::Counter(static_cast<double>(kSprites) * state.iterations(), benchmark::Counter::kIsRate);
    // The texture is dropped while the renderer still exists, before ShutDown.
    sprite.reset();
    TRenderer::ShutDown();
}
BENCHMARK(BM_Submit10000SpritesRecording)->Unit(benchmark::kMillisecond);

void BM_Submit10000SpritesOpenGL(benchmark::State& state)
{
    qftest::TTestGLContext context;
    qftest::TTestCore core;  // the framework core's context, which holds the renderer
    if (!context.Create(CreateSdlBackend, 640, 480))
    {
        state.SkipWithError("no OpenGL context");
        for (auto _ : state)
        {
        }
        return;
    }
    auto handler = TGLDisplayHandler::CreateInstance();
    // The GL handler pointer is kept before ownership moves, for SetDisplay and the readback.
    TGLDisplayHandler* gl = static_cast<TGLDisplayHandler*>(handler.get());
    TRenderer* renderer = TRenderer::CreateInstance(std::move(handler));
    gl->SetDisplay(640, 480, false, false, false, false);
    renderer->PushClippingRectangle(TURect(0, 0, 640, 480));
    std::shared_ptr<TTexture> sprite = TTexture::Create(32, 32, true);
    // A one-pixel buffer for the readback that makes each iteration wait for the driver.
    std::vector<TColor32> probe(1);
    for (auto _ : state)
    {
        SubmitFrame(renderer, sprite);
        // Wait for the frame so the figure includes the driver's work.
        gl->ReadScreenPixels(0, 0, 1, 1, probe.data());
    }
    state.counters["sprites_per_s"] =
        benchmark::Counter(static_cast<double>(kSprites) * state.iterations(), benchmark::Counter::kIsRate);
    sprite.reset();
    TRenderer::ShutDown();
}
BENCHMARK(BM_Submit10000SpritesOpenGL)->Unit(benchmark::kMillisecond);

}  // namespace
