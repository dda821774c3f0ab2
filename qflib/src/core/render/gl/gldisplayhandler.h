// The OpenGL display handler (compatibility profile). Frames are drawn into an offscreen scene
// framebuffer of the display size and shown by a copy into the window's back buffer and a
// buffer swap, every frame; render targets draw
// straight into their texture through a framebuffer object. Screen coordinates are pixels with
// y down; OpenGL rows run bottom-up on the screen and top-down (memory order) in textures.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/framerate.h"
#include "foundation/mat.h"
#include "render/displayhandler.h"
#include "render/gl/glframerecorder.h"
#include "render/vertexset.h"

class TGLTextureData;

// A material: diffuse, ambient, specular and emission colours and the shininess.
struct TMaterial
{
    TColor diffuse, ambient, specular, emission;
    float shininess = 0;
};

class TGLDisplayHandler : public TDisplayHandler
{
public:
    static std::unique_ptr<TDisplayHandler> CreateInstance();
    TGLDisplayHandler();
    ~TGLDisplayHandler() override;

    void SetDisplay(int width, int height, bool, bool, bool, bool) override;
    void GetDisplay(int* width, int* height, bool* fullscreen) override;
    void GetViewport(int* x, int* y, int* right, int* bottom) override;
    bool GetTextureSquareFlag() override { return mSquareOnly; }
    bool IsSquareOnly() const { return mSquareOnly; }
    bool RenderTargetIsScreen() override { return !mTarget; }
    TTextureData* NewTextureData() override;
    bool IsFullscreen();
    // The mouse in window coordinates; false when the platform says the cursor is not drawn.
    bool GetMouse(TPoint* where);

    void SetViewport(int left, int top, int right, int bottom) override;
    void PushViewport(int left, int top, int right, int bottom) override;
    void PopViewport() override;
    void SetClipRectangle(const TURect& rect) override;

    bool BeginDraw(bool keep) override;
    void EndDraw(bool show) override;
    void PostEndDraw(bool swap) override;
    bool Begin2d() override;
    void End2d() override;
    bool BeginRenderTarget(std::shared_ptr<TTexture> texture, int mode) override;
    void EndRenderTarget() override;
    void CaptureFrame(std::shared_ptr<TTexture> texture) override;

    void SetTexture(std::shared_ptr<TTexture> texture) override;
    void SetBlendMode(int mode) override { mBlendMode = mode; }
    int GetBlendMode() override { return mBlendMode; }
    void SetCullMode(int mode) override;
    void SetFilterMode(int mode) { mFilterMode = mode; }
    void SetWrapMode(int u, int v)
    {
        mWrapU = u;
        mWrapV = v;
    }

    void DrawVertices(int drawType, const TVertexSet& set) override;
    // While the frame repeats the last one call for call and the last frame's call in this
    // place had these kept vertices in the same state, counts it as drawn.
    bool DrawKeptAgain(int drawType, int format, unsigned count, unsigned long long kept) override;
    void FillRect(int left, int top, int right, int bottom, const TColor& color,
                  std::shared_ptr<TTexture> texture) override;
    void SetCursor(std::shared_ptr<TTexture> texture, const TPoint& hotSpot, bool) override;
    void DrawCursor();

    // 3-D mode, reached only by calling the handler directly.
    void Begin3d();
    void End3d();
    void SetMaterial(const TMaterial* material);
    void SetWorldMatrix(const TMat4& m);
    void SetViewMatrix(const TMat4& m);
    void SetProjectionMatrix(const TMat4& m);
    void SetPerspectiveProjection(float nearZ, float farZ, float fov, float aspect);

    // Frames on the screen are recorded as they are drawn and drawn when they end, only inside
    // the rectangle where they differ from the previous frame: the scene framebuffer keeps the
    // rest. On by default; off draws every call at once.
    void SetPartialRedraw(bool on);
    // Consecutive recorded calls of points, lines or triangles in the same state (texture,
    // blending, filtering, wrapping, culling, viewport, clip) are drawn as one call. On by default; off draws
    // each recorded call by itself. The picture is the same either way.
    void SetBatching(bool on);
    // Drawing calls made to OpenGL so far (vertex arrays and filled rectangles); for tests and
    // measurements.
    unsigned long long GetDrawCallCount() const { return mDrawCalls; }
    // Draws what the frame has recorded so far and draws the rest of the frame at once. Called
    // before anything reads the scene or changes a surface that recorded draws may sample.
    void FlushDeferred();
    // Called by a surface before its pixels change.
    void SurfaceChanging();
    // Screen pixels drawn by the last frame that ended, as a rectangle (empty when nothing was
    // drawn); for tests and measurements.
    TRect GetLastRedrawRect() const { return mLastRedraw; }

    // Reads a rectangle of the finished frame (screen pixels, y down) into out, row 0 = top;
    // false when there is no scene. For tests and screenshots.
    bool ReadScreenPixels(int x, int y, int width, int height, TColor32* out);

    // Helpers for the texture surfaces.
    // Whether the scene has its depth buffer (made by the first 3-D drawing); for tests.
    bool HasSceneDepth() const { return mSceneDepth != 0; }
    // Binds the framebuffer of the current target (scene or render target).
    void BindCurrentTarget();
    // Size of the current target: the display, or the render target's surface.
    void GetTargetSize(int* width, int* height);
    void ApplyClip();
    // Draws one textured quad, opaque, in target pixels, for surface copies.
    void DrawSurfaceQuad(TGLTextureData* surface, int x, int y, const TRect& source);

private:
    void EnsureScene();
    void DestroyScene();
    // Gives OpenGL a material (SetMaterial without the flush), and the default one where
    // SetDisplay left it pending.
    void ApplyMaterial(const TMaterial* material);
    void ApplyDefaultMaterialIfPending();
    void AttachSceneDepth();
    void ApplyViewport();
    // Whether any part of the viewport lies on the current target.
    bool ViewportOnTarget();
    void ApplyBlendMode();
    void ApplyFilteringMode(bool magnifyLinear, bool mipmapped);
    void ApplyTextureMapMode();
    void ApplyOrthogonalProjection();
    void LoadOrtho(float left, float right, float bottom, float top);
    int GLRowOf(int top, int height);
    void EnsureScratch(unsigned width, unsigned height);

    void DrawVerticesNow(int drawType, const TVertexSet& set);
    void FillRectNow(int left, int top, int right, int bottom, const TColor& color);
    // A call of vertices in the current state, as DrawVertices records it (without them).
    TRecordedDraw VertexCall(int drawType, int format, unsigned count, unsigned long long kept);
    // Gives a call the current state.
    void TakeState(TRecordedDraw& d) const;
    // Draws the recorded frame inside the box.
    void Replay(const TRect& box);
    // Draws the frame that ended where it differs from the previous one.
    void ResolveFrame();

    bool mPartialRedraw = true;
    bool mBatching = true;
    std::vector<TTransformedLitVert> mBatch;  // the triangles of the calls drawn together
    unsigned long long mDrawCalls = 0;
    bool mDeferring = false;  // recording the current screen frame
    bool mReplaying = false;  // drawing recorded calls; the scissor is cut to mReplayBox
    TRect mReplayBox;
    TGLFrameRecorder mRecorder;
    TRect mLastRedraw;
    std::vector<TRect> mRedrawBoxes;        // scene rectangles redrawn since the last frame shown
    bool mPresentWhole = true;              // the scene changed where no rectangle tells
    int mShownWidth = 0, mShownHeight = 0;  // the window's drawable size then
    std::vector<TRect> mBoxes;              // where the frame being resolved differs from the last

    std::vector<TGLViewport> mViewports;
    TGLViewport mViewport{0, 0, 320, 240};
    TGLViewport mDisplay{0, 0, 320, 240};
    TGLTextureData* mCurrent = nullptr;
    std::shared_ptr<TTexture> mCurrentTexture;
    std::shared_ptr<TTexture> mCursor;
    TPoint mCursorHotSpot;
    float mFar = -1, mNear = 1;
    const TMaterial* mMaterial = nullptr;
    bool mDefaultMaterialPending = false;  // SetDisplay's default material not given to OpenGL yet
    int mCullMode = 1;
    TMat4 mWorld, mView, mProjection, mWorldView;
    int mBlendMode = 0, mFilterMode = 1, mWrapU = 0, mWrapV = 0;
    bool mSquareOnly = true;
    TURect mClip;
    TRect mClipRect;  // mClip in signed pixels, each edge limited so arithmetic cannot overflow
    std::shared_ptr<TTexture> mTarget;
    int mTargetMode = 0;
    bool mProjectionDirty = true;
    bool mIn3d = false, mDepthWrite = false, mDepthTest = false;

    // The scene's colour is a texture, its depth buffer a renderbuffer.
    unsigned mSceneFramebuffer = 0, mSceneColor = 0, mSceneDepth = 0;
    int mSceneWidth = 0, mSceneHeight = 0;
    bool mSceneWantsDepth = false;  // 3-D has been drawn: the scene keeps a depth buffer
    // Mode-4 targets draw into this scratch surface; its blue bytes become the target's alpha.
    unsigned mScratchFramebuffer = 0, mScratchColor = 0, mScratchDepth = 0;
    unsigned mScratchWidth = 0, mScratchHeight = 0;

    // Frame-rate log.
    bool mFpsChecked = false, mFpsEnabled = false;
    TFrameRateRing mFpsStamps;
    unsigned mFpsLastLine = 0;
};
