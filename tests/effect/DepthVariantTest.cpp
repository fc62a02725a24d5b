// Which variant a frame's uniform values choose, and the define lines that
// build it: each switch must be the full program's own test of its uniform,
// or a variant would draw a frame the full program draws differently.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effect/DepthVariant.h"

namespace qvx::test {
namespace {

// One row of uniform values for ForUniforms, with the colormap and step bits the chosen variant
// must carry.
struct ChoiceCase {
  const char* name;
  float blend;
  int32_t colormap;
  float showEdges, depthSweep, lumaPulse, colormapCycle, isolateBand;
  uint8_t expectedColormap;
  uint8_t expectedSteps;
};

constexpr uint8_t kGrey = DepthVariant::kGrayscale;
// NaN compares false against every threshold, so a NaN strength turns no switch on.
const float kNaN = std::nanf("");

// Worked edges: showEdges must exceed 0.5, so 0.5 is off and 0.50001 is on. The other strengths
// must exceed 0, so -0.0 is off and 1e-30 is on. kBlendOne is set only when blend is exactly 1.0,
// and 0.99999994, the float just below it, does not set it. Colormaps 5, 7, -1 and INT32_MIN all
// give kGrayscale.
const ChoiceCase kChoices[] = {
    {"Defaults", 1.0f, 5, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kGrey, DepthVariant::kBlendOne},
    {"EveryStep", 0.8f, 4, 1.0f, 0.6f, 0.5f, 0.4f, 0.7f, 4,
     DepthVariant::kCycle | DepthVariant::kSweep | DepthVariant::kPulse | DepthVariant::kIsolate |
         DepthVariant::kEdges},
    {"EdgesExactlyHalfAreOff", 1.0f, 0, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0, DepthVariant::kBlendOne},
    {"EdgesJustAboveHalf", 1.0f, 0, 0.50001f, 0.0f, 0.0f, 0.0f, 0.0f, 0,
     DepthVariant::kEdges | DepthVariant::kBlendOne},
    {"NegativeStrengthsAreOff", 0.5f, 1, -1.0f, -0.1f, -0.2f, -0.3f, -0.4f, 1, 0},
    {"NegativeZeroIsOff", 0.5f, 2, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 2, 0},
    {"TinyStrengthsAreOn", 0.5f, 3, 0.0f, 1e-30f, 1e-30f, 1e-30f, 1e-30f, 3,
     DepthVariant::kCycle | DepthVariant::kSweep | DepthVariant::kPulse | DepthVariant::kIsolate},
    {"NaNIsOffAsInTheShader", kNaN, 3, kNaN, kNaN, kNaN, kNaN, kNaN, 3, 0},
    {"BlendJustBelowOneMixes", 0.99999994f, 5, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kGrey, 0},
    {"ColormapMinus1IsGrey", 1.0f, -1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kGrey, DepthVariant::kBlendOne},
    {"Colormap7IsGrey", 1.0f, 7, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kGrey, DepthVariant::kBlendOne},
    {"ColormapIntMinIsGrey", 1.0f, INT32_MIN, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kGrey, DepthVariant::kBlendOne},
};

TEST(DepthVariantChoice, FollowsTheShadersTestsOfItsUniforms) {
  for (const ChoiceCase& c : kChoices) {
    const DepthVariant variant = DepthVariant::ForUniforms(c.blend, c.colormap, c.showEdges, c.depthSweep,
                                                           c.lumaPulse, c.colormapCycle, c.isolateBand);
    EXPECT_EQ(variant.colormap, c.expectedColormap) << c.name;
    EXPECT_EQ(variant.steps, c.expectedSteps) << c.name;
  }
}

// WriteDefines emits VARIANT, the map's function name, then one true or false define per switch in
// a fixed order. Colormap 2 names magma.
TEST(DepthVariantDefines, NameTheMapAndSetEverySwitch) {
  DepthVariant variant;
  variant.colormap = 2;
  variant.steps = DepthVariant::kSweep | DepthVariant::kEdges;
  char text[DepthVariant::kDefinesCapacity];
  variant.WriteDefines(text);
  EXPECT_EQ(std::string(text),
            "#define VARIANT\n#define MAP_FUNCTION magma\n#define CYCLE_ON false\n#define SWEEP_ON true\n"
            "#define PULSE_ON false\n#define ISOLATE_ON false\n#define EDGES_ON true\n#define BLEND_ONE false\n");
}

// Grayscale with every switch false is the longest text, so its last 24 characters must be the
// whole final define. A write cut short at the buffer's end fails this.
TEST(DepthVariantDefines, TheLongestFitsItsBuffer) {
  DepthVariant variant;
  variant.colormap = DepthVariant::kGrayscale;  // the longest map name
  variant.steps = 0;                            // "false" is longer than "true"
  char text[DepthVariant::kDefinesCapacity];
  variant.WriteDefines(text);
  const std::string written(text);
  EXPECT_EQ(written.substr(written.size() - 24), "#define BLEND_ONE false\n") << "cut short: " << written;
}

}  // namespace
}  // namespace qvx::test
