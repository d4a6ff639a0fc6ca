#pragma once

// The OpenGL functions the window draws with. They are looked up through the context once the
// window has one: the GL library comes with the window, so a headless run never maps it.
#include <GL/glcorearb.h>

#define KORVANI_GL_FUNCTIONS(X)                       \
  X(ACTIVETEXTURE, ActiveTexture)                     \
  X(ATTACHSHADER, AttachShader)                       \
  X(BINDBUFFER, BindBuffer)                           \
  X(BINDTEXTURE, BindTexture)                         \
  X(BINDVERTEXARRAY, BindVertexArray)                 \
  X(BLENDFUNC, BlendFunc)                             \
  X(BUFFERDATA, BufferData)                           \
  X(CLEAR, Clear)                                     \
  X(CLEARCOLOR, ClearColor)                           \
  X(COMPILESHADER, CompileShader)                     \
  X(CREATEPROGRAM, CreateProgram)                     \
  X(CREATESHADER, CreateShader)                       \
  X(DELETEBUFFERS, DeleteBuffers)                     \
  X(DELETEPROGRAM, DeleteProgram)                     \
  X(DELETESHADER, DeleteShader)                       \
  X(DELETETEXTURES, DeleteTextures)                   \
  X(DELETEVERTEXARRAYS, DeleteVertexArrays)           \
  X(DEPTHFUNC, DepthFunc)                             \
  X(DEPTHMASK, DepthMask)                             \
  X(DISABLE, Disable)                                 \
  X(DRAWARRAYS, DrawArrays)                           \
  X(DRAWELEMENTSINSTANCED, DrawElementsInstanced)     \
  X(ENABLE, Enable)                                   \
  X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray) \
  X(GENBUFFERS, GenBuffers)                           \
  X(GENTEXTURES, GenTextures)                         \
  X(GENVERTEXARRAYS, GenVertexArrays)                 \
  X(GETPROGRAMINFOLOG, GetProgramInfoLog)             \
  X(GETPROGRAMIV, GetProgramiv)                       \
  X(GETSHADERINFOLOG, GetShaderInfoLog)               \
  X(GETSHADERIV, GetShaderiv)                         \
  X(GETUNIFORMLOCATION, GetUniformLocation)           \
  X(LINKPROGRAM, LinkProgram)                         \
  X(PIXELSTOREI, PixelStorei)                         \
  X(READBUFFER, ReadBuffer)                           \
  X(READPIXELS, ReadPixels)                           \
  X(SCISSOR, Scissor)                                 \
  X(SHADERSOURCE, ShaderSource)                       \
  X(TEXIMAGE2D, TexImage2D)                           \
  X(TEXPARAMETERI, TexParameteri)                     \
  X(UNIFORM1I, Uniform1i)                             \
  X(UNIFORM2F, Uniform2f)                             \
  X(UNIFORM3F, Uniform3f)                             \
  X(UNIFORM4F, Uniform4f)                             \
  X(UNIFORMMATRIX4FV, UniformMatrix4fv)               \
  X(USEPROGRAM, UseProgram)                           \
  X(VERTEXATTRIBDIVISOR, VertexAttribDivisor)         \
  X(VERTEXATTRIBPOINTER, VertexAttribPointer)         \
  X(VIEWPORT, Viewport)

namespace engine::gl {

namespace functions {
#define KORVANI_GL_POINTER(upper, name) inline PFNGL##upper##PROC gl##name = nullptr;
KORVANI_GL_FUNCTIONS(KORVANI_GL_POINTER)
#undef KORVANI_GL_POINTER
}  // namespace functions

// Points every function at the current context's; the name of the first one it lacks, else
// null.
const char* LoadFunctions(void* (*lookup)(const char* name));

}  // namespace engine::gl

namespace engine {
using namespace gl::functions;  // NOLINT: the window code calls them by their GL names
}  // namespace engine
