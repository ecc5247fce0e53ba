#pragma once
// OpenGL for everything that draws: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES
// 3.0 (WebGL2) in the browser. The game's GL code is written once, to the part the two share.
//
// Shaders are written once too, as GLSL 3.30 core sources that begin with "#version 330 core"
// and use only what GLSL ES 3.00 also has (in/out, texture(), no fixed-function built-ins);
// shader_source() gives the text to compile on this platform: in the browser the first line
// becomes "#version 300 es" with default precisions.

#include <string>

#if defined(GW_GLES)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace gw::gl {

#if defined(GW_GLES)
inline constexpr bool kEs = true;
inline constexpr const char* kImGuiGlslVersion = "#version 300 es";
#else
inline constexpr bool kEs = false;
inline constexpr const char* kImGuiGlslVersion = "#version 330 core";
#endif

// The order of the channels a colour picture of our own (an offscreen target) is made in. The
// software renderer keeps pictures made as BGRA in the window's own order and copies them to it
// row by row; ES has only RGBA.
#if defined(GW_GLES)
inline constexpr GLenum kPixelOrder = GL_RGBA;
#else
inline constexpr GLenum kPixelOrder = GL_BGRA;
#endif

// The source to compile here, from a source written for GLSL 3.30 core.
inline std::string shader_source(const char* source_330) {
  std::string s = source_330;
  if constexpr (kEs) {
    const std::string desktop = "#version 330 core";
    if (s.rfind(desktop, 0) == 0)
      s.replace(0, desktop.size(),
                "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
                "precision highp sampler2DShadow;");
  }
  return s;
}

// A new colour picture of our own, `width` x `height`, its texels undefined: in kPixelOrder, read
// texel for texel (nearest) and clamped at its edges, as offscreen targets are laid on the window.
// Left unbound.
unsigned picture_texture(int width, int height);

// Compiles and links a program from two sources written as shader_source() takes them; 0 when
// the driver refuses one (the log says why, after `who`: "renderer", "ui").
unsigned link_program(const char* vertex_330, const char* fragment_330, const char* who);

}  // namespace gw::gl
