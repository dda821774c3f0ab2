// The PNG, JPEG and JPEG 2000 loaders over the file layer.
#include "render/imageloaders.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "render/imagedecode.h"

namespace
{

// The read callback the decoder cores call: ctx is the open TFile, and the count the file layer
// delivers goes straight back, so a short read or the end of the file ends the stream for the
// core.
size_t ReadFromFile(void* ctx, void* buf, size_t n)
{
    return static_cast<TFile*>(ctx)->Read(buf, static_cast<unsigned long>(n));
}

// The buffer is always handed out; each of the other figures is written only when the caller
// passed somewhere to put it.
void SetOutputs(const QfDecodedImage& img, unsigned char** pixels, int* width, int* height, int* stride)
{
    *pixels = img.pixels;
    if (width)
        *width = img.width;
    if (height)
        *height = img.height;
    if (stride)
        *stride = img.stride;
}

}  // namespace

bool PngLoadImage(const char* name, unsigned char** pixels, int* width, int* height, int* stride,
                  int* hasAlpha)
{
    if (!pixels)
        return false;
    // A buffer left from an earlier load is released, so one pointer can be reused from load to
    // load; every failure below leaves it null.
    std::free(*pixels);
    *pixels = nullptr;
    if (!name)
        return false;

    TFile file;
    if (!file.Open(name, kFileRead))
        return false;
    unsigned char sig[8];
    // The PNG core expects the signature already consumed, so it is read and checked here; a file
    // shorter than 8 bytes fails.
    if (file.Read(sig, 8) != 8 || !QfPngCheckSignature(sig))
        return false;

    QfDecodedImage img;
    if (!QfPngDecode(ReadFromFile, &file, &img))
        return false;
    SetOutputs(img, pixels, width, height, stride);
    if (hasAlpha)
        *hasAlpha = img.hasAlpha;
    return true;
}

bool EzPngLoadImage(const char* name, unsigned char** pixels, int* width, int* height, int* stride,
                    int* hasAlpha)
{
    return PngLoadImage(name, pixels, width, height, stride, hasAlpha);
}

void EzPngFreeImage(unsigned char* pixels)
{
    std::free(pixels);
}

bool EzJpegLoadImage(const char* name, unsigned char** pixels, int* width, int* height, int* stride)
{
    if (!pixels)
        return false;
    *pixels = nullptr;
    if (!name)
        return false;

    TFile file;
    if (!file.Open(name, kFileRead))
        return false;
    QfDecodedImage img;
    if (!QfJpegDecode(ReadFromFile, &file, &img))
        return false;
    // A stream cut short or holding bad data still gives the picture decoded so far; one line a
    // run names it, however often it is loaded again.
    static std::set<std::string> reported;
    // insert's second is true only the first time a name goes in, and the static set lasts the
    // whole run.
    if (img.damaged && reported.insert(name).second)
        WriteDbg("The picture %s is damaged: only part of it could be decoded", name);
    SetOutputs(img, pixels, width, height, stride);
    return true;
}

void EzJpegFreeImage(unsigned char* pixels)
{
    std::free(pixels);
}

void EzJp2FreeImage(unsigned char* pixels)
{
    std::free(pixels);
}

bool QfPictureDecodes(const char* name)
{
    if (!name)
        return true;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, stride = 0, hasAlpha = 0;
    bool decodes = true;
    // The extension is searched anywhere in the name, in this order, so a name holding both ".png"
    // and ".jpg" goes to the PNG loader.
    if (std::strstr(name, ".png"))
    {
        decodes = EzPngLoadImage(name, &pixels, &width, &height, &stride, &hasAlpha);
        // Only the result matters, so each buffer is freed at once, whether or not the load
        // succeeded.
        EzPngFreeImage(pixels);
    }
    else if (std::strstr(name, ".jpg"))
    {
        decodes = EzJpegLoadImage(name, &pixels, &width, &height, &stride);
        EzJpegFreeImage(pixels);
    }
    else if (std::strstr(name, ".jp2"))
    {
        decodes = EzJp2LoadImage(name, &pixels, &width, &height, &stride, &hasAlpha);
        EzJp2FreeImage(pixels);
    }
    return decodes;
}
