// The legend's numbers: plain decimals of at most four significant digits,
// with the unit; as many labels as fit without running into each other;
// each naming the depth its place on the bar stands for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/fxhost/base/BitmapFont.h"
#include "tools/fxhost/base/PlainNumber.h"
#include "tools/fxhost/input/DepthMapping.h"
#include "tools/fxhost/session/Legend.h"
#include "tools/fxhost/session/LegendLabels.h"

namespace fxhost {
namespace {

TEST(LegendLabels, NumbersArePlainDecimalsOfFourSignificantDigits) {
  const std::pair<double, const char*> cases[] = {
      {13043.0, "13040"},      {3883.0, "3883"},           {65535.0, "65540"},       {49160.0, "49160"},
      {2.6086, "2.609"},       {0.7766, "0.7766"},         {3.0000000000000004, "3"}, {10.5, "10.5"},
      {0.001, "0.001"},        {0.0012346, "0.001235"},    {0.01, "0.01"},           {999999.0, "1000000"},
      {1000000.0, "1000000"},  {123456.0, "123500"},       {9999.7, "10000"},        {0.0, "0"},
      {-3.25, "-3.25"},        {-13043.0, "-13040"},       {0.1 + 0.2, "0.3"},       {1e10, "1e+10"},
      {0.0005, "0.0005"},      {0.00001234, "1.234e-05"},  {2.5e7, "2.5e+07"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatPlainNumber(value), text) << value;
  for (double value = 0.001; value <= 1e6; value *= 1.37) {
    const std::string text = FormatPlainNumber(value);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << value << " as " << text;
    // Significant digits: leading zeros are not, nor are the trailing zeros of a whole number.
    std::string digits;
    for (char c : text) {
      if (c >= '0' && c <= '9') digits += c;
    }
    digits.erase(0, digits.find_first_not_of('0'));
    if (text.find('.') == std::string::npos) digits.erase(digits.find_last_not_of('0') + 1);
    EXPECT_LE(digits.size(), 4u) << value << " as " << text;
    EXPECT_NEAR(std::stod(text), value, value * 5e-4) << text;
  }
  EXPECT_EQ(FormatPlainNumber(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(FormatPlainNumber(std::nan("")), "nan");
}

TEST(LegendLabels, ValuesCarryTheUnit) {
  EXPECT_EQ(FormatLegendValue(2.6086, "m"), "2.609 m");
  EXPECT_EQ(FormatLegendValue(13043.0, ""), "13040");
  EXPECT_EQ(FormatLegendValue(1e-17, "m"), "0 m") << "rounding noise around zero";
}

// Seven-character labels ("1000 mm" to "9000 mm", 41 pixels at scale 1)
// on bars of shrinking width: five while they fit with 12 blank pixels
// between them (24 at scale 2), then three, then the two ends, then the
// left end alone, then none.
TEST(LegendLabels, FewerLabelsOnNarrowerBarsAndNeverOverlapping) {
  const auto textAt = [](double position) { return FormatLegendValue(1000.0 + 8000.0 * position, "mm"); };
  struct Case {
    uint32_t width;
    int scale;
    size_t count;
  };
  const Case cases[] = {{640, 1, 5}, {320, 1, 5}, {200, 1, 3}, {160, 1, 3}, {120, 1, 2},
                        {100, 1, 2}, {90, 1, 1},  {40, 1, 0},  {640, 2, 5}, {400, 2, 3}, {1280, 3, 5}};
  for (const Case& c : cases) {
    const std::vector<LegendLabel> labels = ChooseLegendLabels(c.width, c.scale, textAt);
    ASSERT_EQ(labels.size(), c.count) << c.width << " pixels at scale " << c.scale;
    for (size_t i = 0; i < labels.size(); ++i) {
      const LegendLabel& label = labels[i];
      EXPECT_EQ(label.width, TextWidth(label.text, c.scale));
      EXPECT_GE(label.left, 0);
      EXPECT_LE(label.left + label.width, static_cast<int>(c.width)) << label.text;
      EXPECT_GE(label.tick, label.left) << "the text sits over its tick";
      EXPECT_LT(label.tick, label.left + label.width);
      EXPECT_EQ(label.text, textAt(label.position));
      if (i > 0) {
        EXPECT_GE(label.left - (labels[i - 1].left + labels[i - 1].width), LegendLabelGap(c.scale))
            << c.width << ": '" << labels[i - 1].text << "' and '" << label.text << "'";
      }
    }
    if (labels.size() >= 2) {
      EXPECT_EQ(labels.front().position, 0.0);
      EXPECT_EQ(labels.back().position, 1.0);
      EXPECT_EQ(labels.back().tick, static_cast<int>(c.width) - 1);
    }
  }
}

DepthMapping Mapping(const std::string& range, const std::string& curve, bool invert, double scale,
                     const std::vector<uint16_t>& values) {
  Image picture(static_cast<uint32_t>(values.size()), 1, 1, 16);
  picture.samples = values;
  DepthMappingOptions options;
  options.range = range;
  options.curve = curve;
  options.invert = invert;
  options.scale = scale;
  options.unit = "m";
  return ResolveDepthMapping(options, picture);
}

// Each place on the bar names the raw depth whose colour is drawn there,
// times the scale; uneven curves give uneven values at even places.
TEST(LegendLabels, BarPlacesStandForTheirScaledDepth) {
  std::vector<uint16_t> crowded(900, 15000);
  for (int i = 0; i < 100; ++i) crowded.push_back(static_cast<uint16_t>(15000 + 500 * (i + 1)));
  struct Case {
    const char* what;
    DepthMapping mapping;
    std::vector<std::pair<double, double>> depthAt;  // place, depth in metres
  };
  const Case cases[] = {
      {"x5000 linear", Mapping("15000:65000", "", false, 0.0002, {1}), {{0, 3}, {0.5, 8}, {1, 13}}},
      {"inverted", Mapping("15000:65000", "", true, 0.0002, {1}), {{0, 13}, {0.25, 10.5}, {1, 3}}},
      {"inverse depth", Mapping("1000:4000", "inverse", false, 0.001, {1}),
       {{0, 1}, {1.0 / 3.0, 1.0 / (1.0 - (1.0 / 3.0) * 0.75)}, {1, 4}}},
      {"equalized, nine tenths at 3 m", Mapping("equalize", "", false, 0.0002, crowded),
       {{0, 3}, {0.85, 3}, {1, 13}}},
      {"unchanged 8-bit", ResolveDepthMapping({}, Image(1, 1, 1, 8)), {{0, 0}, {1, 255}}},
  };
  for (const Case& c : cases) {
    const Legend legend(320, 120, c.mapping);
    for (const auto& [place, depth] : c.depthAt) {
      EXPECT_NEAR(legend.DepthAt(place), depth, 1e-9 + std::fabs(depth) * 1e-9) << c.what << " at " << place;
    }
  }
}

}  // namespace
}  // namespace fxhost
