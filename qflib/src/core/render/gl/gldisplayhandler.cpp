// TGLDisplayHandler: the renderer's OpenGL drawing.
#include "render/gl/gldisplayhandler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "foundation/debug.h"
#include "render/gl/glheaders.h"
#include "render/gl/glstate.h"
#include "render/gl/gltexturedata.h"
#include "render/renderer.h"
#include "render/renderhost.h"
#include "render/texture.h"
#include "render/vertexset.h"

// Returns the handler as the base type, so callers reach it only through the TDisplayHandler
// interface.
std::unique_ptr<TDisplayHandler> TGLDisplayHandler::CreateInstance()
{
    return std::unique_ptr<TDisplayHandler>(new TGLDisplayHandler());
}

// Both box lists get room for 16 rectangles up front, so the first frames of partial redraw add
// their redrawn rectangles without growing the vectors.
TGLDisplayHandler::TGLDisplayHandler()
{
    mBoxes.reserve(16);
    mRedrawBoxes.reserve(16);
}

// Teardown order: queued GL work finishes, then the cursor, target and current-texture references
// are dropped, then the scene and scratch framebuffers are deleted.
TGLDisplayHandler::~TGLDisplayHandler()
{
    // Let queued drawing finish before its objects go away.
    glFinish();
    mCursor.reset();
    mTarget.reset();
    mCurrentTexture.reset();
    DestroyScene();
    // EnsureScratch makes the scratch colour texture, depth renderbuffer and framebuffer together,
    // so this one test covers all three deletions.
    if (mScratchFramebuffer)
    {
        glDeleteFramebuffers(1, &mScratchFramebuffer);
        glDeleteTextures(1, &mScratchColor);
        glDeleteRenderbuffers(1, &mScratchDepth);
    }
}

// Each new surface is handed this handler; per the interface, the texture that asks for it owns
// the returned object.
TTextureData* TGLDisplayHandler::NewTextureData()
{
    return new TGLTextureData(this);
}

bool TGLDisplayHandler::IsFullscreen()
{
    return GetRenderHost().IsFullscreen();
}

bool TGLDisplayHandler::GetMouse(TPoint* where)
{
    // A null out-pointer gives false without asking the host; otherwise the host's answer is
    // returned.
    return where && GetRenderHost().GetCursorPosition(where);
}

// ---------------------------------------------------------------------------------------------
// Display and scene

void TGLDisplayHandler::DestroyScene()
{
    // The depth renderbuffer exists only after AttachSceneDepth, hence its own test. Zeroing every
    // name and the size makes EnsureScene's cache test fail, so the next call rebuilds the scene.
    // mSceneWantsDepth is left as it is, so a rebuilt scene gets its depth buffer back.
    if (mSceneFramebuffer)
    {
        glDeleteFramebuffers(1, &mSceneFramebuffer);
        glDeleteTextures(1, &mSceneColor);
        if (mSceneDepth)
            glDeleteRenderbuffers(1, &mSceneDepth);
    }
    mSceneFramebuffer = mSceneColor = mSceneDepth = 0;
    mSceneWidth = mSceneHeight = 0;
}

void TGLDisplayHandler::EnsureScene()
{
    // The scene is reused only while it matches the display size. Any size change destroys it and
    // builds a new one, and the old contents are lost. For example, a switch from 640x480 to
    // 800x600 rebuilds the scene.
    if (mSceneFramebuffer && mSceneWidth == mDisplay.width && mSceneHeight == mDisplay.height)
        return;
    DestroyScene();
    // With a zero or negative display size no scene exists. mSceneFramebuffer stays 0, so
    // BindCurrentTarget binds framebuffer 0 (the window), and PostEndDraw swaps without a blit.
    if (mDisplay.width <= 0 || mDisplay.height <= 0)
        return;
    glGenFramebuffers(1, &mSceneFramebuffer);
    glGenTextures(1, &mSceneColor);
    // The texture bound before is saved and bound again afterwards, so creating the scene texture
    // leaves other code's 2-D texture binding as it was.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, mSceneColor);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Blue, green, red, alpha in memory, as a window's pixels are: a software driver then shows
    // the frame by copying the scene's rows as they are instead of drawing it into the window.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mDisplay.width, mDisplay.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    // This leaves the scene framebuffer bound. Callers such as SetDisplay and BeginDraw rebind the
    // current target afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, mSceneFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mSceneColor, 0);
    // An incomplete framebuffer is dropped and the window's framebuffer is bound, so drawing falls
    // back to the window directly.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DestroyScene();
        return;
    }
    mSceneWidth = mDisplay.width;
    mSceneHeight = mDisplay.height;
    // A fresh scene has never been shown, so the next present must copy it whole. It starts as
    // opaque black.
    mPresentWhole = true;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // If 3-D drawing was asked for before, a rebuilt scene (for example after a resize) gets its
    // depth buffer again at once.
    if (mSceneWantsDepth)
        AttachSceneDepth();
}

// 2-D drawing never tests or writes depth, so the scene gets its depth buffer (a display-sized
// block of memory) only once 3-D drawing is first asked for, and keeps it from then on.
void TGLDisplayHandler::AttachSceneDepth()
{
    // The wish is recorded even when there is no scene yet, so EnsureScene attaches depth when it
    // later builds one. Nothing else happens without a scene or when depth is already attached.
    mSceneWantsDepth = true;
    if (!mSceneFramebuffer || mSceneDepth)
        return;
    glGenRenderbuffers(1, &mSceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mSceneDepth);
    // Depth storage uses the scene's own size, so it matches the colour attachment.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, mSceneWidth, mSceneHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, mSceneFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mSceneDepth);
    // Cleared whole, whatever clipping is set: a frame may already be under way.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Depth writing returns to the handler's tracked state after the forced clear.
    glDepthMask(mDepthWrite ? GL_TRUE : GL_FALSE);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    // The scene framebuffer was bound only to attach depth. Binding the current target again keeps
    // an active texture target as the draw destination.
    BindCurrentTarget();
}

void TGLDisplayHandler::SetDisplay(int width, int height, bool, bool, bool, bool)
{
    // Calls recorded at the old size are drawn before the size changes. Invalidating the recorder
    // makes the next frame draw whole rather than compare against a frame of another size.
    FlushDeferred();
    mRecorder.Invalidate();
    mPresentWhole = true;
    // LoadOrtho passes these two values to glOrtho as its near and far planes.
    mFar = -1;
    mNear = 1;
    mDisplay = TGLViewport{0, 0, width, height};
    EnsureScene();
    BindCurrentTarget();
    // Pushes a display-sized viewport entry, which also sets and applies it through SetViewport.
    PushViewport(0, 0, width, height);
    mWorld = TMat4();
    mView = TMat4();
    // Default perspective: near 0.1, far 1000, a field of view of π/4 radians (45°), and aspect 0,
    // which means the aspect is taken from the visible part of the viewport.
    SetPerspectiveProjection(0.1f, 1000.0f, 0.7853982f, 0.0f);

    const GLfloat ambient[4] = {1, 1, 1, 1};
    // Full-white global ambient light. With lights 0 to 3 disabled in DrawVerticesNow, lit
    // vertices get their colour from this ambient times the material's ambient, plus its emission.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    // The default material is given to OpenGL when lit drawing first needs it: the first
    // material call makes the driver set up its immediate-mode vertex store (half a megabyte),
    // which 2-D drawing never uses.
    mDefaultMaterialPending = true;
    mMaterial = nullptr;
    glPolygonMode(GL_FRONT, GL_FILL);
    // The scissor test stays on as the normal state. Only the blits and target clears turn it off
    // briefly.
    glEnable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LEQUAL);
    // Rows of uploaded and read pixels are aligned to 4 bytes. 32-bit pixels always satisfy this.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void TGLDisplayHandler::GetDisplay(int* width, int* height, bool* fullscreen)
{
    // Each out-pointer is optional; a null one is skipped.
    if (width)
        *width = mDisplay.width;
    if (height)
        *height = mDisplay.height;
    if (fullscreen)
        *fullscreen = GetRenderHost().IsFullscreen();
}

// Unlike GetDisplay, none of the four pointers may be null. right and bottom are derived from the
// stored width and height.
void TGLDisplayHandler::GetViewport(int* x, int* y, int* right, int* bottom)
{
    *x = mViewport.x;
    *y = mViewport.y;
    *right = mViewport.x + mViewport.width;
    *bottom = mViewport.y + mViewport.height;
}

void TGLDisplayHandler::GetTargetSize(int* width, int* height)
{
    // A target reports its surface size (mSurfaceWidth/mSurfaceHeight) rather than the texture's
    // own size. Without a target, or with a target that has no data, the display size is used.
    if (mTarget && mTarget->GetData())
    {
        *width = static_cast<int>(mTarget->GetData()->mSurfaceWidth);
        *height = static_cast<int>(mTarget->GetData()->mSurfaceHeight);
    }
    else
    {
        *width = mDisplay.width;
        *height = mDisplay.height;
    }
}

void TGLDisplayHandler::BindCurrentTarget()
{
    // Default destination: the scene framebuffer, which is 0 (the window) when there is no scene.
    // A mode-4 target draws into the scratch framebuffer, and any other target into its own
    // framebuffer. A target without data leaves the scene bound.
    unsigned fb = mSceneFramebuffer;
    if (mTarget)
    {
        if (mTargetMode == 4 && mScratchFramebuffer)
            fb = mScratchFramebuffer;
        else if (TGLTextureData* data = static_cast<TGLTextureData*>(mTarget->GetData()))
            fb = data->GetFramebuffer();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
}

// The OpenGL row of a rectangle's lowest row: rows run bottom-up on the screen, top-down in a
// texture target.
int TGLDisplayHandler::GLRowOf(int top, int height)
{
    // Example: on a 480-row display, a rectangle with top 10 and height 20 starts at OpenGL row
    // 480 − 10 − 20 = 450. In a texture target the rows already match, so top is returned.
    if (mTarget)
        return top;
    return mDisplay.height - top - height;
}

// ---------------------------------------------------------------------------------------------
// Viewports and clipping

void TGLDisplayHandler::ApplyViewport()
{
    // The viewport is cut to the target before glViewport. For example, x −50 and width 200 on a
    // 640-wide target gives left 0 and width 150. A viewport wholly off the target changes
    // nothing, so OpenGL keeps the old one; DrawVerticesNow checks for that case with
    // ViewportOnTarget.
    int tw = 0, th = 0;
    GetTargetSize(&tw, &th);
    const int left = std::max(mViewport.x, 0);
    const int top = std::max(mViewport.y, 0);
    const int right = std::min(mViewport.x + mViewport.width, tw);
    const int bottom = std::min(mViewport.y + mViewport.height, th);
    if (right <= left || bottom <= top)
        return;
    glViewport(left, GLRowOf(top, bottom - top), right - left, bottom - top);
}

// This is the same cut as ApplyViewport, but done in 64 bits so that x + width cannot overflow. It
// returns false exactly when ApplyViewport would leave glViewport unchanged.
bool TGLDisplayHandler::ViewportOnTarget()
{
    int tw = 0, th = 0;
    GetTargetSize(&tw, &th);
    const int64_t left = std::max<int64_t>(mViewport.x, 0);
    const int64_t top = std::max<int64_t>(mViewport.y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(mViewport.x) + mViewport.width, tw);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(mViewport.y) + mViewport.height, th);
    return right > left && bottom > top;
}

namespace
{

// right - left without overflow; an inverted extent counts as empty.
int Extent(int from, int to)
{
    // Example: Extent(−100, 50) = 150, and Extent(10, 5) = 0. The result is capped at INT32_MAX /
    // 2.
    const int64_t d = static_cast<int64_t>(to) - from;
    return static_cast<int>(std::min<int64_t>(std::max<int64_t>(d, 0), INT32_MAX / 2));
}

}  // namespace

void TGLDisplayHandler::SetViewport(int left, int top, int right, int bottom)
{
    mProjectionDirty = true;
    // The corner is held within ±INT32_MAX/4 and Extent caps the size at INT32_MAX/2. So x + width
    // stays within three quarters of INT32_MAX wherever the two are added, as in GetViewport and
    // ApplyViewport.
    left = std::min(std::max(left, INT32_MIN / 4), INT32_MAX / 4);
    top = std::min(std::max(top, INT32_MIN / 4), INT32_MAX / 4);
    mViewport = TGLViewport{left, top, Extent(left, right), Extent(top, bottom)};
    // The top stack entry always mirrors the current viewport. After Push, Set and Pop, the
    // viewport returns to the entry below the pushed one.
    if (!mViewports.empty())
        mViewports.back() = mViewport;
    ApplyViewport();
}

void TGLDisplayHandler::PushViewport(int left, int top, int right, int bottom)
{
    // The unclamped corner stored here is overwritten at once by SetViewport with the clamped
    // values.
    mViewports.push_back(TGLViewport{left, top, Extent(left, right), Extent(top, bottom)});
    SetViewport(left, top, right, bottom);
}

void TGLDisplayHandler::PopViewport()
{
    // The bottom entry is never popped, so an extra Pop keeps the base viewport instead of
    // emptying the stack.
    if (mViewports.size() < 2)
        return;
    mViewports.pop_back();
    const TGLViewport v = mViewports.back();
    SetViewport(v.x, v.y, v.x + v.width, v.y + v.height);
}

void TGLDisplayHandler::ApplyClip()
{
    // During Replay the scissor is also cut to the box being redrawn, so each replayed call
    // changes pixels only inside it.
    const TRect clip = mReplaying ? TRect::Intersect(mClipRect, mReplayBox) : mClipRect;
    const int left = clip.left;
    const int top = clip.top;
    const int width = std::max(clip.right - left, 0);
    const int height = std::max(clip.bottom - top, 0);
    // An inverted clip gives a zero width or height, which makes an empty scissor, so nothing is
    // drawn.
    glScissor(left, GLRowOf(top, height), width, height);
}

void TGLDisplayHandler::SetClipRectangle(const TURect& rect)
{
    // The 2-D projection is built from the clip (GLOrthoFor gets &mClipRect), so a new clip makes
    // the projection stale.
    mProjectionDirty = true;
    mClip = rect;
    // The raw rectangle is kept in mClip. Every coordinate is capped at 2^24 before conversion to
    // signed, so a huge unsigned value cannot become negative in mClipRect, which all the other
    // code here uses.
    const uint32_t kLimit = 1u << 24;
    mClipRect = TRect(
        static_cast<int32_t>(std::min(rect.x1, kLimit)), static_cast<int32_t>(std::min(rect.y1, kLimit)),
        static_cast<int32_t>(std::min(rect.x2, kLimit)), static_cast<int32_t>(std::min(rect.y2, kLimit)));
    ApplyClip();
}

// ---------------------------------------------------------------------------------------------
// Modes

bool TGLDisplayHandler::Begin2d()
{
    // Resets to plain 2-D state: no depth, lighting or culling; blend mode 0; filter mode 1
    // (linear in ApplyFilteringMode); clamped wrapping; identity world and view matrices. It
    // always reports success.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    mDepthTest = mDepthWrite = false;
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    mBlendMode = 0;
    mFilterMode = 1;
    mWrapU = mWrapV = 0;
    mIn3d = false;
    mWorld = TMat4();
    mView = TMat4();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    mProjectionDirty = true;
    return true;
}

void TGLDisplayHandler::End2d()
{
    // Leaves GL state as it is. Only the 3-D flag and the world matrix are reset.
    mIn3d = false;
    mWorld = TMat4();
}

void TGLDisplayHandler::Begin3d()
{
    // Calls recorded so far are drawn first. While mIn3d is set, DrawVertices draws at once, so
    // this keeps calls in order.
    FlushDeferred();
    // The scene's depth buffer is created on the first 3-D use.
    AttachSceneDepth();
    ApplyDefaultMaterialIfPending();
    mIn3d = true;
    mBlendMode = 0;
    mFilterMode = 1;
    mWrapU = mWrapV = 1;
    // The enable flags are saved here and restored by End3d, so each Begin3d needs exactly one
    // End3d after it.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    mDepthTest = mDepthWrite = true;
    // Mode 3 turns on back-face culling with clockwise front faces on the screen.
    SetCullMode(3);
    // Both matrices are loaded again. With mIn3d now set, SetWorldMatrix applies the
    // left-handed-to-right-handed conversion.
    SetProjectionMatrix(mProjection);
    SetWorldMatrix(mWorld);
}

void TGLDisplayHandler::End3d()
{
    // Restores the enable flags Begin3d pushed: depth test, lighting, cull face and texturing.
    glPopAttrib();
    mIn3d = false;
}

void TGLDisplayHandler::SetCullMode(int mode)
{
    // Modes 0 and 1 turn culling off. Mode 2 uses counter-clockwise front faces on the screen, and
    // any higher mode uses clockwise. In a texture target each choice is swapped; for example,
    // mode 2 there gives GL_CW.
    mCullMode = mode;
    if (mode <= 1)
    {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Texture targets are drawn upside down relative to the screen, so the windings swap.
    const bool screen = !mTarget;
    if (mode == 2)
        glFrontFace(screen ? GL_CCW : GL_CW);
    else
        glFrontFace(screen ? GL_CW : GL_CCW);
}

void TGLDisplayHandler::SetTexture(std::shared_ptr<TTexture> texture)
{
    // The shared pointer keeps the texture alive, and its surface is cached in mCurrent. Only draw
    // types 4 to 6 actually texture with it.
    mCurrentTexture = texture;
    mCurrent = texture ? static_cast<TGLTextureData*>(texture->GetData()) : nullptr;
}

void TGLDisplayHandler::SetMaterial(const TMaterial* material)
{
    // Recorded calls are drawn before the material changes.
    FlushDeferred();
    ApplyMaterial(material);
}

void TGLDisplayHandler::ApplyDefaultMaterialIfPending()
{
    if (!mDefaultMaterialPending)
        return;
    // A single shared default material, built on first use.
    static const TMaterial kDefault = {TColor(1, 1, 1, 1), TColor(0.5f, 0.5f, 0.5f, 1), TColor(1, 1, 1, 1),
                                       TColor(0, 0, 0, 1), 1.0f};
    ApplyMaterial(&kDefault);
    // The default is not reported as the set material: mMaterial goes back to null after
    // ApplyMaterial stored it.
    mMaterial = nullptr;
}

void TGLDisplayHandler::ApplyMaterial(const TMaterial* material)
{
    // Any explicit material clears the pending flag, so the default is never applied over it
    // later. A null material sets all four colours to opaque black and shininess to 0.
    mDefaultMaterialPending = false;
    mMaterial = material;
    const TColor black(0, 0, 0, 1);
    const TColor& d = material ? material->diffuse : black;
    const TColor& a = material ? material->ambient : black;
    const TColor& s = material ? material->specular : black;
    const TColor& e = material ? material->emission : black;
    const GLfloat dv[4] = {d.r, d.g, d.b, d.a}, av[4] = {a.r, a.g, a.b, a.a};
    const GLfloat sv[4] = {s.r, s.g, s.b, s.a}, ev[4] = {e.r, e.g, e.b, e.a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, dv);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, av);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, sv);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, ev);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material ? material->shininess : 0.0f);
}

namespace
{

void LoadMatrix(const TMat4& m)
{
    // Row-vector matrices are OpenGL's column-major layout read row by row.
    GLfloat f[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            f[r * 4 + c] = m[r][c];
    glLoadMatrixf(f);
}

}  // namespace

void TGLDisplayHandler::SetWorldMatrix(const TMat4& m)
{
    // Calls recorded so far are drawn before the matrix changes.
    FlushDeferred();
    mWorld = m;
    // With row vectors the world matrix applies first, then the view.
    mWorldView = mWorld * mView;
    TMat4 mv = mWorldView;
    if (mIn3d)
    {
        // Left-handed world to OpenGL's right-handed eye space: turn about y, mirror z.
        mv.RotateY(3.14159265f);
        mv.Scale(1, 1, -1);
    }
    glMatrixMode(GL_MODELVIEW);
    LoadMatrix(mv);
}

void TGLDisplayHandler::SetViewMatrix(const TMat4& m)
{
    mView = m;
    // Setting the view recomputes the combined matrix through SetWorldMatrix with the current
    // world.
    SetWorldMatrix(mWorld);
}

void TGLDisplayHandler::SetProjectionMatrix(const TMat4& m)
{
    FlushDeferred();
    // Kept so that Begin3d can load it again. The modelview matrix is left current afterwards,
    // which other code here relies on.
    mProjection = m;
    glMatrixMode(GL_PROJECTION);
    LoadMatrix(m);
    glMatrixMode(GL_MODELVIEW);
}

void TGLDisplayHandler::SetPerspectiveProjection(float nearZ, float farZ, float fov, float aspect)
{
    // The visible part of the viewport is found by cutting it to the target and the clip. The
    // clip's left and top always apply; its right and bottom apply only when that axis is not
    // empty.
    int tw = 0, th = 0;
    GetTargetSize(&tw, &th);
    const int vl = mViewport.x, vt = mViewport.y;
    const int vr = mViewport.x + mViewport.width, vb = mViewport.y + mViewport.height;
    int l = std::max(std::max(vl, 0), mClipRect.left);
    int t = std::max(std::max(vt, 0), mClipRect.top);
    int r = std::min(vr, tw);
    int b = std::min(vb, th);
    if (mClipRect.right > mClipRect.left)
        r = std::min(r, mClipRect.right);
    if (mClipRect.bottom > mClipRect.top)
        b = std::min(b, mClipRect.bottom);
    const float visibleW = static_cast<float>(std::max(r - l, 1));
    const float visibleH = static_cast<float>(std::max(b - t, 1));
    // A nonzero aspect is used as 1/aspect. Aspect 0 takes the visible width over height; for
    // example, 640x240 visible gives about 2.667.
    const float a = aspect != 0.0f ? 1.0f / aspect : visibleW / visibleH;
    // When only part of the viewport height is visible, the field of view shrinks by the visible
    // share. For example, 240 of 480 rows with fov π/4 gives 2·atan(0.5·tan(π/8)) ≈ 0.4085 rad.
    if (mViewport.height > 0 && visibleH != static_cast<float>(mViewport.height))
    {
        const float ratio = visibleH / static_cast<float>(mViewport.height);
        fov = 2.0f * std::atan(ratio * std::tan(fov / 2.0f));
    }
    TVec2 offset;
    // Offset moves the projection centre toward the visible part. With that same cut, offset.y =
    // ((240 − 480) + 0) / 480 = −0.5.
    if (mViewport.width > 0 && mViewport.height > 0)
    {
        offset.x = static_cast<float>((l - vl) - (vr - r)) / static_cast<float>(mViewport.width);
        offset.y = static_cast<float>((b - vb) + (t - vt)) / static_cast<float>(mViewport.height);
    }
    TMat4 p;
    p.OffsetPerspective(nearZ, farZ, fov, a, offset);
    SetProjectionMatrix(p);
}

// ---------------------------------------------------------------------------------------------
// Drawing state

void TGLDisplayHandler::ApplyBlendMode()
{
    // The blend depends on the mode and on whether the target is alpha-only (mode 4); a disabled
    // result turns blending off.
    const TGLBlend blend = GLBlendFor(mBlendMode, mTarget && mTargetMode == 4);
    if (!blend.enabled)
    {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(blend.source, blend.destination);
}

void TGLDisplayHandler::ApplyFilteringMode(bool magnifyLinear, bool mipmapped)
{
    // Acts on the texture currently bound. Mode 0 is nearest; any other mode is linear, with
    // mipmapped minification when the surface has mipmaps. With magnifyLinear false, magnification
    // stays nearest.
    if (mFilterMode == 0)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    else
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnifyLinear ? GL_LINEAR : GL_NEAREST);
    }
}

void TGLDisplayHandler::ApplyTextureMapMode()
{
    // Wrap values are clamped to 0..2: 0 is clamp, 1 is repeat, 2 is mirrored. For example, 5
    // becomes mirrored.
    static const GLint kWrap[3] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kWrap[std::min(std::max(mWrapU, 0), 2)]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kWrap[std::min(std::max(mWrapV, 0), 2)]);
}

void TGLDisplayHandler::LoadOrtho(float left, float right, float bottom, float top)
{
    // Replaces the projection matrix, using mNear and mFar as the depth range, and leaves the
    // modelview matrix current.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, mNear, mFar);
    glMatrixMode(GL_MODELVIEW);
}

void TGLDisplayHandler::ApplyOrthogonalProjection()
{
    int tw = 0, th = 0;
    GetTargetSize(&tw, &th);
    TGLOrtho ortho;
    // When GLOrthoFor declines, the projection is left unchanged and stays marked stale, so the
    // next draw tries again.
    if (!GLOrthoFor(mViewport.x, mViewport.y, mViewport.width, mViewport.height, tw, th, &mClipRect,
                    mTarget != nullptr, &ortho))
        return;
    LoadOrtho(ortho.left, ortho.right, ortho.bottom, ortho.top);
    mProjectionDirty = false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TGLDisplayHandler::DrawVertices(int drawType, const TVertexSet& set)
{
    // Recording covers only 2-D drawing to the screen. A 3-D or target call first draws everything
    // recorded, so all calls keep their order.
    if (mDeferring && (mIn3d || mTarget))
        FlushDeferred();
    if (!mDeferring)
    {
        DrawVerticesNow(drawType, set);
        return;
    }
    // Empty sets are not recorded. Replay later reads recorded vertices from the recorder's own
    // store (FrameVerts).
    if (!set.GetVerts() || set.GetCount() == 0)
        return;
    TRecordedDraw d = VertexCall(drawType, set.GetFormat(), set.GetCount(), set.GetKeptId());
    TakeState(d);
    mRecorder.Record(d, set.GetVerts());
}

TRecordedDraw TGLDisplayHandler::VertexCall(int drawType, int format, unsigned count, unsigned long long kept)
{
    // The texture is kept only for triangle types 4 to 6 with a live texture object, matching
    // DrawVerticesNow. The shared pointer keeps it alive until the frame is replayed.
    TRecordedDraw d;
    d.drawType = drawType;
    d.format = format;
    d.vertCount = count;
    d.kept = kept;
    if (drawType >= 4 && drawType <= 6 && mCurrent && mCurrent->GetTextureObject())
    {
        d.texture = mCurrentTexture;
        d.surface = mCurrent;
        d.textureObject = mCurrent->GetTextureObject();
        d.stamp = mCurrent->GetStamp();
    }
    return d;
}

bool TGLDisplayHandler::DrawKeptAgain(int drawType, int format, unsigned count, unsigned long long kept)
{
    // This works only while recording a 2-D screen frame, and only when the recorder knows the
    // kept id from the previous frame. A zero id or count means nothing was kept. Otherwise the
    // recorder's answer decides whether the caller must still send the vertices.
    if (kept == 0 || count == 0 || !mDeferring || mIn3d || mTarget || !mRecorder.PreviousKept(kept))
        return false;
    TRecordedDraw d = VertexCall(drawType, format, count, kept);
    TakeState(d);
    return mRecorder.KeptAgain(d);
}

void TGLDisplayHandler::DrawVerticesNow(int drawType, const TVertexSet& set)
{
    // Draw types 0 and 1 both draw points. Any type outside 0 to 6 also draws points.
    static const GLenum kPrimitive[7] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                         GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    const GLenum primitive = (drawType >= 0 && drawType <= 6) ? kPrimitive[drawType] : GL_POINTS;
    const unsigned count = set.GetCount();
    // Vertices are 32 bytes each: position at byte 0, and texture coordinates at byte 24. The lit
    // format 0 reads a normal from bytes 12 to 24, where the other formats keep a BGRA colour at
    // byte 16.
    const unsigned char* base = reinterpret_cast<const unsigned char*>(set.GetVerts());
    if (!base || count == 0)
        return;
    // A viewport wholly off the target (a window moved off the screen) shows nothing. OpenGL
    // still holds the previous viewport then, so drawing would land in the wrong place.
    if (set.GetFormat() != 3 && !ViewportOnTarget())
        return;

    // The target and blend are set again on every draw, because replay and render targets change
    // them between calls.
    BindCurrentTarget();
    ApplyBlendMode();
    const bool alphaTarget = mTarget && mTargetMode == 4;
    // Texturing requires a triangle type and a surface with a texture object. Filtering and
    // wrapping are then set on that texture for this draw.
    if (drawType >= 4 && drawType <= 6 && mCurrent && mCurrent->GetTextureObject())
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, mCurrent->GetTextureObject());
        ApplyFilteringMode(true, (mCurrent->mFlags & TTextureData::kMipmap) != 0);
        ApplyTextureMapMode();
    }
    else if (alphaTarget)
    {
        // Untextured geometry in an alpha-only target: the combiner passes the vertex alpha
        // through as grey instead of multiplying it by a texture's.
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    }
    else
    {
        glDisable(GL_TEXTURE_2D);
    }

    // The texture coordinate array is enabled even for untextured draws; with texturing off it has
    // no effect.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 32, base);
    glTexCoordPointer(2, GL_FLOAT, 32, base + 24);

    // Format 3 builds its own projection below. The other formats take the orthographic one from
    // the viewport and clip, and only when it is stale and 2-D drawing is under way.
    const int format = set.GetFormat();
    // Recorded calls are drawn after the frame's 2-D mode ended; they were all made inside it.
    if (mProjectionDirty && format != 3 && (mReplaying || TRenderer::GetInstance()->In2d()))
        ApplyOrthogonalProjection();

    bool restoreProjection = false;
    bool restoreViewport = false;
    // Format 0 is lit with no lights enabled, so only the global ambient and the material's
    // emission colour it.
    if (format == 0)
    {
        ApplyDefaultMaterialIfPending();
        glEnable(GL_LIGHTING);
        for (int i = 0; i < 4; ++i)
            glDisable(GL_LIGHT0 + i);  // the four light slots stay empty
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 32, base + 12);
    }
    else
    {
        glDisable(GL_LIGHTING);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 32, base + 16);
        // Format 2 uses a projection from the viewport alone. The nullptr means the clip plays no
        // part, unlike the shared 2-D projection.
        if (format == 2)
        {
            // Pixels relative to the viewport's corner, over the viewport cut to the target.
            int tw = 0, th = 0;
            GetTargetSize(&tw, &th);
            TGLOrtho ortho;
            if (GLOrthoFor(mViewport.x, mViewport.y, mViewport.width, mViewport.height, tw, th, nullptr,
                           mTarget != nullptr, &ortho))
            {
                glMatrixMode(GL_PROJECTION);
                glPushMatrix();
                restoreProjection = true;
                LoadOrtho(ortho.left, ortho.right, ortho.bottom, ortho.top);
            }
        }
        else if (format == 3)
        {
            // Format 3 sets the scissor to viewport ∩ clip (∩ the replay box), then draws through
            // a whole-target viewport in target pixels. The screen's projection puts y = 0 at the
            // top. A texture target puts y = 0 at OpenGL row 0, which is already its top row.
            int tw = 0, th = 0;
            GetTargetSize(&tw, &th);
            const int l = std::max(mViewport.x, mClipRect.left);
            const int t = std::max(mViewport.y, mClipRect.top);
            const int r = std::min(mViewport.x + mViewport.width, mClipRect.right);
            const int b = std::min(mViewport.y + mViewport.height, mClipRect.bottom);
            TRect cut(l, t, r, b);
            if (mReplaying)
                cut = TRect::Intersect(cut, mReplayBox);
            glScissor(cut.left, GLRowOf(cut.top, std::max(cut.bottom - cut.top, 0)),
                      std::max(cut.right - cut.left, 0), std::max(cut.bottom - cut.top, 0));
            PushViewport(0, 0, tw, th);
            restoreViewport = true;
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            restoreProjection = true;
            if (mTarget)
                LoadOrtho(0, static_cast<float>(tw), 0, static_cast<float>(th));
            else
                LoadOrtho(0, static_cast<float>(tw), static_cast<float>(th), 0);
        }
    }

    glDrawArrays(primitive, 0, static_cast<GLsizei>(count));
    ++mDrawCalls;

    // All four client arrays are turned off, whichever were enabled, so no array stays active
    // after this call.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (restoreProjection)
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    // PopViewport brings back the viewport from before format 3. ApplyClip replaces the scissor
    // that format 3 overwrote.
    if (restoreViewport)
    {
        PopViewport();
        ApplyClip();
        if (format == 3)
            mProjectionDirty = true;
    }
    // Puts back the modulate combine that BeginRenderTarget set, which the untextured alpha-target
    // branch replaced.
    if (alphaTarget)
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
}

namespace
{

// Saves both matrices and makes them the identity, for a draw in pixels that sets its own
// projection; the projection matrix is left current.
void PushIdentityMatrices()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
}

// Restores what PushIdentityMatrices saved; the modelview matrix is left current.
void PopMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace

void TGLDisplayHandler::FillRect(int left, int top, int right, int bottom, const TColor& color,
                                 std::shared_ptr<TTexture> texture)
{
    // A texture fill goes straight to that surface and is never recorded or flushed.
    if (texture)
    {
        if (TTextureData* data = texture->GetData())
            data->FillRect(left, top, right, bottom, color, true);
        return;
    }
    if (mDeferring && (mIn3d || mTarget))
        FlushDeferred();
    if (!mDeferring)
    {
        FillRectNow(left, top, right, bottom, color);
        return;
    }
    // Only a screen fill during recording gets here. Its bounds, rectangle ∩ clip, are known at
    // once, since a fill gives the recorder no vertices to measure.
    TRecordedDraw d;
    d.fill = true;
    d.fillRect[0] = left;
    d.fillRect[1] = top;
    d.fillRect[2] = right;
    d.fillRect[3] = bottom;
    d.color[0] = color.r;
    d.color[1] = color.g;
    d.color[2] = color.b;
    d.color[3] = color.a;
    d.bounds = TRect::Intersect(TRect(left, top, right, bottom), mClipRect);
    d.boundsKnown = true;
    TakeState(d);
    mRecorder.Record(d, nullptr);
}

void TGLDisplayHandler::FillRectNow(int left, int top, int right, int bottom, const TColor& color)
{
    // Fills are unblended, except in an alpha-only target, where they add source-alpha-weighted
    // colour.
    BindCurrentTarget();
    const bool alphaTarget = mTarget && mTargetMode == 4;
    if (alphaTarget)
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    else
    {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
    glDisable(GL_LIGHTING);
    int tw = 0, th = 0;
    GetTargetSize(&tw, &th);
    PushIdentityMatrices();
    // Identity matrices with an orthographic projection of the whole target in OpenGL pixels; the
    // viewport is pushed to match.
    glOrtho(0, tw, 0, th, -1, 1);
    PushViewport(0, 0, tw, th);
    glColor4f(color.r, color.g, color.b, color.a);
    // Screen rows are flipped. On a 480-row target, top 10 and bottom 30 fill OpenGL rows 450 to
    // 470. Targets use the rows as given.
    if (mTarget)
        glRecti(left, top, right, bottom);
    else
        glRecti(left, th - bottom, right, th - top);
    ++mDrawCalls;
    // The current colour goes back to white. The projection is marked stale because the shared 2-D
    // one must be set again.
    glColor4f(1, 1, 1, 1);
    PopViewport();
    PopMatrices();
    mProjectionDirty = true;
}

// Copies the source rectangle of a surface 1:1 to (x, y), unblended and with nearest filtering.
// The surface's colour replaces the vertex colour.
void TGLDisplayHandler::DrawSurfaceQuad(TGLTextureData* surface, int x, int y, const TRect& source)
{
    FlushDeferred();
    if (!surface || !surface->GetTextureObject() || surface->mSurfaceWidth == 0 ||
        surface->mSurfaceHeight == 0)
        return;
    // A copy onto the screen outside a recorded frame lies where no redrawn rectangle tells.
    if (!mTarget)
        mPresentWhole = true;
    int tw = 0, th = 0;
    GetTargetSize(&tw, &th);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, surface->GetTextureObject());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    PushIdentityMatrices();
    if (mTarget)
        glOrtho(0, tw, 0, th, -1, 1);
    else
        glOrtho(0, tw, th, 0, -1, 1);
    PushViewport(0, 0, tw, th);
    const float sw = static_cast<float>(surface->mSurfaceWidth);
    const float sh = static_cast<float>(surface->mSurfaceHeight);
    // Texture coordinates are source pixels over the surface size. For example, source left 64 and
    // right 128 on a 256-wide surface gives u from 0.25 to 0.5, and a quad 64 pixels wide.
    const float u0 = source.left / sw, v0 = source.top / sh;
    const float u1 = source.right / sw, v1 = source.bottom / sh;
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = x0 + source.Width(), y1 = y0 + source.Height();
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2f(u0, v0);
    glVertex2f(x0, y0);
    glTexCoord2f(u1, v0);
    glVertex2f(x1, y0);
    glTexCoord2f(u1, v1);
    glVertex2f(x1, y1);
    glTexCoord2f(u0, v1);
    glVertex2f(x0, y1);
    glEnd();
    PopViewport();
    PopMatrices();
    // Restores modulate, the texture environment every other draw expects.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    mProjectionDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Frames

bool TGLDisplayHandler::BeginDraw(bool keep)
{
    (void)keep;  // the scene framebuffer keeps the previous frame's contents by itself
    // Flushes any calls still recorded, makes sure the scene exists at the display size, and
    // applies the target, viewport and clip before anything draws.
    FlushDeferred();
    EnsureScene();
    BindCurrentTarget();
    ApplyViewport();
    ApplyClip();
    // Recording starts only for screen frames with partial redraw on and a scene present. Such a
    // frame is drawn later, in ResolveFrame.
    if (mPartialRedraw && !mTarget && mSceneFramebuffer)
    {
        // The depth buffer is cleared where the recorded frame is drawn (ResolveFrame).
        mDeferring = true;
        mRecorder.Start(TRect(0, 0, mDisplay.width, mDisplay.height));
        return true;
    }
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(mDepthWrite ? GL_TRUE : GL_FALSE);
    // A frame drawn at once cannot be compared with the next one, so the recorder is invalidated
    // and the whole display counts as redrawn.
    mRecorder.Invalidate();
    mLastRedraw = TRect(0, 0, mDisplay.width, mDisplay.height);
    mPresentWhole = true;
    return true;
}

void TGLDisplayHandler::EndDraw(bool show)
{
    // The environment variable is read only once. Later frames use the cached result.
    if (!mFpsChecked)
    {
        mFpsChecked = true;
        mFpsEnabled = std::getenv("ZESTKIT_SHOWFPS") != nullptr;
    }
    if (mFpsEnabled)
    {
        const unsigned now = GetRenderHost().Timer();
        // A line is written only when the stamp buffer reports ready and more than a second has
        // passed since the last line. The rate is 15000 ms over the span; for example, a span of
        // 250 ms reports 60 fps.
        if (mFpsStamps.Add(now) && now - mFpsLastLine > 1000)
        {
            const unsigned interval = mFpsStamps.Span();
            // Fifteen frames within one millisecond give no measurable rate: no line.
            if (interval != 0)
            {
                WriteDbg("fps: %f", 15000.0 / static_cast<double>(interval));
                mFpsLastLine = now;
            }
        }
    }
    // A frame that is not shown is only flushed to the driver; no cursor is drawn.
    if (!show)
    {
        glFlush();
        return;
    }
    // The cursor is drawn last, inside the renderer's 2-D mode, so it sits on top of the frame.
    if (mCursor)
    {
        TRenderer* renderer = TRenderer::GetInstance();
        if (renderer->Begin2d())
        {
            DrawCursor();
            renderer->End2d();
        }
    }
}

void TGLDisplayHandler::PostEndDraw(bool swap)
{
    // The recorded frame is drawn first, only where it changed. RunCapture then sees the finished
    // scene.
    if (mDeferring)
        ResolveFrame();
    TRenderer::GetInstance()->RunCapture();
    if (!swap)
        return;
    TRenderHost& host = GetRenderHost();
    if (!mSceneFramebuffer)
    {
        // Without the scene the frame was drawn whole into the window's back buffer.
        host.SwapBuffers();
        return;
    }
    // Every frame is shown by a swap, changed or not: the swap is what paces the frames to the
    // display's refresh (swap interval 1), and a window whose picture was lost without a word
    // from the window system is painted again by the next frame. The scene goes to the window's
    // back buffer first, scaled to fit the window with its proportions, black bars around it.
    int dw = mDisplay.width, dh = mDisplay.height;
    host.GetDrawableSize(&dw, &dh);
    int w = dw, h = dh;
    // Letterboxing example: a 640x480 scene in a 1920x1080 drawable. 1920·480 > 1080·640, so w =
    // 1080·640/480 = 1440, h = 1080, x = 240 and y = 0.
    if (static_cast<long long>(dw) * mDisplay.height > static_cast<long long>(dh) * mDisplay.width)
        w = static_cast<int>(static_cast<long long>(dh) * mDisplay.width / std::max(mDisplay.height, 1));
    else
        h = static_cast<int>(static_cast<long long>(dw) * mDisplay.height / std::max(mDisplay.width, 1));
    const int x = (dw - w) / 2, y = (dh - h) / 2;
    const bool unscaled = w == mDisplay.width && h == mDisplay.height;
    // After a swap the back buffer's contents are undefined, so the whole scene goes into it;
    // only a window whose back buffer still holds the last frame shown (its driver says so, or
    // a check at start-up showed it) gets just the rectangles redrawn since. Copying into the
    // window is a drawing of its own for a software driver (the window's rows run the other
    // way), as costly per pixel as a frame's fill.
    const bool parts =
        unscaled && !mPresentWhole && dw == mShownWidth && dh == mShownHeight && host.KeepsBackBuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mSceneFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Only the redrawn rectangles are copied when all of these hold: the scene is unscaled,
    // nothing marked it whole, the drawable is the same size as last time, and the host keeps its
    // back buffer.
    if (parts)
    {
        for (const TRect& b : mRedrawBoxes)
        {
            // Each box is flipped into OpenGL rows. On a 480-row display, a box from top 10 to
            // bottom 30 copies rows 450 to 470, shifted by the centring offset.
            const int top = mDisplay.height - b.bottom, bottom = mDisplay.height - b.top;
            glBlitFramebuffer(b.left, top, b.right, bottom, x + b.left, y + top, x + b.right, y + bottom,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    else
    {
        // The back buffer is cleared to black only when bars surround the scene.
        if (w != dw || h != dh)
        {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBlitFramebuffer(0, 0, mDisplay.width, mDisplay.height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                          unscaled ? GL_NEAREST : GL_LINEAR);
    }
    // The scissor comes back on and the box list empties. The drawable size is stored for the next
    // frame's comparison.
    glEnable(GL_SCISSOR_TEST);
    mRedrawBoxes.clear();
    mPresentWhole = false;
    mShownWidth = dw;
    mShownHeight = dh;
    host.SwapBuffers();
    // The blit changed the read and draw bindings, so the current target is bound again.
    BindCurrentTarget();
}

void TGLDisplayHandler::CaptureFrame(std::shared_ptr<TTexture> texture)
{
    FlushDeferred();
    // Needs a scene and a texture whose surface lives on the GPU with a framebuffer; otherwise
    // nothing happens.
    if (!texture || !mSceneFramebuffer)
        return;
    TGLTextureData* data = static_cast<TGLTextureData*>(texture->GetData());
    if (!data || data->InSystemMemory())
        return;
    const unsigned fb = data->GetFramebuffer();
    if (!fb)
        return;
    // Only the overlap is copied. For example, a 256-row texture on a 480-row display takes OpenGL
    // rows 224 to 480, the top 256 screen rows, written with the destination flipped.
    const int w = std::min(static_cast<int>(texture->GetWidth()), mDisplay.width);
    const int h = std::min(static_cast<int>(texture->GetHeight()), mDisplay.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mSceneFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fb);
    glDisable(GL_SCISSOR_TEST);
    // The screen's top row becomes texture row 0.
    glBlitFramebuffer(0, mDisplay.height - h, w, mDisplay.height, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    BindCurrentTarget();
}

bool TGLDisplayHandler::ReadScreenPixels(int x, int y, int width, int height, TColor32* out)
{
    FlushDeferred();
    // Coordinates count from the top-left of the display. Bad arguments, or no scene, give false.
    if (!mSceneFramebuffer || !out || width <= 0 || height <= 0)
        return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mSceneFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With alignment 4 and row length 0, rows are packed at width·4 bytes, matching the out array.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Read in the scene's own byte order (blue, green, red, alpha: a TColor32 word), which the
    // driver copies as it is; any other order it converts through a drawing of its own, compiled
    // on first use. Only tests and benchmarks read the scene back; the game never does.
    static_assert(sizeof(TColor32) == 4, "a pixel is four bytes");
    // Top-left y becomes the OpenGL row display height − y − height.
    glReadPixels(x, mDisplay.height - y - height, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out);
    // OpenGL delivers the bottom row first.
    for (int r = 0; r < height / 2; ++r)
        std::swap_ranges(out + static_cast<size_t>(r) * width, out + static_cast<size_t>(r + 1) * width,
                         out + static_cast<size_t>(height - 1 - r) * width);
    BindCurrentTarget();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Render targets

void TGLDisplayHandler::EnsureScratch(unsigned width, unsigned height)
{
    // One scratch framebuffer serves every mode-4 target. It is rebuilt, losing its contents,
    // whenever the requested size differs.
    if (mScratchFramebuffer && mScratchWidth == width && mScratchHeight == height)
        return;
    if (mScratchFramebuffer)
    {
        glDeleteFramebuffers(1, &mScratchFramebuffer);
        glDeleteTextures(1, &mScratchColor);
        glDeleteRenderbuffers(1, &mScratchDepth);
        mScratchFramebuffer = mScratchColor = mScratchDepth = 0;
    }
    glGenTextures(1, &mScratchColor);
    glBindTexture(GL_TEXTURE_2D, mScratchColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &mScratchDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, mScratchDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &mScratchFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mScratchFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mScratchColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mScratchDepth);
    mScratchWidth = width;
    mScratchHeight = height;
}

bool TGLDisplayHandler::BeginRenderTarget(std::shared_ptr<TTexture> texture, int mode)
{
    FlushDeferred();
    // A null texture, a surface in system memory, or one without a framebuffer gives false and
    // leaves the current target as it was.
    TGLTextureData* data = texture ? static_cast<TGLTextureData*>(texture->GetData()) : nullptr;
    if (!data || data->InSystemMemory() || !data->GetFramebuffer())
        return false;
    data->Changing();
    mTarget = texture;
    mTargetMode = mode;
    if (mode == 4)
        EnsureScratch(data->mSurfaceWidth, data->mSurfaceHeight);
    BindCurrentTarget();
    // This viewport is the texture's own size. EndRenderTarget pops it.
    PushViewport(0, 0, static_cast<int>(texture->GetWidth()), static_cast<int>(texture->GetHeight()));
    // The scissor is off and depth writes are on so that the clears below reach the whole target.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (mode == 4)
    {
        // The combiner draws vertex alpha times texture alpha as grey, with alpha 1.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        const GLfloat white[4] = {1, 1, 1, 1};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
        // The mode-4 scratch starts transparent black, and its depth is cleared.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    else
    {
        // The texture's own pixels are already in its framebuffer (modes 2 and 3 draw over
        // them; modes 0 and 1 do as well instead of over undefined contents).
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Depth writing returns to the tracked state, and the scissor comes back with the clip mapped
    // into the target's rows.
    glDepthMask(mDepthWrite ? GL_TRUE : GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    ApplyClip();
    // The winding depends on whether a texture target is bound, so culling is applied again.
    SetCullMode(mCullMode);
    return true;
}

void TGLDisplayHandler::EndRenderTarget()
{
    // Without an active target this does nothing.
    if (!mTarget)
        return;
    std::shared_ptr<TTexture> target = mTarget;
    TGLTextureData* data = static_cast<TGLTextureData*>(target->GetData());
    data->Changing();
    const int w = static_cast<int>(target->GetWidth());
    const int h = static_cast<int>(target->GetHeight());
    // In modes 0 and 2 with alpha, only the alpha channel of the w×h area is written, to 1, so
    // what was drawn becomes opaque. The scissor is on, so glScissor limits the clear to that
    // area.
    if ((mTargetMode == 0 || mTargetMode == 2) && target->HasAlpha())
    {
        glBindFramebuffer(GL_FRAMEBUFFER, data->GetFramebuffer());
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glScissor(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    else if (mTargetMode == 4 && target->HasAlpha() && mScratchFramebuffer && w > 0 && h > 0)
    {
        // Mode 4 reads the scratch back after glFinish. The grey level drawn there, taken from
        // blue, becomes each texel's alpha through Lock. A failed Lock leaves the texture
        // unchanged.
        std::vector<TColor32> drawn(static_cast<size_t>(w) * h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mScratchFramebuffer);
        glFinish();
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, drawn.data());
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (data->Lock(&pixels, &pitch))
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    pixels[static_cast<size_t>(y) * pitch + x].SetAlpha(
                        drawn[static_cast<size_t>(y) * w + x].Blue());
            data->Unlock();
        }
    }
    // Undoes the combine setup from BeginRenderTarget.
    if (mTargetMode == 4)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Once the target is cleared, the scene is bound again. The viewport pushed in
    // BeginRenderTarget is popped, and the clip and culling are mapped back to screen rows.
    mTarget.reset();
    mTargetMode = 0;
    BindCurrentTarget();
    PopViewport();
    ApplyClip();
    SetCullMode(mCullMode);
}

// ---------------------------------------------------------------------------------------------
// Cursor

void TGLDisplayHandler::SetCursor(std::shared_ptr<TTexture> texture, const TPoint& hotSpot, bool)
{
    // The colour keying runs only when a different texture is set, so setting the same cursor
    // again does not process it twice.
    if (texture && texture != mCursor && texture->GetData())
        texture->GetData()->ProcessColor();
    mCursor = texture;
    mCursorHotSpot = hotSpot;
}

void TGLDisplayHandler::DrawCursor()
{
    TPoint mouse;
    if (!mCursor || !mCursor->GetData() || !GetMouse(&mouse))
        return;
    // The sprite is placed at mouse − hot spot + 1. For example, mouse (100, 50) with hot spot (3,
    // 3) draws at (98, 48).
    TDrawSpec spec(TVec2(static_cast<float>(mouse.x - mCursorHotSpot.x + 1),
                         static_cast<float>(mouse.y - mCursorHotSpot.y + 1)),
                   1.0f, 1.0f, TDrawSpec::kUsePivot);
    TTextureData* data = mCursor->GetData();
    const unsigned char flags = data->mFlags;
    // The kSimple flag is cleared for this one draw, and the old flags are put back afterwards.
    data->mFlags &= ~TTextureData::kSimple;
    mCursor->DrawSprite(spec);
    data->mFlags = flags;
}

// ---------------------------------------------------------------------------------------------
// Partial redraw: a screen frame is recorded call by call (TGLFrameRecorder) and drawn when it
// ends, only inside the rectangles where it differs from the previous frame. Anything that reads
// the scene or changes a surface mid-frame draws what was recorded and lets the rest of the
// frame draw at once (FlushDeferred).

void TGLDisplayHandler::SetBatching(bool on)
{
    // Recorded calls are drawn under the old setting before it changes.
    FlushDeferred();
    mBatching = on;
    // The next frame is drawn whole, the way it now draws.
    mRecorder.Invalidate();
}

void TGLDisplayHandler::SetPartialRedraw(bool on)
{
    // Drawn under the old setting first. Invalidating makes the next frame draw whole rather than
    // compare against a frame made the other way.
    FlushDeferred();
    mPartialRedraw = on;
    mRecorder.Invalidate();
}

void TGLDisplayHandler::SurfaceChanging()
{
    // Recorded calls are drawn before a surface changes, so they use its old contents.
    FlushDeferred();
}

// Copies everything Replay sets again per call. Matrices are not part of it, and the texture comes
// from VertexCall.
void TGLDisplayHandler::TakeState(TRecordedDraw& d) const
{
    d.blendMode = mBlendMode;
    d.filterMode = mFilterMode;
    d.wrapU = mWrapU;
    d.wrapV = mWrapV;
    d.cullMode = mCullMode;
    d.viewport = mViewport;
    d.clip = mClipRect;
}

void TGLDisplayHandler::Replay(const TRect& box)
{
    // The handler's own state is saved before the loop and restored after it, so replaying leaves
    // the caller's viewport, clip, blend, filter, wrap, culling and texture unchanged.
    std::vector<TRecordedDraw>& draws = mRecorder.Frame();
    TTransformedLitVert* verts = mRecorder.FrameVerts();
    const TGLViewport savedViewport = mViewport;
    const TRect savedClip = mClipRect;
    const int savedBlend = mBlendMode, savedFilter = mFilterMode, savedWrapU = mWrapU, savedWrapV = mWrapV;
    const int savedCull = mCullMode;
    TGLTextureData* savedCurrent = mCurrent;
    for (TRecordedDraw& d : draws)
        mRecorder.EnsureBounds(d);
    mReplaying = true;
    mReplayBox = box;
    BindCurrentTarget();
    ApplyClip();
    glDepthMask(GL_TRUE);
    // With mReplaying set, the scissor is clip ∩ box, so this depth clear touches only the box
    // being redrawn.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(mDepthWrite ? GL_TRUE : GL_FALSE);
    // Modelview is the identity for the whole replay.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    mProjectionDirty = true;
    // Viewport and clip are set again only when a call's values differ from the last call applied.
    const TRecordedDraw* applied = nullptr;  // the call whose viewport and clip are set
    const size_t count = draws.size();
    for (size_t i = 0; i < count; ++i)
    {
        TRecordedDraw& d = draws[i];
        // A call that cannot reach the box changes nothing in it.
        if (TRect::Intersect(d.bounds, box).IsEmpty())
            continue;
        if (!applied || !GLSameViewportAndClip(*applied, d))
        {
            mViewport = d.viewport;
            ApplyViewport();
            mClipRect = d.clip;
            ApplyClip();
            // The projection of the 2-D formats follows the viewport and the clip.
            mProjectionDirty = true;
        }
        applied = &d;
        mBlendMode = d.blendMode;
        mFilterMode = d.filterMode;
        mWrapU = d.wrapU;
        mWrapV = d.wrapV;
        if (d.cullMode != mCullMode)
            SetCullMode(d.cullMode);
        if (d.fill)
        {
            FillRectNow(d.fillRect[0], d.fillRect[1], d.fillRect[2], d.fillRect[3],
                        TColor(d.color[0], d.color[1], d.color[2], d.color[3]));
            // It drew through a viewport of its own and restored the handler's, not this one's.
            applied = nullptr;
            continue;
        }
        // The surface recorded with the call is used, not whatever the texture holds now.
        mCurrent = d.texture ? const_cast<TGLTextureData*>(d.surface) : nullptr;
        // The calls that follow in the same state join this one as one list of points, lines or
        // triangles.
        const size_t last = GLLastOfBatch(draws, i, box, mBatching);
        // A call with nothing to join it is drawn as it is. Format 3 drew through its own
        // viewport, so the next call applies its viewport again.
        if (last == i)
        {
            TVertexSet set(d.format, verts + d.firstVert, d.vertCount);
            DrawVerticesNow(d.drawType, set);
            // Target pixels are drawn through a viewport of their own, like a fill.
            if (d.format == 3)
                applied = nullptr;
            continue;
        }
        // Calls in the run that miss the box are left out. The rest join into one list drawn as
        // GLBatchKind(d), and i jumps past the run.
        mBatch.clear();
        for (size_t j = i; j <= last; ++j)
        {
            const TRecordedDraw& part = draws[j];
            if (!TRect::Intersect(part.bounds, box).IsEmpty())
                GLAppendPrimitives(part.drawType, verts + part.firstVert, part.vertCount, &mBatch);
        }
        TVertexSet set(d.format, mBatch.data(), static_cast<unsigned>(mBatch.size()));
        DrawVerticesNow(GLBatchKind(d), set);
        i = last;
    }
    // Restores the state saved at the start. The projection is marked stale for the next 2-D draw.
    mReplaying = false;
    mViewport = savedViewport;
    mClipRect = savedClip;
    mBlendMode = savedBlend;
    mFilterMode = savedFilter;
    mWrapU = savedWrapU;
    mWrapV = savedWrapV;
    if (mCullMode != savedCull)
        SetCullMode(savedCull);
    mCurrent = savedCurrent;
    ApplyViewport();
    ApplyClip();
    mProjectionDirty = true;
}

void TGLDisplayHandler::FlushDeferred()
{
    if (!mDeferring)
        return;
    // Recording stops for the rest of the frame, so later calls draw at once. The whole display is
    // replayed and marked for a full present, and the recorded calls are dropped.
    mRecorder.StopComparing();
    mDeferring = false;
    mLastRedraw = TRect(0, 0, mDisplay.width, mDisplay.height);
    mPresentWhole = true;
    Replay(mLastRedraw);
    mRecorder.ClearFrame();
}

void TGLDisplayHandler::ResolveFrame()
{
    // If Resolve finds nothing to redraw, mLastRedraw stays empty and the function returns before
    // EndFrame.
    mDeferring = false;
    mLastRedraw = TRect();
    if (!mRecorder.Resolve(&mBoxes))
        return;
    for (const TRect& b : mBoxes)
    {
        // Each changed box joins the present list, which is merged by CollapseBoxes, and is then
        // replayed.
        TGLFrameRecorder::AddBox(&mRedrawBoxes, b);
        TGLFrameRecorder::CollapseBoxes(&mRedrawBoxes);
        Replay(b);
        // mLastRedraw grows to cover every box. For example, boxes (0,0,10,10) and (20,5,30,40)
        // give (0,0,30,40).
        mLastRedraw =
            mLastRedraw.IsEmpty()
                ? b
                : TRect(std::min(mLastRedraw.left, b.left), std::min(mLastRedraw.top, b.top),
                        std::max(mLastRedraw.right, b.right), std::max(mLastRedraw.bottom, b.bottom));
    }
    mRecorder.EndFrame();
}
