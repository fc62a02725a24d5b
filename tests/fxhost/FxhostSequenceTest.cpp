// Numbered sequences and folders as input do what the user meant: a gap is
// named (or skipped when asked), folders sort numbers as numbers, a sequence
// may start anywhere, "auto" measures the range over the whole input and
// says so, and a frame of another format is refused instead of rendered as
// one flat colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fxhost/FxhostMediaSupport.h"
#include "tests/fxhost/FxhostTestSupport.h"

namespace qvx::test {
namespace {

constexpr uint32_t kSide = 6;

void WriteLevel(const std::string& path, uint8_t level) {
  WriteGrey8(path, kSide, kSide, std::vector<uint8_t>(kSide * kSide, level));
}

// The grey level of each numbered output frame out/o_1.png, out/o_2.png, ...
std::vector<int> OutputLevels(const WorkFolder& folder) {
  std::vector<int> levels;
  for (int frame = 1; std::filesystem::exists(folder / ("out/o_" + std::to_string(frame) + ".png")); ++frame) {
    levels.push_back(ReadPicture(folder / ("out/o_" + std::to_string(frame) + ".png")).At(2, 2, 0));
  }
  return levels;
}

RunResult RenderSequence(const WorkFolder& folder, std::vector<std::string> extra) {
  std::vector<std::string> arguments = {"render", QVX_MODULE_PATH, "--no-progress", "-o", "out/o_%d.png"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return RunFxhost(arguments, folder.Path());
}

// Frames 1, 2, 3, 5, 6: once this stopped after 3 without a word.
TEST(FxhostSequence, GapIsNamedOrSkippedWhenAsked) {
  WorkFolder folder;
  std::filesystem::create_directories(folder / "in");
  for (int number : {1, 2, 3, 5, 6}) WriteLevel(folder / ("in/d_" + std::to_string(number) + ".png"), 40 * number);

  const RunResult refused = RenderSequence(folder, {"-i", "in/d_%d.png"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.LastErrorLine().find("numbers 1 to 6 with 1 missing (4); pass --skip-gaps"), std::string::npos)
      << refused.err;
  EXPECT_TRUE(OutputLevels(folder).empty());

  const RunResult skipped = RenderSequence(folder, {"-i", "in/d_%d.png", "--skip-gaps"});
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
  EXPECT_NE(skipped.out.find("skipped 1 missing (4)"), std::string::npos) << skipped.out;
  EXPECT_EQ(OutputLevels(folder), (std::vector<int>{40, 80, 120, 200, 240}));
}

// frame_1, frame_2, frame_10, frame_11, frame_100: once byte-wise (1, 10, 100, 11, 2).
TEST(FxhostSequence, FolderSortsNumbersAsNumbers) {
  WorkFolder folder;
  std::filesystem::create_directories(folder / "in");
  const int numbers[] = {11, 2, 100, 1, 10};
  for (int number : numbers) WriteLevel(folder / ("in/frame_" + std::to_string(number) + ".png"), 2 * number + 10);
  // Other files in the folder are not pictures of the sequence.
  std::FILE* notes = std::fopen((folder / "in/notes.txt").c_str(), "w");
  ASSERT_NE(notes, nullptr);
  std::fclose(notes);
  const RunResult run = RenderSequence(folder, {"-i", "in"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(OutputLevels(folder), (std::vector<int>{12, 14, 30, 32, 210}));
}

// A sequence numbered from 100 is found; a start number begins later; a
// start number that is not there is named.
TEST(FxhostSequence, StartNumberIsFoundOrGiven) {
  WorkFolder folder;
  std::filesystem::create_directories(folder / "in");
  for (int number : {100, 101, 102}) WriteLevel(folder / ("in/d_" + std::to_string(number) + ".png"), number - 50);
  struct StartCase {
    std::vector<std::string> extra;
    std::vector<int> levels;
  };
  for (const StartCase& c : {StartCase{{}, {50, 51, 52}}, StartCase{{"--start-number", "101"}, {51, 52}}}) {
    std::filesystem::remove_all(folder / "out");
    std::vector<std::string> extra = {"-i", "in/d_%03d.png"};
    extra.insert(extra.end(), c.extra.begin(), c.extra.end());
    const RunResult run = RenderSequence(folder, extra);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(OutputLevels(folder), c.levels);
  }
  const RunResult absent = RenderSequence(folder, {"-i", "in/d_%03d.png", "--start-number", "7"});
  EXPECT_EQ(absent.exitCode, 1);
  EXPECT_NE(absent.LastErrorLine().find("the start number 7 of 'in/d_%03d.png' does not exist"), std::string::npos)
      << absent.err;
}

// Two 16-bit frames, the first from 1000 to 2000 mm, the second from 3000 to
// 4000: "auto" once took the first frame's range and drew the second one
// flat. Now the range covers both (here all frames are in the sample), for a
// sequence of files and for the same frames as a video, and fxhost says it.
TEST(FxhostSequence, AutoRangeIsMeasuredOverTheWholeInput) {
  constexpr uint32_t kWidth = 16;
  constexpr uint32_t kHeight = 8;
  WorkFolder folder;
  std::filesystem::create_directories(folder / "in");
  std::vector<std::vector<uint16_t>> frames(2);
  for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
    frames[0].push_back(static_cast<uint16_t>(1000 + 8 * i));
    frames[1].push_back(static_cast<uint16_t>(3000 + 8 * i));
  }
  for (size_t f = 0; f < frames.size(); ++f) {
    Picture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.channels = 1;
    picture.bitDepth = 16;
    picture.samples = frames[f];
    WritePicture(folder / ("in/d_" + std::to_string(f + 1) + ".png"), picture);
  }
  ASSERT_EQ(RunFfmpeg({"-framerate", "10", "-i", "in/d_%d.png", "-c:v", "ffv1", "-pix_fmt", "gray16le", "d.mkv"},
                      folder.Path()),
            "");
  // The 1st and 99th percentile of both frames' values together.
  std::vector<uint16_t> all = frames[0];
  all.insert(all.end(), frames[1].begin(), frames[1].end());
  std::sort(all.begin(), all.end());
  const double low = all[static_cast<size_t>(std::floor(0.01 * static_cast<double>(all.size() - 1)))];
  const double high = all[static_cast<size_t>(std::floor(0.99 * static_cast<double>(all.size() - 1)))];

  for (const char* input : {"in/d_%d.png", "d.mkv"}) {
    std::filesystem::remove_all(folder / "out");
    const RunResult run = RenderSequence(folder, {"-i", input, "--nearest", "--param", "Colormap=Viridis"});
    ASSERT_EQ(run.exitCode, 0) << input << ": " << run.err;
    char said[96];
    std::snprintf(said, sizeof said, "depth range %g to %g (auto over all 2 frames)", low, high);
    EXPECT_NE(run.out.find(said), std::string::npos) << input << ": " << run.out;
    for (size_t f = 0; f < frames.size(); ++f) {
      std::vector<uint16_t> mapped;
      for (uint16_t raw : frames[f]) {
        mapped.push_back(static_cast<uint16_t>(
            std::lround(std::clamp((raw - low) / (high - low), 0.0, 1.0) * 65535.0)));
      }
      DepthUniforms uniforms;
      uniforms.colormap = 1;
      uniforms.time = EffectTime(static_cast<int>(f) + 1, 0.5f);
      const DepthReferenceResult expected =
          RenderDepthReference(GreyTexture(mapped, kWidth, kHeight, kWidth, kHeight), uniforms);
      const Picture output = ReadPicture(folder / ("out/o_" + std::to_string(f + 1) + ".png"));
      EXPECT_EQ(CompareWithReference(output, expected, 2), "") << input << " frame " << f + 1;
    }
  }
}

// A 16-bit frame and an 8-bit one of the same size (either order): once the
// 8-bit frames came out one flat colour with exit status 0. Now refused,
// naming the frame and both formats, with or without an explicit range.
TEST(FxhostSequence, FrameOfAnotherFormatIsRefused) {
  struct MixCase {
    uint32_t firstDepth;
    uint32_t secondDepth;
    std::vector<std::string> extra;
    const char* said;
  };
  const MixCase cases[] = {
      {16, 8, {}, "'in/d_2.png' is 8-bit grey, unlike the first frame (16-bit grey)"},
      {16, 8, {"--range", "1000:4000"}, "'in/d_2.png' is 8-bit grey, unlike the first frame (16-bit grey)"},
      {8, 16, {}, "'in/d_2.png' is 16-bit grey, unlike the first frame (8-bit grey)"},
  };
  for (const MixCase& c : cases) {
    WorkFolder folder;
    std::filesystem::create_directories(folder / "in");
    for (uint32_t frame = 1; frame <= 2; ++frame) {
      Picture picture;
      picture.width = kSide;
      picture.height = kSide;
      picture.channels = 1;
      picture.bitDepth = frame == 1 ? c.firstDepth : c.secondDepth;
      picture.samples.assign(kSide * kSide, picture.bitDepth == 16 ? 2500 : 100);
      WritePicture(folder / ("in/d_" + std::to_string(frame) + ".png"), picture);
    }
    std::vector<std::string> extra = {"-i", "in/d_%d.png"};
    extra.insert(extra.end(), c.extra.begin(), c.extra.end());
    const RunResult run = RenderSequence(folder, extra);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.LastErrorLine().find(c.said), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace qvx::test
