#pragma once

#include "platform/window/gl.h"

#include <cstddef>

namespace engine::gl {

// Compiles and links a vertex and a fragment shader; 0 (logged) on failure.
// Enables vertex attribute `index` as `count` floats at `offset` in vertices of `stride` bytes
// of the bound array buffer.
void FloatAttribute(GLuint index, int count, std::size_t stride, std::size_t offset);

GLuint Program(const char* name, const char* vertex, const char* fragment);

}  // namespace engine::gl
