#include "Duotone.h"

#include <GL/glew.h>

#include <cmath>
#include <new>

#include "DuotoneShader.h"
#include "ffglex/ScopedBindings.h"
#include "framework/LogChannels.h"
#include "interface/FunctionCodes.h"

namespace {

constexpr uint32_t kInputTextureUnit = 0;

// The tint an option value stands for: the nearest one, the first for values
// outside the list (or NaN).
const duotone::Tint& TintFor(float value) {
  const float rounded = std::floor(value + 0.5f);
  if (!(rounded >= 0.0f) || rounded >= static_cast<float>(duotone::kTintCount)) return duotone::kTints[0];
  return duotone::kTints[static_cast<int>(rounded)];
}

// Uniforms of the bound program, the location looked up on every call: the
// instance keeps no GL state between calls.
void SetUniform(GLuint program, const char* name, float value) {
  glUniform1f(glGetUniformLocation(program, name), value);
}
void SetUniform(GLuint program, const char* name, const float (&value)[3]) {
  glUniform3f(glGetUniformLocation(program, name), value[0], value[1], value[2]);
}

}  // namespace

uint32_t Duotone::Create(CFFGLPlugin** instance) {
  *instance = nullptr;
  Duotone* made = new (std::nothrow) Duotone();
  if (made == nullptr) return qvx::kFailure;
  *instance = made;
  return qvx::kSuccess;
}

// Registration happens in the constructor and makes no GL call: the host's
// first instance (the prototype that answers parameter queries) may be made
// without a GL context.
Duotone::Duotone() : CFFGLPlugin(false) {
  AddOptionParameter(kTint, "Tint", duotone::kTintCount, tint);
  for (int element = 0; element < duotone::kTintCount; ++element)
    SetOptionElement(kTint, static_cast<uint32_t>(element), duotone::kTints[element].name,
                     static_cast<float>(element));
  AddParameter(kContrast, "Contrast", qvx::kTypeStandard, contrast);
  AddParameter(kInvert, "Invert", qvx::kTypeBoolean, invert);
  SetMinimumInputs(1);
  SetMaximumInputs(1);
}

uint32_t Duotone::InitGL(const Viewport* hostViewport) {
  // A failure here is followed by ReleaseGL, which deletes whatever was made.
  if (!shader.Build(duotone::kVertexShader, duotone::kFragmentShader)) {
    qvx::SendHostLog("Duotone: shader build failed");
    return qvx::kFailure;
  }
  if (!quad.Setup(false)) {
    qvx::SendHostLog("Duotone: quad set-up failed");
    return qvx::kFailure;
  }
  viewport = *hostViewport;
  return qvx::kSuccess;
}

uint32_t Duotone::ReleaseGL() {
  shader.Release();
  quad.Release();
  return qvx::kSuccess;
}

float* Duotone::ParameterMember(uint32_t index) {
  switch (index) {
    case kTint: return &tint;
    case kContrast: return &contrast;
    case kInvert: return &invert;
    default: return nullptr;
  }
}

uint32_t Duotone::SetParameterFloat(uint32_t index, float value) {
  float* member = ParameterMember(index);
  if (member == nullptr) return qvx::kFailure;
  *member = value;
  return qvx::kSuccess;
}

float Duotone::GetParameterFloat(uint32_t index) {
  const float* member = ParameterMember(index);
  return member != nullptr ? *member : 0.0f;
}

uint32_t Duotone::RenderFrame(const FrameRenderRequest* request) {
  if (request->inputTextureCount < 1 || request->inputTextures == nullptr) return qvx::kFailure;
  const TextureDescriptor* input = request->inputTextures[0];
  if (input == nullptr || input->hardwareWidth == 0 || input->hardwareHeight == 0) return qvx::kFailure;

  // Draw into the host's framebuffer over the whole allocated texture.
  glBindFramebuffer(GL_FRAMEBUFFER, request->hostFramebuffer);
  glViewport(0, 0, static_cast<GLsizei>(input->hardwareWidth), static_cast<GLsizei>(input->hardwareHeight));

  // Each scope binds on entry and binds 0 on exit: nothing stays bound.
  const GLuint program = shader.GetProgramName();
  ffglex::ScopedProgramBinding programBinding(program);
  ffglex::ScopedActiveTextureUnit unitBinding(kInputTextureUnit);
  ffglex::Scoped2DTextureBinding textureBinding(input->textureName);

  const duotone::Tint& chosen = TintFor(tint);
  glUniform1i(glGetUniformLocation(program, "InputTexture"), static_cast<GLint>(kInputTextureUnit));
  glUniform2f(glGetUniformLocation(program, "MaxUV"),
              static_cast<float>(input->width) / static_cast<float>(input->hardwareWidth),
              static_cast<float>(input->height) / static_cast<float>(input->hardwareHeight));
  SetUniform(program, "Dark", chosen.dark);
  SetUniform(program, "Light", chosen.light);
  SetUniform(program, "Contrast", contrast);
  SetUniform(program, "Invert", invert);

  quad.Draw();
  return qvx::kSuccess;
}
