// The host side's GL calls come through GLEW, loaded once a context is current.
#pragma once

#include <string>

namespace qvx::glcontext {

// Loads GLEW's entry points for the context current on this thread and drains
// the error GLEW's probing may leave behind. Answers an empty text when they
// are loaded, else GLEW's reason.
std::string LoadGLEntryPoints();

}  // namespace qvx::glcontext
