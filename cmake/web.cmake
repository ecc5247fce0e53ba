# The browser build's libraries: built with emscripten by scripts/web-deps into GW_WEB_PREFIX,
# offered under the same target names as the desktop's (cmake/dependencies.cmake), so that the
# game's targets link the same way on both. What the browser gives itself (WebGL2 for OpenGL,
# fetch for HTTP, threads not at all) leaves its target empty.
if(NOT GW_WEB_PREFIX)
  set(GW_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/deps/prefix")
endif()
if(NOT EXISTS "${GW_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "the browser build's libraries are not in ${GW_WEB_PREFIX}: run scripts/web-deps")
endif()
set(P "${GW_WEB_PREFIX}")

function(gw_web_target name)
  cmake_parse_arguments(T "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(T_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${T_INCLUDES}")
  endif()
  if(T_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${T_LIBS}")
  endif()
  if(T_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${T_DEFINES}")
  endif()
  if(T_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_OPTIONS "${T_OPTIONS}")
  endif()
endfunction()

# SDL2's own headers must come before emscripten's SDL 1 headers.
gw_web_target(SDL2::SDL2 INCLUDES "${P}/include/SDL2;${P}/include" LIBS "${P}/lib/libSDL2.a")
gw_web_target(SDL2_image::SDL2_image INCLUDES "${P}/include/SDL2" LIBS "${P}/lib/libSDL2_image.a")
gw_web_target(SDL2_mixer::SDL2_mixer INCLUDES "${P}/include/SDL2" LIBS "${P}/lib/libSDL2_mixer.a")
gw_web_target(SQLite::SQLite3 INCLUDES "${P}/include" LIBS "${P}/lib/libsqlite3.a")
gw_web_target(pugixml::pugixml INCLUDES "${P}/include" LIBS "${P}/lib/libpugixml.a")
gw_web_target(nlohmann_json::nlohmann_json INCLUDES "${P}/include")
gw_web_target(glm::glm INCLUDES "${P}/include")
gw_web_target(CLI11::CLI11 INCLUDES "${P}/include")
gw_web_target(Threads::Threads)
gw_web_target(CURL::libcurl)
# OpenGL ES 3 is WebGL2: the renderer's GL header picks it by GW_GLES.
gw_web_target(PkgConfig::EPOXY DEFINES "GW_GLES=1")
gw_web_target(PkgConfig::IMGUI INCLUDES "${P}/include/imgui" LIBS "${P}/lib/libimgui.a" DEFINES "IMGUI_IMPL_OPENGL_ES3")
gw_web_target(PkgConfig::BULLET INCLUDES "${P}/include/bullet"
  LIBS "${P}/lib/libBulletDynamics.a;${P}/lib/libBulletCollision.a;${P}/lib/libLinearMath.a")
