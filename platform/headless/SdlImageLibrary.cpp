/*
 * Loads SDL2_image at run time and hands out its entry points, or the reason they cannot be used.
 */
#include "platform/headless/SdlImageLibrary.h"

#include <dlfcn.h>

namespace eng {

const SdlImageLibrary& sdlImage() {
    // A failure is kept as well and not retried. The library is never closed, since the function
    // pointers must stay valid.
    static const SdlImageLibrary library = [] {
        SdlImageLibrary l;
        void* lib = dlopen("libSDL2_image-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            l.error = std::string("SDL2_image cannot be loaded: ") + (why ? why : "unknown reason");
            return l;
        }
        l.loadRW = reinterpret_cast<decltype(l.loadRW)>(dlsym(lib, "IMG_Load_RW"));
        l.savePngRW = reinterpret_cast<decltype(l.savePngRW)>(dlsym(lib, "IMG_SavePNG_RW"));
        if (!l.loadRW || !l.savePngRW) l.error = "SDL2_image lacks IMG_Load_RW or IMG_SavePNG_RW";
        return l;
    }();
    return library;
}

}  // namespace eng
