// Which raw values hold depth: the defaults for each kind of input, and the
// rule --valid gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/input/ValidDepth.h"

namespace fxhost {
namespace {

// Builds a 1x1 single-channel integer image of the given bit depth. The raw values under test go
// to Holds on their own, so the picture only tells ResolveValidDepth which kind of input it is.
Image Grey(uint32_t bitDepth) { return Image(1, 1, 1, bitDepth); }

// A 1x1 image with bit depth 16 that SetFloats turns into float data. The cases expect the float
// defaults for it, not the 16-bit ones, so the float data decides the kind rather than the bit
// depth.
Image Float() {
  Image picture(1, 1, 1, 16);
  picture.SetFloats({1.0f});
  return picture;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Float max widened to double, about 3.4e38: far above the 1e9 float ceiling, yet still finite.
constexpr double kLargestFloat = std::numeric_limits<float>::max();

struct HoldsCase {
  const char* what;
  Image picture;
  std::string valid;  // --valid; empty: the default
  double raw;
  bool holds;
};

// Defaults: integer kinds refuse 0 and take 1 up to their largest code. Floats take values
// strictly between 0 and 1e9 that are finite, so 1e9 itself and a renderer's 1e10 sky are refused.
// A given rule replaces that range with both bounds included, but infinity and NaN stay refused
// even when a bound lies beyond them.
TEST(ValidDepth, DecidesWhichRawValuesAreDepth) {
  const HoldsCase cases[] = {
      {"8-bit 0 is no depth", Grey(8), "", 0, false},
      {"8-bit 1", Grey(8), "", 1, true},
      {"8-bit 255", Grey(8), "", 255, true},
      {"16-bit 0 is no depth", Grey(16), "", 0, false},
      {"16-bit 1", Grey(16), "", 1, true},
      {"16-bit 65535", Grey(16), "", 65535, true},
      {"float 0 is no depth", Float(), "", 0.0, false},
      {"float below 0", Float(), "", -2.0, false},
      {"float just above 0", Float(), "", 1e-6, true},
      {"float 3.55 m", Float(), "", 3.55, true},
      {"float 1e8 m", Float(), "", 1e8, true},
      {"float renderer sky 1e10", Float(), "", 1e10, false},
      {"float 1e9 itself", Float(), "", 1e9, false},
      {"float largest float", Float(), "", kLargestFloat, false},
      {"float infinity", Float(), "", kInfinity, false},
      {"float minus infinity", Float(), "", -kInfinity, false},
      {"float NaN", Float(), "", kNaN, false},
      {"--valid 0:255 makes 8-bit 0 a depth", Grey(8), "0:255", 0, true},
      {"--valid 0:65535 makes 16-bit 0 a depth", Grey(16), "0:65535", 0, true},
      {"--valid bounds are included", Grey(16), "500:4000", 4000, true},
      {"--valid below its minimum", Grey(16), "500:4000", 499, false},
      {"--valid above its maximum", Grey(16), "500:4000", 4001, false},
      {"--valid on float takes 1e10 in", Float(), "0:1e11", 1e10, true},
      {"--valid on float still refuses infinity", Float(), "0:1e11", kInfinity, false},
      {"--valid on float still refuses NaN", Float(), "-5:5", kNaN, false},
      {"--valid with negative float depth", Float(), "-5:5", -2.5, true},
  };
  for (const HoldsCase& c : cases) {
    const ValidDepth valid = ResolveValidDepth(c.valid, c.picture);
    EXPECT_EQ(valid.Holds(c.raw), c.holds) << c.what;
    // given is set exactly when a --valid text was passed, never by a default.
    EXPECT_EQ(valid.given, !c.valid.empty()) << c.what;
  }
}

// A missing side, a word, or a bound that is not finite all get "takes MIN:MAX". Only a minimum
// above the maximum gets its own reason. Reaching ADD_FAILURE means the text was accepted.
TEST(ValidDepth, RefusesMalformedRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"12", "takes MIN:MAX"},    {"a:b", "takes MIN:MAX"},   {"1:", "takes MIN:MAX"},
      {":5", "takes MIN:MAX"},    {"0:inf", "takes MIN:MAX"}, {"nan:4", "takes MIN:MAX"},
      {"5:1", "must not lie above"},
  };
  for (const auto& [text, says] : cases) {
    try {
      ResolveValidDepth(text, Grey(16));
      ADD_FAILURE() << "--valid " << text << " was accepted";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << text << ": " << error.what();
    }
  }
  // MIN equal to MAX is allowed, so the order check refuses only a strictly larger minimum.
  EXPECT_NO_THROW(ResolveValidDepth("7:7", Grey(16))) << "a single value is a valid rule";
}

// The float ceiling prints as "1e+09", in default stream number formatting. Integer defaults add
// "(0 is no depth)" and given rules add "(given)".
TEST(ValidDepth, DescribesTheRuleInForce) {
  const std::pair<ValidDepth, const char*> cases[] = {
      {ResolveValidDepth("", Grey(16)), "1 to 65535 (0 is no depth)"},
      {ResolveValidDepth("", Grey(8)), "1 to 255 (0 is no depth)"},
      {ResolveValidDepth("", Float()), "above 0 and below 1e+09, finite"},
      {ResolveValidDepth("0:65535", Grey(16)), "0 to 65535 (given)"},
      {ResolveValidDepth("0.25:2.5", Float()), "0.25 to 2.5 (given)"},
      {EveryValue(), "every value"},
  };
  for (const auto& [valid, text] : cases) EXPECT_EQ(DescribeValidDepth(valid), text);
}

}  // namespace
}  // namespace fxhost
