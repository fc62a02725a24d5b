// Renders the effect through plugMain into a float framebuffer and compares
// every pixel with the CPU reference of the fragment stage.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <vector>

#include "tests/effect/EffectHarness.h"
#include "tests/support/GLContext.h"
#include "tests/support/PlugMainCalls.h"

namespace qvx::test {
namespace {

// Tight enough that a wrong constant anywhere in the step list shows, loose
// enough for single-precision sin and interpolation.
constexpr float kTolerance = 2e-5f;

// Enumerator values equal the plugMain parameter indices, so they index both SetParameter and the
// values array.
enum Parameter : uint32_t {
  kColormap = 0, kBlend, kShowEdges, kDepthSweep, kLumaPulse, kColormapCycle, kIsolateBand, kSpeed
};
// Mirror of the published defaults, seeding the test's copy of what the instance holds.
constexpr float kDefaults[8] = {5.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f};

// One parameter assignment, sent through code 8 and copied into the test's values.
struct Setting {
  uint32_t index;
  float value;
};

// Texture layouts. Three differ only in wrap mode, which matters where edge sampling reads past
// the picture border.
enum class Input {
  kSquareClamp,      // 32 x 32 picture filling its texture, clamp to edge
  kSquareRepeat,     // the same with repeat
  kSquareMirrored,   // the same with mirrored repeat
  kPictureInLarger,  // a 40 x 24 picture in a 64 x 32 texture, clamp to edge
};

// One pixel scenario, run in the order: settings, frames, later settings, failed frames, later
// frames.
struct PixelCase {
  const char* name;
  std::vector<Setting> settings = {};  // applied before the first frame
  int frames = 1;                 // good frames rendered
  // Given by hand rather than derived, so the effect's rounding is checked. For example, -2 + 0.5
  // = -1.5 truncates to -1, and 2.5 + 0.5 = 3.
  int expectedColormap = 5;       // the "Colormap" integer the settings must give
  Input input = Input::kSquareClamp;
  std::vector<Setting> laterSettings = {};  // then applied
  int failedFrames = 0;                // then this many refused requests
  int laterFrames = 0;                 // then this many good frames
};

// Frame counts differ so the animated cases are compared at many different clock times. Each name
// becomes the test's name, so it may hold only letters, digits and underscores.
const PixelCase kCases[] = {
    {"DefaultsShowLuminanceAsGrey", {}, 1, 5},
    {"Inferno", {{kColormap, 0.0f}}, 1, 0},
    {"Viridis", {{kColormap, 1.0f}}, 1, 1},
    {"Magma", {{kColormap, 2.0f}}, 1, 2},
    {"Plasma", {{kColormap, 3.0f}}, 1, 3},
    {"Turbo", {{kColormap, 4.0f}}, 1, 4},
    {"Colormap2_4RoundsToMagma", {{kColormap, 2.4f}}, 1, 2},
    {"Colormap2_5RoundsToPlasma", {{kColormap, 2.5f}}, 1, 3},
    {"ColormapMinus0_4RoundsToInferno", {{kColormap, -0.4f}}, 1, 0},
    {"Colormap7IsGrey", {{kColormap, 7.0f}}, 1, 7},
    {"ColormapMinus2IsGrey", {{kColormap, -2.0f}}, 1, -1},
    {"Blend0GivesTheInputWithAlpha1", {{kColormap, 4.0f}, {kBlend, 0.0f}}, 1, 4},
    {"BlendAbove1Extrapolates", {{kColormap, 4.0f}, {kBlend, 1.5f}}, 1, 4},
    {"BlendBelow0Extrapolates", {{kColormap, 1.0f}, {kBlend, -0.5f}}, 1, 1},
    {"BlendHalf", {{kColormap, 3.0f}, {kBlend, 0.5f}}, 1, 3},
    {"ShowEdgesExactlyHalfShowsNone", {{kColormap, 0.0f}, {kShowEdges, 0.5f}}, 1, 0},
    {"ShowEdgesJustAboveHalf", {{kColormap, 0.0f}, {kShowEdges, 0.51f}}, 1, 0},
    {"EdgesFlickerWithLumaPulse", {{kColormap, 2.0f}, {kShowEdges, 1.0f}, {kLumaPulse, 0.7f}}, 40, 2},
    {"EdgesWithRepeatWrap", {{kColormap, 1.0f}, {kShowEdges, 1.0f}}, 1, 1, Input::kSquareRepeat},
    {"EdgesWithMirroredWrap", {{kColormap, 1.0f}, {kShowEdges, 1.0f}}, 1, 1, Input::kSquareMirrored},
    {"DepthSweep", {{kColormap, 4.0f}, {kDepthSweep, 1.0f}}, 37, 4},
    {"DepthSweepWeakAndFast", {{kColormap, 0.0f}, {kDepthSweep, 0.3f}, {kSpeed, 1.7f}}, 23, 0},
    {"LumaPulse", {{kColormap, 3.0f}, {kLumaPulse, 0.8f}}, 50, 3},
    {"IsolateBand", {{kColormap, 2.0f}, {kIsolateBand, 1.0f}}, 70, 2},
    {"IsolateBandHalf", {{kColormap, 4.0f}, {kIsolateBand, 0.5f}}, 130, 4},
    {"ColormapCycle", {{kColormap, 1.0f}, {kColormapCycle, 1.0f}}, 30, 1},
    {"ColormapCycleSlowWithFasterClock", {{kColormap, 0.0f}, {kColormapCycle, 0.35f}, {kSpeed, 1.3f}}, 77, 0},
    {"EverythingTogether",
     {{kColormap, 4.0f}, {kBlend, 0.8f}, {kShowEdges, 1.0f}, {kDepthSweep, 0.6f}, {kLumaPulse, 0.5f},
      {kColormapCycle, 0.4f}, {kIsolateBand, 0.7f}, {kSpeed, 0.9f}},
     53, 4},
    // A long run magnifies any wrong rate constant.
    {"LongRunAtHighSpeed",
     {{kColormap, 3.0f}, {kDepthSweep, 0.5f}, {kLumaPulse, 1.0f}, {kColormapCycle, 0.3f}, {kIsolateBand, 0.6f},
      {kShowEdges, 1.0f}, {kSpeed, 3.0f}},
     200, 3},
    {"SpeedZeroFreezesTheClock",
     {{kColormap, 3.0f}, {kColormapCycle, 0.6f}, {kDepthSweep, 0.5f}, {kLumaPulse, 0.4f}}, 25, 3,
     Input::kSquareClamp, {{kSpeed, 0.0f}}, 0, 40},
    {"FailedFramesDoNotAdvanceTheClock",
     {{kColormap, 0.0f}, {kColormapCycle, 1.0f}, {kDepthSweep, 1.0f}, {kIsolateBand, 0.8f}}, 10, 0,
     Input::kSquareClamp, {}, 6, 1},
    {"NegativeSpeedRunsBackwards",
     {{kColormap, 4.0f}, {kColormapCycle, 0.5f}, {kDepthSweep, 0.7f}, {kLumaPulse, 0.6f}, {kSpeed, -0.7f}}, 45, 4},
    {"PictureSmallerThanTexture", {{kColormap, 4.0f}}, 1, 4, Input::kPictureInLarger},
    {"PictureSmallerThanTextureWithEdges", {{kColormap, 0.0f}, {kShowEdges, 1.0f}, {kDepthSweep, 0.4f}}, 12, 0,
     Input::kPictureInLarger},
};

struct InputShape {
  uint32_t pictureWidth, pictureHeight, width, height;
  TextureWrap wrap;
};

// Picture size first, then the allocated texture size. kPictureInLarger leaves a 24-texel-wide and
// 8-texel-tall unused border.
InputShape ShapeOf(Input input) {
  switch (input) {
    case Input::kSquareClamp: return {32, 32, 32, 32, TextureWrap::kClampToEdge};
    case Input::kSquareRepeat: return {32, 32, 32, 32, TextureWrap::kRepeat};
    case Input::kSquareMirrored: return {32, 32, 32, 32, TextureWrap::kMirroredRepeat};
    case Input::kPictureInLarger: return {40, 24, 64, 32, TextureWrap::kClampToEdge};
  }
  // Reached only for a value outside the four enumerators.
  return {};
}

// Each case gets its own GL context, and loads GL before any texture or instance is made.
class EffectPixels : public ::testing::TestWithParam<PixelCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.Valid()) << context.Error();
    ASSERT_TRUE(LoadGLForTests());
  }

  GlxContext context;
};

TEST_P(EffectPixels, MatchTheReferenceEverywhere) {
  const PixelCase& c = GetParam();
  const InputShape shape = ShapeOf(c.input);
  // The CPU reference is fed these same texels, so any difference comes from the effect and not
  // from the input.
  const ReferenceTexture texels = MakeDepthTexture(shape.width, shape.height, shape.wrap);
  InputTexture texture(texels);
  const TextureDescriptor input = texture.Describe(shape.pictureWidth, shape.pictureHeight);
  // The target has the allocated texture size, not the picture size, since the effect's viewport
  // follows the allocated texture.
  FloatTarget target(shape.width, shape.height);
  // Default 64 x 64 viewport. The frame's own viewport comes from the input descriptor.
  EffectInstance effect;
  ASSERT_NE(effect.Handle(), nullptr);

  // Tracks every value sent, so the reference and the clock model use what the instance holds.
  float values[8];
  std::copy(std::begin(kDefaults), std::end(kDefaults), values);
  ClockModel clock;
  auto apply = [&](const std::vector<Setting>& settings) {
    for (const Setting& s : settings) {
      ASSERT_EQ(effect.SetParameter(s.index, s.value), 0u);
      values[s.index] = s.value;
    }
  };
  // The clock model steps only after a frame is accepted, using the speed in force at that time,
  // as the effect does.
  auto render = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      target.Clear(-7.0f, 9.0f, -5.0f, 0.5f);  // a colour no effect pixel has
      ASSERT_EQ(effect.Render(&input, target.Framebuffer()), 0u);
      clock.Frame(values[kSpeed]);
    }
  };

  // Speed changes in laterSettings take effect only for laterFrames, which is how the speed-zero
  // case freezes a clock that has already run.
  apply(c.settings);
  render(c.frames);
  apply(c.laterSettings);
  // Refused frames leave the clock model untouched. The later good frames then prove the effect
  // did not step either.
  for (int i = 0; i < c.failedFrames; ++i) {
    // Alternately no input at all and a null first entry.
    const uint64_t answer = i % 2 == 0 ? effect.RenderWithoutInputs(target.Framebuffer()) : effect.Render(nullptr, target.Framebuffer());
    ASSERT_EQ(answer, kFailureAnswer);
  }
  render(c.laterFrames);
  const std::vector<ReferenceRGBA> actual = target.ReadPixels();

  // Every uniform comes from the tracked values, except colormap, which takes the case's expected
  // integer.
  DepthUniforms uniforms;
  const auto maxUV = ReferenceMaxUV(shape.pictureWidth, shape.pictureHeight, shape.width, shape.height);
  uniforms.maxU = maxUV[0];
  uniforms.maxV = maxUV[1];
  uniforms.blend = values[kBlend];
  uniforms.colormap = c.expectedColormap;
  uniforms.showEdges = values[kShowEdges];
  // The double clock reduced once to float, matching how the effect forms Time.
  uniforms.time = clock.Time();
  uniforms.depthSweep = values[kDepthSweep];
  uniforms.lumaPulse = values[kLumaPulse];
  uniforms.colormapCycle = values[kColormapCycle];
  uniforms.isolateBand = values[kIsolateBand];
  const DepthReferenceResult expected = RenderDepthReference(texels, uniforms);

  // The case must not sit on a knife's edge, or a rounding difference would
  // decide it rather than the effect.
  ASSERT_GT(expected.texelBoundaryMargin, 0.01);
  // Margins from the reference: how far each decision sits from its switching point.
  ASSERT_GT(expected.cycleWrapMargin, 1e-5);
  ASSERT_GT(expected.edgeThresholdMargin, 1e-5);

  // Equal sizes are required, because ComparePixels compares only the common prefix.
  ASSERT_EQ(actual.size(), expected.pixels.size());
  const PixelDifference difference = ComparePixels(actual, expected.pixels);
  // Pixels are read row-major across the allocated width, so the flat index splits into x and y
  // this way.
  const size_t x = difference.pixel % shape.width, y = difference.pixel / shape.width;
  EXPECT_LE(difference.largest, kTolerance)
      << "pixel (" << x << ", " << y << ") channel " << difference.channel << ": got ("
      << actual[difference.pixel].r << ", " << actual[difference.pixel].g << ", " << actual[difference.pixel].b
      << ", " << actual[difference.pixel].a << "), expected (" << expected.pixels[difference.pixel].r << ", "
      << expected.pixels[difference.pixel].g << ", " << expected.pixels[difference.pixel].b << ", "
      << expected.pixels[difference.pixel].a << "), Time " << uniforms.time;
}

// Names each instantiated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, EffectPixels, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PixelCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace qvx::test
