// The vorbisfile calls the Ogg sources make, through one table: the program uses vorbisfile's
// own functions, and a test can put in a table that records the order of the calls (and hands
// them on to vorbisfile) to check how a source opens, reads and closes its decoder.
#pragma once

#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

struct TVorbisCalls
{
    int (*open)(void* source, OggVorbis_File* decoder, const char* initial, long initialBytes,
                ov_callbacks callbacks);
    vorbis_info* (*info)(OggVorbis_File* decoder, int link);
    double (*timeTotal)(OggVorbis_File* decoder, int link);
    ogg_int64_t (*pcmTotal)(OggVorbis_File* decoder, int link);
    int (*pcmSeek)(OggVorbis_File* decoder, ogg_int64_t frame);
    long (*read)(OggVorbis_File* decoder, char* buffer, int length, int bigEndian, int wordBytes, int isSigned,
                 int* section);
    int (*clear)(OggVorbis_File* decoder);
};

// The table in use; vorbisfile's own functions unless a test put in its own.
const TVorbisCalls& VorbisCalls();
// Puts in another table (kept by pointer, so it must outlive its use); null puts back
// vorbisfile's own functions.
void SetVorbisCalls(const TVorbisCalls* calls);
// vorbisfile's own functions, for a recording table to hand the calls on to.
const TVorbisCalls& RealVorbisCalls();
