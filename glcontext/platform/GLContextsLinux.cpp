/*
 * Maps each context kind this Linux build offers to its EGL or GLX creator. ContextKinds lists the
 * same four names that CreateGLContext accepts, and any other name throws a ContextError that
 * names them.
 */
#include "glcontext/GLContext.h"
#include "glcontext/platform/EglContext.h"
#include "glcontext/platform/GlxContext.h"

namespace qvx::glcontext {

std::vector<std::string> ContextKinds() { return {"egl", "egl-device", "egl-surfaceless", "glx"}; }

std::unique_ptr<GLContext> CreateGLContext(const std::string& kind) {
  if (kind == "egl") return CreateEglContext(EglPlatform::kAutomatic);
  if (kind == "egl-device") return CreateEglContext(EglPlatform::kDevice);
  if (kind == "egl-surfaceless") return CreateEglContext(EglPlatform::kSurfaceless);
  if (kind == "glx") return CreateGlxContext();
  throw ContextError("unknown context kind '" + kind + "' (this build offers egl, egl-device, egl-surfaceless, glx)");
}

}  // namespace qvx::glcontext
