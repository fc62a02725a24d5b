/*
 * Maps a context-kind name to a Linux context factory. The three EGL names differ only in the
 * platform passed to CreateEglContext, and ContextKinds lists exactly the names accepted here. Any
 * other name throws Error.
 */
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/gl/GLContext.h"
#include "tools/fxhost/gl/platform/EglContext.h"
#include "tools/fxhost/gl/platform/GlxContext.h"

namespace fxhost {

std::vector<std::string> ContextKinds() { return {"egl", "egl-device", "egl-surfaceless", "glx"}; }

std::unique_ptr<GLContext> CreateGLContext(const std::string& kind) {
  if (kind == "egl") return CreateEglContext(EglPlatform::kAutomatic);
  if (kind == "egl-device") return CreateEglContext(EglPlatform::kDevice);
  if (kind == "egl-surfaceless") return CreateEglContext(EglPlatform::kSurfaceless);
  if (kind == "glx") return CreateGlxContext();
  throw Error("unknown context kind '" + kind + "' (this build offers egl, egl-device, egl-surfaceless, glx)");
}

}  // namespace fxhost
