#include "glcontext/GLEntryPoints.h"

#include <GL/glew.h>

namespace qvx::glcontext {

std::string LoadGLEntryPoints() {
  glewExperimental = GL_TRUE;  // core profiles list no extensions the old way
  const GLenum answer = glewInit();
  // GLEW built for GLX reports "no GLX display" under an EGL context after it
  // has loaded every core entry point; that is no failure here.
  bool loaded = answer == GLEW_OK;
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
  loaded = loaded || answer == GLEW_ERROR_NO_GLX_DISPLAY;
#endif
  if (!loaded) return reinterpret_cast<const char*>(glewGetErrorString(answer));
  glGetError();
  return "";
}

}  // namespace qvx::glcontext
