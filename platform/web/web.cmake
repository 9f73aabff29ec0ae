# The WebAssembly build (configured with emcmake; `make web`): the engine and the game from the
# same sources, over the web platform (platform/web) instead of SDL: WebGL 1 through the desktop's
# GL renderer, emscripten's HTML5 events, Web Audio and the browser's storage. Included by the
# top-level CMakeLists.txt when the toolchain is emscripten; it defines every target of this build.
#
# No emscripten ports (they download at build time): header-only libraries come from Debian's
# packages (rapidjson-dev, libstb-dev), linked into an include folder of their own so that the
# toolchain never sees the host's /usr/include.
set(ZW_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${ZW_WEB_INCLUDE})
foreach(lib rapidjson stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing (tools/ensure-web-deps.sh installs it)")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${ZW_WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()
# compat/ holds the zlib interface the engine's plist reader inflates with (stb's inflater behind it).
include_directories(SYSTEM ${ZW_WEB_INCLUDE} ${CMAKE_SOURCE_DIR}/platform/web/compat)
include_directories(${CMAKE_SOURCE_DIR})

function(zw_web_glob out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The engine, except the SQLite key-value store: platform/web/WebKeyValueStore.cpp implements the
# same class over the browser's storage.
zw_web_glob(ENGINE_SRC engine)
list(FILTER ENGINE_SRC EXCLUDE REGEX "/engine/io/KeyValueStore\\.cpp$")
add_library(zw_engine STATIC ${ENGINE_SRC})
target_compile_options(zw_engine PRIVATE ${ZW_WARNINGS})

zw_web_glob(GAME_SRC ${ZW_GAME_DIRS})
zw_add_game_library("${GAME_SRC}")

# What the page and the node build share, compiled once: the key-value store (over the page's
# localStorage, or a Map of the node process: zigwalk_node.js), stb's pictures, text and inflater,
# and the headless service backends.
set(ZW_WEB_SHARED_SRC WebKeyValueStore.cpp StbPictureCodec.cpp StbTextRasterizer.cpp ZlibCompat.cpp)
list(TRANSFORM ZW_WEB_SHARED_SRC PREPEND ${CMAKE_SOURCE_DIR}/platform/web/)
add_library(zw_web_shared OBJECT ${ZW_WEB_SHARED_SRC}
  ${CMAKE_SOURCE_DIR}/platform/headless/HeadlessServices.cpp ${CMAKE_SOURCE_DIR}/platform/headless/StoreFile.cpp
  ${CMAKE_SOURCE_DIR}/platform/headless/ClosedStore.cpp)
target_compile_options(zw_web_shared PRIVATE ${ZW_WARNINGS})

# The web platform, with the desktop's GL renderer and the headless service backends (made inert
# where the browser has no equivalent: WebServices.h).
zw_web_glob(WEB_SRC platform/web)
list(REMOVE_ITEM WEB_SRC ${ZW_WEB_SHARED_SRC} ${CMAKE_SOURCE_DIR}/platform/web/NodeBackends.cpp)
add_executable(zigwalk ${WEB_SRC} ${CMAKE_SOURCE_DIR}/platform/desktop/GLRenderer.cpp)
target_compile_options(zigwalk PRIVATE ${ZW_WARNINGS})
target_link_libraries(zigwalk PRIVATE zw_web_shared zw_game zw_engine)
set(ZW_WEB_JS_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/zigwalk_web.js)
set(ZW_WEB_PERSIST_PRE_JS ${CMAKE_SOURCE_DIR}/platform/web/persist_pre.js)
target_link_options(zigwalk PRIVATE
  -O2
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFETCH=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString
  --js-library ${ZW_WEB_JS_LIBRARY}
  # The replays folder kept in IndexedDB (persist_pre.js mounts and loads it before main).
  -lidbfs.js --pre-js ${ZW_WEB_PERSIST_PRE_JS}
  # The assets folder as it stands, at /assets in the in-memory file system.
  --preload-file ${CMAKE_SOURCE_DIR}/assets@/assets)
set_target_properties(zigwalk PROPERTIES SUFFIX ".js" LINK_DEPENDS "${ZW_WEB_JS_LIBRARY};${ZW_WEB_PERSIST_PRE_JS}")
# A change to an asset repackages the data file.
file(GLOB_RECURSE ZW_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET zigwalk APPEND PROPERTY LINK_DEPENDS ${ZW_WEB_ASSETS})

# Our own page (emscripten's generated page does not build with this toolchain); copied again
# whenever it changes (configure_file re-runs the configuration).
configure_file(${CMAKE_SOURCE_DIR}/platform/web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
# The web app: its manifest and home-screen icons (made by tools/gen_web_icons.py), and the
# service worker that keeps this build's files for offline starts (platform/web/offline.cmake),
# written again whenever one of those files changes.
configure_file(${CMAKE_SOURCE_DIR}/platform/web/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest
  COPYONLY)
set(ZW_WEB_ICONS icon-192.png icon-512.png icon-maskable-512.png)
set(ZW_WEB_ICON_FILES)
foreach(icon ${ZW_WEB_ICONS})
  configure_file(${CMAKE_SOURCE_DIR}/platform/web/icons/${icon} ${CMAKE_BINARY_DIR}/icons/${icon} COPYONLY)
  list(APPEND ZW_WEB_ICON_FILES ${CMAKE_BINARY_DIR}/icons/${icon})
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DZW_WEB_DIR=${CMAKE_BINARY_DIR} "-DZW_WEB_VERSION=${PROJECT_VERSION} b${ZW_BUILD_NUMBER}"
          -P ${CMAKE_SOURCE_DIR}/platform/web/offline.cmake
  DEPENDS zigwalk ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/manifest.webmanifest ${ZW_WEB_ICON_FILES}
          ${CMAKE_SOURCE_DIR}/platform/web/sw.js.in ${CMAKE_SOURCE_DIR}/platform/web/offline.cmake
  COMMENT "The service worker of this build (sw.js)")
add_custom_target(zigwalk_offline ALL DEPENDS ${CMAKE_BINARY_DIR}/sw.js)

# The same game as a command-line program under node (zigwalk-node.js + .wasm): the desktop
# executable's own main (platform/main.cpp without its window) over the headless platform, with
# stb's pictures and text (NodeBackends.cpp), so that the headless modes (--autoplay ... --record
# DIR, --replay FILES, --verify, the checks) run on the wasm module: the cross-build replay test
# plays it against the native builds. One more link of the objects above; it reads the assets and
# writes its files on the real file system (NODERAWFS) and takes the process's environment
# (node_env.js), so it is called exactly like the native one.
add_executable(zigwalk-node ${CMAKE_SOURCE_DIR}/platform/main.cpp
  ${CMAKE_SOURCE_DIR}/platform/web/NodeBackends.cpp ${CMAKE_SOURCE_DIR}/platform/headless/HeadlessPlatform.cpp
  ${CMAKE_SOURCE_DIR}/verifier/ReplayVerifier.cpp)
target_compile_options(zigwalk-node PRIVATE ${ZW_WARNINGS})
target_compile_definitions(zigwalk-node PRIVATE ZW_NO_WINDOW ZW_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets")
target_link_libraries(zigwalk-node PRIVATE zw_web_shared zw_game zw_engine)
set(ZW_NODE_JS_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/zigwalk_node.js)
set(ZW_NODE_PRE_JS ${CMAKE_SOURCE_DIR}/platform/web/node_env.js)
target_link_options(zigwalk-node PRIVATE
  -O2
  # Compiled at start-up without fetch (node 18 and later have a fetch that takes no file paths).
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  --js-library ${ZW_NODE_JS_LIBRARY} --pre-js ${ZW_NODE_PRE_JS})
set_target_properties(zigwalk-node PROPERTIES SUFFIX ".js" LINK_DEPENDS "${ZW_NODE_JS_LIBRARY};${ZW_NODE_PRE_JS}")
