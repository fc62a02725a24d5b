// examples/duotone built as a project outside this tree would build it:
// against the package `cmake --install` put into a fresh prefix, never the
// build tree. The module it makes must export exactly the two entry points,
// pass fxhost validate at strictness 5, show its own thumbnail, and draw what
// a CPU computation of its formula gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostTestSupport.h"
#include "tests/release/ReleaseTestSupport.h"

namespace qvx::test {
namespace {

struct Rgb {
  double red, green, blue;
};
struct TintColours {
  Rgb dark, light;
};

// The example's tints as its documentation gives them.
const TintColours kSepia{{0.20, 0.10, 0.05}, {1.00, 0.90, 0.70}};
const TintColours kCyanotype{{0.00, 0.15, 0.35}, {0.85, 0.95, 1.00}};
const TintColours kEmber{{0.10, 0.00, 0.00}, {1.00, 0.60, 0.10}};

double Mix(double from, double to, double t) { return from + (to - from) * t; }

// The colour Duotone should draw for one 8-bit grey input level.
Rgb ExpectedColour(uint8_t level, const TintColours& tint, double contrast, bool invert) {
  double luma = level / 255.0;
  if (invert) luma = 1.0 - luma;
  luma = std::clamp((luma - 0.5) * contrast * 2.0 + 0.5, 0.0, 1.0);
  return {Mix(tint.dark.red, tint.light.red, luma), Mix(tint.dark.green, tint.light.green, luma),
          Mix(tint.dark.blue, tint.light.blue, luma)};
}

// A 64 x 40 grey picture in which every level 0..255 occurs.
constexpr uint32_t kInputWidth = 64;
constexpr uint32_t kInputHeight = 40;
uint8_t InputLevel(uint32_t x, uint32_t y) { return static_cast<uint8_t>((y * kInputWidth + x) * 7 % 256); }

// The largest difference, in 8-bit steps, between a rendered RGBA picture and
// the expected colours; a description of the worst pixel in `where`.
double WorstDifference(const Picture& out, const TintColours& tint, double contrast, bool invert, std::string& where) {
  double worst = 0.0;
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      const Rgb want = ExpectedColour(InputLevel(x, y), tint, contrast, invert);
      const double channels[4] = {want.red, want.green, want.blue, 1.0};
      for (uint32_t c = 0; c < 4; ++c) {
        const double difference = std::abs(out.At(x, y, c) - channels[c] * 255.0);
        if (difference > worst) {
          worst = difference;
          where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c) +
                  ": " + std::to_string(out.At(x, y, c)) + " instead of " + std::to_string(channels[c] * 255.0);
        }
      }
    }
  }
  return worst;
}

TEST(ExampleAgainstInstall, BuildsValidatesAndDrawsItsFormula) {
  WorkFolder folder;
  const std::string prefix = folder / "prefix";
  const std::string build = folder / "duotone-build";

  const CommandResult install = RunCommand({QVX_CMAKE, "--install", QVX_BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(install.exitCode, 0) << install.output;
  const std::string package = prefix + "/lib/cmake/Quorvalentix";
  ASSERT_TRUE(std::filesystem::is_regular_file(package + "/QuorvalentixConfig.cmake")) << install.output;
  for (const auto& entry : std::filesystem::directory_iterator(package))
    EXPECT_EQ(ReadText(entry.path().string()).find(QVX_BUILD_DIR), std::string::npos)
        << entry.path() << " names the build tree";

  const CommandResult configure =
      RunCommand({QVX_CMAKE, "-S", QVX_EXAMPLE_DIR, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                  "-DCMAKE_PREFIX_PATH=" + prefix, "-DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON"});
  ASSERT_EQ(configure.exitCode, 0) << configure.output;
  EXPECT_NE(ReadText(build + "/CMakeCache.txt").find("Quorvalentix_DIR:PATH=" + package), std::string::npos)
      << "the package was not the installed one";
  const CommandResult compile = RunCommand({QVX_CMAKE, "--build", build, "-j2"});
  ASSERT_EQ(compile.exitCode, 0) << compile.output;
  EXPECT_EQ(compile.output.find("warning:"), std::string::npos) << compile.output;

  const std::string module = build + "/Duotone.so";
  ASSERT_TRUE(std::filesystem::is_regular_file(module)) << "no Duotone.so (a \"lib\" prefix?)";
  EXPECT_EQ(DefinedDynamicSymbols(module), (std::set<std::string>{"plugMain", "SetLogCallback"}));

  const std::string fxhost = prefix + "/bin/fxhost";
  const CommandResult validate = RunCommand({fxhost, "validate", "--strictness", "5", module});
  EXPECT_EQ(validate.exitCode, 0) << validate.output;
  EXPECT_NE(validate.output.find(" 0 failed"), std::string::npos) << validate.output;

  // Its own thumbnail, not the framework's stand-in: a ramp from Sepia's dark
  // colour to its light one, left to right.
  const CommandResult info = RunCommand({fxhost, "info", module, "--thumbnail", folder / "thumbnail.png"});
  ASSERT_EQ(info.exitCode, 0) << info.output;
  const Picture thumbnail = ReadPicture(folder / "thumbnail.png");
  ASSERT_EQ(thumbnail.width, 64u);
  ASSERT_EQ(thumbnail.height, 48u);
  for (uint32_t y : {0u, 47u}) {
    for (uint32_t x : {0u, 21u, 63u}) {
      const double t = x / 63.0;
      const double want[3] = {Mix(kSepia.dark.red, kSepia.light.red, t), Mix(kSepia.dark.green, kSepia.light.green, t),
                              Mix(kSepia.dark.blue, kSepia.light.blue, t)};
      for (uint32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(thumbnail.At(x, y, c), want[c] * 255.0, 0.51) << "thumbnail (" << x << ", " << y << ") " << c;
    }
  }

  std::vector<uint8_t> levels;
  for (uint32_t y = 0; y < kInputHeight; ++y)
    for (uint32_t x = 0; x < kInputWidth; ++x) levels.push_back(InputLevel(x, y));
  WriteGrey8(folder / "input.png", kInputWidth, kInputHeight, levels);

  struct Case {
    std::vector<std::string> parameters;
    TintColours tint;
    double contrast;
    bool invert;
  };
  const Case cases[] = {
      {{}, kSepia, 0.5, false},
      {{"Tint=Cyanotype", "Contrast=0.75", "Invert=1"}, kCyanotype, 0.75, true},
      {{"Tint=2", "Contrast=0.2"}, kEmber, 0.2, false},
  };
  int caseNumber = 0;
  for (const Case& c : cases) {
    const std::string output = folder / ("out" + std::to_string(++caseNumber) + ".png");
    std::vector<std::string> words = {fxhost, "render", module, "-i", folder / "input.png", "-o", output};
    for (const std::string& parameter : c.parameters) {
      words.push_back("--param");
      words.push_back(parameter);
    }
    const CommandResult render = RunCommand(words);
    ASSERT_EQ(render.exitCode, 0) << render.output;
    const Picture out = ReadPicture(output);
    ASSERT_EQ(out.width, kInputWidth);
    ASSERT_EQ(out.height, kInputHeight);
    ASSERT_EQ(out.channels, 4u);
    std::string where;
    EXPECT_LE(WorstDifference(out, c.tint, c.contrast, c.invert, where), 1.01) << "case " << caseNumber << ": " << where;
  }
}

}  // namespace
}  // namespace qvx::test
