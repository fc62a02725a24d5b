/*
 * Implements the validation host. The constructor loads the module and reads its parameter count
 * and types once. Only with GL does it make a context, the host's input texture and two
 * framebuffers. Every module call made through Call or RenderRequest is first announced as a step
 * of the running check and counted. When a context exists, the call is then judged by comparing
 * the GL bindings read before and after it. Create and Render build the records these calls carry
 * around the host's own objects. The destructor deletes those objects while the context still
 * exists, before the module goes.
 */
#include "tools/fxhost/validate/Host.h"

#include <functional>

#include "glcontext/GLState.h"
#include "interface/FunctionCodes.h"
#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/gl/GLFunctions.h"
#include "tools/fxhost/module/HostLog.h"
#include "tools/fxhost/validate/Groups.h"

namespace fxhost {

using qvx::glcontext::GLBindings;
using qvx::glcontext::CheckCallBindings;
using qvx::glcontext::CheckFrameBindings;
using qvx::glcontext::TakeGLErrors;

namespace {

// The picture inside the input texture is smaller than its allocation, as
// many hosts hand it over.
constexpr uint32_t kPictureWidth = 60;
constexpr uint32_t kPictureHeight = 50;

}  // namespace

// Seeding with the settings' seed XOR the hash of the group name gives each group its own random
// stream from the one seed.
ValidateHost::ValidateHost(const ValidateSettings& validateSettings, const std::string& group,
                           ValidateReport& validateReport, bool withGL)
    : settings(validateSettings),
      report(validateReport),
      random(validateSettings.seed ^ std::hash<std::string>{}(group)) {
  HostLog::SetEcho(false);  // the module's log texts would only clutter the group's output
  module = std::make_unique<ModuleLoader>(settings.module);
  // A count whose low 32 bits are the failure code counts as no parameters, so every parameter
  // loop in the groups then runs zero times.
  const uint64_t count = module->Call(qvx::kGetParameterCount);
  parameterCount = static_cast<uint32_t>(count) == qvx::kFailure ? 0 : static_cast<uint32_t>(count);
  // Types are read for at most 4096 parameters; TextValued treats any index past the stored types
  // as not text-valued.
  for (uint32_t index = 0; index < parameterCount && index < 4096; ++index)
    parameterTypes.push_back(static_cast<int32_t>(module->Call(qvx::kGetParameterType, index)));
  if (!withGL) return;
  // An empty context kind falls back to the first kind ContextKinds lists.
  context = CreateGLContext(settings.gl.empty() ? ContextKinds().front() : settings.gl);
  LoadGLFunctions();
  MakeHostGLObjects();
}

// GL names are deleted only when a context was made; without GL they were never generated and are
// all still 0.
ValidateHost::~ValidateHost() {
  if (context != nullptr) {
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, colours);
    glDeleteTextures(1, &inputTexture);
  }
  context.reset();  // before the module is deinitialised and unloaded
  module.reset();
}

void ValidateHost::MakeHostGLObjects() {
  // A grey ramp whose value (x + y) * 2 runs from 0 at (0, 0) to 252 at (63, 63), so it never
  // wraps in a byte; alpha is opaque.
  std::vector<uint8_t> texels(kHostSide * kHostSide * 4);
  for (uint32_t y = 0; y < kHostSide; ++y)
    for (uint32_t x = 0; x < kHostSide; ++x) {
      uint8_t* texel = &texels[(y * kHostSide + x) * 4];
      texel[0] = texel[1] = texel[2] = static_cast<uint8_t>((x + y) * 2);
      texel[3] = 255;
    }
  glGenTextures(1, &inputTexture);
  glBindTexture(GL_TEXTURE_2D, inputTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kHostSide, kHostSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Each of the two colour textures becomes the only colour attachment of its framebuffer; an
  // incomplete one throws, which makes construction fail.
  glGenTextures(2, colours);
  glGenFramebuffers(2, framebuffers);
  for (int target = 0; target < 2; ++target) {
    glBindTexture(GL_TEXTURE_2D, colours[target]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kHostSide, kHostSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[target]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colours[target], 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      throw Error("cannot make the host's framebuffers");
  }
  // Texture and framebuffer bindings return to 0, so none of the host's set-up bindings remain
  // when the module is first called.
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  CheckGLError("making the host's GL objects");
  // The descriptor names a 60 x 50 picture inside the texture's 64 x 64 allocation.
  input = TextureDescriptor{kPictureWidth, kPictureHeight, kHostSide, kHostSide, inputTexture};
}

uint64_t ValidateHost::Call(Check& check, const std::string& what, uint32_t code, uint64_t inputValue,
                            void* instance) {
  // The step is announced before the call so that a crash inside the module is reported under this
  // name.
  check.Step(what);
  ++requests;
  // Without a context, nothing of GL is read or checked.
  if (context == nullptr) return module->Call(code, inputValue, instance);
  const GLBindings before = GLBindings::Read();
  const uint64_t answer = module->Call(code, inputValue, instance);
  const std::string wrong = CheckCallBindings(before, GLBindings::Read());
  check.Expect(wrong.empty(), what + ": " + wrong);
  return answer;
}

void* ValidateHost::Create(Check& check, const std::string& what) {
  // The viewport handed to code 18 covers the whole host framebuffer: 0, 0, 64, 64.
  Viewport viewport{0, 0, kHostSide, kHostSide};
  const uint64_t answer = CallWith(check, what, qvx::kCreateInstance, &viewport);
  // Both 0 and an answer whose low 32 bits are the failure code count as refusal; any other answer
  // is taken as the instance handle.
  const bool made = answer != 0 && static_cast<uint32_t>(answer) != qvx::kFailure;
  check.Expect(made, what + " answered " + Hex(answer) + " instead of an instance");
  return made ? reinterpret_cast<void*>(static_cast<uintptr_t>(answer)) : nullptr;
}

void ValidateHost::Destroy(Check& check, const std::string& what, void* instance) {
  const uint64_t answer = Call(check, what, qvx::kDestroyInstance, 0, instance);
  check.Expect(static_cast<uint32_t>(answer) == qvx::kSuccess, what + " answered " + Hex(answer) + " instead of 0");
}

uint64_t ValidateHost::Render(Check& check, const std::string& what, void* instance, int target) {
  TextureDescriptor* inputs[1] = {&input};
  // Everything but the single input and the target framebuffer stays zeroed.
  FrameRenderRequest request{};
  request.inputTextureCount = 1;
  request.inputTextures = inputs;
  request.hostFramebuffer = framebuffers[target];
  const uint64_t answer = RenderRequest(check, what, instance, &request);
  check.Expect(static_cast<uint32_t>(answer) == qvx::kSuccess, what + " answered " + Hex(answer) + " instead of 0");
  return answer;
}

uint64_t ValidateHost::RenderRequest(Check& check, const std::string& what, void* instance,
                                     FrameRenderRequest* request) {
  TakeGLErrors();  // only what the module leaves counts
  check.Step(what);
  ++requests;
  // Bindings are read right after the call and before TakeGLErrors, so the state compared is what
  // the module left.
  const GLBindings before = GLBindings::Read();
  const uint64_t answer = module->CallWith(qvx::kRenderFrame, request, instance);
  const GLBindings after = GLBindings::Read();
  const std::string errors = TakeGLErrors();
  // A refused frame is held only to the bindings every call must leave; frame bindings and GL
  // errors are not judged then.
  if (static_cast<uint32_t>(answer) != qvx::kSuccess) {
    const std::string wrong = CheckCallBindings(before, after);
    check.Expect(wrong.empty(), what + ": " + wrong);
    return answer;
  }
  // The expected frame bindings derive from the first input's hardware size, 64 x 64 for the
  // host's own input; a success with no first input fails the check at once.
  const TextureDescriptor* first =
      request->inputTextureCount > 0 && request->inputTextures != nullptr ? request->inputTextures[0] : nullptr;
  if (!check.Expect(first != nullptr, what + " answered success without a first input")) return answer;
  const std::string wrong = CheckFrameBindings(before, after, request->hostFramebuffer,
                                               static_cast<GLsizei>(first->hardwareWidth),
                                               static_cast<GLsizei>(first->hardwareHeight));
  check.Expect(wrong.empty(), what + ": " + wrong);
  check.Expect(errors.empty(), what + ": " + errors);
  return answer;
}

// Clears to (0.2, 0.9, 0.1, 0.6) and unbinds again, so ReadFramebuffer gets a known picture to
// compare a frame against.
void ValidateHost::FillFramebuffer(int target) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[target]);
  glViewport(0, 0, kHostSide, kHostSide);
  glClearColor(0.2f, 0.9f, 0.1f, 0.6f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns 64 x 64 RGBA bytes, 16384 in all, bottom row first as glReadPixels delivers them; the
// earlier read framebuffer binding is restored afterwards.
std::vector<uint8_t> ValidateHost::ReadFramebuffer(int target) {
  std::vector<uint8_t> pixels(kHostSide * kHostSide * 4);
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[target]);
  // Alignment 1 packs rows without padding, matching the vector's size.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kHostSide, kHostSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  return pixels;
}

// Any index past the types read at load, including those beyond 4096, answers false.
bool ValidateHost::TextValued(uint32_t index) const {
  return index < parameterTypes.size() && qvx::IsTextValued(parameterTypes[index]);
}

}  // namespace fxhost
