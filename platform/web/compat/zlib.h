// The part of zlib's interface the engine uses (the plist reader's inflate, the replay format's
// compress and uncompress), for the web
// build, where no zlib library is at hand: stb_image's inflater (Debian's libstb-dev) behind it.
// A stream is inflated whole on the first inflate() call and handed out in the caller's chunks;
// zlib and gzip wrappers are recognised as inflateInit2(.., 15 + 32) asks.
#pragma once

#include <cstddef>

typedef unsigned char Bytef;
typedef unsigned int uInt;
typedef unsigned long uLong;
typedef unsigned long uLongf;

#define Z_OK 0
#define Z_STREAM_END 1
#define Z_NO_FLUSH 0
#define Z_DATA_ERROR (-3)
#define Z_MEM_ERROR (-4)
#define Z_STREAM_ERROR (-2)
#define Z_BUF_ERROR (-5)

struct z_stream {
    Bytef* next_in;
    uInt avail_in;
    Bytef* next_out;
    uInt avail_out;
    void* state;  // the inflated bytes and how many were handed out
};

int inflateInit2(z_stream* strm, int windowBits);
int inflate(z_stream* strm, int flush);
int inflateEnd(z_stream* strm);

// Whole-buffer compress and uncompress (the replay format), zlib-wrapped: stb_image_write's
// deflater (fixed Huffman codes, so incompressible data can grow by an eighth: the bound allows
// for it) and stb_image's inflater.
uLong compressBound(uLong sourceLen);
int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int level);
int uncompress(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen);
