// The backend interface's out-of-line parts and the letterbox placement of a scaled picture.
#include "app/backend.h"

TBackend::~TBackend() = default;

bool TBackend::RunDisplayLostHandler(const char* displayName)
{
    std::function<void(const char*)> handler;
    // The handler is moved out before the call, so it runs at most once, and a handler set during
    // the call is kept.
    handler.swap(mDisplayLostHandler);
    if (!handler)
        return false;
    handler(displayName);
    return true;
}

bool LetterboxRect(unsigned dw, unsigned dh, unsigned ww, unsigned wh, double* scale, double* left,
                   double* top)
{
    *scale = 1.0;
    *left = *top = 0.0;
    // A zero size or an exact fit leaves scale 1 and no offset.
    if (!dw || !dh || !ww || !wh || (ww == dw && wh == dh))
        return false;
    // The smaller ratio fits the whole picture: 640×480 in 1280×800 gives scale 1.667, left 106.7,
    // top 0.
    const double sx = double(ww) / dw, sy = double(wh) / dh;
    *scale = sx < sy ? sx : sy;
    *left = (ww - dw * *scale) / 2;
    *top = (wh - dh * *scale) / 2;
    return true;
}

namespace
{
TBackendFactory gBackendFactory = nullptr;
}  // namespace

void SetPlatformBackendFactory(TBackendFactory factory)
{
    gBackendFactory = factory;
}

TBackendFactory GetPlatformBackendFactory()
{
    return gBackendFactory;
}
