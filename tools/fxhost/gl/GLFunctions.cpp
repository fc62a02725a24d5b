/*
 * Loads and checks the OpenGL entry points once a context is current, then offers small queries on
 * it: a renderer description used in error messages, the largest usable frame side, and a check
 * that turns a recorded GL error into an Error.
 */
#include "tools/fxhost/gl/GLFunctions.h"

#include <algorithm>
#include <cstdio>

#include "glcontext/GLEntryPoints.h"
#include "tools/fxhost/base/Error.h"

namespace fxhost {

void LoadGLFunctions() {
  const std::string failure = qvx::glcontext::LoadGLEntryPoints();
  if (!failure.empty()) throw Error("cannot load the OpenGL entry points: " + failure);
  if (!GLEW_VERSION_4_1) throw Error("the OpenGL context is older than 4.1: " + DescribeRenderer());
  // GLEW leaves a pointer null when the driver does not provide the function, so each of these
  // calls is tested here.
  const bool complete = glGenFramebuffers && glFramebufferTexture2D && glCheckFramebufferStatus && glGenBuffers &&
                        glBufferData && glMapBufferRange && glUnmapBuffer && glFenceSync && glClientWaitSync &&
                        glDeleteSync && glBindFramebuffer;
  if (!complete) throw Error("the OpenGL context lacks entry points fxhost needs: " + DescribeRenderer());
}

std::string DescribeRenderer() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(renderer != nullptr ? renderer : "unknown renderer") + ", OpenGL " +
         (version != nullptr ? version : "of unknown version");
}

int MaximumTextureSide() {
  GLint textureSide = 0;
  GLint renderbufferSide = 0;
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSide);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSide);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  // The smallest of the four limits, so a side accepted here fits a texture, a renderbuffer and
  // the viewport; a query that fails leaves its 0, and the result is then 0.
  return std::min({textureSide, renderbufferSide, viewport[0], viewport[1]});
}

void CheckGLError(const char* what) {
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return;
  char code[16];
  // Reads one recorded error; GL_INVALID_OPERATION (0x502) prints as "0x0502".
  std::snprintf(code, sizeof code, "0x%04X", error);
  throw Error(std::string(what) + " failed with OpenGL error " + code);
}

}  // namespace fxhost
