#include "effect/Tessivane.h"

#include <GL/glew.h>

#include <cmath>
#include <limits>
#include <new>

#include "effect/ColourMaps.h"
#include "effect/DepthShaders.h"
#include "ffglex/ScopedBindings.h"
#include "framework/LogChannels.h"
#include "interface/FunctionCodes.h"

namespace {

// Texts the host's log receives from InitGL. "v3.0" is part of the log's own
// fixed text, which hosts and users may match on; it is not the plug-in's
// version (the project's, in the descriptor) and must not be "corrected" to it.
constexpr const char* kInitOkText = "Quorvalentix v3.0: InitGL OK";
constexpr const char* kShaderFailedText = "Quorvalentix: shader compile failed";
constexpr const char* kQuadFailedText = "Quorvalentix: quad init failed";

// One clock step per frame is speed x 2/60: at the default speed 0.5 that is
// one time unit per second at 60 frames per second.
constexpr double kFrameSeconds = 0.016666666666666666;
// "Time" wraps here so that the float the shader gets keeps its precision.
constexpr double kTimeWrap = 100000.0;

constexpr uint32_t kInputTextureUnit = 0;

// colormap + 0.5, truncated toward zero (so 2.4 -> 2, 2.5 -> 3, -0.4 -> 0).
// Values beyond the int range (or NaN) saturate instead of being undefined;
// the shader shows every index but the maps' own as grayscale either way.
int32_t ColormapIndex(float colormap) {
  const float rounded = colormap + 0.5f;
  if (!(rounded > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
  if (rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

// The uniforms of the program in use, full or variant, set by name with the
// location looked up afresh each time, as the toolkit's setters do for the
// full program. A variant lacks the uniforms of its steps that are off; their
// location is -1 and the GL ignores the set.
struct Uniforms {
  GLuint program;
  void SetInt(const char* name, int32_t value) const { glUniform1i(glGetUniformLocation(program, name), value); }
  void SetFloat(const char* name, float value) const { glUniform1f(glGetUniformLocation(program, name), value); }
  void SetVec2(const char* name, float x, float y) const { glUniform2f(glGetUniformLocation(program, name), x, y); }
};

}  // namespace

uint32_t Tessivane::Create(CFFGLPlugin** instance) {
  *instance = nullptr;
  // A throwing constructor frees the memory before the exception leaves here.
  Tessivane* made = new (std::nothrow) Tessivane();
  if (made == nullptr) return qvx::kFailure;
  *instance = made;
  return qvx::kSuccess;
}

Tessivane::Tessivane() : CFFGLPlugin(false) {
  // One element per colour map, grayscale the default.
  AddOptionParameter(kColormap, "Colormap", colourmaps::kColourMapCount,
                     colourmaps::kColourMaps[colourmaps::kGrayscaleMap].optionValue);
  for (uint32_t map = 0; map < colourmaps::kColourMapCount; ++map)
    SetOptionElement(kColormap, map, colourmaps::kColourMaps[map].name, colourmaps::kColourMaps[map].optionValue);

  // The defaults are the members' construction values.
  AddParameter(kBlend, "Blend", qvx::kTypeStandard, GetParameterFloat(kBlend));
  AddParameter(kShowEdges, "Show Edges", qvx::kTypeBoolean, GetParameterFloat(kShowEdges));
  AddParameter(kDepthSweep, "Depth Sweep", qvx::kTypeStandard, GetParameterFloat(kDepthSweep));
  AddParameter(kLumaPulse, "Luma Pulse", qvx::kTypeStandard, GetParameterFloat(kLumaPulse));
  AddParameter(kColormapCycle, "Colormap Cycle", qvx::kTypeStandard, GetParameterFloat(kColormapCycle));
  AddParameter(kIsolateBand, "Isolate Band", qvx::kTypeStandard, GetParameterFloat(kIsolateBand));
  AddParameter(kSpeed, "Speed", qvx::kTypeStandard, GetParameterFloat(kSpeed));

  SetMinimumInputs(1);
  SetMaximumInputs(1);
}

// Members go quad, then shader, then the base: no GL call (ReleaseGL came first).
Tessivane::~Tessivane() = default;

uint32_t Tessivane::InitGL(const Viewport* hostViewport) {
  if (!shader.Build(depthVertexShaderText, depthFragmentShaderText)) {
    qvx::SendHostLog(kShaderFailedText);
    return qvx::kFailure;
  }
  // A failed quad leaves the program built; the ReleaseGL that follows deletes it.
  if (!quad.Setup(false)) {
    qvx::SendHostLog(kQuadFailedText);
    return qvx::kFailure;
  }
  // Variants are compiled later, by the frames that need them, and only
  // where the driver can say without waiting whether a compile is done.
  variants.Enable(GLEW_KHR_parallel_shader_compile || GLEW_ARB_parallel_shader_compile);
  qvx::SendHostLog(kInitOkText);
  viewport = *hostViewport;
  return qvx::kSuccess;
}

uint32_t Tessivane::ReleaseGL() {
  shader.Release();
  quad.Release();
  variants.Release();
  return qvx::kSuccess;
}

float* Tessivane::ParameterMember(uint32_t index) {
  switch (index) {
    case kColormap: return &colormap;
    case kBlend: return &blend;
    case kShowEdges: return &showEdges;
    case kDepthSweep: return &depthSweep;
    case kLumaPulse: return &lumaPulse;
    case kColormapCycle: return &colormapCycle;
    case kIsolateBand: return &isolateBand;
    case kSpeed: return &speed;
    default: return nullptr;
  }
}

uint32_t Tessivane::SetParameterFloat(uint32_t index, float value) {
  float* member = ParameterMember(index);
  if (member == nullptr) return qvx::kFailure;
  *member = value;  // stored as given: no clamping, no rounding
  return qvx::kSuccess;
}

float Tessivane::GetParameterFloat(uint32_t index) {
  const float* member = ParameterMember(index);
  return member != nullptr ? *member : 0.0f;
}

// The whole per-frame path; it allocates nothing.
uint32_t Tessivane::RenderFrame(const FrameRenderRequest* request) {
  // A count without an array is refused like no input at all, not read through.
  if (request->inputTextureCount < 1 || request->inputTextures == nullptr) return qvx::kFailure;
  const TextureDescriptor* input = request->inputTextures[0];
  if (input == nullptr) return qvx::kFailure;

  accumulatedTime += static_cast<double>(speed) * kFrameSeconds * 2.0;

  const int32_t colormapIndex = ColormapIndex(colormap);
  // The variant these values need, if it is ready; the full program otherwise.
  const uint32_t variant = variants.ProgramFor(
      DepthVariant::ForUniforms(blend, colormapIndex, showEdges, depthSweep, lumaPulse, colormapCycle, isolateBand));
  const Uniforms uniforms{variant != 0 ? variant : shader.GetProgramName()};

  glBindFramebuffer(GL_FRAMEBUFFER, request->hostFramebuffer);
  // The whole allocated texture; MaxUV below confines sampling to the picture.
  glViewport(0, 0, static_cast<GLsizei>(input->hardwareWidth), static_cast<GLsizei>(input->hardwareHeight));

  ffglex::ScopedProgramBinding programBinding(uniforms.program);
  ffglex::ScopedActiveTextureUnit unitBinding(kInputTextureUnit);
  ffglex::Scoped2DTextureBinding textureBinding(input->textureName);

  uniforms.SetInt("InputTexture", static_cast<int32_t>(kInputTextureUnit));
  uniforms.SetVec2("MaxUV", static_cast<float>(input->width) / static_cast<float>(input->hardwareWidth),
                   static_cast<float>(input->height) / static_cast<float>(input->hardwareHeight));
  uniforms.SetFloat("Blend", blend);
  uniforms.SetInt("Colormap", colormapIndex);
  uniforms.SetFloat("ShowEdges", showEdges);
  uniforms.SetFloat("Time", static_cast<float>(std::fmod(accumulatedTime, kTimeWrap)));
  uniforms.SetFloat("DepthSweep", depthSweep);
  uniforms.SetFloat("LumaPulse", lumaPulse);
  uniforms.SetFloat("ColormapCycle", colormapCycle);
  uniforms.SetFloat("IsolateBand", isolateBand);

  quad.Draw();
  return qvx::kSuccess;  // the scopes unbind texture, unit, then program
}
