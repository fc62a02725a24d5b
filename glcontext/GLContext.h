// An OpenGL 4.1 core context of the host side's own, current on the calling
// thread for the object's life: fxhost, the tests and the benchmarks all make
// theirs here, as a video host makes its own. Each kind lives in its own
// platform file (platform/EglContext, platform/GlxContext, ...);
// platform/GLContexts<Platform>.cpp says which kinds a build offers.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvx::glcontext {

class GLContext {
 public:
  virtual ~GLContext() = default;
  // How the context was made, e.g. "EGL surfaceless platform".
  virtual std::string Describe() const = 0;
};

// Why no context of a kind could be made (no display, no 4.1 core support, ...).
class ContextError : public std::runtime_error {
 public:
  explicit ContextError(const std::string& why, bool everyHeadlessWayFailed = false)
      : std::runtime_error(why), headlessExhausted(everyHeadlessWayFailed) {}
  // True when every headless way (EGL devices, the surfaceless platform) was
  // tried and none gave a context, so a kind with a display may still work.
  bool EveryHeadlessWayFailed() const { return headlessExhausted; }

 private:
  bool headlessExhausted;
};

// The kinds this build offers, the default (headless where there is one) first:
// "egl", "egl-device", "egl-surfaceless", "glx" on Linux, "wgl" on Windows.
std::vector<std::string> ContextKinds();

// Makes a context of that kind current. Throws ContextError saying why none
// could be made.
std::unique_ptr<GLContext> CreateGLContext(const std::string& kind);

}  // namespace qvx::glcontext
