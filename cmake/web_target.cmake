# The browser build's program: groundworks.js + groundworks.wasm + groundworks.data (the assets,
# mounted at /assets), with the page, the manifest and the offline worker from web/ beside them.
# C++ exceptions are on: the scene and feed readers use them.
# Two warnings are the browser toolchain's own: its standard library still has coroutines only
# under std::experimental, and EM_ASM's JavaScript names its arguments $0, $1, ...
foreach(t gw_platform gw_game gw_app groundworks)
  target_compile_options(${t} PRIVATE -fexceptions -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
endforeach()
target_link_options(groundworks PRIVATE
  -fexceptions
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFETCH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  --js-library=${CMAKE_SOURCE_DIR}/web/library.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=gw_keep_sdl_helpers
  -sEXPORTED_RUNTIME_METHODS=FS
  --pre-js=${CMAKE_SOURCE_DIR}/web/pre.js
  --preload-file=${CMAKE_SOURCE_DIR}/assets@/assets
  --exclude-file=*.py)
set_target_properties(groundworks PROPERTIES SUFFIX ".js")
set_property(TARGET groundworks APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/library.js)
# The assets are packed at link time: an edited scene or title file links the program again, so
# the page never ships the assets of an older build.
file(GLOB_RECURSE GW_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
list(FILTER GW_WEB_ASSETS EXCLUDE REGEX "\\.py$")
set_property(TARGET groundworks APPEND PROPERTY LINK_DEPENDS ${GW_WEB_ASSETS})
foreach(f index.html manifest.webmanifest service-worker.js icon.svg)
  configure_file(${CMAKE_SOURCE_DIR}/web/${f} ${CMAKE_BINARY_DIR}/${f} COPYONLY)
endforeach()
