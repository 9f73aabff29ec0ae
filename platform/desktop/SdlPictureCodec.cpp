/*
 * Converts between encoded pictures and tight RGBA rows by way of SDL surfaces. Decoding reads the
 * bytes through a memory stream into a surface, converts that to RGBA32 and copies the rows into
 * the caller's vector. Encoding goes the other way: the caller's pixels are wrapped in a surface,
 * the PNG is collected in a MemoryStream behind a custom SDL_RWops, and FileUtils writes the
 * result. Both directions check the error text of sdlImage() before calling its functions, and
 * free their surfaces on the failure paths too.
 */
#include <SDL.h>

#include <unistd.h>

#include <climits>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "platform/desktop/PictureCodec.h"
#include "platform/headless/SdlImageLibrary.h"

namespace eng {

// width, height and tight are set only once the conversion has succeeded, so a failed call leaves
// the caller's values as they were.
bool decodePictureQuietly(const std::vector<uint8_t>& bytes, int& width, int& height,
                          std::vector<uint8_t>& tight, std::string& error) {
    const SdlImageLibrary& image = sdlImage();
    if (!image.error.empty()) {
        error = image.error;
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 hands the stream over: the loader closes it whether or not decoding works, so it is
    // not closed here.
    SDL_Surface* s = rw ? image.loadRW(rw, 1) : nullptr;
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on any endianness, so rows can be copied
    // without swapping.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        error = std::string("cannot convert: ") + SDL_GetError();
        return false;
    }
    width = rgba->w;
    height = rgba->h;
    // Rows may be padded; copy them tight.
    tight.resize(size_t(width) * size_t(height) * 4);
    SDL_LockSurface(rgba);
    // The source advances by pitch, the target by width * 4. With width 3 and a pitch of 16, row 2
    // is read at byte 32 and written at byte 24.
    for (int y = 0; y < height; ++y)
        std::memcpy(tight.data() + size_t(y) * size_t(width) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool decodePicture(const std::vector<uint8_t>& bytes, const std::string& nameForLog, int& width, int& height,
                   std::vector<uint8_t>& tight) {
    std::string error;
    if (decodePictureQuietly(bytes, width, height, tight, error)) return true;
    ENG_LOGE("Texture: cannot decode %s: %s", nameForLog.c_str(), error.c_str());
    return false;
}

namespace {

// An SDL stream that collects what is written to it in memory.
struct MemoryStream {
    std::vector<uint8_t> bytes;
    // May lie past the end of bytes after a seek; the next write then fills the gap with zeros.
    size_t position = 0;
};

Sint64 memorySize(SDL_RWops* rw) {
    return Sint64(static_cast<MemoryStream*>(rw->hidden.unknown.data1)->bytes.size());
}

Sint64 memorySeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(rw->hidden.unknown.data1);
    // Any whence other than SET and CUR counts from the end: with 100 bytes stored, offset -8
    // gives 92.
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? Sint64(stream->position)
                                          : Sint64(stream->bytes.size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    stream->position = size_t(base + offset);
    return Sint64(stream->position);
}

size_t memoryRead(SDL_RWops*, void*, size_t, size_t) {
    SDL_SetError("the stream is write-only");
    return 0;
}

size_t memoryWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* stream = static_cast<MemoryStream*>(rw->hidden.unknown.data1);
    const size_t length = size * count;
    // Grows only when the write passes the end; otherwise it overwrites in place. With 10 bytes
    // stored and position 8, writing 4 bytes grows the vector to 12 and replaces the last two.
    if (stream->bytes.size() < stream->position + length) stream->bytes.resize(stream->position + length);
    std::memcpy(stream->bytes.data() + stream->position, data, length);
    stream->position += length;
    // SDL2 expects the number of objects written here, not the number of bytes.
    return count;
}

// Frees only the SDL_RWops. The MemoryStream belongs to encodePng, which still reads its bytes
// after the close.
int memoryClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool encodePng(const std::string& path, const uint8_t* rgba, int width, int height) {
    // The surface borrows the caller's pixels, so they must stay valid until SDL_FreeSurface,
    // which does not free them.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        ENG_LOGE("savePng: %s", SDL_GetError());
        return false;
    }
    // Encoded in memory first: SDL_image does not report every failed write of a file (a full disk
    // gave an empty picture and success). The file is then written whole or not at all.
    const SdlImageLibrary& image = sdlImage();
    if (!image.error.empty()) {
        ENG_LOGE("savePng: cannot encode %s: %s", path.c_str(), image.error.c_str());
        SDL_FreeSurface(s);
        return false;
    }
    MemoryStream stream;
    SDL_RWops* rw = SDL_AllocRW();
    // Starts as a failure, so that a failed SDL_AllocRW ends in the same error branch as a failed
    // encode.
    int rc = -1;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = memorySize;
        rw->seek = memorySeek;
        rw->read = memoryRead;
        rw->write = memoryWrite;
        rw->close = memoryClose;
        rw->hidden.unknown.data1 = &stream;
        // The 1 makes the encoder close the stream through memoryClose, so rw must not be touched
        // afterwards.
        rc = image.savePngRW(s, rw, 1);
    }
    SDL_FreeSurface(s);
    if (rc != 0 || stream.bytes.empty()) {
        ENG_LOGE("savePng: cannot encode %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    // A relative path means the caller's working directory (the file utilities would take the
    // data directory).
    std::string target = path;
    if (!FileUtils::isAbsolutePath(target)) {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            ENG_LOGE("savePng: cannot tell the working directory for %s", path.c_str());
            return false;
        }
        target = std::string(cwd) + "/" + path;
    }
    return FileUtils::instance().writeDataToFile(stream.bytes, target);
}

}  // namespace eng
