// A context through WGL, made with wglCreateContextAttribsARB and current on
// a hidden window of its own (the host renders into its own framebuffers).
#pragma once

#include <memory>

#include "glcontext/GLContext.h"

namespace qvx::glcontext {

std::unique_ptr<GLContext> CreateWglContext();

}  // namespace qvx::glcontext
