/*
 * Fills the OpenGL function pointers and builds shader programs from source text. LoadFunctions
 * has to succeed before the other helpers run, since they call through those pointers. Program
 * compiles both stages through Compile, and either step reports failure as 0, a name GL never
 * gives to a real object, after logging the driver's message.
 */
#include "platform/window/gl_util.h"

#include <string>

#include "platform/log.h"

namespace engine::gl {
namespace {

GLuint Compile(const char* name, GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == GL_FALSE) {
    char text[1024] = {};
    glGetShaderInfoLog(s, sizeof(text), nullptr, text);
    Log::Error(std::string("shader ") + name + ": " + text);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

const char* LoadFunctions(void* (*lookup)(const char* name)) {
// Stops at the first missing function, leaving the pointers after it untouched.
#define KORVANI_GL_LOAD(upper, name)                                              \
  functions::gl##name = reinterpret_cast<PFNGL##upper##PROC>(lookup("gl" #name)); \
  if (functions::gl##name == nullptr) return "gl" #name;
  KORVANI_GL_FUNCTIONS(KORVANI_GL_LOAD)
#undef KORVANI_GL_LOAD
  return nullptr;
}

void FloatAttribute(GLuint index, int count, std::size_t stride, std::size_t offset) {
  glEnableVertexAttribArray(index);
  // The vertex array bound now records this setup together with the current array buffer, so both
  // must be bound beforehand.
  glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                        reinterpret_cast<void*>(offset));
}

GLuint Program(const char* name, const char* vertex, const char* fragment) {
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex);
  const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok == GL_FALSE) {
    char text[1024] = {};
    glGetProgramInfoLog(p, sizeof(text), nullptr, text);
    Log::Error(std::string("program ") + name + ": " + text);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace engine::gl
