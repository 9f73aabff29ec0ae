// The OpenGL ES 2 declarations the GL renderer is compiled against: libepoxy's loader on the
// desktop, the toolchain's own GLES2 headers in the WebAssembly build (WebGL 1).
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES2/gl2.h>
#else
#include <epoxy/gl.h>
#endif
