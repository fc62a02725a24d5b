// OpenGL contexts for the tests, made the way a host makes them, by the shared
// context library (glcontext/):
//  - GlxContext: a 4.1 core profile context through GLX on $DISPLAY (the test
//    command runs under its own virtual X server), current on a small pbuffer.
//  - EglSurfacelessContext: a 4.1 core context through EGL on Mesa's
//    surfaceless platform, no X server at all.
// Both make themselves current on construction and release on destruction.
// They do not throw: a test asserts Valid() and shows Error() when not.
#pragma once

#include <memory>
#include <string>

#include "glcontext/GLContext.h"

namespace qvx::test {

class TestGLContext {
 public:
  explicit TestGLContext(const std::string& kind);
  TestGLContext(const TestGLContext&) = delete;
  TestGLContext& operator=(const TestGLContext&) = delete;

  bool Valid() const { return context != nullptr; }
  const std::string& Error() const { return error; }

 private:
  std::unique_ptr<glcontext::GLContext> context;
  std::string error;
};

class GlxContext : public TestGLContext {
 public:
  GlxContext() : TestGLContext("glx") {}
};

class EglSurfacelessContext : public TestGLContext {
 public:
  EglSurfacelessContext() : TestGLContext("egl-surfaceless") {}
};

// Loads GLEW's entry points for tests that use the toolkit directly (the
// module does this itself in code 18). Accepts GLEW's "no GLX display" answer
// under EGL, as the module does; true when OpenGL 4.1 is there.
bool LoadGLForTests();

}  // namespace qvx::test
