# Writes the web build's service worker (sw.js, from sw.js.in beside this script) into ZW_WEB_DIR:
# the list of the files a player needs offline, each with its SHA-256, and the cache version
# (ZW_WEB_VERSION, the game's version, and a hash of every file, so that any change is a new
# build to the browser). Run by the build after the game is linked; also by hand:
#   cmake -DZW_WEB_DIR=build-web [-DZW_WEB_VERSION="0.1.0 b45"] -P platform/web/offline.cmake
if(NOT ZW_WEB_DIR)
  message(FATAL_ERROR "offline.cmake: ZW_WEB_DIR is not set")
endif()
set(files index.html manifest.webmanifest zigwalk.js zigwalk.wasm zigwalk.data
    icons/icon-192.png icons/icon-512.png icons/icon-maskable-512.png)
set(list "")
set(all "")
foreach(f ${files})
  if(NOT EXISTS ${ZW_WEB_DIR}/${f})
    message(FATAL_ERROR "offline.cmake: ${ZW_WEB_DIR}/${f} is missing")
  endif()
  file(SHA256 ${ZW_WEB_DIR}/${f} sha)
  string(APPEND list "  { url: '${f}', sha256: '${sha}' },\n")
  string(APPEND all "${f}=${sha};")
endforeach()
string(SHA256 build_hash "${all}")
string(SUBSTRING ${build_hash} 0 16 build_hash)
if(ZW_WEB_VERSION)
  string(REGEX REPLACE "[^A-Za-z0-9.]+" "-" version "${ZW_WEB_VERSION}")
  set(ZW_WEB_CACHE_VERSION "${version}-${build_hash}")
else()
  set(ZW_WEB_CACHE_VERSION "${build_hash}")
endif()
set(ZW_WEB_CACHE_FILES "[\n${list}]")
configure_file(${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${ZW_WEB_DIR}/sw.js @ONLY)
