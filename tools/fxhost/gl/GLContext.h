// fxhost's own OpenGL 4.1 core context, made by the shared context library
// (glcontext/): the kinds --gl offers, and the library's failures told as
// fxhost errors that name the option to reach for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "glcontext/GLContext.h"

namespace fxhost {

using qvx::glcontext::GLContext;

// The kinds this build offers, the default (headless) one first.
std::vector<std::string> ContextKinds();

// Makes a context of that kind current. Throws Error saying why none could
// be made (no display, no 4.1 core support, ...).
std::unique_ptr<GLContext> CreateGLContext(const std::string& kind);

}  // namespace fxhost
