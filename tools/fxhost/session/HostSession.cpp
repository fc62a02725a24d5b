/*
 * Builds the session in member order: the module, its description, then the GL context, its entry
 * points and the maximum texture side, refusing modules with no input.
 */
#include "tools/fxhost/session/HostSession.h"

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/gl/GLFunctions.h"

namespace fxhost {

HostSession::HostSession(const std::string& modulePath, const std::string& contextKind)
    : module(modulePath), description(DescribeModule(module)) {
  if (description.maximumInputs < 1) {
    throw Error("module '" + modulePath + "' takes no input texture; fxhost hosts effects with an input");
  }
  context = CreateGLContext(contextKind);
  // Loaded once the context exists; MaximumTextureSide then queries GL through them.
  LoadGLFunctions();
  maximumSide = MaximumTextureSide();
}

std::string HostSession::DescribeGL() const { return DescribeRenderer() + " through " + context->Describe(); }

}  // namespace fxhost
