// The probe's numbers: which pixels hold depth by the valid rule, and the
// range and percentiles of those that do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/probe/DepthStatistics.h"

namespace fxhost {
namespace {

// Builds a one-row integer picture whose width is samples.size() / channels, with each pixel's
// channels side by side; for two channels and six samples the row is 3 pixels wide.
Image IntegerPicture(uint32_t bits, uint32_t channels, const std::vector<uint16_t>& samples) {
  Image picture(static_cast<uint32_t>(samples.size() / channels), 1, channels, bits);
  picture.samples = samples;
  return picture;
}

// A one-row, single-channel float picture: the values go in through SetFloats, and the 16 is only
// the bit depth handed to the constructor.
Image FloatPicture(const std::vector<float>& values) {
  Image picture(static_cast<uint32_t>(values.size()), 1, 1, 16);
  picture.SetFloats(values);
  return picture;
}

// Each row turns its rule text into a ValidDepth with ResolveValidDepth and measures with
// MeasureDepth. It then checks the pixel count, how many pixels the rule left without depth, and
// the minimum, median and maximum of the rest.
TEST(DepthStatistics, CountsNoDepthAndMeasuresTheRest) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Image picture;
    std::string valid;  // empty: the default rule
    uint64_t noDepth;
    double minimum;
    double median;
    double maximum;
  };
  // Worked rows. With the window 500:3000, the samples 0, 4000, 1000, 0, 2500 keep only 1000 and
  // 2500, so noDepth is 3 and the median is at index floor(0.5 * (2 - 1)) = 0, which is 1000. In
  // grey+alpha, (0,255) has no depth while (30,0) keeps depth 30, so only the grey channel is
  // judged. In the window -1:1, the values -1 and 0 count, giving a median of -1.
  const Case cases[] = {
      {"16-bit, 0 is no depth", IntegerPicture(16, 1, {0, 4000, 1000, 0, 2500}), "", 2, 1000, 2500, 4000},
      {"16-bit, 0 made a depth", IntegerPicture(16, 1, {0, 4000, 1000, 0, 2500}), "0:65535", 0, 0, 1000, 4000},
      {"16-bit, a window", IntegerPicture(16, 1, {0, 4000, 1000, 0, 2500}), "500:3000", 3, 1000, 1000, 2500},
      {"8-bit, 0 is no depth", IntegerPicture(8, 1, {0, 255, 7}), "", 1, 7, 7, 255},
      {"8-bit grey + alpha: alpha is no depth", IntegerPicture(8, 2, {10, 255, 0, 255, 30, 0}), "", 1, 10, 10, 30},
      // Luma of (100, 200, 50) is 0.299*100 + 0.587*200 + 0.114*50 = 153.0.
      {"8-bit RGB by its luma", IntegerPicture(8, 3, {100, 200, 50, 0, 0, 0}), "", 1, 153, 153, 153},
      {"float: NaN, infinity, 0 and negatives are no depth", FloatPicture({nan, inf, -inf, 0.0f, -2.0f, 1.5f, 3.0f}),
       "", 5, 1.5, 1.5, 3.0},
      {"float: an empty sky of 1e10 is no depth", FloatPicture({1.5f, 1e10f, 3.0f}), "", 1, 1.5, 1.5, 3.0},
      {"float: a valid window", FloatPicture({1.5f, 1e10f, 3.0f, nan}), "0:1000", 2, 1.5, 1.5, 3.0},
      {"float: a given window takes 0 and negatives", FloatPicture({-1.0f, 0.0f, 2.0f}), "-1:1", 1, -1.0, -1.0, 0.0},
  };
  // Every picture here is one row tall, so the pixel count must equal the width.
  for (const Case& c : cases) {
    const ValidDepth rule = ResolveValidDepth(c.valid, c.picture);
    const DepthStatistics statistics = MeasureDepth(c.picture, rule);
    EXPECT_EQ(statistics.pixels, static_cast<uint64_t>(c.picture.width)) << c.name;
    EXPECT_EQ(statistics.noDepth, c.noDepth) << c.name;
    // ASSERT stops the test at the first row that finds no depth at all, before its range is
    // compared.
    ASSERT_TRUE(statistics.HasDepth()) << c.name;
    EXPECT_DOUBLE_EQ(statistics.minimum, c.minimum) << c.name;
    EXPECT_DOUBLE_EQ(statistics.percentile50, c.median) << c.name;
    EXPECT_DOUBLE_EQ(statistics.maximum, c.maximum) << c.name;
  }
}

// Percentiles of many values against a plain sort: position floor(p * (n - 1)).
TEST(DepthStatistics, PercentilesMatchASortedReference) {
  // The fixed seed gives the same 10007 samples on every run. The range starts at 0, so some
  // samples fall outside each default rule.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> millimetres(0, 9000);
  std::vector<uint16_t> samples(10007);
  for (uint16_t& sample : samples) sample = static_cast<uint16_t>(millimetres(random));
  std::vector<float> metres(samples.size());
  // Dividing by 1000 turns 0 mm into 0.0 m, which the float default also rejects.
  std::transform(samples.begin(), samples.end(), metres.begin(), [](uint16_t mm) { return mm / 1000.0f; });

  auto reference = [](std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    // This picks index floor(p * (n - 1)) of the sorted values. With p = 0.0 it gives the first
    // value and with p = 1.0 the last, which is why minimum and maximum are checked with it too.
    return values[static_cast<size_t>(std::floor(fraction * static_cast<double>(values.size() - 1)))];
  };
  std::vector<double> validMillimetres;
  std::vector<double> validMetres;
  // These are the default rules the first test showed: non-zero for 16-bit and above zero for
  // float.
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) validMillimetres.push_back(samples[i]);
    if (metres[i] > 0.0f) validMetres.push_back(metres[i]);
  }
  const Image integer = IntegerPicture(16, 1, samples);
  const Image floating = FloatPicture(metres);
  const struct {
    const Image* picture;
    const std::vector<double>* valid;
  } pictures[] = {{&integer, &validMillimetres}, {&floating, &validMetres}};
  for (const auto& p : pictures) {
    // DefaultValidDepth is called directly here, where the first test went through
    // ResolveValidDepth with an empty text.
    const DepthStatistics statistics = MeasureDepth(*p.picture, DefaultValidDepth(*p.picture));
    EXPECT_EQ(statistics.noDepth, samples.size() - p.valid->size());
    EXPECT_DOUBLE_EQ(statistics.percentile1, reference(*p.valid, 0.01));
    EXPECT_DOUBLE_EQ(statistics.percentile50, reference(*p.valid, 0.50));
    EXPECT_DOUBLE_EQ(statistics.percentile99, reference(*p.valid, 0.99));
    EXPECT_DOUBLE_EQ(statistics.minimum, reference(*p.valid, 0.0));
    EXPECT_DOUBLE_EQ(statistics.maximum, reference(*p.valid, 1.0));
  }
}

// The rule comes from a separate one-pixel picture with the same bits. All three zeros fail it, so
// noDepth is 3 and HasDepth is false.
TEST(DepthStatistics, APictureWithoutDepthSaysSo) {
  const DepthStatistics statistics =
      MeasureDepth(IntegerPicture(16, 1, {0, 0, 0}), DefaultValidDepth(IntegerPicture(16, 1, {0})));
  EXPECT_EQ(statistics.noDepth, 3u);
  EXPECT_FALSE(statistics.HasDepth());
}

// From these rows, whole numbers print without a decimal point even at 1e10, 1/3 keeps six
// significant digits, and 3e20 switches to exponent form.
TEST(DepthStatistics, RawValuesAreWrittenForPeople) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{4000, "4000"}, {0, "0"}, {2.5, "2.5"}, {1e10, "10000000000"}, {1.0 / 3.0, "0.333333"},
               {-0.25, "-0.25"}, {3e20, "3e+20"}};
  for (const auto& c : cases) EXPECT_EQ(FormatRawValue(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace fxhost
