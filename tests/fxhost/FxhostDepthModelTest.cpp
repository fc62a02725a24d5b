// fxhost's depth model end to end, on depth as third-party software writes
// it: a 3D render's float depth with its empty sky at 1e10, an 8-bit map
// with unmeasured pixels, normalised depth whose 0 is the nearest point, and
// x5000 16-bit depth labelled in metres. Inputs are made here with known
// values; the rendered pixels are compared with the CPU reference, and the
// legend's labels are read back glyph by glyph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostMediaSupport.h"
#include "tests/fxhost/FxhostTestSupport.h"
#include "tests/fxhost/LegendReader.h"

namespace qvx::test {
namespace {

constexpr int kTolerance = 2;
const uint16_t kMagenta[4] = {255, 0, 255, 255};

std::vector<std::string> Render(const std::string& input, std::vector<std::string> extra) {
  std::vector<std::string> arguments = {"render", QVX_MODULE_PATH, "--no-progress", "-i", input, "-y"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// The module's input as floats, rows top first, one value per pixel.
ReferenceTexture FloatTexture(const std::vector<float>& values, uint32_t width, uint32_t height) {
  ReferenceTexture texture;
  texture.width = width;
  texture.height = height;
  for (float value : values) texture.rgb.insert(texture.rgb.end(), {value, value, value});
  return texture;
}

DepthReferenceResult Reference(const ReferenceTexture& texture, int32_t colormap) {
  DepthUniforms uniforms;
  uniforms.colormap = colormap;
  uniforms.time = EffectTime(1, 0.5f);
  return RenderDepthReference(texture, uniforms);
}

// The 1st and 99th percentile as "auto" takes them: the values at the
// floor of 0.01 and 0.99 of the way through the sorted valid values.
std::pair<double, double> Percentiles(std::vector<double> valid) {
  std::sort(valid.begin(), valid.end());
  const double last = static_cast<double>(valid.size() - 1);
  return {valid[static_cast<size_t>(std::floor(0.01 * last))], valid[static_cast<size_t>(std::floor(0.99 * last))]};
}

bool IsMagenta(const Picture& picture, uint32_t x, uint32_t y) {
  for (uint32_t c = 0; c < 4; ++c) {
    if (picture.At(x, y, c) != kMagenta[c]) return false;
  }
  return true;
}

// Holes are the asked colour, every other pixel is the plain render's.
void ExpectHolesColouredAndNothingElse(const Picture& plain, const Picture& coloured, const std::vector<bool>& holes,
                                       const char* what) {
  ASSERT_EQ(plain.width, coloured.width) << what;
  size_t mismatches = 0;
  for (uint32_t y = 0; y < plain.height && mismatches < 5; ++y) {
    for (uint32_t x = 0; x < plain.width && mismatches < 5; ++x) {
      const bool hole = holes[static_cast<size_t>(y) * plain.width + x];
      bool right = hole ? IsMagenta(coloured, x, y) : true;
      for (uint32_t c = 0; c < 4 && !hole; ++c) right = right && coloured.At(x, y, c) == plain.At(x, y, c);
      if (!right) {
        ++mismatches;
        ADD_FAILURE() << what << ": pixel " << x << "," << y << (hole ? " is a hole and not magenta" : " changed");
      }
    }
  }
}

// A label's number, "10.5 m" -> 10.5; NaN when it is not a plain decimal
// followed by the unit.
double LabelNumber(const std::string& text, const std::string& unit) {
  const std::string suffix = " " + unit;
  if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::nan("");
  }
  const std::string number = text.substr(0, text.size() - suffix.size());
  if (number.find_first_not_of("-0123456789.") != std::string::npos) return std::nan("");
  return std::strtod(number.c_str(), nullptr);
}

// A 3D renderer's depth: ground and objects from 3.55 m, the empty sky
// above at 1e10 (a few pixels at the largest float and at infinity).
// Measured over it all, the range was 3.55 to 1e10: everything that holds
// depth came out black and the sky white. The sky is no depth: it stays out
// of the range, reaches the module as the no-depth value and takes
// --hole-color, and the legend reads metres from the ground's range.
TEST(FxhostDepthModel, RenderersEmptySkyIsNoDepth) {
  constexpr uint32_t kWidth = 40;
  constexpr uint32_t kHeight = 30;
  std::vector<float> depth;
  std::vector<bool> sky;
  std::vector<double> valid;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      float value = 3.55f + 0.5f * static_cast<float>(kHeight - 1 - y) + 0.05f * static_cast<float>(x);
      if (y < 10) value = x == 5 ? std::numeric_limits<float>::max() : x == 6 ? std::numeric_limits<float>::infinity()
                                                                                : 1e10f;
      depth.push_back(value);
      sky.push_back(y < 10);
      if (y >= 10) valid.push_back(value);
    }
  }
  WorkFolder folder;
  WriteExr(folder / "render.exr", kWidth, kHeight, {{"Z", false, depth}});
  const auto [low, high] = Percentiles(valid);
  std::vector<float> mapped;
  for (size_t i = 0; i < depth.size(); ++i) {
    mapped.push_back(sky[i] ? 0.0f : std::clamp(static_cast<float>((depth[i] - low) / (high - low)), 0.0f, 1.0f));
  }

  const std::vector<std::string> look = {"--nearest", "--param", "Colormap=Turbo"};
  std::vector<std::string> plainArguments = look;
  plainArguments.insert(plainArguments.end(), {"-o", "plain.png"});
  const RunResult plain = RunFxhost(Render("render.exr", plainArguments), folder.Path());
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  char said[96];
  std::snprintf(said, sizeof said, "depth range %g to %g", low, high);
  EXPECT_NE(plain.out.find(said), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("valid above 0 and below 1e+09, finite"), std::string::npos) << plain.out;
  EXPECT_EQ(CompareWithReference(ReadPicture(folder / "plain.png"),
                                 Reference(FloatTexture(mapped, kWidth, kHeight), 4), kTolerance),
            "");

  std::vector<std::string> holeArguments = look;
  holeArguments.insert(holeArguments.end(), {"--hole-color", "#ff00ff", "-o", "holes.png"});
  ASSERT_EQ(RunFxhost(Render("render.exr", holeArguments), folder.Path()).exitCode, 0);
  ExpectHolesColouredAndNothingElse(ReadPicture(folder / "plain.png"), ReadPicture(folder / "holes.png"), sky,
                                    "sky");

  // At 320 pixels wide the legend has room for its labels: metres, plain decimals, the ground's range.
  std::vector<std::string> legendArguments = look;
  legendArguments.insert(legendArguments.end(), {"--size", "320x240", "--legend", "--unit", "m", "-o", "legend.png"});
  ASSERT_EQ(RunFxhost(Render("render.exr", legendArguments), folder.Path()).exitCode, 0);
  const ReadLegend legend = ReadLegendLabels(ReadPicture(folder / "legend.png"));
  ASSERT_EQ(legend.error, "");
  ASSERT_GE(legend.labels.size(), 2u);
  for (const ReadLabel& label : legend.labels) {
    const double value = LabelNumber(label.text, "m");
    ASSERT_FALSE(std::isnan(value)) << "'" << label.text << "' is no plain number in metres";
    EXPECT_GE(value, low * 0.9995) << label.text;
    EXPECT_LE(value, high * 1.0005) << label.text;
  }
  EXPECT_NEAR(LabelNumber(legend.labels.front().text, "m"), low, low * 5e-4);
  EXPECT_NEAR(LabelNumber(legend.labels.back().text, "m"), high, high * 5e-4);
}

// Unmeasured pixels (0) of 8-bit depth take --hole-color with nothing else
// asked (it was ignored without --range or --invert); the picture itself
// passes unchanged. With --valid 0:255, 0 is a depth like any other: a
// normalised depth picture's nearest point, drawn as the nearest colour.
TEST(FxhostDepthModel, EightBitZeroIsAHoleUnlessMadeADepth) {
  constexpr uint32_t kWidth = 48;
  constexpr uint32_t kHeight = 32;
  std::vector<uint8_t> levels;
  std::vector<bool> zeros;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      // A near object whose edge touches 0, and scattered zeros elsewhere.
      const bool edge = (x == 10 || x == 11) && y >= 8 && y < 24;
      const bool scattered = (x * 7 + y * 13) % 29 == 0;
      const uint8_t level = edge || scattered ? 0 : static_cast<uint8_t>(1 + (x * 5 + y * 3) % 254);
      levels.push_back(level);
      zeros.push_back(level == 0);
    }
  }
  WorkFolder folder;
  WriteGrey8(folder / "normalised.png", kWidth, kHeight, levels);
  ASSERT_GT(std::count(zeros.begin(), zeros.end(), true), 40);

  std::vector<float> asLoaded;
  for (uint8_t level : levels) asLoaded.push_back(static_cast<float>(level) / 255.0f);
  const DepthReferenceResult expected = Reference(FloatTexture(asLoaded, kWidth, kHeight), 4);

  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool zerosAreHoles;
  };
  const Case cases[] = {
      {"plain.png", {}, false},
      {"holes.png", {"--hole-color", "#ff00ff"}, true},
      {"valid.png", {"--valid", "0:255", "--hole-color", "#ff00ff"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--nearest", "--param", "Colormap=Turbo", "-o", c.name};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const RunResult run = RunFxhost(Render("normalised.png", arguments), folder.Path());
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    const Picture output = ReadPicture(folder / c.name);
    size_t magenta = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) magenta += IsMagenta(output, x, y) ? 1 : 0;
    }
    const size_t holes = c.zerosAreHoles ? static_cast<size_t>(std::count(zeros.begin(), zeros.end(), true)) : 0;
    EXPECT_EQ(magenta, holes) << c.name;
    if (c.zerosAreHoles) {
      ExpectHolesColouredAndNothingElse(ReadPicture(folder / "plain.png"), output, zeros, c.name);
    } else {
      EXPECT_EQ(CompareWithReference(output, expected, kTolerance), "") << c.name;
    }
  }
  const RunResult valid =
      RunFxhost(Render("normalised.png", {"--valid", "0:255", "-o", "said.png"}), folder.Path());
  EXPECT_NE(valid.out.find("valid 0 to 255 (given)"), std::string::npos) << valid.out;
}

// 16-bit normalised depth with 0 as its nearest point: with --valid 0:65535
// "auto" measures from 0, and the zeros are drawn, not holes.
TEST(FxhostDepthModel, SixteenBitZeroMadeADepthIsMeasured) {
  constexpr uint32_t kWidth = 64;
  constexpr uint32_t kHeight = 16;
  Picture picture{kWidth, kHeight, 1, 16, {}};
  std::vector<double> all;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint16_t value = x < 8 ? 0 : static_cast<uint16_t>(x * 1000);
      picture.samples.push_back(value);
      all.push_back(value);
    }
  }
  WorkFolder folder;
  WritePicture(folder / "normalised16.png", picture);
  const auto [low, high] = Percentiles(all);
  ASSERT_EQ(low, 0.0);
  std::vector<float> mapped;
  for (double value : all) mapped.push_back(std::clamp(static_cast<float>((value - low) / (high - low)), 0.0f, 1.0f));

  const RunResult run = RunFxhost(Render("normalised16.png", {"--valid", "0:65535", "--hole-color", "#ff00ff",
                                                              "--nearest", "--param", "Colormap=Viridis", "-o",
                                                              "out.png"}),
                                  folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  char said[64];
  std::snprintf(said, sizeof said, "depth range %g to %g (auto)", low, high);
  EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
  EXPECT_EQ(CompareWithReference(ReadPicture(folder / "out.png"), Reference(FloatTexture(mapped, kWidth, kHeight), 1),
                                 kTolerance),
            "");
}

// Depth stored x5000 (a dataset's 16-bit PNG), labelled in metres with
// --scale 0.0002 --unit m: plain decimals, never E-notation, and on a
// 320-pixel-wide picture labels that do not run into each other; a
// narrower picture shows fewer of them, down to the two ends.
TEST(FxhostDepthModel, LegendSaysMetresAndItsLabelsNeverOverlap) {
  constexpr uint32_t kWidth = 320;
  constexpr uint32_t kHeight = 64;
  Picture picture{kWidth, kHeight, 1, 16, {}};
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      // 3 m to 13 m from left to right, a little nearer at the top.
      picture.samples.push_back(static_cast<uint16_t>(15000 + x * 50000 / (kWidth - 1) - (kHeight - 1 - y) * 20));
    }
  }
  WorkFolder folder;
  WritePicture(folder / "x5000.png", picture);
  const std::vector<std::string> metres = {"--scale", "0.0002", "--unit", "m", "--legend", "--param",
                                           "Colormap=Turbo"};

  // Raw units from 10,000 up are plain numbers too, not 1.5E+04.
  const RunResult raw = RunFxhost(Render("x5000.png", {"--legend", "--range", "15000:65000", "--param",
                                                       "Colormap=Turbo", "-o", "raw.png"}),
                                  folder.Path());
  ASSERT_EQ(raw.exitCode, 0) << raw.err;
  const ReadLegend rawLegend = ReadLegendLabels(ReadPicture(folder / "raw.png"));
  ASSERT_EQ(rawLegend.error, "");
  std::vector<std::string> rawTexts;
  for (const ReadLabel& label : rawLegend.labels) rawTexts.push_back(label.text);
  EXPECT_EQ(rawTexts, (std::vector<std::string>{"15000", "27500", "40000", "52500", "65000"}));

  // The given range at full width: five labels, each over its tick.
  std::vector<std::string> given = metres;
  given.insert(given.end(), {"--range", "15000:65000", "-o", "given.png"});
  const RunResult run = RunFxhost(Render("x5000.png", given), folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("depth range 15000 to 65000 (given) = 3 m to 13 m"), std::string::npos) << run.out;
  const ReadLegend wide = ReadLegendLabels(ReadPicture(folder / "given.png"));
  ASSERT_EQ(wide.error, "");
  std::vector<std::string> texts;
  for (const ReadLabel& label : wide.labels) texts.push_back(label.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"3 m", "5.5 m", "8 m", "10.5 m", "13 m"}));
  ASSERT_EQ(wide.ticks, (std::vector<int>{0, 80, 160, 239, 319}));
  for (size_t i = 0; i < wide.labels.size() && i < wide.ticks.size(); ++i) {
    EXPECT_LE(wide.labels[i].left, wide.ticks[i]) << texts[i];
    EXPECT_GT(wide.labels[i].right, wide.ticks[i]) << texts[i];
  }

  // Narrower: fewer labels, the ends kept, still apart.
  std::vector<std::string> narrow = given;
  narrow.back() = "narrow.png";
  narrow.insert(narrow.end(), {"--size", "100x20"});
  ASSERT_EQ(RunFxhost(Render("x5000.png", narrow), folder.Path()).exitCode, 0);
  const ReadLegend few = ReadLegendLabels(ReadPicture(folder / "narrow.png"));
  ASSERT_EQ(few.error, "");
  ASSERT_GE(few.labels.size(), 2u);
  EXPECT_LT(few.labels.size(), wide.labels.size());
  EXPECT_EQ(few.labels.front().text, "3 m");
  EXPECT_EQ(few.labels.back().text, "13 m");
  for (size_t i = 1; i < few.labels.size(); ++i) {
    EXPECT_GE(few.labels[i].left - few.labels[i - 1].right, 6) << "a glyph's width apart at least";
  }

  // Measured and inverted: numbers falling from left to right, all plain metres.
  std::vector<std::string> measured = metres;
  measured.insert(measured.end(), {"--range", "auto", "--invert", "-o", "auto.png"});
  const RunResult automatic = RunFxhost(Render("x5000.png", measured), folder.Path());
  ASSERT_EQ(automatic.exitCode, 0) << automatic.err;
  EXPECT_NE(automatic.out.find(" m to "), std::string::npos) << "the range in metres: " << automatic.out;
  const ReadLegend inverted = ReadLegendLabels(ReadPicture(folder / "auto.png"));
  ASSERT_EQ(inverted.error, "");
  ASSERT_GE(inverted.labels.size(), 2u);
  double previous = std::numeric_limits<double>::infinity();
  for (const ReadLabel& label : inverted.labels) {
    const double value = LabelNumber(label.text, "m");
    ASSERT_FALSE(std::isnan(value)) << "'" << label.text << "'";
    EXPECT_LT(value, previous) << label.text;
    EXPECT_GE(value, 2.9);
    EXPECT_LE(value, 13.1);
    previous = value;
  }
}

// Histogram equalization: nine tenths of the pixels within 10 cm, the rest
// spread over 8 m. Equalized, half of the valid pixels are darker than mid
// grey (a linear range would put nine tenths there), and the legend's middle
// label names a depth inside the crowded band, where the colours fall.
TEST(FxhostDepthModel, EqualizedRangeGivesEveryColourItsShareOfPixels) {
  constexpr uint32_t kWidth = 200;
  constexpr uint32_t kHeight = 100;
  Picture picture{kWidth, kHeight, 1, 16, {}};
  std::vector<bool> holes;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
    uint16_t value = static_cast<uint16_t>(1000 + (i * 7) % 100);
    if (i % 10 == 3) value = static_cast<uint16_t>(1100 + (i * 13) % 7900);
    if (i % 97 == 5) value = 0;
    picture.samples.push_back(value);
    holes.push_back(value == 0);
  }
  WorkFolder folder;
  WritePicture(folder / "camera.png", picture);
  const RunResult run = RunFxhost(Render("camera.png", {"--range", "equalize", "--nearest", "--scale", "0.001",
                                                        "--unit", "m", "--legend", "-o", "out.png"}),
                                  folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("histogram-equalized"), std::string::npos) << run.out;
  const Picture output = ReadPicture(folder / "out.png");
  for (const double share : {0.25, 0.5, 0.75}) {
    size_t darker = 0;
    size_t valid = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        if (holes[static_cast<size_t>(y) * kWidth + x]) continue;
        ++valid;
        darker += output.At(x, y, 0) < share * 255.0 ? 1 : 0;
      }
    }
    EXPECT_NEAR(static_cast<double>(darker) / static_cast<double>(valid), share, 0.03) << "darker than " << share;
  }
  const ReadLegend legend = ReadLegendLabels(output);
  ASSERT_EQ(legend.error, "");
  ASSERT_EQ(legend.labels.size() % 2, 1u) << "a middle label";
  const double middle = LabelNumber(legend.labels[legend.labels.size() / 2].text, "m");
  EXPECT_GE(middle, 1.0);
  EXPECT_LE(middle, 1.1);
  EXPECT_NEAR(LabelNumber(legend.labels.front().text, "m"), 1.0, 0.001);
  EXPECT_GE(LabelNumber(legend.labels.back().text, "m"), 8.9);
}

// 1/depth over the range: the module sees (1/near - 1/d) / (1/near - 1/far).
TEST(FxhostDepthModel, InverseMappingSpreadsOneOverDepth) {
  std::vector<float> mapped;
  for (uint32_t y = 0; y < kFixtureHeight; ++y) {
    for (uint32_t x = 0; x < kFixtureWidth; ++x) {
      const double raw = ExpectedRawDepth(x, y);
      const double clamped = std::clamp(raw, 1000.0, 4000.0);
      mapped.push_back(raw == 0 ? 0.0f
                                : static_cast<float>((1.0 / 1000.0 - 1.0 / clamped) / (1.0 / 1000.0 - 1.0 / 4000.0)));
    }
  }
  WorkFolder folder;
  const RunResult run = RunFxhost(Render(DepthFixturePath(), {"--range", "1000:4000", "--mapping", "inverse",
                                                              "--nearest", "--param", "Colormap=Viridis", "-o",
                                                              "out.png"}),
                                  folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("inverse depth"), std::string::npos) << run.out;
  EXPECT_EQ(CompareWithReference(ReadPicture(folder / "out.png"),
                                 Reference(FloatTexture(mapped, kFixtureWidth, kFixtureHeight), 1), kTolerance),
            "");
  const RunResult refused = RunFxhost(
      Render(DepthFixturePath(), {"--range", "equalize", "--mapping", "inverse", "-o", "no.png"}), folder.Path());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.LastErrorLine().find("contradict each other"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace qvx::test
