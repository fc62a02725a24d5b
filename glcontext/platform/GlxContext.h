// A context through GLX on $DISPLAY, made with glXCreateContextAttribsARB and
// current on a small pbuffer (the host renders into its own framebuffers).
#pragma once

#include <memory>

#include "glcontext/GLContext.h"

namespace qvx::glcontext {

std::unique_ptr<GLContext> CreateGlxContext();

}  // namespace qvx::glcontext
