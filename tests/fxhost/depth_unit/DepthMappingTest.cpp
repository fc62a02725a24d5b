// How raw depth becomes the module's 0..1: ranges measured over valid
// pixels only, the curves (linear, inverse, equalized), holes for every
// input kind, and the mistakes refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/base/Image.h"
#include "tools/fxhost/input/DepthMapping.h"

namespace fxhost {
namespace {

// Non-finite floats that float sources may write where they have no depth.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One-row, one-channel picture whose samples are the given values as they stand.
Image GreyPicture(uint32_t bitDepth, const std::vector<uint16_t>& values) {
  Image picture(static_cast<uint32_t>(values.size()), 1, 1, bitDepth);
  picture.samples = values;
  return picture;
}

// Built through SetFloats, so later checks expect the picture and what is mapped from it to report
// IsFloat.
Image FloatPicture(const std::vector<float>& values) {
  Image picture(static_cast<uint32_t>(values.size()), 1, 1, 16);
  picture.SetFloats(values);
  return picture;
}

// 1..100 in order, then what the source writes where it has no depth.
template <typename Value>
std::vector<Value> HundredDepthsAnd(const std::vector<Value>& noDepth) {
  std::vector<Value> values;
  for (int i = 1; i <= 100; ++i) values.push_back(static_cast<Value>(i));
  values.insert(values.end(), noDepth.begin(), noDepth.end());
  return values;
}

// Empty strings leave each choice to ResolveDepthMapping's defaults.
DepthMappingOptions Options(const std::string& range, const std::string& curve = {}, const std::string& valid = {}) {
  DepthMappingOptions options;
  options.range = range;
  options.curve = curve;
  options.valid = valid;
  return options;
}

// The 1st and 99th percentile of 1..100 are the values at ranks 0 and 98
// (floor of 0.01 x 99 and of 0.99 x 99): 1 and 99, whatever else is there.
// Counted in, 300 zeros move them to ranks 3 and 395 of 400: 0 and 96; the
// 51 values 10..60 have theirs at ranks 0 and 49: 10 and 59.
TEST(DepthMapping, AutoRangeMeasuresOnlyValidPixels) {
  struct Case {
    const char* what;
    Image picture;
    std::string valid;
    double low, high;
  };
  // Every expected bound is a sample value, so the exact comparisons below hold. In the float
  // case, any counted extra above 100 would make 101 values, and rank floor(0.99 x 100) = 99 would
  // hold 100. The expected 99 therefore shows that the largest float, infinity, 1e9 and 2e9 are
  // left out.
  const Case cases[] = {
      {"16-bit with many zeros", GreyPicture(16, HundredDepthsAnd<uint16_t>(std::vector<uint16_t>(300, 0))), "", 1,
       99},
      {"float with renderer sky at 1e10",
       FloatPicture(HundredDepthsAnd<float>(std::vector<float>(300, 1e10f))), "", 1, 99},
      {"float with the largest float, infinity and NaN",
       FloatPicture(HundredDepthsAnd<float>({std::numeric_limits<float>::max(), kInfinity, -kInfinity, kNaN, 0.0f,
                                             -1.0f, 2e9f, 1e9f})),
       "", 1, 99},
      {"16-bit --valid 0:65535 counts the zeros", GreyPicture(16, HundredDepthsAnd<uint16_t>(std::vector<uint16_t>(300, 0))),
       "0:65535", 0, 96},
      {"16-bit --valid 10:60 keeps to its window", GreyPicture(16, HundredDepthsAnd<uint16_t>({})), "10:60", 10, 59},
  };
  for (const Case& c : cases) {
    // Only --valid changes between cases; "auto" asks for the measured percentile range.
    const DepthMapping mapping = ResolveDepthMapping(Options("auto", "", c.valid), c.picture);
    EXPECT_TRUE(mapping.enabled) << c.what;
    EXPECT_EQ(mapping.minimum, c.low) << c.what;
    EXPECT_EQ(mapping.maximum, c.high) << c.what;
  }
}

// A sample of several pictures is measured over all of them, by the rule in force.
TEST(DepthMapping, SampleOfSeveralPicturesIsMeasuredTogether) {
  DepthSample sample;
  sample.Add(FloatPicture({1e10f, 1e10f, 2.0f}));
  sample.Add(FloatPicture({4.0f, kInfinity, 6.0f}));
  double low = 0.0;
  double high = 0.0;
  const Image kind = FloatPicture({1.0f});
  // Percentiles 0.0 and 1.0 give the smallest and largest valid value over both pictures. The
  // default float rule drops 1e10 and infinity, leaving 2, 4 and 6, hence 2 and 6.
  ASSERT_TRUE(sample.Percentiles(DefaultValidDepth(kind), 0.0, 1.0, &low, &high));
  EXPECT_EQ(low, 2.0);
  EXPECT_EQ(high, 6.0);
  // The sample is unchanged, but no value lies in 100:200, so Percentiles reports failure instead
  // of a range.
  EXPECT_FALSE(sample.Percentiles(ResolveValidDepth("100:200", kind), 0.0, 1.0, &low, &high)) << "none valid";
  sample.Add(GreyPicture(16, {5}));
  // After a 16-bit picture joins float pictures, measuring throws rather than pooling unlike
  // kinds.
  EXPECT_THROW(sample.Percentiles(DefaultValidDepth(kind), 0.0, 1.0, &low, &high), Error);
}

TEST(DepthMapping, DecidesRangeAndCurveFromTheOptions) {
  struct Case {
    const char* what;
    DepthMappingOptions options;
    Image picture;
    bool enabled;
    double minimum, maximum;
    DepthCurve curve;
  };
  // Zero is the 8-bit no-depth value, so 0 here is a hole unless --valid says otherwise.
  const Image eightBit = GreyPicture(8, {0, 10, 20, 200});
  // The two zeros are holes by default, so the measured range is that of 1..100 alone: 1 and 99.
  const Image sixteenBit = GreyPicture(16, HundredDepthsAnd<uint16_t>({0, 0}));
  DepthMappingOptions inverted = Options("");
  inverted.invert = true;
  // 8-bit input is left alone unless --valid, --invert or a curve asks for mapping. The inverse
  // curve's minimum of 1 keeps the range above 0, which the refusals below require.
  const Case cases[] = {
      {"8-bit passes unchanged, standing for its raw scale", Options(""), eightBit, false, 0, 255,
       DepthCurve::kLinear},
      {"8-bit with --valid maps its whole scale", Options("", "", "0:255"), eightBit, true, 0, 255,
       DepthCurve::kLinear},
      {"8-bit with --invert maps its whole scale", inverted, eightBit, true, 0, 255, DepthCurve::kLinear},
      {"8-bit with --mapping inverse starts at 1", Options("", "inverse"), eightBit, true, 1, 255,
       DepthCurve::kInverse},
      {"16-bit is measured by default", Options(""), sixteenBit, true, 1, 99, DepthCurve::kLinear},
      {"a given range is taken as it is", Options("500:4000"), sixteenBit, true, 500, 4000, DepthCurve::kLinear},
      {"inverse over a given range", Options("500:4000", "inverse"), sixteenBit, true, 500, 4000,
       DepthCurve::kInverse},
      {"inverse over the measured range", Options("auto", "inverse"), sixteenBit, true, 1, 99,
       DepthCurve::kInverse},
      {"linear named as such", Options("auto", "linear"), sixteenBit, true, 1, 99, DepthCurve::kLinear},
      {"equalize spans every valid value", Options("equalize"), sixteenBit, true, 1, 100, DepthCurve::kEqualized},
  };
  for (const Case& c : cases) {
    const DepthMapping mapping = ResolveDepthMapping(c.options, c.picture);
    EXPECT_EQ(mapping.enabled, c.enabled) << c.what;
    EXPECT_EQ(mapping.minimum, c.minimum) << c.what;
    EXPECT_EQ(mapping.maximum, c.maximum) << c.what;
    EXPECT_EQ(mapping.curve, c.curve) << c.what;
  }
}

TEST(DepthMapping, RefusesContradictionsAndNonsense) {
  struct Case {
    DepthMappingOptions options;
    Image picture;
    const char* says;
  };
  const Image sixteenBit = GreyPicture(16, HundredDepthsAnd<uint16_t>({}));
  DepthMappingOptions zeroScale = Options("auto");
  zeroScale.scale = 0.0;
  DepthMappingOptions negativeScale = Options("auto");
  negativeScale.scale = -0.001;
  DepthMappingOptions nanScale = Options("auto");
  nanScale.scale = std::nan("");
  // Each expectation is a fragment searched for in the error's text, so only that part of the
  // message must match.
  const Case cases[] = {
      {Options("near:far"), sixteenBit, "'auto', 'equalize' or MIN:MAX"},
      {Options("4000:500"), sixteenBit, "MAX must be greater than MIN"},
      {Options("0:4000", "inverse"), sixteenBit, "needs a depth range above 0"},
      {Options("auto", "inverse", "0:65535"), GreyPicture(16, {0, 0, 5, 9}), "needs a depth range above 0"},
      {Options("equalize", "inverse"), sixteenBit, "contradict each other"},
      {Options("auto", "logarithmic"), sixteenBit, "'linear' or 'inverse'"},
      {Options("auto", "", "9:1"), sixteenBit, "must not lie above"},
      {zeroScale, sixteenBit, "--scale must be a number above 0"},
      {negativeScale, sixteenBit, "--scale must be a number above 0"},
      {nanScale, sixteenBit, "--scale must be a number above 0"},
  };
  for (const Case& c : cases) {
    // No throw at all is a failure; an exception other than Error escapes the loop and fails the
    // test as well.
    try {
      ResolveDepthMapping(c.options, c.picture);
      ADD_FAILURE() << "accepted; expected: " << c.says;
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

// Pixels without depth are holes whatever the input's kind, and reach the
// module as the no-depth value; valid ones are mapped.
TEST(DepthMapping, MarksHolesForEveryInputKind) {
  struct Case {
    const char* what;
    Image picture;
    DepthMappingOptions options;
    std::vector<uint8_t> holes;
  };
  // holes holds one byte per pixel with 1 for a hole. When no pixel is a hole the vector is
  // expected to be empty, not all zeros.
  const Case cases[] = {
      {"8-bit passing unchanged", GreyPicture(8, {0, 7, 0, 255}), Options(""), {1, 0, 1, 0}},
      {"8-bit with 0 made a depth", GreyPicture(8, {0, 7, 0, 255}), Options("", "", "0:255"), {}},
      {"16-bit measured", GreyPicture(16, {0, 700, 900, 0}), Options(""), {1, 0, 0, 1}},
      {"16-bit outside --valid", GreyPicture(16, {100, 700, 900, 5000}), Options("", "", "500:1000"), {1, 0, 0, 1}},
      {"float sky, infinity and NaN", FloatPicture({1e10f, 2.5f, kInfinity, kNaN}), Options(""), {1, 0, 1, 1}},
      {"float with nothing missing", FloatPicture({1.0f, 2.5f, 3.0f, 4.0f}), Options(""), {}},
  };
  for (const Case& c : cases) {
    const DepthMapping mapping = ResolveDepthMapping(c.options, c.picture);
    const Image mapped = ApplyDepthMapping(mapping, c.picture);
    EXPECT_EQ(mapped.holes, c.holes) << c.what;
  }
}

TEST(DepthMapping, UnchangedPicturesKeepTheirValues) {
  const Image eightBit = GreyPicture(8, {0, 7, 0, 255});
  const Image mapped = ApplyDepthMapping(ResolveDepthMapping(Options(""), eightBit), eightBit);
  // Mapping is off for plain 8-bit input, so both the samples and the 8-bit depth must come
  // through as they are.
  EXPECT_EQ(mapped.samples, eightBit.samples);
  EXPECT_EQ(mapped.bitDepth, 8u);
}

// Normalised depth with 0 as the nearest point: with --valid 0:255 it is
// the darkest depth, not a hole, and stays apart from the next level.
TEST(DepthMapping, ZeroMadeADepthMapsAsTheNearest) {
  const Image picture = GreyPicture(8, {0, 1, 128, 255});
  DepthMappingOptions options = Options("", "", "0:255");
  // Zero is a depth here, not a hole, so 0.5 must not replace it.
  options.noDepthValue = 0.5;
  const Image mapped = ApplyDepthMapping(ResolveDepthMapping(options, picture), picture);
  // Each 8-bit level is spread over 16 bits by 65535 / 255 = 257: 1 becomes 257, 128 becomes 32896
  // and 255 becomes 65535.
  EXPECT_EQ(mapped.samples, (std::vector<uint16_t>{0, 257, 32896, 65535}));
  EXPECT_TRUE(mapped.holes.empty());
}

TEST(DepthMapping, FloatSkyReachesTheModuleAsTheNoDepthValue) {
  const Image picture = FloatPicture({2.0f, 4.0f, 1e10f, 3.0f});
  DepthMappingOptions options = Options("2:4");
  options.noDepthValue = 0.25;
  const Image mapped = ApplyDepthMapping(ResolveDepthMapping(options, picture), picture);
  ASSERT_TRUE(mapped.IsFloat());
  // Over 2:4, 2 maps to 0, 4 to 1 and 3 to 0.5. The sky at 1e10 is a hole and takes the no-depth
  // value 0.25.
  EXPECT_EQ(mapped.floats, (std::vector<float>{0.0f, 1.0f, 0.25f, 0.5f}));
}

// 1/depth between the range's ends: the ends at 0 and 1, a depth twice the
// nearest at (1 - 1/2) / (1 - 1/100) of the way; the legend's inverse gives
// the raw value back.
TEST(DepthMapping, InverseCurveSpreadsOneOverDepth) {
  const Image picture = GreyPicture(16, {1, 2, 10, 100});
  const DepthMapping mapping = ResolveDepthMapping(Options("1:100", "inverse"), picture);
  const std::pair<double, double> cases[] = {
      {1.0, 0.0}, {2.0, 0.5 / 0.99}, {10.0, 0.9 / 0.99}, {100.0, 1.0}, {0.5, 0.0}, {400.0, 1.0}};
  for (const auto& [raw, depth] : cases) {
    EXPECT_NEAR(MapRawDepth(mapping, raw), depth, 1e-12) << raw;
    // Only in-range values are turned back, since the clamped ends cannot name 0.5 or 400.
    if (raw >= 1.0 && raw <= 100.0) {
      EXPECT_NEAR(RawDepthAt(mapping, depth), raw, 1e-9) << raw;
    }
  }
}

// Equalized, each stretch of 0..1 holds its share of the valid pixels,
// however they are spread; holes do not count.
TEST(DepthMapping, EqualizeGivesEveryShareOfDepthItsShareOfPixels) {
  struct Case {
    const char* what;
    std::vector<uint16_t> values;
  };
  std::vector<uint16_t> crowdedNear;  // nine tenths within 100 of 1000, a tenth spread to 60000
  for (int i = 0; i < 9000; ++i) crowdedNear.push_back(static_cast<uint16_t>(1000 + i % 100));
  for (int i = 0; i < 1000; ++i) crowdedNear.push_back(static_cast<uint16_t>(1100 + i * 59));
  std::vector<uint16_t> withHoles = crowdedNear;
  // 20000 zeros make two thirds of the pixels holes; counted in, they would move every share far
  // from the target.
  withHoles.insert(withHoles.end(), 20000, 0);
  std::vector<uint16_t> uniform;
  // Raw values from 1 to 59995 in steps of 6.
  for (int i = 0; i < 10000; ++i) uniform.push_back(static_cast<uint16_t>(1 + i * 6));
  const Case cases[] = {{"crowded near", crowdedNear}, {"with holes", withHoles}, {"uniform", uniform}};
  for (const Case& c : cases) {
    const Image picture = GreyPicture(16, c.values);
    const DepthMapping mapping = ResolveDepthMapping(Options("equalize"), picture);
    const Image mapped = ApplyDepthMapping(mapping, picture);
    std::vector<double> depths;
    for (size_t i = 0; i < c.values.size(); ++i) {
      // Only valid pixels are measured; 16-bit mapped samples are turned back to 0..1 by dividing
      // by 65535.
      if (c.values[i] != 0) depths.push_back(mapped.samples[i] / 65535.0);
    }
    for (const double share : {0.1, 0.25, 0.5, 0.75, 0.9}) {
      const double below = static_cast<double>(std::count_if(depths.begin(), depths.end(),
                                                             [&](double d) { return d < share; })) /
                           static_cast<double>(depths.size());
      // The fraction of valid pixels below each share must be within 0.02 of that share, whatever
      // the spread of raw values.
      EXPECT_NEAR(below, share, 0.02) << c.what << ": pixels below " << share;
    }
    // Depth grows with raw value, and the legend finds the raw value again.
    for (uint16_t raw = 1000; raw < 60000; raw += 997) {
      EXPECT_LE(MapRawDepth(mapping, raw), MapRawDepth(mapping, raw + 997)) << c.what << " at " << raw;
    }
    for (const double depth : {0.0, 0.3, 0.6, 1.0}) {
      const double raw = RawDepthAt(mapping, depth);
      // Turning a depth into raw and back must land within 0.01 of where it started.
      EXPECT_NEAR(MapRawDepth(mapping, raw), depth, 0.01) << c.what << " at " << depth;
    }
  }
}

TEST(DepthMapping, FloatEqualizeKeepsFloatPrecision) {
  std::vector<float> values;
  // 4000 depths from 1.0 to 1.3999 in steps of 1e-4, then a sky value at 1e10.
  for (int i = 0; i < 4000; ++i) values.push_back(1.0f + 1e-4f * static_cast<float>(i));
  values.push_back(1e10f);
  const Image picture = FloatPicture(values);
  const DepthMapping mapping = ResolveDepthMapping(Options("equalize"), picture);
  const Image mapped = ApplyDepthMapping(mapping, picture);
  ASSERT_TRUE(mapped.IsFloat());
  // values[3999] is about 1.3999; a maximum of 1e10 would mean the sky had been counted.
  EXPECT_EQ(mapping.maximum, values[3999]) << "the sky stays out of the distribution";
  int distinct = 1;
  // Counts neighbours whose mapped value strictly rises, starting from 1 for the first pixel.
  for (size_t i = 1; i < 4000; ++i) distinct += mapped.floats[i] > mapped.floats[i - 1] ? 1 : 0;
  EXPECT_GT(distinct, 3900) << "neighbouring depths 1e-4 apart stay apart, as no 8-bit step would keep them";
  // The last pixel is the 1e10 sky.
  EXPECT_EQ(mapped.holes.back(), 1);
}

TEST(DepthMapping, DescriptionNamesRangeUnitCurveAndRule) {
  const Image picture = GreyPicture(16, HundredDepthsAnd<uint16_t>({0}));
  DepthMappingOptions options = Options("15000:65000");
  options.scale = 0.0002;
  options.unit = "m";
  options.invert = true;
  const std::string given = DescribeDepthMapping(ResolveDepthMapping(options, picture));
  // Scale 0.0002 turns 15000 into 3 m and 65000 into 13 m. With no --valid, the 16-bit rule 1 to
  // 65535 is reported as the default.
  EXPECT_EQ(given, "15000 to 65000 (given) = 3 m to 13 m, inverted, valid 1 to 65535 (0 is no depth)");
  options = Options("equalize", "", "0:65535");
  const std::string equalized = DescribeDepthMapping(ResolveDepthMapping(options, picture, nullptr));
  EXPECT_NE(equalized.find("histogram-equalized"), std::string::npos) << equalized;
  EXPECT_NE(equalized.find("valid 0 to 65535 (given)"), std::string::npos) << equalized;
  const std::string plain = DescribeDepthMapping(ResolveDepthMapping(Options(""), GreyPicture(8, {3})));
  // Plain 8-bit input reports no range, only its default valid rule.
  EXPECT_EQ(plain, "unchanged, valid 1 to 255 (0 is no depth)");
}

// The built-in scene is depth everywhere: none of it is a hole unless --valid says so.
TEST(DepthMapping, SceneHasNoHolesUnlessAsked) {
  const Image scene = GreyPicture(16, {0, 30000, 65535});
  // Built-in scene depth is not mapped by default, and even its 0 sample stays a depth.
  const DepthMapping plain = ResolveSceneDepthMapping(Options(""), scene);
  EXPECT_FALSE(plain.enabled);
  EXPECT_TRUE(ApplyDepthMapping(plain, scene).holes.empty());
  // Once --valid 1:65535 is given, the 0 sample falls outside and becomes the only hole.
  const DepthMapping ruled = ResolveSceneDepthMapping(Options("", "", "1:65535"), scene);
  EXPECT_EQ(ApplyDepthMapping(ruled, scene).holes, (std::vector<uint8_t>{1, 0, 0}));
}

}  // namespace
}  // namespace fxhost
