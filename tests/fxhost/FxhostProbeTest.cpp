// fxhost probe tells what fxhost sees in an input: the numbers it prints
// are checked against the values the test put into the input, computed
// here on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostMediaSupport.h"
#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

// The value of a "key:   value" line of the probe's report; empty when missing.
std::string Field(const std::string& report, const std::string& key) {
  std::stringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    // rfind at position 0 is a prefix test; the colon keeps "sample type" from matching a
    // "samples" line, and the first matching line wins.
    if (line.rfind(key + ":", 0) != 0) continue;
    // Skips the padding after the colon: "size:   96x48" gives "96x48", and a key with nothing
    // after it gives empty.
    const size_t start = line.find_first_not_of(' ', key.size() + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

// Percentile p of the sorted values: the one at position floor(p * (n - 1)).
template <typename T>
T Percentile(std::vector<T> values, double p) {
  std::sort(values.begin(), values.end());
  // Sorts the copy, not the caller's vector; for 101 values p = 0.01 picks index 1 and p = 0.5
  // picks index 50.
  return values[static_cast<size_t>(std::floor(p * static_cast<double>(values.size() - 1)))];
}

// The fixture's raw numbers row by row, zeros included, with no stretch.
std::vector<uint16_t> FixtureValues() {
  std::vector<uint16_t> values;
  for (uint32_t y = 0; y < kFixtureHeight; ++y) {
    for (uint32_t x = 0; x < kFixtureWidth; ++x) values.push_back(ExpectedRawDepth(x, y));
  }
  return values;
}

// Must match the probe's percentiles line character for character; to_string prints the uint16
// values as plain integers.
std::string Statistics(const std::vector<uint16_t>& valid) {
  return "1st " + std::to_string(Percentile(valid, 0.01)) + ", 50th " + std::to_string(Percentile(valid, 0.5)) +
         ", 99th " + std::to_string(Percentile(valid, 0.99));
}

// The 16-bit fixture as PNG and inside a colour+depth recording: the same
// raw numbers either way, and the recording's streams listed with the one taken.
TEST(FxhostProbe, ReportsWhatFxhostSeesInAPictureAndARecording) {
  WorkFolder folder;
  const std::string fixture = DepthFixturePath();
  const std::string size = std::to_string(kFixtureWidth) + "x" + std::to_string(kFixtureHeight);
  // A 4-frame 8-bit colour stream the same size as the fixture, to sit beside the depth in one
  // recording.
  ASSERT_EQ(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=10", "-frames:v", "4", "-c:v", "libx264",
                       "-pix_fmt", "yuv420p", "colour.mkv"}, folder.Path()), "");
  // The fixture PNG repeated for 4 frames as ffv1 gray16le, a lossless 16-bit grey coding, so
  // every frame keeps the fixture's raw numbers.
  ASSERT_EQ(RunFfmpeg({"-loop", "1", "-i", fixture, "-frames:v", "4", "-c:v", "ffv1", "-pix_fmt", "gray16le",
                       "depth.mkv"}, folder.Path()), "");
  // Stream copy, no re-encoding: colour becomes stream 0 and depth stream 1, as the listing checks
  // below expect.
  ASSERT_EQ(RunFfmpeg({"-i", "colour.mkv", "-i", "depth.mkv", "-map", "0:v", "-map", "1:v", "-c", "copy",
                       "recording.mkv"}, folder.Path()), "");

  const std::vector<uint16_t> values = FixtureValues();
  std::vector<uint16_t> valid;
  // Zero means no depth by default, so the valid set drops the zeros.
  std::copy_if(values.begin(), values.end(), std::back_inserter(valid), [](uint16_t v) { return v != 0; });
  // Without zeros the no-depth count would be 0 and the handling of holes would go untested.
  ASSERT_LT(valid.size(), values.size()) << "the fixture has holes";
  const std::string noDepth = std::to_string(values.size() - valid.size()) + " of " + std::to_string(values.size()) +
                              " pixels";
  const std::string range = std::to_string(*std::min_element(valid.begin(), valid.end())) + " to " +
                            std::to_string(*std::max_element(valid.begin(), valid.end()));

  const RunResult png = RunFxhost({"probe", fixture}, folder.Path());
  ASSERT_EQ(png.exitCode, 0) << png.err;
  EXPECT_EQ(Field(png.out, "format"), "PNG (read by fxhost)") << png.out;
  EXPECT_EQ(Field(png.out, "size"), size);
  EXPECT_EQ(Field(png.out, "frames"), "1 (a still picture)");
  EXPECT_EQ(Field(png.out, "sample type"), "16-bit unsigned integer, grey");
  EXPECT_EQ(Field(png.out, "valid rule"), "1 to 65535 (0 is no depth)");
  // Only a prefix is compared, because the PNG line carries more after the count.
  EXPECT_EQ(Field(png.out, "no depth").rfind(noDepth, 0), 0u) << png.out;
  EXPECT_EQ(Field(png.out, "raw range"), range + " (valid pixels)");
  EXPECT_EQ(Field(png.out, "percentiles"), Statistics(valid));
  EXPECT_EQ(Field(png.out, "video streams"), "") << "a PNG is read by fxhost, not as a video";

  const RunResult recording = RunFxhost({"probe", "recording.mkv"}, folder.Path());
  ASSERT_EQ(recording.exitCode, 0) << recording.err;
  EXPECT_EQ(Field(recording.out, "format"), "matroska,webm, ffv1 (through ffmpeg)") << recording.out;
  EXPECT_EQ(Field(recording.out, "frames"), "4");
  EXPECT_EQ(Field(recording.out, "video streams"), "2");
  EXPECT_NE(recording.out.find("  stream 0: h264, yuv420p, " + size + ", 8-bit YUV colour\n"), std::string::npos)
      << recording.out;
  EXPECT_NE(recording.out.find("  stream 1: ffv1, gray16le, " + size + ", 16-bit grey  <- taken\n"),
            std::string::npos)
      << recording.out;
  EXPECT_EQ(Field(recording.out, "taken"), "stream 1: the only grey one (16-bit grey), the others are colour");
  char share[32];
  // Share of holes with two decimals and a percent sign: 48 of 4608 gives 1.04%.
  std::snprintf(share, sizeof share, "%.2f%%", 100.0 * static_cast<double>(values.size() - valid.size()) /
                                                   static_cast<double>(values.size()));
  EXPECT_EQ(Field(recording.out, "no depth"), noDepth + " (" + share + ") (frame 1)");
  EXPECT_EQ(Field(recording.out, "raw range"), range + " (valid pixels of frame 1)");
  EXPECT_EQ(Field(recording.out, "percentiles"), Statistics(valid));

  const RunResult colour = RunFxhost({"probe", "recording.mkv", "--stream", "0"}, folder.Path());
  ASSERT_EQ(colour.exitCode, 0) << colour.err;
  EXPECT_EQ(Field(colour.out, "taken"), "stream 0: chosen with --stream 0");
  // With stream 0 chosen, the colour stream's luma is read as 8-bit grey.
  EXPECT_EQ(Field(colour.out, "samples"), "8-bit YUV colour (yuv420p), luma used");
  EXPECT_EQ(Field(colour.out, "sample type"), "8-bit unsigned integer, grey");

  // --valid makes 0 a depth: nothing is left out.
  const RunResult zero = RunFxhost({"probe", fixture, "--valid", "0:65535"}, folder.Path());
  ASSERT_EQ(zero.exitCode, 0) << zero.err;
  EXPECT_EQ(Field(zero.out, "valid rule"), "0 to 65535 (given)");
  // With 0 valid nothing is left out, so the share is 0.00% and the minimum drops to 0.
  EXPECT_EQ(Field(zero.out, "no depth"), "0 of " + std::to_string(values.size()) + " pixels (0.00%)");
  EXPECT_EQ(Field(zero.out, "raw range"), "0 to " + std::to_string(*std::max_element(valid.begin(), valid.end())) +
                                              " (valid pixels)");
}

// Float depth from OpenEXR with a renderer's empty sky (1e10) and NaN: the
// channels are listed with the one taken; the sky, NaN and 0 are no depth by
// default, and --valid can make 0 a depth.
TEST(FxhostProbe, ReportsFloatDepthAndItsChannels) {
  constexpr uint32_t kWidth = 16;
  constexpr uint32_t kHeight = 4;
  std::vector<float> depth;
  // Depth is 1 + i / 4 for i in 0..63, so the largest is 16.75; entries 3 and 4 become sky, 5 NaN
  // and 6 zero, four no-depth pixels by default, while the smallest valid value stays 1 at entry
  // 0.
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) depth.push_back(1.0f + static_cast<float>(i) / 4.0f);
  depth[3] = 1e10f;
  depth[4] = 1e10f;
  depth[5] = std::numeric_limits<float>::quiet_NaN();
  depth[6] = 0.0f;
  WorkFolder folder;
  // R sorts before depth.Z because upper case comes first, so depth.Z is the second channel in the
  // file and is not taken just for being first.
  WriteExr(folder / "render.exr", kWidth, kHeight,
           {{"R", false, std::vector<float>(depth.size(), 0.5f)}, {"depth.Z", false, depth}});

  const RunResult run = RunFxhost({"probe", "render.exr"}, folder.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Field(run.out, "format"), "OpenEXR") << run.out;
  EXPECT_NE(Field(run.out, "channels").find("depth.Z"), std::string::npos) << run.out;
  EXPECT_EQ(Field(run.out, "taken").rfind("channel depth.Z, by default", 0), 0u) << run.out;
  EXPECT_EQ(Field(run.out, "sample type"), "32-bit float, grey");
  EXPECT_EQ(Field(run.out, "no depth").rfind("4 of 64 pixels", 0), 0u) << run.out;
  EXPECT_EQ(Field(run.out, "raw range"), "1 to 16.75 (valid pixels)");

  const RunResult windowed = RunFxhost({"probe", "render.exr", "--valid", "0:1000"}, folder.Path());
  ASSERT_EQ(windowed.exitCode, 0) << windowed.err;
  // 0:1000 admits the zero but not the 1e10 sky, and NaN lies in no range, which leaves 3.
  EXPECT_EQ(Field(windowed.out, "no depth").rfind("3 of 64 pixels", 0), 0u) << windowed.out;
  std::vector<float> valid;
  for (float value : depth) {
    // Mirrors that window; NaN fails both comparisons and drops out.
    if (value >= 0.0f && value <= 1000.0f) valid.push_back(value);
  }
  char expected[128];
  // %g gives short forms such as 1.25 and 16.75 with no trailing zeros, which is the form the
  // probe line must have.
  std::snprintf(expected, sizeof expected, "1st %g, 50th %g, 99th %g", Percentile(valid, 0.01),
                Percentile(valid, 0.5), Percentile(valid, 0.99));
  EXPECT_EQ(Field(windowed.out, "percentiles"), expected);
  // The zero now counts as valid, so the minimum falls to 0.
  EXPECT_EQ(Field(windowed.out, "raw range"), "0 to 16.75 (valid pixels)");
}

TEST(FxhostProbe, RefusesWhatItCannotLookAt) {
  WorkFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    const char* said;
  };
  const Case cases[] = {
      {{"probe", "missing.png"}, "fxhost: error: the input 'missing.png' does not exist"},
      {{"probe", DepthFixturePath(), "--valid", "9"}, "fxhost: error: --valid takes MIN:MAX"},
      {{"probe", DepthFixturePath(), "--valid", "10:1"}, "fxhost: error: --valid 10:1: MIN must not lie above MAX"},
      {{"probe", DepthFixturePath(), "--stream", "1"}, "--stream chooses a video stream"},
      {{"probe"}, "fxhost: error: input is required"},
  };
  // Each bad call must exit with 1 and name its fault on the last line of standard error; the
  // --stream case, on the PNG fixture, matches only part of that line.
  for (const Case& c : cases) {
    const RunResult run = RunFxhost(c.arguments, folder.Path());
    EXPECT_EQ(run.exitCode, 1) << c.said;
    EXPECT_NE(run.LastErrorLine().find(c.said), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace qvx::test
