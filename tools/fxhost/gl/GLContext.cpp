#include "tools/fxhost/gl/GLContext.h"

#include "tools/fxhost/base/Error.h"

namespace fxhost {

std::vector<std::string> ContextKinds() { return qvx::glcontext::ContextKinds(); }

std::unique_ptr<GLContext> CreateGLContext(const std::string& kind) {
  try {
    return qvx::glcontext::CreateGLContext(kind);
  } catch (const qvx::glcontext::ContextError& failure) {
    // A display-bound kind's failures name the option that chose it; when no
    // headless way worked, the way with a display is worth suggesting.
    if (kind == "glx" || kind == "wgl") throw Error("--" + kind + ": " + failure.what());
    if (failure.EveryHeadlessWayFailed()) throw Error(std::string(failure.what()) + "; try --glx with an X display");
    throw Error(failure.what());
  }
}

}  // namespace fxhost
