/*
 * Builds a test context through the shared factory, turning a ContextError into error text, and
 * loads GLEW for the tests.
 */
#include "tests/support/GLContext.h"

#include <GL/glew.h>

#include "glcontext/GLEntryPoints.h"

namespace qvx::test {

TestGLContext::TestGLContext(const std::string& kind) {
  try {
    context = glcontext::CreateGLContext(kind);
  } catch (const glcontext::ContextError& failure) {
    error = failure.what();
    if (kind == "glx") error += "; run the tests under xvfb-run";
  }
}

// True only when LoadGLEntryPoints returns empty text and GLEW reports OpenGL 4.1.
bool LoadGLForTests() { return glcontext::LoadGLEntryPoints().empty() && GLEW_VERSION_4_1; }

}  // namespace qvx::test
