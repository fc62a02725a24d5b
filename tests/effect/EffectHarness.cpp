/*
 * Builds the shared fixtures of the effect's GL tests. MakeDepthTexture fills a CPU texel grid
 * from a fixed-seed generator, and InputTexture uploads that same grid to GL. EffectInstance turns
 * each host action into one plugMain call against the handle it got at creation. ClockModel and
 * ComparePixels work on the test side: the first predicts the Time the effect should reach, and
 * the second finds the worst channel between a read-back frame and the CPU reference.
 */
#include "tests/effect/EffectHarness.h"

#include <algorithm>
#include <cmath>

#include "interface/FunctionCodes.h"
#include "tests/support/PlugMainCalls.h"

namespace qvx::test {
namespace {

// Texels per patch side. Luminance jumps between patches and only creeps within one.
constexpr uint32_t kPatchSize = 8;

// Maps the reference's wrap mode to the GL enum. The return after the switch covers a value
// outside the three enumerators.
GLint GLWrap(TextureWrap wrap) {
  switch (wrap) {
    case TextureWrap::kRepeat: return GL_REPEAT;
    case TextureWrap::kClampToEdge: return GL_CLAMP_TO_EDGE;
    case TextureWrap::kMirroredRepeat: return GL_MIRRORED_REPEAT;
  }
  return GL_CLAMP_TO_EDGE;
}

// A small deterministic generator, so every run sees the same texels.
class Lcg {
 public:
  // Advances state as state*1664525 + 1013904223, wrapping modulo 2^32. It keeps the top 24 bits
  // and divides by 2^24, giving a fraction in [0, 1) that is scaled into [low, high).
  float Next(float low, float high) {
    state = state * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }

 private:
  // Fixed seed. Each MakeDepthTexture call builds a fresh Lcg, so equal sizes always give equal
  // tints.
  uint32_t state = 12345u;
};

}  // namespace

ReferenceTexture MakeDepthTexture(uint32_t width, uint32_t height, TextureWrap wrap) {
  ReferenceTexture texture;
  texture.width = width;
  texture.height = height;
  texture.wrapS = wrap;
  texture.wrapT = wrap;
  texture.rgb.resize(static_cast<size_t>(width) * height * 3);

  // Rounds up, so a partial patch at the right or bottom edge still gets its own patch. A 64 x 32
  // texture gives 8 across and 4 down, 32 patches.
  const uint32_t patchesAcross = (width + kPatchSize - 1) / kPatchSize;
  const uint32_t patchCount = patchesAcross * ((height + kPatchSize - 1) / kPatchSize);
  // Spreads the luminances so that neighbouring patches differ by far more
  // than the edge threshold.
  const uint32_t stride = patchCount % 5 == 0 ? 7 : 5;
  // Both tint arrays are drawn in one interleaved pass, so each patch's pair depends on the patch
  // count only.
  std::vector<float> tintA(patchCount), tintB(patchCount);
  Lcg random;
  for (uint32_t k = 0; k < patchCount; ++k) {
    tintA[k] = random.Next(-0.12f, 0.12f);
    tintB[k] = random.Next(-0.12f, 0.12f);
  }

  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t patch = (y / kPatchSize) * patchesAcross + x / kPatchSize;
      // Scatters luminance ranks so that adjacent patches are far apart in brightness. With 16
      // patches and stride 5, patches 0, 1, 2, 3, 4 get ranks 0, 5, 10, 15, 4.
      const uint32_t rank = (patch * stride) % patchCount;
      const uint32_t localX = x % kPatchSize;
      const uint32_t localY = y % kPatchSize;
      // Centres each rank in an even spread over 0.02..0.92. With 16 patches, rank 0 gives
      // 0.048125, rank 15 gives 0.891875, and one rank step is 0.05625.
      float luma = 0.02f + 0.9f * (static_cast<float>(rank) + 0.5f) / static_cast<float>(patchCount);
      // In-patch gradient: at most 0.0015*7 + 0.001*7 = 0.0175 from corner to corner before the
      // two steps.
      luma += 0.0015f * static_cast<float>(localX) + 0.001f * static_cast<float>(localY);
      // Two steps inside the patch: one whose edge sum stays just under the
      // threshold (about 0.025) and one just over it (about 0.035).
      if (localX >= 3) luma += 0.02f;
      if (localX >= 6) luma += 0.03f;
      // Tints along directions of zero luma, so the colour varies while the
      // luminance stays as planned (until a channel clamps).
      const float r = luma + 0.587f * tintA[patch];
      // With weights 0.299, 0.587, 0.114 for r, g, b, the tint terms cancel: 0.299*0.587a -
      // 0.587*0.299a = 0, and 0.587*0.114b - 0.114*0.587b = 0.
      const float g = luma - 0.299f * tintA[patch] + 0.114f * tintB[patch];
      const float b = luma - 0.587f * tintB[patch];
      // Row-major with three floats per texel, matching the size given to resize above.
      float* texel = &texture.rgb[3 * (static_cast<size_t>(y) * width + x)];
      // Clamping changes the luminance only for texels whose tinted channel leaves 0..1.
      texel[0] = std::clamp(r, 0.0f, 1.0f);
      texel[1] = std::clamp(g, 0.0f, 1.0f);
      texel[2] = std::clamp(b, 0.0f, 1.0f);
    }
  }
  return texture;
}

// Widens each RGB texel to RGBA with alpha 0.25, so an output alpha of 0.25 would show the effect
// copying input alpha.
InputTexture::InputTexture(const ReferenceTexture& texels) : width(texels.width), height(texels.height) {
  std::vector<float> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgba[4 * i + 0] = texels.rgb[3 * i + 0];
    rgba[4 * i + 1] = texels.rgb[3 * i + 1];
    rgba[4 * i + 2] = texels.rgb[3 * i + 2];
    rgba[4 * i + 3] = 0.25f;
  }
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_FLOAT, rgba.data());
  // Nearest filtering and a single level make the texture complete without mipmaps, and make every
  // sample one exact texel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLWrap(texels.wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLWrap(texels.wrapT));
  // Unbinds so the effect's first frame starts from no bound texture.
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Deletes the one texture name made in the constructor. Copying is disabled, so it is deleted
// once.
InputTexture::~InputTexture() { glDeleteTextures(1, &name); }

TextureDescriptor InputTexture::Describe(uint32_t pictureWidth, uint32_t pictureHeight) const {
  // Field order is picture width and height, then allocated width and height, then the GL name.
  return TextureDescriptor{pictureWidth, pictureHeight, width, height, name};
}

EffectInstance::EffectInstance(uint32_t viewportWidth, uint32_t viewportHeight) {
  Viewport viewport{0, 0, viewportWidth, viewportHeight};
  // The viewport starts at 0, 0. On failure the handle stays null, which tests check through
  // Handle() before rendering.
  const uint64_t answer = CallWith(kCreateInstance, &viewport);
  if (answer != kFailureAnswer) handle = AsHandle(answer);
}

EffectInstance::~EffectInstance() {
  // Only an instance that was made is destroyed.
  if (handle != nullptr) Call(kDestroyInstance, 0, handle);
}

uint64_t EffectInstance::SetParameter(uint32_t index, float value) {
  // Zero-initialised so any field not set here is 0 in the record plugMain reads.
  ParameterAssignment assignment{};
  assignment.parameterIndex = index;
  assignment.value.floatValue = value;
  return CallWith(kSetParameter, &assignment, handle);
}

// The answer carries the float's bits, so AsFloat reinterprets them rather than converting a
// number.
float EffectInstance::GetParameter(uint32_t index) { return AsFloat(Call(kGetParameter, index, handle)); }

uint64_t EffectInstance::Render(const TextureDescriptor* input, GLuint framebuffer) {
  // The one-entry array lives on this frame's stack for the whole call. Passing null stores a null
  // first entry, which the effect must refuse.
  TextureDescriptor* inputs[1] = {const_cast<TextureDescriptor*>(input)};
  FrameRenderRequest request{};
  request.inputTextureCount = 1;
  request.inputTextures = inputs;
  request.hostFramebuffer = framebuffer;
  return CallWith(kRenderFrame, &request, handle);
}

uint64_t EffectInstance::RenderWithoutInputs(GLuint framebuffer) {
  // A count of 0 with no array: the other form of a frame with no input.
  FrameRenderRequest request{};
  request.inputTextureCount = 0;
  request.inputTextures = nullptr;
  request.hostFramebuffer = framebuffer;
  return CallWith(kRenderFrame, &request, handle);
}

// fmod keeps the dividend's sign, so a clock at -0.05 gives Time -0.05 and a clock at 100001 gives
// 1.
float ClockModel::Time() const { return static_cast<float>(std::fmod(accumulated, 100000.0)); }

PixelDifference ComparePixels(const std::vector<ReferenceRGBA>& actual, const std::vector<ReferenceRGBA>& expected) {
  PixelDifference difference;
  // Compares only the common prefix. Callers check the sizes are equal first.
  const size_t count = std::min(actual.size(), expected.size());
  for (size_t i = 0; i < count; ++i) {
    const float a[4] = {actual[i].r, actual[i].g, actual[i].b, actual[i].a};
    const float e[4] = {expected[i].r, expected[i].g, expected[i].b, expected[i].a};
    for (int c = 0; c < 4; ++c) {
      // A NaN channel counts as infinitely far off, so it always becomes the reported worst.
      const float delta = std::isnan(a[c]) ? INFINITY : std::fabs(a[c] - e[c]);
      // Strict > keeps the first pixel and channel among equal differences. All-equal input
      // reports pixel 0, channel 0, largest 0.
      if (delta > difference.largest) difference = {delta, i, c};
    }
  }
  return difference;
}

}  // namespace qvx::test
