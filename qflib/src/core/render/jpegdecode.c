/* JPEG decoding core over a read callback. The library's fatal errors longjmp back here instead
 * of ending the process; only C frames lie between, so the decompressor is destroyed cleanly. */
#include "imagedecode.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

enum
{
    kJpegInputBufferSize = 4096,
    kJpegMaxScans = 1000
};

/* The library hands callbacks only the pub pointer; pub is first so JpegOnErrorExit can cast it
   back and reach escape. */
typedef struct JpegErrorManager
{
    struct jpeg_error_mgr pub;
    jmp_buf escape;
} JpegErrorManager;

/* pub comes first for the same cast; buffer is taken from the decompressor's permanent pool and
   goes away with it. */
typedef struct JpegSource
{
    struct jpeg_source_mgr pub;
    QfImageReadFn read;
    void* ctx;
    JOCTET* buffer;
    boolean startOfFile;
} JpegSource;

/* Replaces the library's default exit: control jumps back to the setjmp in QfJpegDecode, which
   destroys the decompressor, frees the buffer and reports failure. */
static void JpegOnErrorExit(j_common_ptr cinfo)
{
    longjmp(((JpegErrorManager*)cinfo->err)->escape, 1);
}

/* Nothing is printed; warnings (a stream cut short, bad data the decoder stepped over) are
 * counted, so that a picture decoded only in part can be told from a whole one. */
static void JpegOnEmitMessage(j_common_ptr cinfo, int level)
{
    /* A negative level is a warning; trace messages are dropped. The count set here is what
       QfJpegDecode turns into the damaged flag. */
    if (level < 0)
        cinfo->err->num_warnings++;
}

static void JpegOnOutputMessage(j_common_ptr cinfo)
{
    (void)cinfo;
}

/* A stream with an absurd number of progressive scans is treated as corrupt. */
static void JpegOnProgress(j_common_ptr cinfo)
{
    /* With more than 1000 scans read the decode fails through ERREXIT, taking the same escape as
       any fatal error. */
    if (cinfo->is_decompressor && ((j_decompress_ptr)cinfo)->input_scan_number > kJpegMaxScans)
        ERREXIT(cinfo, JERR_BAD_SCAN_SCRIPT);
}

static void JpegInitSource(j_decompress_ptr cinfo)
{
    ((JpegSource*)cinfo->src)->startOfFile = TRUE;
}

static boolean JpegFillInputBuffer(j_decompress_ptr cinfo)
{
    JpegSource* src = (JpegSource*)cinfo->src;
    size_t got = src->read(src->ctx, src->buffer, kJpegInputBufferSize);
    if (got == 0)
    {
        /* No byte at all before the first fill is an empty stream, a failed load rather than an
           image of one marker. */
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        /* Counted through JpegOnEmitMessage, so the image comes out marked damaged. */
        WARNMS(cinfo, JWRN_JPEG_EOF);
        /* Supply an end-of-image marker so decoding ends with what was read. */
        src->buffer[0] = (JOCTET)0xFF;
        src->buffer[1] = (JOCTET)JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    src->startOfFile = FALSE;
    return TRUE;
}

static void JpegSkipInputData(j_decompress_ptr cinfo, long count)
{
    JpegSource* src = (JpegSource*)cinfo->src;
    if (count <= 0)
        return;
    /* At the end of the stream each refill gives just the two marker bytes, so a skip that runs
       past the end still ends, a pair of bytes at a time. */
    while (count > (long)src->pub.bytes_in_buffer)
    {
        count -= (long)src->pub.bytes_in_buffer;
        (void)JpegFillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += (size_t)count;
    src->pub.bytes_in_buffer -= (size_t)count;
}

static void JpegTermSource(j_decompress_ptr cinfo)
{
    (void)cinfo;
}

static void JpegUseSource(j_decompress_ptr cinfo, QfImageReadFn read, void* ctx)
{
    JpegSource* src;
    if (cinfo->src == NULL)
    {
        /* Allocated once per decompressor; a later call reuses the struct and buffer and only
           resets the callbacks and the position. */
        cinfo->src = (struct jpeg_source_mgr*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT,
                                                                         sizeof(JpegSource));
        src = (JpegSource*)cinfo->src;
        src->buffer = (JOCTET*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT,
                                                          kJpegInputBufferSize * sizeof(JOCTET));
    }
    src = (JpegSource*)cinfo->src;
    src->pub.init_source = JpegInitSource;
    src->pub.fill_input_buffer = JpegFillInputBuffer;
    src->pub.skip_input_data = JpegSkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = JpegTermSource;
    src->pub.bytes_in_buffer = 0;
    /* With nothing buffered the library calls fill_input_buffer before it reads the first byte. */
    src->pub.next_input_byte = NULL;
    src->read = read;
    src->ctx = ctx;
}

int QfJpegDecode(QfImageReadFn read, void* ctx, QfDecodedImage* out)
{
    struct jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    struct jpeg_progress_mgr progress;
    /* volatile so the buffer set after setjmp is still known in the error branch after a longjmp,
       and can be freed there. */
    unsigned char* volatile pixels = NULL;
    size_t pitch;
    int side;

    /* out is zeroed first, so no field is left unset whichever way the decode ends. */
    memset(out, 0, sizeof *out);
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JpegOnErrorExit;
    jerr.pub.emit_message = JpegOnEmitMessage;
    jerr.pub.output_message = JpegOnOutputMessage;
    /* setjmp returns 0 on the way in; every later ERREXIT, from the library or from here, comes
       back to this point with 1. */
    if (setjmp(jerr.escape))
    {
        jpeg_destroy_decompress(&cinfo);
        free(pixels);
        memset(out, 0, sizeof *out);
        return 0;
    }

    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = 16777216L;
    progress.progress_monitor = JpegOnProgress;
    cinfo.progress = &progress;
    JpegUseSource(&cinfo, read, ctx);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA; /* 4 bytes B, G, R, 0xFF */
    cinfo.dct_method = JDCT_FLOAT;

    /* For a 640x480 image S is 1024: pitch 4096 bytes, a buffer of 1024 rows of it, calloc zeroing
       the padding. */
    side = QfImageSquareSide((long)cinfo.image_width, (long)cinfo.image_height);
    if (side == 0)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    pitch = (size_t)side * 4;
    pixels = (unsigned char*)calloc((size_t)side, pitch);
    if (!pixels)
        ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 0);

    jpeg_start_decompress(&cinfo);
    /* Any stream the library does not turn into four bytes a pixel at full size is refused here
       rather than written with the wrong layout. */
    if (cinfo.output_components != 4 || cinfo.output_width != cinfo.image_width ||
        cinfo.output_height != cinfo.image_height)
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    /* Each row goes straight into the square buffer at its own offset; a read giving no row stops
       the loop, leaving the remaining rows zero. */
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = (JSAMPROW)(pixels + (size_t)cinfo.output_scanline * pitch);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
    }
    /* The full image size is reported even when fewer rows were decoded. */
    out->width = (int)cinfo.image_width;
    out->height = (int)cinfo.image_height;
    /* A fatal error raised while finishing still jumps to the escape, which frees the buffer and
       clears out. */
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    out->pixels = pixels;
    out->stride = side;
    out->damaged = jerr.pub.num_warnings > 0;
    return 1;
}
