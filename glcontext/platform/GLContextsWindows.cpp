#include "glcontext/GLContext.h"
#include "glcontext/platform/WglContext.h"

namespace qvx::glcontext {

// Windows has one way to a desktop OpenGL context: WGL.
std::vector<std::string> ContextKinds() { return {"wgl"}; }

std::unique_ptr<GLContext> CreateGLContext(const std::string& kind) {
  if (kind == "wgl") return CreateWglContext();
  throw ContextError("unknown context kind '" + kind + "' (this build offers wgl)");
}

}  // namespace qvx::glcontext
