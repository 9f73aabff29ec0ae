// zlib's inflate calls over stb_image's inflater (compat/zlib.h says why).
#include <zlib.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

// stb_image_write's deflater (its implementation is in StbPictureCodec.cpp).
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace {

// Lives behind z_stream::state from inflateInit2() to inflateEnd(). handedOut never exceeds
// bytes.size(), and failed stays set, so later inflate() calls report the same error.
struct Inflated {
    bool done = false;
    bool failed = false;
    std::vector<unsigned char> bytes;
    size_t handedOut = 0;
};

// Raw deflate data of a gzip member (RFC 1952 header skipped), or nullptr when malformed.
const unsigned char* skipGzipHeader(const unsigned char* p, size_t n, size_t& left) {
    // 18 is the smallest member: 10 bytes of fixed header and 8 of trailer.
    if (n < 18 || p[0] != 0x1f || p[1] != 0x8b || p[2] != 8) return nullptr;
    const unsigned flags = p[3];
    size_t at = 10;
    if (flags & 4) {  // FEXTRA
        if (at + 2 > n) return nullptr;
        // The length is little-endian and excludes its own two bytes: 05 00 moves at from 10 to
        // 17.
        at += 2 + size_t(p[at] | (p[at + 1] << 8));
    }
    for (unsigned bit : {8u, 16u}) {  // FNAME, FCOMMENT: NUL-terminated
        if (!(flags & bit)) continue;
        while (at < n && p[at]) ++at;
        // Steps over the NUL. Without a terminator at ends up past n, which the test before the
        // return catches.
        ++at;
    }
    if (flags & 2) at += 2;  // FHCRC
    if (at + 8 > n) return nullptr;
    left = n - at - 8;  // the trailer: CRC32 and size
    return p + at;
}

}  // namespace

int inflateInit2(z_stream* strm, int) {
    strm->state = new Inflated;
    return Z_OK;
}

int inflate(z_stream* strm, int) {
    auto* s = static_cast<Inflated*>(strm->state);
    if (!s) return Z_STREAM_ERROR;
    if (!s->done) {
        // Set before decoding, so a stream that fails is not decoded again.
        s->done = true;
        const unsigned char* in = strm->next_in;
        size_t n = strm->avail_in;
        // 1 makes stb read the zlib wrapper; gzip data is already stripped to raw deflate and
        // needs 0.
        int header = 1;
        if (n >= 2 && in[0] == 0x1f && in[1] == 0x8b) {
            in = skipGzipHeader(in, n, n);
            header = 0;
        }
        int outLen = 0;
        char* out = in ? stbi_zlib_decode_malloc_guesssize_headerflag(reinterpret_cast<const char*>(in),
                                                                      int(n), 16384, &outLen, header)
                       : nullptr;
        if (!out) {
            s->failed = true;
        } else {
            s->bytes.assign(out, out + outLen);
            std::free(out);
        }
        // The input counts as consumed whole and is not read on later calls, so the first call
        // must be given the complete stream.
        strm->next_in += strm->avail_in;
        strm->avail_in = 0;
    }
    if (s->failed) return Z_DATA_ERROR;
    // With 100 bytes inflated and room for 64, the first call gives 64 and Z_OK, the second 36 and
    // Z_STREAM_END.
    size_t give = std::min<size_t>(strm->avail_out, s->bytes.size() - s->handedOut);
    std::memcpy(strm->next_out, s->bytes.data() + s->handedOut, give);
    s->handedOut += give;
    strm->next_out += give;
    strm->avail_out -= uInt(give);
    return s->handedOut == s->bytes.size() ? Z_STREAM_END : Z_OK;
}

int inflateEnd(z_stream* strm) {
    delete static_cast<Inflated*>(strm->state);
    // A later inflate() then answers Z_STREAM_ERROR, and a second inflateEnd() deletes null, which
    // does nothing.
    strm->state = nullptr;
    return Z_OK;
}

uLong compressBound(uLong sourceLen) {
    // 800 bytes give 800 + 100 + 64 = 964.
    return sourceLen + sourceLen / 8 + 64;
}

int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int level) {
    if (sourceLen > uLong(INT_MAX)) return Z_STREAM_ERROR;
    int outLen = 0;
    // stb's quality is the number of matches it looks at per position; zlib's level 9 is its best.
    unsigned char* out = stbi_zlib_compress(const_cast<unsigned char*>(source), int(sourceLen), &outLen,
                                            std::max(1, level) * 2);
    if (!out) return Z_MEM_ERROR;
    int rc = Z_OK;
    // destLen comes in as the room in dest and leaves as the size written; on an error it keeps
    // its value.
    if (uLong(outLen) > *destLen) {
        rc = Z_BUF_ERROR;
    } else {
        std::memcpy(dest, out, size_t(outLen));
        *destLen = uLong(outLen);
    }
    std::free(out);
    return rc;
}

int uncompress(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen) {
    if (sourceLen > uLong(INT_MAX) || *destLen > uLong(INT_MAX)) return Z_STREAM_ERROR;
    // stb refuses a buffer of no bytes, which an empty stream fills.
    char none[1];
    char* to = *destLen > 0 ? reinterpret_cast<char*>(dest) : none;
    const int n = stbi_zlib_decode_buffer(to, *destLen > 0 ? int(*destLen) : 1,
                                          reinterpret_cast<const char*>(source), int(sourceLen));
    // With *destLen 0, a stream of one byte decodes into none, n is 1 and the answer is
    // Z_BUF_ERROR.
    if (n < 0 || uLong(n) > *destLen) return n < 0 ? Z_DATA_ERROR : Z_BUF_ERROR;
    *destLen = uLong(n);
    return Z_OK;
}
