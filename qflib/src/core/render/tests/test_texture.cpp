// Textures on the recording display handler: cache handles, extension search, options, masks,
// surface sizing and limits, pixel access, copies and sprite submission.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/assetmanager.h"
#include "foundation/confighook.h"
#include "foundation/file.h"
#include "imagefixtures.h"
#include "recordinghandler.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertexset.h"
#include "testcore.h"

namespace
{

// This points at the running fixture's mConfig between SetUp and TearDown. ReadConfig dereferences
// it, so the reader must not be called outside that window.
std::map<std::string, std::string>* gConfig = nullptr;

// This is installed as the configuration reader. Unknown keys give an empty str. Because it looks
// up the live map, a test can change mConfig partway through and later reads see the new value.
str ReadConfig(const char* key)
{
    auto it = gConfig->find(key);
    return it == gConfig->end() ? str() : str(it->second.c_str());
}

// The fixture sets up a renderer on a recording handler with a 640x480 display and routes
// configuration reads to mConfig. TearDown unregisters every file added through AddFile, unhooks
// the config reader before clearing gConfig, and then shuts the renderer down.
class Textures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto handler = std::make_unique<TRecordingDisplayHandler>();
        mHandler = handler.get();
        mRenderer = TRenderer::CreateInstance(std::move(handler));
        // The 640-pixel width matters: SystemMemorySurfaceHoldsTheRowsAtItsOwnPitch relies on a
        // 700-wide image exceeding it.
        mHandler->SetDisplay(640, 480, false, false, false, false);
        gConfig = &mConfig;
        qfSetConfigReader(ReadConfig);
    }
    void TearDown() override
    {
        for (const auto& f : mFiles)
            TFile::AddMemoryFile(f.first.c_str(), nullptr, 0);
        qfSetConfigReader(nullptr);
        gConfig = nullptr;
        TRenderer::ShutDown();
    }

    // The bytes are copied into mFiles and the memory file is registered on that copy. The
    // registered buffer therefore outlives the caller's vector until TearDown removes the name.
    void AddFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        mFiles[name] = bytes;
        TFile::AddMemoryFile(name.c_str(), mFiles[name].data(), static_cast<unsigned>(bytes.size()));
    }
    void RemoveFile(const std::string& name) { TFile::AddMemoryFile(name.c_str(), nullptr, 0); }
    // The fixture is returned so that tests can compare decoded pixels against its expected words.
    qftest::TImageFixture AddPng(const std::string& name, int w, int h, int type = qftest::kPngRgb)
    {
        qftest::TImageFixture f = qftest::MakePngFixture(type, 8, w, h, 0);
        AddFile(name, f.bytes);
        return f;
    }

    // The static cast relies on the texture's data being TMemTextureData. PixelAt reads the stored
    // word at surface coordinates.
    static TColor32 Pixel(const std::shared_ptr<TTexture>& t, unsigned x, unsigned y)
    {
        return static_cast<const TMemTextureData*>(t->GetData())->PixelAt(x, y);
    }

    // The framework core's context and asset cache, before the renderer as in the start-up.
    qftest::TTestCore mCore;
    TRecordingDisplayHandler* mHandler = nullptr;
    // This is cleared only by tests that shut the renderer down themselves.
    TRenderer* mRenderer = nullptr;
    std::map<std::string, std::string> mConfig;
    std::map<std::string, std::vector<uint8_t>> mFiles;
};

// Backslashes become slashes. Flag 2 adds ":a", flag 1 adds ":m", and 3 adds both, "a" first. Flag
// 4 adds nothing, so it shares the flag-0 handle. Option text after "?" stays part of the name.
TEST(TextureHandles, FollowTheNamingRules)
{
    struct
    {
        std::string got, want;
    } cases[] = {
        {TTexture::GetHandle("a\\b\\c.png", 0).c_str(), "a/b/c.png:tex"},
        {TTexture::GetHandle("c.png", 2).c_str(), "c.png:a:tex"},
        {TTexture::GetHandle("c.png", 1).c_str(), "c.png:m:tex"},
        {TTexture::GetHandle("c.png", 3).c_str(), "c.png:a:m:tex"},
        {TTexture::GetHandle("c.png", 4).c_str(), "c.png:tex"},
        {TTexture::GetHandle("c.png?alpha", 0).c_str(), "c.png?alpha:tex"},
        {TTexture::GetSimpleHandle("x\\y.png").c_str(), "x/y.png:s:tex"},
        {TTexture::GetMergedHandle("img.jpg", "m.png", 0).c_str(), "img.jpg:m.png:tex"},
        {TTexture::GetMergedHandle("img.jpg", "m.png", 1).c_str(), "img.jpg:m.png:m:tex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST_F(Textures, CreatedTexturesAreRegisteredUnderTheirFullAddress)
{
    // The created handle is the texture's address in hex followed by ":tex:r".
    std::shared_ptr<TTexture> t = TTexture::Create(4, 4, false);
    char want[64];
    std::snprintf(want, sizeof want, "%" PRIxPTR ":tex:r", reinterpret_cast<uintptr_t>(t.get()));
    EXPECT_EQ(std::string(TTexture::GetCreatedHandle(t.get()).c_str()), want);
    EXPECT_EQ(TAssetManager::GetInstance()->GetAsset(want), t);
    t.reset();
    // The asset manager does not keep the texture alive: once the last reference goes, the lookup
    // finds nothing.
    EXPECT_FALSE(TAssetManager::GetInstance()->GetAsset(want));
}

TEST_F(Textures, CreateGivesTransparentBlack)
{
    for (bool alpha : {false, true})
    {
        // A 300x200 texture gets a 512x512 internal square. The image is centred in it, giving
        // offsets (512-300)/2 = 106 and (512-200)/2 = 156.
        std::shared_ptr<TTexture> t = TTexture::Create(300, 200, alpha);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetWidth(), 300u);
        EXPECT_EQ(t->GetHeight(), 200u);
        EXPECT_EQ(t->HasAlpha(), alpha);
        // The sampling covers the whole 512 square, padding included, in strides of 37 and 41.
        for (unsigned y = 0; y < 512; y += 37)
            for (unsigned x = 0; x < 512; x += 41)
                ASSERT_EQ(Pixel(t, x, y).Word(), 0u);
        EXPECT_EQ(t->GetData()->mOffsetX, 106);
        EXPECT_EQ(t->GetData()->mOffsetY, 156);
        unsigned iw = 0, ih = 0;
        t->GetInternalSize(&iw, &ih);
        EXPECT_EQ(iw, 512u);
        EXPECT_EQ(ih, 512u);
    }
}

TEST_F(Textures, LoadedPixelsMatchTheImage)
{
    const qftest::TImageFixture f = AddPng("pic.png", 100, 30);
    std::shared_ptr<TTexture> t = TTexture::Get("pic.png", 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetWidth(), 100u);
    EXPECT_EQ(t->GetHeight(), 30u);
    // A 100x30 image gets a square surface sized by the larger side: 100 rounds up to 128, so the
    // surface is 128x128.
    EXPECT_EQ(t->GetData()->mSurfaceWidth, 128u);
    EXPECT_EQ(t->GetData()->mSurfaceHeight, 128u);
    EXPECT_FALSE(t->HasAlpha());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(Pixel(t, x, y).Word(), f.expected[static_cast<size_t>(y) * 100 + x]) << x << "," << y;
    EXPECT_EQ(std::string(t->GetData()->mName.c_str()), "pic.png");
}

TEST_F(Textures, AlphaFollowsTheImageUnlessFlagsDecide)
{
    AddPng("rgba.png", 8, 8, qftest::kPngRgba);
    AddPng("rgb.png", 8, 8, qftest::kPngRgb);
    EXPECT_TRUE(TTexture::Get("rgba.png", 0)->HasAlpha());
    EXPECT_FALSE(TTexture::Get("rgb.png", 0)->HasAlpha());
    EXPECT_TRUE(TTexture::Get("rgb.png", 2)->HasAlpha());
    // Flag 2 forces alpha and flag 4 forces it off. With both set (6), alpha stays on.
    EXPECT_TRUE(TTexture::Get("rgba.png", 6)->HasAlpha());  // 2 wins over 4
}

TEST_F(Textures, ForceOpaqueSharesTheHandleSoTheFirstLoadDecides)
{
    AddPng("rgba.png", 8, 8, qftest::kPngRgba);
    // Flag 4 yields the same handle as flag 0. The opaque texture loaded first is therefore what a
    // later flag-0 Get returns.
    std::shared_ptr<TTexture> opaque = TTexture::Get("rgba.png", 4);
    EXPECT_FALSE(opaque->HasAlpha());
    EXPECT_EQ(TTexture::Get("rgba.png", 0), opaque);
}

TEST_F(Textures, SameHandleSharesOneTextureWhileHeld)
{
    AddPng("pic.png", 8, 8);
    std::shared_ptr<TTexture> a = TTexture::Get("pic.png", 0);
    EXPECT_EQ(TTexture::Get("pic.png", 0), a);
    // The "?alpha" option makes a separate handle and texture, but the file loaded is still
    // "pic.png" with the option stripped from mName.
    std::shared_ptr<TTexture> withOption = TTexture::Get("pic.png?alpha", 0);
    ASSERT_TRUE(withOption);
    EXPECT_NE(withOption, a);
    EXPECT_TRUE(withOption->HasAlpha());
    EXPECT_EQ(std::string(withOption->GetData()->mName.c_str()), "pic.png");
    const TTexture* old = a.get();
    // After the last holder lets go, Get must still succeed, loading again if the cache no longer
    // has the entry.
    a.reset();
    std::shared_ptr<TTexture> again = TTexture::Get("pic.png", 0);
    ASSERT_TRUE(again);
    (void)old;
    EXPECT_FALSE(TAssetManager::GetInstance()->GetAsset("nothing:tex"));
}

TEST_F(Textures, NameWithoutExtensionSearchesPngThenJpgThenJp2)
{
    // Each candidate file has a different width (10, 20, 30), so the width shows which extension
    // the search picked.
    AddPng("pic.png", 10, 10);
    AddFile("pic.jpg", qftest::MakeJpegFixture(qftest::kJpegBaseline, 20, 20).bytes);
    AddFile("pic.jp2", qftest::MakeJp2Fixture(qftest::TJp2Options(), 30, 30).bytes);
    EXPECT_EQ(TTexture::Get("pic", 0)->GetWidth(), 10u);
    RemoveFile("pic.png");
    // Flag 2 gives the handle "pic:a:tex" and flag 1 gives "pic:m:tex". These differ from the
    // earlier handles, so each call searches the files again instead of hitting the cache.
    EXPECT_EQ(TTexture::Get("pic", 2)->GetWidth(), 20u);
    RemoveFile("pic.jpg");
    EXPECT_EQ(TTexture::Get("pic", 1)->GetWidth(), 30u);
    RemoveFile("pic.jp2");
    // The option does not help once no candidate file is left.
    EXPECT_FALSE(TTexture::Get("pic?simple", 0));
}

// The options follow the name through the extension search and take effect on the file found.
TEST_F(Textures, OptionsFollowTheNameThroughTheExtensionSearch)
{
    AddFile("opt.jpg", qftest::MakeJpegFixture(qftest::kJpegBaseline, 20, 20).bytes);
    std::shared_ptr<TTexture> plain = TTexture::Get("opt", 0);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->HasAlpha());
    std::shared_ptr<TTexture> withAlpha = TTexture::Get("opt?alpha", 0);
    ASSERT_TRUE(withAlpha);
    EXPECT_NE(withAlpha, plain);
    EXPECT_TRUE(withAlpha->HasAlpha());
    EXPECT_EQ(std::string(withAlpha->GetData()->mName.c_str()), "opt.jpg");
    std::shared_ptr<TTexture> simple = TTexture::Get("opt?simple", 0);
    ASSERT_TRUE(simple);
    EXPECT_TRUE(simple->IsSimple());
}

TEST_F(Textures, MissingNameWithAnExtensionIsNotSearchedFurther)
{
    // "shot.png" already has an extension, so no further extension is appended and "shot.png.jpg"
    // is never tried.
    AddPng("shot.png.jpg", 4, 4);
    EXPECT_FALSE(TTexture::Get("shot.png", 0));
    AddPng("noext", 4, 4);
    EXPECT_FALSE(TTexture::Get("noext", 0));  // exists, but no decoder for the name
}

TEST_F(Textures, SurfaceLimitAppliesUnlessSlow)
{
    // At 1025 pixels wide the image is over the limit, while 1024 is accepted. With "?slow" the
    // oversized load still succeeds, as a simple texture in system memory.
    AddPng("wide.png", 1025, 10);
    AddPng("big.png", 1024, 1024);
    EXPECT_FALSE(TTexture::Get("wide.png", 0));
    std::shared_ptr<TTexture> slow = TTexture::Get("wide.png?slow", 0);
    ASSERT_TRUE(slow);
    EXPECT_TRUE(slow->IsSimple());
    EXPECT_TRUE(slow->GetData()->mFlags & TTextureData::kSystemMemory);
    std::shared_ptr<TTexture> big = TTexture::Get("big.png", 0);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->GetData()->mSurfaceWidth, 1024u);
}

TEST_F(Textures, SystemMemorySurfaceHoldsTheRowsAtItsOwnPitch)
{
    // Wider than the 640-pixel display: a simple texture goes to system memory.
    const qftest::TImageFixture f = AddPng("banner.png", 700, 20);
    // Each side of a system-memory surface is rounded up on its own: 700x20 becomes 1024x32 rather
    // than a square.
    std::shared_ptr<TTexture> t = TTexture::GetSimple("banner.png");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->GetData()->mFlags & TTextureData::kSystemMemory);
    EXPECT_EQ(t->GetData()->mSurfaceWidth, 1024u);
    EXPECT_EQ(t->GetData()->mSurfaceHeight, 32u);
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 700; x += 13)
            ASSERT_EQ(Pixel(t, x, y).Word(), f.expected[static_cast<size_t>(y) * 700 + x] | 0xFF000000u);
}

// The image is taller than it is wide. Every row is checked to show that pixels land at the
// surface's row pitch without drifting across rows.
TEST_F(Textures, TallSimpleVideoTextureIsNotSheared)
{
    const qftest::TImageFixture f = AddPng("tall.png", 10, 100);
    std::shared_ptr<TTexture> t = TTexture::GetSimple("tall.png");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->GetData()->mFlags & TTextureData::kSystemMemory);
    EXPECT_EQ(t->GetData()->mSurfaceWidth, 128u);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(Pixel(t, x, y).Word(), f.expected[static_cast<size_t>(y) * 10 + x]) << x << "," << y;
}

TEST_F(Textures, AutoMergedMaskGivesAlphaOnlyWhenEnabled)
{
    // The mask file's name is the image's name with ".mask" inserted before the extension.
    AddFile("photo.jpg", qftest::MakeJpegFixture(qftest::kJpegBaseline, 16, 16).bytes);
    const qftest::TImageFixture mask = AddPng("photo.mask.png", 16, 16);
    std::shared_ptr<TTexture> plain = TTexture::Get("photo.jpg", 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(Pixel(plain, 3, 3).Alpha(), 255);
    plain.reset();
    // The cache entry is removed so that the next Get loads the image again under the same handle
    // instead of reusing the unmasked texture.
    TAssetManager::GetInstance()->RemoveAsset("photo.jpg:tex");

    // The config reader sees this change at once, so the following load picks up the mask.
    mConfig["automergemask"] = "1";
    std::shared_ptr<TTexture> merged = TTexture::Get("photo.jpg", 0);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->HasAlpha());
    EXPECT_EQ(std::string(merged->GetData()->mMaskName.c_str()), "photo.mask.png");
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Pixel(merged, x, y).Alpha(),
                      TColor32(mask.expected[static_cast<size_t>(y) * 16 + x]).Red());
}

TEST_F(Textures, MergedMaskRules)
{
    AddPng("img.png", 16, 16);
    const qftest::TImageFixture mask = AddPng("mask.png", 16, 16);
    AddPng("small.png", 4, 4);
    // The mask's red channel becomes the image's alpha. Pixel (5,7) is checked against mask word
    // 7*16+5.
    std::shared_ptr<TTexture> t = TTexture::GetMerged("img.png", "mask.png", 0);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->HasAlpha());
    EXPECT_EQ(Pixel(t, 5, 7).Alpha(), TColor32(mask.expected[7 * 16 + 5]).Red());
    // A mask whose square differs is ignored; the load still succeeds.
    std::shared_ptr<TTexture> ignored = TTexture::GetMerged("img.png", "small.png", 0);
    ASSERT_TRUE(ignored);
    EXPECT_EQ(Pixel(ignored, 5, 7).Alpha(), 255);
    // A missing mask with an extension fails; without one, ".jpg" then ".png" are tried.
    EXPECT_FALSE(TTexture::GetMerged("img.png", "absent.png", 0));
    EXPECT_TRUE(TTexture::GetMerged("img.png", "mask", 1));
    // A mask that cannot be decoded fails the load.
    AddFile("broken.png", std::vector<uint8_t>(40, 7));
    EXPECT_FALSE(TTexture::GetMerged("img.png", "broken.png", 0));
}

TEST_F(Textures, UnlockMakesImagePixelsOpaqueWithoutAlpha)
{
    // A 10x10 texture locks with a pitch of 16 pixels.
    std::shared_ptr<TTexture> t = TTexture::Create(10, 10, false);
    TColor32* px = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(t->Lock(&px, &pitch));
    EXPECT_EQ(pitch, 16u);
    px[0] = TColor32(1, 2, 3, 0);
    // Unlock on a texture without alpha sets alpha 255 across the 10x10 image area only. Padding
    // such as (10,10) keeps its zero word.
    t->Unlock();
    EXPECT_EQ(Pixel(t, 0, 0).Word(), TColor32(1, 2, 3, 255).Word());
    EXPECT_EQ(Pixel(t, 9, 9).Alpha(), 255);
    EXPECT_EQ(Pixel(t, 10, 10).Alpha(), 0);  // padding stays
    // Lock refuses a null pixel pointer or a null pitch pointer.
    EXPECT_FALSE(t->Lock(nullptr, &pitch));
    EXPECT_FALSE(t->Lock(&px, nullptr));

    std::shared_ptr<TTexture> a = TTexture::Create(10, 10, true);
    ASSERT_TRUE(a->Lock(&px, &pitch));
    px[0] = TColor32(1, 2, 3, 4);
    a->Unlock();
    // With alpha, the written alpha of 4 survives Unlock.
    EXPECT_EQ(Pixel(a, 0, 0).Word(), TColor32(1, 2, 3, 4).Word());
}

TEST_F(Textures, ColourKeyTurnsExactMagentaTransparentOnce)
{
    // Only the exact colour 255,0,255 is keyed: it becomes the all-zero word, and the texture
    // gains alpha. The near-magenta pixel and the others are made opaque.
    std::shared_ptr<TTexture> t = TTexture::Create(4, 4, false);
    TColor32* px = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(t->Lock(&px, &pitch));
    px[0] = TColor32(255, 0, 255, 0);
    px[1] = TColor32(254, 0, 255, 0);
    px[2] = TColor32(10, 20, 30, 40);
    t->GetData()->ProcessColor();
    EXPECT_TRUE(t->HasAlpha());
    EXPECT_EQ(Pixel(t, 0, 0).Word(), 0u);
    EXPECT_EQ(Pixel(t, 1, 0).Word(), TColor32(254, 0, 255, 255).Word());
    EXPECT_EQ(Pixel(t, 2, 0).Word(), TColor32(10, 20, 30, 255).Word());
    // A second pass changes nothing.
    ASSERT_TRUE(t->Lock(&px, &pitch));
    px[0] = TColor32(255, 0, 255, 7);
    t->GetData()->ProcessColor();
    EXPECT_EQ(Pixel(t, 0, 0).Word(), TColor32(255, 0, 255, 7).Word());
}

TEST_F(Textures, CursorIsColourKeyedWhenSet)
{
    std::shared_ptr<TTexture> cursor = TTexture::Create(4, 4, false);
    TColor32* px = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(cursor->Lock(&px, &pitch));
    px[0] = TColor32(255, 0, 255, 255);
    // Setting a cursor applies the same colour key to it, so the magenta pixel at (0,0) becomes
    // zero. The hot spot reaches the handler unchanged.
    mHandler->SetCursor(cursor, TPoint(1, 1), false);
    EXPECT_EQ(Pixel(cursor, 0, 0).Word(), 0u);
    EXPECT_EQ(mHandler->cursorHotSpot, TPoint(1, 1));
}

TEST_F(Textures, CopyPixelsClampsAndDoesNothingInsideAFrame)
{
    std::shared_ptr<TTexture> src = TTexture::Create(8, 8, true);
    std::shared_ptr<TTexture> dst = TTexture::Create(8, 8, true);
    // Float channels map to 0..255, so TColor(1,0,0,1) reads back as TColor32(255,0,0,255).
    src->GetData()->FillRect(0, 0, 8, 8, TColor(1, 0, 0, 1), true);

    ASSERT_TRUE(mRenderer->BeginDraw(false));
    // A copy requested while a frame is open does nothing, so the target stays zero.
    src->CopyPixels(0, 0, nullptr, dst);
    EXPECT_EQ(Pixel(dst, 0, 0).Word(), 0u);
    mRenderer->EndDraw(false);

    // The source rectangle is clamped to the 8x8 source, giving 0..3 across. The copy lands at x 6
    // (column 5 stays zero), and columns 6..8 are cut to 6..7 by the target's 8-pixel width.
    const TRect source(-5, -5, 3, 100);
    src->CopyPixels(6, 6, &source, dst);
    EXPECT_EQ(Pixel(dst, 6, 6).Word(), TColor32(255, 0, 0, 255).Word());
    EXPECT_EQ(Pixel(dst, 7, 7).Word(), TColor32(255, 0, 0, 255).Word());
    EXPECT_EQ(Pixel(dst, 5, 6).Word(), 0u);
    EXPECT_EQ(Pixel(dst, 8, 6).Word(), 0u);  // the target's image edge clips

    // With no target, the copy goes to the screen. TRect holds edges, so the 8x8 copy at (3,4) is
    // the rectangle 3,4 to 11,12.
    src->CopyPixels(3, 4, nullptr, nullptr);
    ASSERT_FALSE(mHandler->calls.empty());
    EXPECT_EQ(mHandler->calls.back().kind, TDrawCall::kCopyToScreen);
    EXPECT_EQ(mHandler->calls.back().rect, TRect(3, 4, 11, 12));
}

TEST_F(Textures, DrawSpriteSubmitsOneFanOnlyIn2d)
{
    std::shared_ptr<TTexture> t = TTexture::Create(40, 20, true);
    // Outside a 2D section, DrawSprite submits nothing.
    t->DrawSprite(100, 50, 1.0f, 1.0f, 0.0f, 0);
    EXPECT_TRUE(mHandler->calls.empty());

    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    // The sprite is centred on (100,50) with alpha 0.5 and scale 2. The 40x20 texture therefore
    // spans x 60..140 and y 30..70, and the vertex alpha is 0.5*255 truncated to 127.
    t->DrawSprite(100, 50, 0.5f, 2.0f, 0.0f, 0);
    ASSERT_EQ(mHandler->calls.size(), 1u);
    const TDrawCall& c = mHandler->calls[0];
    EXPECT_EQ(c.drawType, TRenderer::kTriangleFan);
    EXPECT_EQ(c.format, TVertexSet::kTransformed);
    EXPECT_EQ(c.texture, t.get());
    ASSERT_EQ(c.verts.size(), 4u);
    EXPECT_FLOAT_EQ(c.verts[0].pos.x, 60.0f);
    EXPECT_FLOAT_EQ(c.verts[0].pos.y, 30.0f);
    EXPECT_FLOAT_EQ(c.verts[2].pos.x, 140.0f);
    EXPECT_FLOAT_EQ(c.verts[2].pos.y, 70.0f);
    EXPECT_EQ(c.verts[0].color.Alpha(), 127);
    // The right edge's u is the image width over its 64-pixel surface, 40/64.
    EXPECT_FLOAT_EQ(c.verts[2].u, 40.0f / 64.0f);

    TDrawSpec spec(TVec2(10, 10), 1.0f, 1.0f, 0);
    spec.blendMode = TRenderer::kBlendAdditive;
    t->DrawSprite(spec);
    ASSERT_EQ(mHandler->calls.size(), 2u);
    EXPECT_EQ(mHandler->calls[1].blendMode, TRenderer::kBlendAdditive);

    // Once flagged as simple, the texture is not drawn by DrawSprite.
    t->GetData()->mFlags |= TTextureData::kSimple;
    t->DrawSprite(spec);
    EXPECT_EQ(mHandler->calls.size(), 2u);
    mRenderer->End2d();
    mRenderer->EndDraw(false);
}

TEST_F(Textures, SoftwareCullingSkipsSpritesOutsideTheClip)
{
    std::shared_ptr<TTexture> t = TTexture::Create(20, 20, true);
    // The clip is the whole 640x480 display.
    mRenderer->PushClippingRectangle(TURect(0, 0, 640, 480));
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    struct
    {
        bool culling;
        float x;
        size_t draws;
    } cases[] = {
        {false, -100, 1},  // handed over when culling is off
        {true, -100, 0},   // wholly left of the clip
        {true, 650, 1},    // the box's left edge 640 equals the clip's right: touching is kept
        {true, 651, 0},   {true, 320, 1},
    };
    for (const auto& c : cases)
    {
        // The setting is read through the live config map on each draw.
        mConfig["softwaretextureculling"] = c.culling ? "1" : "0";
        mHandler->calls.clear();
        t->DrawSprite(c.x, 240, 1.0f, 1.0f, 0.0f, 0);
        EXPECT_EQ(mHandler->calls.size(), c.draws) << c.x;
    }
    mRenderer->End2d();
    mRenderer->EndDraw(false);
}

TEST_F(Textures, AssetIdentity)
{
    std::shared_ptr<TTexture> t = TTexture::Create(2, 2, false);
    EXPECT_TRUE(t->IsKindOf(TTexture::ClassId()));
    EXPECT_TRUE(t->IsKindOf(TAsset::ClassId()));
    // A texture is an asset but not a model.
    EXPECT_FALSE(t->IsKindOf(TModel::ClassId()));
    EXPECT_STREQ(t->GetTypeName(), "TTexture");
    // TAnimatedTexture counts as a TTexture as well as its own class.
    TAnimatedTexture animated;
    EXPECT_TRUE(animated.IsKindOf(TTexture::ClassId()));
    EXPECT_TRUE(animated.IsKindOf(TAnimatedTexture::ClassId()));
    TModel model;
    EXPECT_TRUE(model.IsKindOf(TAsset::ClassId()));
    EXPECT_FALSE(model.IsKindOf(TTexture::ClassId()));
}

}  // namespace
