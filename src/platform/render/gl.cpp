/*
 * Makes the GL objects that drawing code needs: blank colour textures, and programs built from two
 * shader sources. Failures are logged under the caller's name and come back as 0, with the partly
 * built objects deleted.
 */
#include "platform/render/gl.hpp"

#include "platform/core/log.hpp"

namespace gw::gl {
namespace {

unsigned compile(GLenum type, const char* source_330, const char* who) {
  const GLuint s = glCreateShader(type);
  const std::string text = shader_source(source_330);
  const char* here = text.c_str();
  glShaderSource(s, 1, &here, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    log::write(std::string(who) + ": the shader does not compile: " + info);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

unsigned picture_texture(int width, int height) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, kPixelOrder, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps, and without them the texture would be
  // incomplete; this one has a single level.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

unsigned link_program(const char* vertex_330, const char* fragment_330, const char* who) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex_330, who);
  // Compiled even when the vertex shader failed, so that one run logs the errors of both.
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_330, who);
  GLuint p = 0;
  if (vs && fs) {
    p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char info[1024] = {};
      glGetProgramInfoLog(p, sizeof info, nullptr, info);
      log::write(std::string(who) + ": the shader does not link: " + info);
      glDeleteProgram(p);
      p = 0;
    }
  }
  // A shader attached to a program is only marked here and goes when the program does; one whose
  // partner failed to compile is deleted at once.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return p;
}

}  // namespace gw::gl
